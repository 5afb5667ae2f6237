#pragma once
// The image masks of the bitmap graphics: the 8-bit luminance mask a
// stencil paints its colour through, the 1-bit masks made from it or from
// an image's alpha for picking, and the size checks every mask read from a
// file passes before memory is taken.
//
// Samples follow the image-mask convention: 0 paints fully, 255 (or a 1
// bit) paints nothing. Rows run from the top row down; 1-bit rows pack
// pixels from the most significant bit first.

#include "platform/images/Bitmap.h"
#include "platform/drawing/GraphicsContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct PVMaskBytes {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t bytesPerRow = 0;
  int bitsPerSample = 8;  // 8 or 1
  std::vector<std::uint8_t> bytes;

  // A view of the bytes for drawing; valid while this mask lives unchanged.
  platform::ImageMask imageMask() const;
  bool empty() const { return bytes.empty(); }
};

// The most pixels a mask may have: as many as the image decoder accepts.
inline constexpr std::uint64_t kMaxMaskPixels = std::uint64_t{1} << 28;

// bytesPerRow × height, when both sizes are positive, the pixels fit the
// limit, a row holds `width` samples of `bitsPerSample` bits and nothing
// overflows; nothing otherwise. Sizes read from files pass here first.
std::optional<std::size_t> checkedMaskLength(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
                                             int bitsPerSample);

// The 8-bit luminance mask of a bitmap, rows of `width` bytes: per pixel
// L = 0.212671·R + 0.71516·G + 0.072169·B (or the grey sample), the byte
// L without alpha and 255 − A·(255 − L)/255 with it, truncated. Bitmaps in
// other models (CMYK, Lab) or of 16-bit samples are first converted to
// 8-bit RGB, so that paper-white stays white. Nothing for a bitmap beyond
// the size limit or one that cannot be converted.
std::optional<PVMaskBytes> createLuminanceMaskFromBitmap(const platform::Bitmap& bitmap);

// The 8-bit mask of `width` × `height` grey bytes in rows of `bytesPerRow`
// (at least `width`), repacked to rows of `width` bytes: the luminance of
// a grey image without alpha is its samples. Nothing when the sizes fail
// checkedMaskLength or `bytes` is shorter than they say.
std::optional<PVMaskBytes> createLuminanceMaskFromGreyBytes(std::int64_t width, std::int64_t height,
                                                            std::int64_t bytesPerRow,
                                                            std::span<const std::uint8_t> bytes);

// A 1-bit mask of an 8-bit one: a pixel is masked (bit 1) when its byte is
// above `threshold` and painted (bit 0) otherwise.
PVMaskBytes createThresholdMaskFromBytes(const PVMaskBytes& mask, int threshold);

// A 1-bit picking mask from alpha rows (`width` bytes a row, top row first):
// masked where alpha is 9 or less, painted where it is 10 or more.
PVMaskBytes createObjectIDMaskFromAlpha(std::span<const std::uint8_t> alphaRows, int width, int height);
// The picking mask of a picture that paints every pixel.
PVMaskBytes createPaintedObjectIDMask(int width, int height);
