#pragma once
// The benchmark scene's graphics drawn with plain cairo, the yardstick of
// the export benchmarks.

#include "BenchScene.h"
#include "PlainCairo.h"

#include <cairo.h>

#include <cstddef>

inline void cairoSceneGraphic(cairo_t* cr, const bench_scene::SceneGraphic& g)
{
  cairoPath(cr, g.path());
  if (g.kind == bench_scene::SceneGraphic::kGradientRect) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(g.box.minX(), g.box.minY(), g.box.maxX(), g.box.maxY());
    for (int i : {0, 1})
      cairo_pattern_add_color_stop_rgb(pattern, i, g.gradient[static_cast<std::size_t>(i)][0],
                                       g.gradient[static_cast<std::size_t>(i)][1],
                                       g.gradient[static_cast<std::size_t>(i)][2]);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    return;
  }
  if (g.hasFill()) {
    cairoSource(cr, bench_scene::deviceColor(g.fill));
    if (g.hasStroke())
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (g.hasStroke()) {
    cairoSource(cr, bench_scene::deviceColor(g.stroke));
    cairo_set_line_width(cr, g.lineWidth);
    cairo_stroke(cr);
  }
}

// The first `graphics` of the scene drawn on a vector surface of the A3
// page (y up, as in the design), which is then finished and freed.
inline void drawSceneOnA3Surface(cairo_surface_t* surface, int graphics)
{
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, 0, bench_scene::kA3.height);
  cairo_scale(cr, 1, -1);
  bench_scene::walkScene(graphics, [&](int, int, const bench_scene::SceneGraphic& g) { cairoSceneGraphic(cr, g); });
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}
