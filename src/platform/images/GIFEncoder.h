#pragma once
// Writes a bitmap as a GIF89a in memory: at most 255 colours that
// libimagequant chooses (and dithers with), plus one transparent index when
// the bitmap has alpha. GIF has no partial transparency, so each pixel's
// alpha becomes transparent or opaque first. GIF records no resolution.

#include "platform/images/Bitmap.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <vector>

namespace platform {

// With `ditherTransparency` the alpha is error-diffused (Floyd–Steinberg)
// into transparent and opaque pixels, so that a half-transparent area comes
// out about half transparent; without it alpha below 128 is transparent.
// Nothing, with the reason, for anything but 8-bit RGB with straight alpha
// or none.
Result<std::vector<std::uint8_t>> encodeGIF(const Bitmap& bitmap, bool ditherTransparency);

}  // namespace platform
