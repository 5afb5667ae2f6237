/*
 * Wraps a cairo ARGB32 image surface that the base class draws on, and hands its pixels back in
 * several layouts. Each way of reading calls flush() before it touches the surface's memory, so
 * that drawing cairo still holds back is in the bytes. Rows are found by cairo's stride rather
 * than by the width. Callers who need plain colours get them divided by alpha, while the cheaper
 * readers pass the premultiplied bytes on as they lie.
 */
#include "platform/drawing/ImageContext.h"

#include "platform/color/ColorProfile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// cairo's limit for the side of an image surface.
constexpr double kMaxSide = 32767;

// One of cairo's premultiplied 32-bit words A·2²⁴ + R·2¹⁶ + G·2⁸ + B as
// straight R, G, B; a pixel with no coverage is black.
inline void straightRGB(std::uint32_t p, std::uint8_t* o)
{
  const std::uint32_t a = p >> 24;
  if (a == 255) {  // most pixels of a drawing: nothing to divide
    o[0] = static_cast<std::uint8_t>(p >> 16);
    o[1] = static_cast<std::uint8_t>(p >> 8);
    o[2] = static_cast<std::uint8_t>(p);
    return;
  }
  // Undoes the premultiplying, rounded to nearest by adding half the divisor: v = 64 under a = 128
  // gives (16320 + 64) / 128 = 128. The cap at 255 keeps a channel greater than its alpha from
  // wrapping in the byte.
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = (p >> (16 - 8 * c)) & 0xff;
    o[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
  }
}

}  // namespace

std::unique_ptr<ImageContext> ImageContext::create(Size size, double backingScale)
{
  // Written as negated comparisons so that NaN, which fails every comparison, is refused along
  // with zero and negative values.
  if (!(backingScale > 0) || !std::isfinite(backingScale) || !(size.width > 0) || !(size.height > 0))
    return nullptr;
  // Rounding up keeps a part-covered last pixel: 10.2 points at scale 2 are 20.4, so 21 pixels.
  const double w = std::ceil(size.width * backingScale);
  const double h = std::ceil(size.height * backingScale);
  // Checked while still a double, since casting a value beyond int's range is undefined. An
  // infinite size is caught here too.
  if (!(w <= kMaxSide) || !(h <= kMaxSide))
    return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  // cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked for.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<ImageContext>(
      new ImageContext(surface, size, backingScale, static_cast<int>(w), static_cast<int>(h)));
}

// The transform takes y to height - scale * y. With 10.2 points at scale 2 and 21 rows, y = 0
// lands on 21, the bottom edge, and y = 10.2 on 0.6, so the slack from rounding up lies along the
// top.
ImageContext::ImageContext(void* surface, Size size, double scale, int width, int height)
    // Base space is y-up points; the raster's rows run down from the top.
    : CairoGraphicsContext(surface, AffineTransform(TransformStruct{scale, 0, 0, -scale, 0, double(height)})),
      surface_(surface), size_(size), width_(width), height_(height)
{
}

ImageContext::~ImageContext()
{
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

std::vector<std::uint8_t> ImageContext::rgbaRows()
{
  flush();
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  const auto w = static_cast<std::size_t>(width_);
  std::vector<std::uint8_t> rows(w * 4 * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
    std::uint8_t* out = rows.data() + w * 4 * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < w; ++x) {
      // Fills only the first three bytes of the pixel; the alpha follows separately, unchanged.
      straightRGB(in[x], out + 4 * x);
      out[4 * x + 3] = static_cast<std::uint8_t>(in[x] >> 24);
    }
  }
  return rows;
}

std::vector<std::uint8_t> ImageContext::alphaRows()
{
  flush();
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  const auto w = static_cast<std::size_t>(width_);
  std::vector<std::uint8_t> rows(w * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
    std::uint8_t* out = rows.data() + w * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < w; ++x)
      out[x] = static_cast<std::uint8_t>(in[x] >> 24);
  }
  return rows;
}

// The caller keeps `y` within the rows and `byteOfPixel` within 0 to 3; neither is checked. `out`
// needs room up to (width - 1) * outStep, the last byte written.
void ImageContext::copyPixelBytes(int y, int byteOfPixel, std::uint8_t* out, std::size_t outStep)
{
  flush();
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  // The little-endian word A R G B lies in memory as B G R A.
  const unsigned char* in = data + stride * static_cast<std::size_t>(y) + byteOfPixel;
  for (int x = 0; x < width_; ++x, in += 4, out += outStep)
    *out = *in;
}

// Points into the surface itself, so nothing is copied and the row must not outlive this context.
const std::uint32_t* ImageContext::premultipliedRow(int y)
{
  flush();
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  return reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
}

std::optional<Bitmap> ImageContext::bitmap(const ColorSpacePtr& space, RenderingIntent intent, bool keepAlpha)
{
  // Without alpha and in this profile no conversion is needed, so `intent` plays no part; each
  // pixel gives three bytes.
  if (!keepAlpha && space && space->profilePtr() == ColorProfile::genericRGB()) {
    // Already the drawing's own space: straight from the surface, in one
    // pass, with no rows in between.
    flush();
    auto* surface = static_cast<cairo_surface_t*>(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    auto result = Bitmap::filledByRows(width_, height_, space, [&](int y, std::uint8_t* out) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
      for (int x = 0; x < width_; ++x, out += 3)
        straightRGB(in[x], out);
    });
    if (result)
      result->setSize(size_);
    return result;
  }
  const std::vector<std::uint8_t> rows = rgbaRows();
  auto result = Bitmap::fromRGBARows(rows.data(), width_, height_, static_cast<std::size_t>(width_) * 4, space,
                                     intent, keepAlpha);
  // The raster is counted in pixels; this gives the bitmap its size in points, so a drawing at
  // scale 2 isn't taken for one twice as large.
  if (result)
    result->setSize(size_);
  return result;
}

}  // namespace platform
