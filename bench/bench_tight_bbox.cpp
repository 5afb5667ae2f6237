// What the box of a graphic found by drawing it off screen costs, per
// graphic, over a scene of 10,000 stroked and filled ovals: small ones
// (4 to 60 points across, the usual case) and large ones (the image is
// capped at 512 points plus margins whatever the size), at backing scales
// 1 and 2. Each iteration measures one graphic of the scene in turn.
// Beside it, what the same box costs when worked out from the stroke's
// outline, as stroked paths now find theirs.
#include "graphics/kinds/PVGraphic.h"

#include "geometry/StrokeBounds.h"

#include "geometry/VectorFunctions.h"

#include "platform/values/BezierPath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr int kGraphicCount = 10000;

class OvalGraphic : public PVGraphic {
public:
  static std::shared_ptr<OvalGraphic> make(const platform::Rect& oval, double lineWidth)
  {
    auto graphic = create<OvalGraphic>();
    graphic->oval_ = oval;
    graphic->maxLineWidth_ = lineWidth;
    graphic->setIsNonColorway(true);
    graphic->setStrokeColor(platform::Color::deviceRGB(0.1, 0.2, 0.7));
    graphic->setFill(platform::Color::deviceRGB(0.9, 0.8, 0.2));
    graphic->resetBounds();
    return graphic;
  }

  std::string_view className() const override { return "PVBenchOvalGraphic"; }
  const platform::Rect& oval() const { return oval_; }
  void resetBounds() override { setBbox(outsetRectCopy(oval_, maxLineWidth_ / 2)); }
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override
  {
    drawWithFrame(context, options, rect, false, [this](platform::GraphicsContext& c) {
      platform::BezierPath path = platform::BezierPath::withOvalInRect(oval_);
      path.setLineWidth(maxLineWidth_);
      c.setFillColor(fillColor_->nsColor());
      c.fillPath(path);
      c.setStrokeColor(strokeColor_->nsColor());
      c.strokePath(path);
    });
  }

protected:
  friend class PVGraphic;
  OvalGraphic() = default;

private:
  platform::Rect oval_;
};

std::vector<std::shared_ptr<OvalGraphic>> makeScene(double minSize, double maxSize)
{
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> size(minSize, maxSize);
  std::uniform_real_distribution<double> place(-2000, 2000);
  std::uniform_real_distribution<double> width(0.5, 6);
  std::vector<std::shared_ptr<OvalGraphic>> scene;
  scene.reserve(kGraphicCount);
  for (int i = 0; i < kGraphicCount; ++i)
    scene.push_back(OvalGraphic::make({place(random), place(random), size(random), size(random)}, width(random)));
  return scene;
}

void tightBbox(benchmark::State& state, double minSize, double maxSize)
{
  const double scale = static_cast<double>(state.range(0));
  const std::vector<std::shared_ptr<OvalGraphic>> scene = makeScene(minSize, maxSize);
  std::size_t next = 0;
  for (auto _ : state) {
    OvalGraphic& graphic = *scene[next];
    // The maximum box a path graphic would pass: its analytic box with room
    // for miters.
    const platform::Rect maximum = outsetRectCopy(graphic.bbox(), graphic.maxLineWidth());
    benchmark::DoNotOptimize(graphic.approximateBboxByRenderingUsingMaximumBbox(maximum, scale));
    next = (next + 1) % scene.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void outlineBbox(benchmark::State& state, double minSize, double maxSize)
{
  const std::vector<std::shared_ptr<OvalGraphic>> scene = makeScene(minSize, maxSize);
  std::vector<platform::BezierPath> paths;
  paths.reserve(scene.size());
  for (const auto& graphic : scene)
    paths.push_back(platform::BezierPath::withOvalInRect(graphic->oval()));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(strokeBounds(paths[next], scene[next]->maxLineWidth()));
    next = (next + 1) % scene.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TightBbox_Small(benchmark::State& state) { tightBbox(state, 4, 60); }
void BM_TightBbox_Large(benchmark::State& state) { tightBbox(state, 300, 3000); }
void BM_OutlineBbox_Small(benchmark::State& state) { outlineBbox(state, 4, 60); }
void BM_OutlineBbox_Large(benchmark::State& state) { outlineBbox(state, 300, 3000); }

}  // namespace

BENCHMARK(BM_TightBbox_Small)->Arg(1)->Arg(2)->Iterations(kGraphicCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TightBbox_Large)->Arg(1)->Arg(2)->Iterations(kGraphicCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineBbox_Small)->Iterations(kGraphicCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineBbox_Large)->Iterations(kGraphicCount)->Unit(benchmark::kMicrosecond);
