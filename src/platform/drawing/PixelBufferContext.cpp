#include "platform/drawing/PixelBufferContext.h"

#include <cairo.h>

#include <cmath>

namespace platform {

std::unique_ptr<PixelBufferContext> PixelBufferContext::create(std::uint8_t* pixels, int width, int height,
                                                               std::size_t bytesPerRow, double scale)
{
  if (!pixels || width <= 0 || height <= 0 || !(scale > 0) || !std::isfinite(scale))
    return nullptr;
  if (bytesPerRow % 4 != 0 || bytesPerRow < static_cast<std::size_t>(width) * 4 || bytesPerRow > (1u << 30))
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height,
                                                                 static_cast<int>(bytesPerRow));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<PixelBufferContext>(new PixelBufferContext(surface, scale, width, height));
}

PixelBufferContext::PixelBufferContext(void* surface, double scale, int width, int height)
    // Base space is y-up points; the rows run down from the top.
    : CairoGraphicsContext(surface, AffineTransform(TransformStruct{scale, 0, 0, -scale, 0, double(height)})),
      surface_(surface), width_(width), height_(height)
{
}

PixelBufferContext::~PixelBufferContext()
{
  flush();
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

void PixelBufferContext::markChanged(const DeviceArea& area)
{
  if (area.isEmpty())
    return;
  cairo_surface_mark_dirty_rectangle(static_cast<cairo_surface_t*>(surface_), area.x0, area.y0, area.width(),
                                     area.height());
}

}  // namespace platform
