#pragma once
// The scene the document benchmarks draw, save and open: `count` mixed
// graphics (filled rectangles, filled and stroked ovals, stroked polylines,
// rectangles with an axial gradient; every 10th entry a group of four)
// spread over an A3 page on 5 layers, the same for every run (see
// paletteSize() for a scene whose colours repeat). The styled scene dashes
// some strokes and blends some graphics as well, over the same shapes and
// colours.

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientFill.h"

#include "geometry/KeyedArchiving.h"

#include "platform/values/BezierPath.h"
#include "platform/values/CNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace bench_scene {

inline constexpr int kLayerCount = 5;
inline constexpr int kGroupSize = 4;
inline const platform::Size kA3{841.89, 1190.55};

using RGB = std::array<double, 3>;

// PELLMARK_BENCH_PALETTE=N draws every colour from a palette of N, as real
// drawings repeat theirs; by default each colour is drawn anew.
inline int paletteSize()
{
  static const int size = [] {
    const char* palette = std::getenv("PELLMARK_BENCH_PALETTE");
    return palette ? std::max(0, std::atoi(palette)) : 0;
  }();
  return size;
}

inline RGB randomColor(std::mt19937& random)
{
  std::uniform_real_distribution<double> unit(0, 1);
  if (paletteSize() > 0) {
    // The palette's entries are spread over the colour cube.
    const double at = std::floor(unit(random) * paletteSize());
    return {std::fmod(at * 0.618034, 1.0), std::fmod(at * 0.414214, 1.0), std::fmod(at * 0.732051, 1.0)};
  }
  // Drawn in this order whatever the compiler's order of arguments.
  const double r = unit(random);
  const double g = unit(random);
  return {r, g, unit(random)};
}

inline platform::Color deviceColor(const RGB& c) { return platform::Color::deviceRGB(c[0], c[1], c[2]); }

// One graphic of the scene, as numbers: what both our design and the plain
// drawing are made from.
struct SceneGraphic {
  enum Kind { kFilledRect, kFilledStrokedOval, kStrokedPolyline, kGradientRect };
  Kind kind;
  platform::Rect box;
  double lineWidth;
  RGB fill{};
  RGB stroke{};
  std::array<RGB, 2> gradient{};  // the colours at t 0 and 1, from the box's corner to the opposite one
  std::string_view lineDash;      // the name of a system dash; empty: solid
  std::int32_t blendMode = 0;

  bool hasFill() const { return kind == kFilledRect || kind == kFilledStrokedOval; }
  bool hasStroke() const { return kind == kFilledStrokedOval || kind == kStrokedPolyline; }

  platform::BezierPath path() const
  {
    switch (kind) {
    case kFilledRect:
    case kGradientRect:
      return platform::BezierPath::withRect(box);
    case kFilledStrokedOval:
      return platform::BezierPath::withOvalInRect(box);
    case kStrokedPolyline:
      break;
    }
    platform::BezierPath polyline;
    polyline.appendPolygon({{box.minX(), box.minY()}, {box.maxX(), box.midY()}, {box.minX(), box.maxY()}});
    return polyline;
  }
};

inline SceneGraphic randomSceneGraphic(std::mt19937& random)
{
  std::uniform_real_distribution<double> x(0, kA3.width);
  std::uniform_real_distribution<double> y(0, kA3.height);
  std::uniform_real_distribution<double> side(4, 60);
  std::uniform_real_distribution<double> width(0.5, 3);
  std::uniform_int_distribution<int> kind(0, 9);
  SceneGraphic g{};
  const double left = x(random);
  const double bottom = y(random);
  const double wide = side(random);
  g.box = platform::Rect(left, bottom, wide, side(random));
  g.lineWidth = width(random);
  const int k = kind(random);
  if (k < 4) {
    g.kind = SceneGraphic::kFilledRect;
    g.fill = randomColor(random);
  } else if (k < 7) {
    g.kind = SceneGraphic::kFilledStrokedOval;
    g.fill = randomColor(random);
    g.stroke = randomColor(random);
  } else if (k < 9) {
    g.kind = SceneGraphic::kStrokedPolyline;
    g.stroke = randomColor(random);
  } else {
    g.kind = SceneGraphic::kGradientRect;
    g.gradient = {randomColor(random), randomColor(random)};
  }
  return g;
}

// Dashes a third of the strokes with one of the system dashes and blends an
// eighth of the graphics. Drawn from a stream of its own, so that the styled
// scene has the same shapes and colours as the plain one.
inline void styleSceneGraphic(SceneGraphic& g, std::mt19937& random)
{
  static constexpr std::array<std::string_view, 4> kDashes{"2 12 12", "2 6 6", "2 2 2", "2 1 9"};
  std::uniform_int_distribution<int> third(0, 2);
  std::uniform_int_distribution<int> dash(0, 3);
  std::uniform_int_distribution<int> eighth(0, 7);
  std::uniform_int_distribution<std::int32_t> mode(1, 15);
  if (g.hasStroke() && third(random) == 0)
    g.lineDash = kDashes[static_cast<std::size_t>(dash(random))];
  if (eighth(random) == 0)
    g.blendMode = mode(random);
}

// Calls visit(entry, member, graphic) for each of `count` graphics: entry is
// the number of the top-level entry (on layer entry % kLayerCount), member
// the graphic's place in its group or -1. Every 10th entry is a group of
// kGroupSize paths. `styled` adds dashes and blend modes.
template <class Visit>
void walkScene(int count, Visit&& visit, bool styled = false)
{
  std::mt19937 random(1234);
  std::mt19937 styles(4321);
  auto next = [&] {
    SceneGraphic g = randomSceneGraphic(random);
    if (styled)
      styleSceneGraphic(g, styles);
    return g;
  };
  int made = 0;
  for (int entry = 0; made < count; ++entry) {
    if (entry % 10 == 0 && made + kGroupSize <= count) {
      for (int j = 0; j < kGroupSize; ++j)
        visit(entry, j, next());
      made += kGroupSize;
    } else {
      visit(entry, -1, next());
      ++made;
    }
  }
}

// A two-stop axial gradient across the box, made through the file reader as
// a saved one would be.
inline std::shared_ptr<PVGradientFill> gradientOf(const SceneGraphic& g)
{
  platform::PlistArray stops;
  for (int i : {0, 1})
    stops.emplace_back(platform::PlistDictionary{{"k107", static_cast<double>(i)},
                                                 {"k108", 0.5},
                                                 {"k106", true},
                                                 {"k110", archiveColor(deviceColor(g.gradient[i]))}});
  platform::PlistDictionary dict{{"k105", true},
                                 {"k100", static_cast<std::int64_t>(PVGradientFill::kAxial)},
                                 {"k101", platform::formatC("{%g, %g}", g.box.minX(), g.box.minY())},
                                 {"k102", platform::formatC("{%g, %g}", g.box.maxX(), g.box.maxY())},
                                 {"k104", std::move(stops)}};
  PVContextInfo context;
  context.documentColorSpace = platform::ColorSpace::genericRGB();
  return PVGradientFill::loadFromPropertyListRepresentation(dict, context);
}

inline std::shared_ptr<PVGraphic> pathGraphicOf(const SceneGraphic& g)
{
  PVPathGraphic::Attributes a;
  a.isNonColorway = true;
  a.lineWidth = g.lineWidth;
  a.path = g.path();
  a.isClosed = g.kind != SceneGraphic::kStrokedPolyline;
  if (g.hasFill())
    a.fillColor = deviceColor(g.fill);
  if (g.hasStroke())
    a.strokeColor = deviceColor(g.stroke);
  if (g.kind == SceneGraphic::kGradientRect)
    a.specialFill = gradientOf(g);
  if (!g.lineDash.empty())
    a.lineDashName = std::string(g.lineDash);
  a.blendMode = g.blendMode;
  return PVPathGraphic::make(a);
}

inline void fillDesign(PVDesign& design, int count, bool styled = false)
{
  for (int i = 1; i < kLayerCount; ++i)
    design.addLayer();
  std::shared_ptr<PVGroupGraphic> group;
  walkScene(count, [&](int entry, int member, const SceneGraphic& g) {
    std::shared_ptr<PVGraphic> graphic = pathGraphicOf(g);
    if (member < 0) {
      design.graphicsLayer(entry % kLayerCount)->addGraphic(graphic);
      return;
    }
    if (member == 0) {
      group = PVGroupGraphic::make();
      design.graphicsLayer(entry % kLayerCount)->addGraphic(group);
    }
    group->addGraphic(graphic);
  }, styled);
}

}  // namespace bench_scene
