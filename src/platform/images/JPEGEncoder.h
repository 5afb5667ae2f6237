#pragma once
// Writes a bitmap as a baseline JPEG through libjpeg: 8-bit grey, RGB or
// CMYK without alpha. CMYK samples are written as they are, with the Adobe
// APP14 marker libjpeg adds by default; whether readers then show them
// inverted is what the application's start-up probe finds out.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <vector>

namespace platform {

// Nothing, with the reason, for another depth or model, or alpha.
Result<std::vector<std::uint8_t>> encodeJPEG(const Bitmap& bitmap, int quality = 90);

}  // namespace platform
