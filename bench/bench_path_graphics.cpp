// What drawing path graphics through drawMe costs over drawing the same
// geometry with plain cairo calls into the same kind of surface: 100,000
// graphics on an A3 page at 150 dpi. The mix, by object number modulo 20:
//   0-9   closed blob filled with a colour
//   10-13 closed blob filled and stroked
//   14-15 open polyline stroked with a dash
//   16    closed blob with a gradient fill, stroked
//   17    closed blob filled at alpha 0.5 (a layer)
//   18    closed blob filled in multiply blend mode (no layer needed)
//   19    open polyline with an arrowhead in multiply blend mode (a layer)
// The *_Graphics / *_Cairo pair runs in one program, so their ratio is
// meaningful (target: below 1.3).
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "PlainCairo.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace platform;

namespace {

// Builds one seeded list of objects, each keeping raw geometry and colours beside a ready-made
// graphic, then times two loops over that list. The list is made on first request, before either
// timed loop starts, so both sides draw identical shapes and construction is not measured. The
// managers go into the shared hub before the first graphic is made, since graphics name their
// arrowhead and dash. An object's kind steers both the graphic's attributes and the cairo calls
// that imitate it, so the two switches have to stay in step.
constexpr double kPageWidth = 841.89;  // A3 in points
constexpr double kPageHeight = 1190.55;
// Pixels per point, about 2.083, which makes the page roughly 1754 by 2480 pixels.
constexpr double kScale = 150.0 / 72;
constexpr int kCount = 100000;
const char* const kArrowheads = "1\nTriangle 3 m 1.5 0 l -3 2.25 l -3 -2.25\n";

enum class Kind { Fill, FillStroke, Dashed, Gradient, Alpha, Blend, ArrowBlend };

// The limits are tested in ascending order, so each test needs only its upper bound: object 34
// gives k = 14, fails the first two and is Dashed.
Kind kindFor(int i)
{
  const int k = i % 20;
  if (k < 10)
    return Kind::Fill;
  if (k < 14)
    return Kind::FillStroke;
  if (k < 16)
    return Kind::Dashed;
  if (k == 16)
    return Kind::Gradient;
  if (k == 17)
    return Kind::Alpha;
  if (k == 18)
    return Kind::Blend;
  return Kind::ArrowBlend;
}

// One object as both sides draw it.
struct Object {
  Kind kind;
  BezierPath path;
  Color fill = Color::black();
  Color stroke = Color::black();
  Point gradientStart;
  Point gradientEnd;
  std::optional<BezierPath> arrow;
  // Taken from the graphic itself, so the cairo side clips its layers to the extent the graphic
  // reports.
  Rect box;  // the graphic's total box, which limits layers
  std::shared_ptr<PVPathGraphic> graphic;
};

void installManagers()
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  // An arrowhead manager already in the hub ends the set-up here, leaving the line dash manager as
  // it is too.
  if (hub.arrowheadManager())
    return;
  auto arrowheads = std::make_shared<PVArrowheadManager>();
  arrowheads->loadSystemArrowheadsFromText(kArrowheads);
  hub.setArrowheadManager(arrowheads);
  auto dashes = std::make_shared<PVLineDashManager>();
  dashes->loadSystemLineDashes();
  hub.setLineDashManager(dashes);
}

// Four curves, one per quarter turn, with the end point passed first and the two control points
// after it.
BezierPath blob(std::mt19937& random, Point centre, double size)
{
  std::uniform_real_distribution<double> unit(0, 1);
  auto at = [&](double angle, double radius) {
    return Point{centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
  };
  BezierPath path;
  path.moveTo(at(0, size / 2));
  for (int k = 1; k <= 4; ++k) {
    const double a0 = (k - 1) * M_PI / 2;
    const double a1 = k * M_PI / 2;
    // Between 0.35 and 0.5 of the size: for size 10 the radius is 3.5 to 5, and the control points
    // lie at 4.2 to 6.
    const double r = size / 2 * (0.7 + 0.3 * unit(random));
    // The fourth curve ends exactly on the start point, so closing the path adds no visible edge;
    // its random radius still shapes its control points.
    path.curveTo(k == 4 ? at(0, size / 2) : at(a1, r), at(a0 + 0.5, r * 1.2), at(a1 - 0.5, r * 1.2));
  }
  path.closePath();
  return path;
}

// Two segments: from (100, 100) at size 10 the middle point is at x 110, y 95 to 105, and the end
// at x 105 to 115, y 110.
BezierPath polyline(std::mt19937& random, Point start, double size)
{
  std::uniform_real_distribution<double> unit(-0.5, 0.5);
  BezierPath path;
  path.moveTo(start);
  path.lineTo({start.x + size, start.y + size * unit(random)});
  path.lineTo({start.x + size * (1 + unit(random)), start.y + size});
  return path;
}

Object makeObject(std::mt19937& random, int i)
{
  std::uniform_real_distribution<double> unit(0, 1);
  Object o;
  o.kind = kindFor(i);
  const double size = 4 + 10 * unit(random);
  // A margin of 20 keeps blobs on the page, as their control points reach at most 8.4 from the
  // centre. For a polyline this point is the start, not the middle.
  const Point centre{unit(random) * (kPageWidth - 40) + 20, unit(random) * (kPageHeight - 40) + 20};
  const bool open = o.kind == Kind::Dashed || o.kind == Kind::ArrowBlend;
  o.path = open ? polyline(random, centre, size) : blob(random, centre, size);
  o.fill = Color::deviceRGB(unit(random), unit(random), unit(random));
  o.stroke = Color::deviceRGB(unit(random) * 0.5, unit(random) * 0.5, unit(random) * 0.5);

  PVPathGraphic::Attributes a;
  a.path = o.path;
  a.isClosed = !open;
  a.isNonColorway = true;
  a.lineWidth = 1;
  switch (o.kind) {
  case Kind::Fill:
  case Kind::Alpha:
  case Kind::Blend:
    a.fillColor = o.fill;
    break;
  case Kind::FillStroke:
    a.fillColor = o.fill;
    a.strokeColor = o.stroke;
    break;
  case Kind::Dashed:
    a.strokeColor = o.stroke;
    a.lineDashName = "2 2 2";
    break;
  case Kind::Gradient: {
    const Rect bounds = o.path.bounds();
    // The axis runs left to right through the middle of the path's bounds and is kept in the
    // object, so the cairo pattern uses the same end points.
    o.gradientStart = {bounds.minX(), bounds.midY()};
    o.gradientEnd = {bounds.maxX(), bounds.midY()};
    a.specialFill = std::make_shared<PVGradientFill>(o.fill, o.stroke, o.gradientStart, o.gradientEnd,
                                                     PVGradientFill::kAxial, ColorSpace::deviceRGB(), true);
    a.strokeColor = o.stroke;
    break;
  }
  case Kind::ArrowBlend:
    a.strokeColor = o.stroke;
    a.endArrowName = "Triangle";
    break;
  }
  if (o.kind == Kind::Alpha)
    a.alpha = 0.5;
  if (o.kind == Kind::Blend || o.kind == Kind::ArrowBlend)
    a.blendMode = static_cast<int>(BlendMode::Multiply);
  o.graphic = PVPathGraphic::make(a);
  o.box = o.graphic->totalBbox();
  if (o.kind == Kind::ArrowBlend) {
    // Receives the start arrowhead, which is not used: only an end arrow is set.
    std::optional<BezierPath> start;
    o.graphic->getArrowheadPaths(start, o.arrow);
  }
  return o;
}

const std::vector<Object>& objects()
{
  static const std::vector<Object> made = [] {
    installManagers();
    std::mt19937 random(20240611);
    std::vector<Object> list;
    list.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
      list.push_back(makeObject(random, i));
    return list;
  }();
  return made;
}

// --- Through drawMe ------------------------------------------------------------------------

void BM_PathGraphics_Graphics(benchmark::State& state)
{
  const auto& list = objects();
  auto page = ImageContext::create({kPageWidth, kPageHeight}, kScale);
  const Rect pageRect(0, 0, kPageWidth, kPageHeight);
  const PVDrawOptions options;
  for (auto _ : state) {
    // The erase stays inside the timed loop, as the cairo side's clear does; saving and restoring
    // keeps its operator and colour from reaching the graphics.
    page->saveGraphicsState();
    page->setCompositeOperation(CompositeOperation::SourceIn);  // with a clear colour: erases
    page->setFillColor(Color::clear());
    page->fillRect(pageRect);
    page->restoreGraphicsState();
    for (const Object& o : list)
      o.graphic->drawMe(*page, options, pageRect);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_PathGraphics_Graphics)->Unit(benchmark::kMillisecond);

// --- Plain cairo ---------------------------------------------------------------------------

void fill(cairo_t* cr, const BezierPath& path, const Color& c)
{
  cairoPath(cr, path);
  cairoSource(cr, c);
  // Filling consumes the current path, so a stroke of the same shape has to build it again.
  cairo_fill(cr);
}

void stroke(cairo_t* cr, const BezierPath& path, const Color& c, double dash = 0)
{
  cairoPath(cr, path);
  cairoSource(cr, c);
  cairo_set_line_width(cr, 1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // A single length serves for both dash and gap. A count of 0 turns dashing off, so a dashed
  // stroke does not affect the next solid one.
  cairo_set_dash(cr, &dash, dash > 0 ? 1 : 0, 0);
  cairo_stroke(cr);
}

void inLayer(cairo_t* cr, const Rect& box, cairo_operator_t op, double alpha, auto&& draw)
{
  cairo_save(cr);
  // Drops any leftover path, which would otherwise join the rectangle in the clip.
  cairo_new_path(cr);
  cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
  cairo_clip(cr);
  // The clip has to be set first, because cairo sizes the group's surface by it.
  cairo_push_group(cr);
  draw();
  cairo_pop_group_to_source(cr);
  // Set only after the group is popped, so the operator applies to the finished layer and not to
  // the shapes inside it.
  cairo_set_operator(cr, op);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void drawWithCairo(cairo_t* cr, const Object& o)
{
  switch (o.kind) {
  case Kind::Fill:
    fill(cr, o.path, o.fill);
    break;
  case Kind::FillStroke:
    fill(cr, o.path, o.fill);
    stroke(cr, o.path, o.stroke);
    break;
  case Kind::Dashed:
    stroke(cr, o.path, o.stroke, 2);
    break;
  case Kind::Gradient: {
    // The clip has to be undone before the stroke, or the outer half of the line would be cut off.
    cairo_save(cr);
    cairoPath(cr, o.path);
    cairo_clip(cr);
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(o.gradientStart.x, o.gradientStart.y, o.gradientEnd.x, o.gradientEnd.y);
    const RGBA& a = o.fill.toRGBA();
    const RGBA& b = o.stroke.toRGBA();
    cairo_pattern_add_color_stop_rgba(pattern, 0, a.red, a.green, a.blue, a.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, b.red, b.green, b.blue, b.alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this releases only the one from its
    // creation.
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    stroke(cr, o.path, o.stroke);
    break;
  }
  case Kind::Alpha:
    inLayer(cr, o.box, CAIRO_OPERATOR_OVER, 0.5, [&] { fill(cr, o.path, o.fill); });
    break;
  case Kind::Blend:
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    fill(cr, o.path, o.fill);
    // No save surrounds this case, so without the reset later objects would be multiplied too.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    break;
  case Kind::ArrowBlend:
    // Line and arrowhead merge in the layer first; multiplied one by one, they would darken twice
    // where they overlap.
    inLayer(cr, o.box, CAIRO_OPERATOR_MULTIPLY, 1, [&] {
      stroke(cr, o.path, o.stroke);
      if (o.arrow)
        fill(cr, *o.arrow, o.stroke);
    });
    break;
  }
}

void BM_PathGraphics_Cairo(benchmark::State& state)
{
  const auto& list = objects();
  CairoPage page(kPageWidth, kPageHeight, kScale);
  cairo_t* cr = page.cr;
  for (auto _ : state) {
    page.clear();
    for (const Object& o : list)
      drawWithCairo(cr, o);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_PathGraphics_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace
