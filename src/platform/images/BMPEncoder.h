#pragma once
// Writes a bitmap as a Windows BMP in memory: a BITMAPINFOHEADER, 24-bit
// BI_RGB pixels in rows from the bottom up, each padded to 4 bytes, and the
// resolution its size in points gives, in pixels a metre.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <vector>

namespace platform {

// Nothing, with the reason, for anything but 8-bit RGB without alpha, or a
// picture beyond the format's 4 GB.
Result<std::vector<std::uint8_t>> encodeBMP(const Bitmap& bitmap);

}  // namespace platform
