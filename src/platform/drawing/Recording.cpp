#include "platform/drawing/Recording.h"

#include <cairo.h>

namespace platform {

Recording::Recording(void* cairoSurface, const Rect& bounds, double scale)
    : surface_(cairoSurface), bounds_(bounds), scale_(scale)
{
}

Recording::~Recording()
{
  cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

}  // namespace platform
