#pragma once
// A TIFF file written strip by strip, for images too large to hold whole:
// 8-bit contiguous samples of a grey, RGB or CMYK space, its ICC profile
// embedded, one strip per call. The image grows by each strip's rows. The
// file is written under a temporary name beside its path and takes that
// name only when finished; a failure, or a writer dropped unfinished,
// leaves no file behind.

#include "platform/color/ColorSpace.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct TIFFStripFileFields {
  int pixelsWide = 0;
  ColorSpacePtr space;
  bool hasAlpha = false;     // one extra sample, associated alpha
  bool compress = false;     // LZW; none writes no Compression field
  double resolution = 72;    // pixels per inch
  std::uint32_t rowsPerStrip = 0;
  std::string software;
  // What the file is expected to take: past what classic TIFF can address,
  // the file is written as BigTIFF.
  std::uint64_t estimatedBytes = 0;
};

class TIFFStripFile {
public:
  // Nothing, with the reason, for a width below 1 or beyond 2³¹ − 1, a
  // space other than grey, RGB or CMYK, or a file that cannot be made.
  static Result<std::unique_ptr<TIFFStripFile>> create(const std::string& path, const TIFFStripFileFields& fields);
  ~TIFFStripFile();
  TIFFStripFile(const TIFFStripFile&) = delete;
  TIFFStripFile& operator=(const TIFFStripFile&) = delete;

  // Appends `rows` packed rows (width × samples bytes each) as the next strip.
  Result<void> appendStrip(const std::uint8_t* samples, int rows);
  // Writes the directory, flushes and gives the file its name.
  Result<void> finish();

  // For tests: strip writes after the first `count` fail; none puts it back.
  static void failStripWritesAfter(std::optional<int> count);

  // Classic TIFF's 32-bit offsets end at 4 GB; the rest is kept for the
  // directory and the tags.
  static constexpr std::uint64_t kClassicTIFFLimit = (std::uint64_t{4} << 30) - (std::uint64_t{64} << 20);

private:
  struct State;
  explicit TIFFStripFile(std::unique_ptr<State> state);
  void abandon();

  std::unique_ptr<State> state_;
};

}  // namespace platform
