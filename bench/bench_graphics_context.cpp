// What drawing through GraphicsContext costs over plain cairo calls drawing
// the same thing into the same kind of surface: an A3 page at 150 dpi.
//   *_Context / *_Cairo pairs run in the same program so their ratio is
//   meaningful: plain paths (must stay below 1.15), objects in alpha +
//   blend-mode layers, and objects with a blurred shadow (plain cairo draws
//   the same groups clipped to each object's box, without a blur, which it
//   does not have).
//   BM_DashedHairlines_Together / _EachStroked: 6,000 dashed hairlines as
//   the alignment guides of a large design draw them (from one centre along
//   three bands a few pixels high and wide), drawn as one call and stroked
//   one by one.
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "PlainCairo.h"

#include <cmath>
#include <random>
#include <vector>

using namespace platform;

namespace {

constexpr double kPageWidth = 841.89;  // A3 in points
constexpr double kPageHeight = 1190.55;
constexpr double kScale = 150.0 / 72;

struct Object {
  BezierPath path;
  Color fill = Color::black();
  Color stroke = Color::black();
  Rect box;  // the drawing's bounds, stroke included
};

// Small closed blobs of four curves, 4 to 14 points across, anywhere on the page.
std::vector<Object> makeObjects(int count)
{
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Object> objects;
  objects.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double size = 4 + 10 * unit(random);
    const Point centre{unit(random) * (kPageWidth - 20) + 10, unit(random) * (kPageHeight - 20) + 10};
    auto at = [&](double angle, double radius) {
      return Point{centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
    };
    Object o;
    o.path.moveTo(at(0, size / 2));
    for (int k = 1; k <= 4; ++k) {
      const double a0 = (k - 1) * M_PI / 2;
      const double a1 = k * M_PI / 2;
      const double r = size / 2 * (0.7 + 0.3 * unit(random));
      o.path.curveTo(k == 4 ? at(0, size / 2) : at(a1, r), at(a0 + 0.5, r * 1.2), at(a1 - 0.5, r * 1.2));
    }
    o.path.closePath();
    o.path.setLineWidth(1);
    o.fill = Color::deviceRGB(unit(random), unit(random), unit(random));
    o.stroke = Color::deviceRGB(unit(random) * 0.5, unit(random) * 0.5, unit(random) * 0.5);
    const Rect b = o.path.controlPointBounds();
    o.box = insetRect(b, -1, -1);
    objects.push_back(std::move(o));
  }
  return objects;
}

const std::vector<Object>& objects100k()
{
  static const std::vector<Object> objects = makeObjects(100000);
  return objects;
}

const std::vector<Object>& objects10k()
{
  static const std::vector<Object> objects = makeObjects(10000);
  return objects;
}

// --- plain cairo -------------------------------------------------------------

void cairoFillAndStroke(cairo_t* cr, const Object& o)
{
  cairoPath(cr, o.path);
  cairoSource(cr, o.fill);
  cairo_fill_preserve(cr);
  cairoSource(cr, o.stroke);
  cairo_set_line_width(cr, o.path.lineWidth());
  cairo_stroke(cr);
}

void clipToBox(cairo_t* cr, const Rect& box)
{
  cairo_new_path(cr);
  cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
  cairo_clip(cr);
}

// --- GraphicsContext -----------------------------------------------------------

std::unique_ptr<ImageContext> makePage()
{
  return ImageContext::create({kPageWidth, kPageHeight}, kScale);
}

void clear(ImageContext& page)
{
  page.saveGraphicsState();
  page.setCompositeOperation(CompositeOperation::SourceIn);  // with a clear colour: erases
  page.setFillColor(Color::clear());
  page.fillRect(Rect(0, 0, kPageWidth, kPageHeight));
  page.restoreGraphicsState();
}

void contextFillAndStroke(GraphicsContext& gc, const Object& o)
{
  gc.setFillColor(o.fill);
  gc.fillPath(o.path);
  gc.setStrokeColor(o.stroke);
  gc.strokePath(o.path);
}

Shadow benchShadow()
{
  Shadow s;
  s.offset = {3, -3};
  s.blurRadius = 4;
  s.color = Color::deviceRGB(0, 0, 0, 1.0 / 3);
  return s;
}

// --- Paths -----------------------------------------------------------------------

void BM_Paths_Context(benchmark::State& state)
{
  const auto& objects = objects100k();
  auto page = makePage();
  for (auto _ : state) {
    clear(*page);
    for (const Object& o : objects)
      contextFillAndStroke(*page, o);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_Paths_Context)->Unit(benchmark::kMillisecond);

void BM_Paths_Cairo(benchmark::State& state)
{
  const auto& objects = objects100k();
  CairoPage page(kPageWidth, kPageHeight, kScale);
  for (auto _ : state) {
    page.clear();
    for (const Object& o : objects)
      cairoFillAndStroke(page.cr, o);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_Paths_Cairo)->Unit(benchmark::kMillisecond);

// --- Alpha and blend mode in a layer per object ------------------------------------------

// Every object in a layer of its own, after `setUp` set what the layer takes.
template <class SetUp>
void drawInLayers(benchmark::State& state, SetUp&& setUp)
{
  const auto& objects = objects10k();
  auto page = makePage();
  for (auto _ : state) {
    clear(*page);
    for (const Object& o : objects) {
      page->saveGraphicsState();
      setUp(*page);
      page->beginTransparencyLayer(o.box);
      contextFillAndStroke(*page, o);
      page->endTransparencyLayer();
      page->restoreGraphicsState();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}

void BM_AlphaBlendLayers_Context(benchmark::State& state)
{
  drawInLayers(state, [](GraphicsContext& gc) {
    gc.setAlpha(0.5);
    gc.setBlendMode(static_cast<int>(BlendMode::Multiply));
  });
}
BENCHMARK(BM_AlphaBlendLayers_Context)->Unit(benchmark::kMillisecond);

void BM_AlphaBlendLayers_Cairo(benchmark::State& state)
{
  const auto& objects = objects10k();
  CairoPage page(kPageWidth, kPageHeight, kScale);
  cairo_t* cr = page.cr;
  for (auto _ : state) {
    page.clear();
    for (const Object& o : objects) {
      cairo_save(cr);
      clipToBox(cr, o.box);
      cairo_push_group(cr);
      cairoFillAndStroke(cr, o);
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
      cairo_paint_with_alpha(cr, 0.5);
      cairo_restore(cr);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_AlphaBlendLayers_Cairo)->Unit(benchmark::kMillisecond);

// --- Shadows: one per object, cast by the object's layer ---------------------------------

void BM_Shadows_Context(benchmark::State& state)
{
  const Shadow shadow = benchShadow();
  drawInLayers(state, [&](GraphicsContext& gc) { gc.setShadow(shadow); });
}
BENCHMARK(BM_Shadows_Context)->Unit(benchmark::kMillisecond);

// The same groups without a blur: the object's group, painted once through
// the shadow colour at the offset and once as itself.
void BM_Shadows_Cairo(benchmark::State& state)
{
  const auto& objects = objects10k();
  const Shadow s = benchShadow();
  const RGBA& sc = s.color.toRGBA();
  CairoPage page(kPageWidth, kPageHeight, kScale);
  cairo_t* cr = page.cr;
  for (auto _ : state) {
    page.clear();
    for (const Object& o : objects) {
      cairo_save(cr);
      clipToBox(cr, insetRect(o.box, -s.blurRadius, -s.blurRadius));
      cairo_push_group(cr);
      cairoFillAndStroke(cr, o);
      cairo_pattern_t* group = cairo_pop_group(cr);
      cairo_restore(cr);
      cairo_save(cr);
      cairo_translate(cr, s.offset.width, s.offset.height);
      cairo_set_source_rgba(cr, sc.red, sc.green, sc.blue, sc.alpha);
      cairo_mask(cr, group);
      cairo_restore(cr);
      cairo_set_source(cr, group);
      cairo_paint(cr);
      cairo_pattern_destroy(group);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_Shadows_Cairo)->Unit(benchmark::kMillisecond);

// --- Dashed hairlines -----------------------------------------------------

std::vector<LineSegment> guideLikeLines()
{
  std::mt19937 random(777);
  std::uniform_real_distribution<double> unit(0, 1);
  const Point center{kPageWidth / 2, kPageHeight / 2};
  std::vector<LineSegment> lines;
  for (int i = 0; i < 6000; ++i) {
    const double band = (static_cast<double>(i % 3) - 1) * 40 + (unit(random) - 0.5) * 5;
    const double reach = (unit(random) - 0.5) * (i % 2 == 0 ? kPageWidth : kPageHeight);
    if (i % 2 == 0)
      lines.push_back({{center.x, center.y + band}, {center.x + reach, center.y + band}});
    else
      lines.push_back({{center.x + band, center.y}, {center.x + band, center.y + reach}});
  }
  return lines;
}

const std::vector<double> kGuideDash{6 / kScale, 3 / kScale};

void BM_DashedHairlines_Together(benchmark::State& state)
{
  const auto lines = guideLikeLines();
  auto page = makePage();
  page->setStrokeColor(Color::deviceRGB(1, 0, 0));
  for (auto _ : state) {
    clear(*page);
    page->strokeHairlines(lines, kGuideDash);
  }
}
BENCHMARK(BM_DashedHairlines_Together)->Unit(benchmark::kMillisecond);

void BM_DashedHairlines_EachStroked(benchmark::State& state)
{
  const auto lines = guideLikeLines();
  auto page = makePage();
  page->setStrokeColor(Color::deviceRGB(1, 0, 0));
  for (auto _ : state) {
    clear(*page);
    for (const LineSegment& line : lines) {
      BezierPath path;
      path.setLineWidth(0);
      path.setLineDash(kGuideDash, 0);
      path.moveTo(line.from);
      path.lineTo(line.to);
      page->strokePath(path);
    }
  }
}
BENCHMARK(BM_DashedHairlines_EachStroked)->Unit(benchmark::kMillisecond);

}  // namespace
