// What drawing a large design costs: 100,000 mixed graphics (filled
// rectangles, stroked and filled ovals, stroked lines, some translucent)
// spread over an A3 page on 5 layers, one of them at 70 % opacity, drawn
// into an A3 image at 150 dpi: the whole page, and the repair of one
// damaged 100 by 100 point area (clipped to it, as the canvas repairs).
// The repair reports what fraction of a full draw it costs
// ("fraction_of_full_draw"): graphics off the damaged area are culled by
// their box, so it stays a small fraction however large the design.
#include "model/PVDesign.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"

#include "geometry/VectorFunctions.h"

#include "platform/values/BezierPath.h"
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string_view>

namespace {

constexpr int kGraphicCount = 100000;
constexpr int kLayerCount = 5;
// A3 in points, and 150 dpi as pixels per point.
const platform::Size kA3{841.89, 1190.55};
constexpr double kBackingScale = 150.0 / 72.0;
const platform::Rect kDamage(400, 600, 100, 100);

class BenchShape : public PVGraphic {
public:
  enum class Kind { Rect, Oval, Line };

  static std::shared_ptr<BenchShape> make(Kind kind, const platform::Rect& box, double lineWidth, double alpha,
                                          std::mt19937& random)
  {
    std::uniform_real_distribution<double> unit(0, 1);
    auto shape = create<BenchShape>();
    shape->kind_ = kind;
    shape->box_ = box;
    shape->maxLineWidth_ = lineWidth;
    shape->setIsNonColorway(true);
    shape->setVisible(true);
    if (kind != Kind::Line)
      shape->setFill(platform::Color::deviceRGB(unit(random), unit(random), unit(random)));
    if (kind != Kind::Rect)
      shape->setStrokeColor(platform::Color::deviceRGB(unit(random), unit(random), unit(random)));
    shape->setAlpha(alpha);
    shape->resetBounds();
    return shape;
  }

  std::string_view className() const override { return "PVBenchShape"; }
  void resetBounds() override { bbox_ = outsetRectCopy(box_, maxLineWidth_ / 2); }

  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override
  {
    drawWithFrame(context, options, rect, false, [this](platform::GraphicsContext& c) {
      platform::BezierPath path;
      switch (kind_) {
      case Kind::Rect:
        path = platform::BezierPath::withRect(box_);
        break;
      case Kind::Oval:
        path = platform::BezierPath::withOvalInRect(box_);
        break;
      case Kind::Line:
        path.moveTo({box_.minX(), box_.minY()});
        path.lineTo({box_.maxX(), box_.maxY()});
        break;
      }
      path.setLineWidth(maxLineWidth_);
      if (fillColor_) {
        c.setFillColor(fillColor_->nsColor());
        c.fillPath(path);
      }
      if (strokeColor_) {
        c.setStrokeColor(strokeColor_->nsColor());
        c.strokePath(path);
      }
    });
  }

protected:
  friend class PVGraphic;
  BenchShape() = default;

private:
  Kind kind_ = Kind::Rect;
  platform::Rect box_;
};

std::unique_ptr<PVDesign> makeDesign()
{
  auto design = std::make_unique<PVDesign>(nullptr);
  for (int i = 1; i < kLayerCount; ++i)
    design->addLayer();
  design->graphicsLayer(2)->setLayerAlpha(0.7);

  std::mt19937 random(1234);
  std::uniform_real_distribution<double> x(0, kA3.width);
  std::uniform_real_distribution<double> y(0, kA3.height);
  std::uniform_real_distribution<double> side(4, 60);
  std::uniform_real_distribution<double> width(0.5, 3);
  std::uniform_int_distribution<int> kind(0, 2);
  std::uniform_int_distribution<int> translucent(0, 9);
  for (int i = 0; i < kGraphicCount; ++i) {
    const platform::Rect box(x(random), y(random), side(random), side(random));
    const double alpha = translucent(random) == 0 ? 0.5 : 1;
    auto shape = BenchShape::make(static_cast<BenchShape::Kind>(kind(random)), box, width(random), alpha, random);
    design->graphicsLayer(i % kLayerCount)->addGraphic(shape);
  }
  return design;
}

const PVDesign& sharedDesign()
{
  static const std::unique_ptr<PVDesign> design = makeDesign();
  return *design;
}

// Draws the visible layers where they meet `rect`, clipped to it.
void drawDesign(const PVDesign& design, platform::GraphicsContext& context, const platform::Rect& rect)
{
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  context.saveGraphicsState();
  context.clipToRect(rect);
  for (const auto& layer : design.graphicsLayers()) {
    if (layer->visible())
      layer->drawMe(context, options, rect);
  }
  context.restoreGraphicsState();
}

double secondsToDraw(const PVDesign& design, platform::GraphicsContext& context, const platform::Rect& rect)
{
  const auto start = std::chrono::steady_clock::now();
  drawDesign(design, context, rect);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullDraw(benchmark::State& state)
{
  const PVDesign& design = sharedDesign();
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  const platform::Rect page({0, 0}, kA3);
  for (auto _ : state)
    drawDesign(design, *context, page);
  state.counters["graphics"] = kGraphicCount;
}
BENCHMARK(BM_FullDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepairDamagedArea(benchmark::State& state)
{
  const PVDesign& design = sharedDesign();
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  // The full draw to compare with: the best of three.
  const platform::Rect page({0, 0}, kA3);
  double fullDraw = secondsToDraw(design, *context, page);
  for (int i = 0; i < 2; ++i)
    fullDraw = std::min(fullDraw, secondsToDraw(design, *context, page));

  double repairs = 0;
  for (auto _ : state)
    repairs += secondsToDraw(design, *context, kDamage);
  const double perRepair = repairs / static_cast<double>(state.iterations());
  std::int64_t meeting = 0;
  for (const auto& layer : design.graphicsLayers())
    meeting += std::ranges::count_if(layer->graphics(), [](const auto& g) { return boxesMeet(g->totalBbox(), kDamage); });
  state.counters["graphics_in_damage"] = static_cast<double>(meeting);
  state.counters["full_draw_ms"] = fullDraw * 1000;
  state.counters["fraction_of_full_draw"] = perRepair / fullDraw;
}
BENCHMARK(BM_RepairDamagedArea)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
