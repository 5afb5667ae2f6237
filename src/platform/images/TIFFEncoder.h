#pragma once
// Writes a bitmap as a TIFF in memory through libtiff: 8-bit grey, RGB or
// CMYK samples, with their alpha as an extra unassociated sample, in LZW
// strips, with the resolution its size in points gives and its ICC profile
// when it has one. What the clipboard offers other programs as TIFF.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <vector>

namespace platform {

// Nothing, with the reason, for 16-bit samples or a model other than grey,
// RGB and CMYK.
Result<std::vector<std::uint8_t>> encodeTIFF(const Bitmap& bitmap);

}  // namespace platform
