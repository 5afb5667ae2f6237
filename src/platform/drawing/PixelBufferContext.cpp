/*
 * Lets cairo draw straight into a caller's block of 32-bit pixels, in y-up points. The memory is
 * wrapped, not copied, so it must outlive the context, whose destructor still flushes into it.
 * Drawing can be moved to a smaller area at the buffer's bottom left, which changes the base
 * transform and the surface's device offset together.
 */
#include "platform/drawing/PixelBufferContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<PixelBufferContext> PixelBufferContext::create(std::uint8_t* pixels, int width, int height,
                                                               std::size_t bytesPerRow, double scale)
{
  // Written as !(scale > 0) so that NaN is refused too.
  if (!pixels || width <= 0 || height <= 0 || !(scale > 0) || !std::isfinite(scale))
    return nullptr;
  // Cairo needs rows aligned to 4 bytes, and the upper limit keeps the cast to int below in range.
  if (bytesPerRow % 4 != 0 || bytesPerRow < static_cast<std::size_t>(width) * 4 || bytesPerRow > (1u << 30))
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height,
                                                                 static_cast<int>(bytesPerRow));
  // Cairo reports failure through an error surface rather than null.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<PixelBufferContext>(new PixelBufferContext(surface, scale, width, height));
}

namespace {

// Base space is y-up points; the rows run down from the top.
AffineTransform yUpPoints(double scale, int height)
{
  // At scale 2 and height 100, y = 0 lands on 100, the bottom edge, and y = 50 on row 0.
  return AffineTransform(TransformStruct{scale, 0, 0, -scale, 0, double(height)});
}

}  // namespace

PixelBufferContext::PixelBufferContext(void* surface, double scale, int width, int height)
    : CairoGraphicsContext(surface, yUpPoints(scale, height)), surface_(surface), scale_(scale),
      bufferWidth_(width), bufferHeight_(height), width_(width), height_(height)
{
}

std::uint32_t PixelBufferContext::opaquePixel(const RGBA& c)
{
  // As cairo turns a source colour into pixels: to the 16-bit value nearest
  // it, of which the high byte is kept.
  const auto channel = [](double v) {
    const double clamped = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
    // 0.5 becomes 32768, whose high byte is 128.
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(clamped * 65535.0 + 0.5) >> 8);
  };
  return 0xff000000u | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// Sizes are in pixels. A refused size or transform leaves the present area as it was.
bool PixelBufferContext::drawIntoBottomLeft(int width, int height)
{
  if (width <= 0 || height <= 0 || width > bufferWidth_ || height > bufferHeight_)
    return false;
  if (width == width_ && height == height_)
    return true;
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  cairo_surface_flush(surface);
  if (!setBaseToDevice(yUpPoints(scale_, height)))
    return false;
  // Device row 0 is the buffer's row `bufferHeight_ - height`.
  cairo_surface_set_device_offset(surface, 0, bufferHeight_ - height);
  width_ = width;
  height_ = height;
  return true;
}

PixelBufferContext::~PixelBufferContext()
{
  flush();
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

// For pixels written without cairo, which expects a flush before such writes and this notice after
// them.
void PixelBufferContext::markChanged(const DeviceArea& area)
{
  if (area.isEmpty())
    return;
  cairo_surface_mark_dirty_rectangle(static_cast<cairo_surface_t*>(surface_), area.x0, area.y0, area.width(),
                                     area.height());
}

}  // namespace platform
