#include "platform/drawing/RecordingContext.h"

#include <cairo.h>

#include <cmath>

namespace platform {

std::shared_ptr<const Recording> RecordingContext::record(const Rect& bounds, double resolutionScale,
                                                          const std::function<void(GraphicsContext&)>& draw)
{
  const double s = resolutionScale;
  if (!(s > 0) || !std::isfinite(s) || !(bounds.width() > 0) || !(bounds.height() > 0) ||
      !std::isfinite(bounds.minX() * s) || !std::isfinite(bounds.minY() * s) ||
      !std::isfinite(bounds.maxX() * s) || !std::isfinite(bounds.maxY() * s))
    return nullptr;
  const cairo_rectangle_t extents{bounds.minX() * s, bounds.minY() * s, bounds.width() * s,
                                  bounds.height() * s};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  {
    RecordingContext context(surface, s);
    if (draw)
      draw(context);
    while (context.transparencyLayerDepth() > 0)
      context.endTransparencyLayer();
    context.flush();
  }
  return std::shared_ptr<const Recording>(new Recording(surface, bounds, s));
}

RecordingContext::RecordingContext(void* surface, double scale)
    : CairoGraphicsContext(surface, AffineTransform::scaling(scale, scale))
{
}

}  // namespace platform
