// What drawing a large design costs: 100,000 mixed graphics (filled
// rectangles, stroked and filled ovals, stroked lines, some translucent)
// spread over an A3 page on 5 layers, one of them at 70 % opacity, drawn
// into an A3 image at 150 dpi: the whole page, and the repair of one
// damaged 100 by 100 point area (clipped to it, as the canvas repairs).
// The repair reports what fraction of a full draw it costs
// ("fraction_of_full_draw"): graphics off the damaged area are culled by
// their box, so it stays a small fraction however large the design.
#include "BenchDesign.h"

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

constexpr int kGraphicCount = kBenchGraphicCount;
const platform::Size kA3 = kBenchA3;
// 150 dpi as pixels per point.
constexpr double kBackingScale = 150.0 / 72.0;
const platform::Rect kDamage(400, 600, 100, 100);

const PVDesign& sharedDesign()
{
  static const std::unique_ptr<PVDesign> design = makeBenchDesign();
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
