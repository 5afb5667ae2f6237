#pragma once
// Plain cairo drawing of our paths and colours, the yardstick the drawing
// benchmarks compare against.

#include "platform/values/BezierPath.h"
#include "platform/color/Color.h"

#include <cairo.h>

#include <cmath>

inline void cairoPath(cairo_t* cr, const platform::BezierPath& path)
{
  cairo_new_path(cr);
  for (const platform::BezierPath::Element& e : path.elements()) {
    switch (e.kind) {
    case platform::PathElement::MoveTo:
      cairo_move_to(cr, e.points[0].x, e.points[0].y);
      break;
    case platform::PathElement::LineTo:
      cairo_line_to(cr, e.points[0].x, e.points[0].y);
      break;
    case platform::PathElement::CurveTo:
      cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                     e.points[2].y);
      break;
    case platform::PathElement::ClosePath:
      cairo_close_path(cr);
      break;
    }
  }
}

inline void cairoSource(cairo_t* cr, const platform::Color& c)
{
  const platform::RGBA& v = c.toRGBA();
  cairo_set_source_rgba(cr, v.red, v.green, v.blue, v.alpha);
}

// An image surface of a page in points at `scale` pixels per point, with
// y growing upwards as in our drawing.
struct CairoPage {
  cairo_surface_t* surface;
  cairo_t* cr;
  CairoPage(double width, double height, double scale)
  {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(width * scale)),
                                         int(std::ceil(height * scale)));
    cr = cairo_create(surface);
    cairo_translate(cr, 0, std::ceil(height * scale));
    cairo_scale(cr, scale, -scale);
  }
  ~CairoPage()
  {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  CairoPage(const CairoPage&) = delete;
  CairoPage& operator=(const CairoPage&) = delete;
  void clear()
  {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
};
