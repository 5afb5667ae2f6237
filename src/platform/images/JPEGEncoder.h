#pragma once
// Writes a bitmap as a baseline JPEG through libjpeg: 8-bit grey, RGB or
// CMYK without alpha, with the resolution its size in points gives (JFIF
// density, dots per inch) and an ICC profile (APP2) when one is given. CMYK samples are written as they are, with the Adobe
// APP14 marker libjpeg adds by default; whether readers then show them
// inverted is what the application's start-up probe finds out.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Nothing, with the reason, for another depth or model, or alpha.
// `quality` is libjpeg's, 1 to 100.
Result<std::vector<std::uint8_t>> encodeJPEG(const Bitmap& bitmap, int quality = 90,
                                             std::span<const std::uint8_t> iccProfile = {});

// libjpeg's quality for a compression factor of 0 to 1: round(100 × f),
// within 1 to 100.
int jpegQualityOfFactor(double factor);

}  // namespace platform
