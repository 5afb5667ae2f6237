#pragma once
// Writes a bitmap as a PNG in memory through libpng: 8-bit grey or RGB, with
// straight alpha when it has alpha, the resolution its size in points gives
// (pHYs, pixels a metre), and an ICC profile when one is given.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct PNGEncodeOptions {
  bool interlace = false;  // Adam7
  // Embedded as iCCP "ICC Profile"; none when empty.
  std::span<const std::uint8_t> iccProfile;
};

// Nothing, with the reason, for 16-bit samples or a model other than grey
// and RGB.
Result<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options = {});

// Pixels a metre at `dotsPerInch`, as pHYs and BMP record them.
std::uint32_t pixelsPerMetre(double dotsPerInch);

}  // namespace platform
