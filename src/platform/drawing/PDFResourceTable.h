#pragma once
// The resources of a PDF file being written, shared by all its pages and
// forms: each is written to the file when first asked for and answered by
// its object number afterwards. Colour spaces are one ICCBased space per
// distinct profile; graphics states, functions and shadings are shared by
// value; an image is written once however often it is drawn.

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/images/Bitmap.h"
#include "platform/pdf/PDFObjectWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

struct ImageMask;

class PDFResourceTable {
public:
  explicit PDFResourceTable(PDFObjectWriter& writer) : writer_(writer) {}

  // [/ICCBased stream] of the space's profile.
  int colorSpace(const ColorSpace& space);
  // The constant alphas and blend mode (0 to 15), and a soft mask's
  // dictionary (empty for none).
  int graphicsState(double fillAlpha, double strokeAlpha, int blendMode, const std::string& softMask = {});
  // A dictionary written once for each distinct text (functions, shadings).
  int sharedDictionary(const std::string& body);
  // An image XObject of the bitmap, its alpha as a soft mask.
  int image(const Bitmap& bitmap, bool interpolate);
  // A stencil: 1-bit masks as an image mask; for 8-bit ones the soft mask
  // of the inverted samples, to go under colorUnderMask.
  int imageMask(const ImageMask& mask, bool interpolate);
  // The soft mask of an 8-bit stencil smoothed onto `width` × `height`
  // samples by `filter` (an ImageInterpolation): `draw` makes its coverage,
  // once for each stencil, size and filter.
  int smoothedMaskCoverage(const ImageMask& mask, int width, int height, int filter,
                           const std::function<std::vector<std::uint8_t>()>& draw);
  // A 1 × 1 image of `color` (its own space) under a soft mask of `alpha`
  // (rows of `width` bytes): how shadows and 8-bit stencils are painted.
  int colorUnderAlpha(const Color& color, std::span<const std::uint8_t> alpha, int width, int height,
                      bool interpolate);
  // A 1 × 1 image of `color` under the soft mask image `softMask`.
  int colorUnderMask(const Color& color, int softMask);

  PDFObjectWriter& writer() { return writer_; }

private:
  using ImageKey = std::tuple<std::uint64_t, std::uint32_t, int, int, int, int, bool, std::uint64_t>;

  int grayImage(std::span<const std::uint8_t> samples, int width, int height, int bits, bool interpolate);

  PDFObjectWriter& writer_;
  std::map<std::uint64_t, std::pair<ColorProfilePtr, int>> spaces_;  // by profile serial
  std::map<std::string, int> dictionaries_;
  std::map<ImageKey, int> images_;
};

// A run of bytes' fingerprint for sharing images: two hashes and the
// length, so that different pictures do not meet by accident.
struct ByteFingerprint {
  std::uint64_t hash = 0;
  std::uint32_t crc = 0;
};
ByteFingerprint fingerprintOf(std::span<const std::uint8_t> bytes);

}  // namespace platform
