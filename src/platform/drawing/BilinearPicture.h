#pragma once
// A picture drawn through any affine transform with bilinear filtering,
// its outside clear, composited "over" at a fraction of opacity into
// 32-bit premultiplied pixels: what pixman computes for such a picture
// (16.16 fixed-point sample positions, 7-bit filter weights, 8-bit
// rounding), several times faster. Its general fetcher spends some seventy
// instructions a pixel on a turned picture; here each device row is walked
// over only the span the picture reaches, the texels inside the picture
// are read without edge tests, and the four are weighed in vector lanes.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

// Target pixels to picture pixels as pixman holds them: the sample for
// target pixel (x, y) lies at the matrix times (x + offsetX + ½,
// y + offsetY + ½, 1), every entry 16.16 fixed point.
struct FixedPictureTransform {
  std::int32_t xx = 1 << 16, xy = 0, x0 = 0;
  std::int32_t yx = 0, yy = 1 << 16, y0 = 0;
  int offsetX = 0, offsetY = 0;
};

// Whole target pixels from (x0, y0) up to (x1, y1), ends excluded.
struct PixelSpan {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PremultipliedPicture {
  const std::uint32_t* pixels = nullptr;  // rows one after another
  int wide = 0;
  int high = 0;
};

struct PremultipliedTarget {
  std::uint8_t* data = nullptr;
  std::size_t stride = 0;  // bytes a row
};

// Where `t` puts the 16.16 point (vx, vy) of the target, in 16.16 of the
// picture, rounded as pixman rounds it: the point's whole and fractional
// parts multiplied apart, the fractional products' sum rounded. The offsets
// are left out: `vx` and `vy` are the point as the matrix takes it.
std::pair<std::int64_t, std::int64_t> pixmanTransformedPoint(const FixedPictureTransform& t, std::int64_t vx,
                                                             std::int64_t vy);

// Whether every sample position of `area` fits pixman's arithmetic (and
// this file's): false leaves the drawing to pixman.
bool bilinearPictureFits(const PremultipliedPicture& picture, const FixedPictureTransform& t, const PixelSpan& area);

// Composites, over every target pixel of `area`, the picture's sample at
// the pixel's centre (texels outside the picture clear) times `alpha`
// (0 to 255). Pixels the picture does not reach are not touched.
void compositeBilinearPicture(const PremultipliedPicture& picture, const FixedPictureTransform& t,
                              const PremultipliedTarget& target, const PixelSpan& area, std::uint8_t alpha);

}  // namespace platform
