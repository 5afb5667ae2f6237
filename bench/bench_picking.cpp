// What the canvas's per-event helpers cost on a large design: 100,000 path
// graphics (filled rectangles, stroked ovals, stroked lines) spread over an
// A3 page on 5 layers.
//   BM_PickAtPoint      one pick at a random point (target: under 2 ms): the
//                       object-ID pass draws only what the pick square
//                       meets, found through the layers' spatial indexes.
//   BM_PickOffThePage   the same search with nothing to draw.
//   BM_PickAfterAMove   a pick after a command moved one graphic and told
//                       its layer so: that layer's index is built anew.
//   BM_PickInADenseScene one pick at points that each hit, over 100,000
//                       graphics up to 110 points a side, where a point
//                       lies in about 320 graphics' boxes
//                       ("boxes_under_point"): the whole picking pass
//                       drawn back to front (argument 0), and the graphics
//                       drawn from the front until the pick square is
//                       covered (argument 1).
//   BM_ResetGuideRects  what every design change costs the alignment
//                       guides' boxes while the guides are on: they are
//                       marked stale and collected at the next drawing.
//   BM_DrawGuides       one step of a drag with guides against the table.
#include "BenchPathDesign.h"

#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/view/PVAlignmentGuidesView.h"
#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/interfaces/PVGraphicPickerView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSimplePlacementManager.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

const platform::Size kA3 = kBenchPathPage;

class BenchCanvas : public PVPlacementView, public PVGraphicPickerView, public PVAlignmentGuidesView {
public:
  // Graphics up to `largestSide` points a side.
  explicit BenchCanvas(double largestSide = 60) { fillBenchPathDesign(design, registry, kBenchPathLayerCount, largestSide); }

  PVDesign* currentDesign() const override { return const_cast<PVDesign*>(&design); }
  PVSelectionList* selectionList() const override { return nullptr; }
  PVPlacementManager* placementManager() const override { return const_cast<PVSimplePlacementManager*>(&placement); }
  double scale() const override { return 1; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry; }
  platform::Color backgroundColor() const override { return platform::Color::white(); }
  platform::Rect bounds() const override { return {{0, 0}, kA3}; }
  double oneScreenPixel() const override { return 1; }
  bool alignmentGuides() const override { return true; }
  void setAlignmentGuides(bool) override {}

  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  PVDesign design{nullptr};
  PVSimplePlacementManager placement{this};
};

BenchCanvas& sharedCanvas()
{
  static BenchCanvas* canvas = new BenchCanvas();
  return *canvas;
}

void BM_PickAtPoint(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVGraphicPicker picker(canvas);
  PVGraphicPickerPick pick;
  std::mt19937 random(99);
  std::uniform_real_distribution<double> x(0, kA3.width);
  std::uniform_real_distribution<double> y(0, kA3.height);
  std::int64_t found = 0;
  for (auto _ : state) {
    picker.pickAtPoint({x(random), y(random)}, pick);
    found += pick.numAllPickedObjects();
  }
  state.counters["graphics_per_pick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickAtPoint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A pick off the page meets no graphic: what remains is the search of the
// layers' indexes, the floor of every pick.
void BM_PickOffThePage(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVGraphicPicker picker(canvas);
  PVGraphicPickerPick pick;
  for (auto _ : state)
    picker.pickAtPoint({-500, -500}, pick);
}
BENCHMARK(BM_PickOffThePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PickAfterAMove(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVGraphicPicker picker(canvas);
  PVGraphicPickerPick pick;
  const auto layer = canvas.design.graphicsLayer(0);
  const std::shared_ptr<PVGraphic> moved = layer->graphics().front();
  double dx = 1;
  for (auto _ : state) {
    moved->xformMe(platform::AffineTransform::translation(dx, 0), kXformMove);
    layer->setBboxDirty();  // as the transform commands do
    dx = -dx;
    picker.pickAtPoint({400, 600}, pick);
  }
}
BENCHMARK(BM_PickAfterAMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pass drawn whole, back to front, as every pick once was.
class WholePassPlacement : public PVSimplePlacementManager {
public:
  using PVSimplePlacementManager::PVSimplePlacementManager;
  bool objectIDCandidatesFrontFirst(const platform::Rect&, std::vector<PVGraphic*>&) override { return false; }
};

class DenseCanvas : public BenchCanvas {
public:
  DenseCanvas() : BenchCanvas(110) {}
  PVPlacementManager* placementManager() const override
  {
    return wholePass ? const_cast<WholePassPlacement*>(&wholePassPlacement) : BenchCanvas::placementManager();
  }

  bool wholePass = false;
  WholePassPlacement wholePassPlacement{this};
};

DenseCanvas& denseCanvas()
{
  static DenseCanvas* canvas = new DenseCanvas();
  return *canvas;
}

// 1,000 random points of the page that hit a graphic, and how many
// graphics' boxes hold each on average.
struct HittingPoints {
  std::vector<platform::Point> points;
  double boxesUnderPoint = 0;
};

const HittingPoints& hittingPoints()
{
  static const HittingPoints found = [] {
    DenseCanvas& canvas = denseCanvas();
    PVGraphicPicker picker(canvas);
    PVGraphicPickerPick pick;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(0, kA3.width);
    std::uniform_real_distribution<double> y(0, kA3.height);
    HittingPoints hits;
    std::size_t boxes = 0;
    while (hits.points.size() < 1000) {
      const platform::Point p{x(random), y(random)};
      picker.pickAtPoint(p, pick);
      if (!pick.graphic)
        continue;
      hits.points.push_back(p);
      for (const auto& layer : canvas.design.graphicsLayers())
        for (const auto& graphic : layer->graphics())
          boxes += platform::mouseInRect(p, graphic->totalBbox()) ? 1 : 0;
    }
    hits.boxesUnderPoint = static_cast<double>(boxes) / static_cast<double>(hits.points.size());
    return hits;
  }();
  return found;
}

void BM_PickInADenseScene(benchmark::State& state)
{
  DenseCanvas& canvas = denseCanvas();
  const HittingPoints& hits = hittingPoints();
  canvas.wholePass = state.range(0) == 0;
  PVGraphicPicker picker(canvas);
  PVGraphicPickerPick pick;
  std::size_t next = 0;
  for (auto _ : state) {
    picker.pickAtPoint(hits.points[next], pick);
    next = (next + 1) % hits.points.size();
  }
  canvas.wholePass = false;
  state.counters["boxes_under_point"] = hits.boxesUnderPoint;
}
BENCHMARK(BM_PickInADenseScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ResetGuideRects(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVAlignmentGuidesEngine engine;
  engine.setOwningView(&canvas);
  for (auto _ : state)
    engine.resetGuideRects();
  state.counters["rects"] = static_cast<double>(engine.numAlignmentGuideRects());
}
BENCHMARK(BM_ResetGuideRects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawGuides(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVAlignmentGuidesEngine engine;
  engine.setOwningView(&canvas);
  engine.resetGuideRects();
  auto context = platform::ImageContext::create(kA3, 1);
  platform::GraphicsContext::CurrentScope current(*context);
  const platform::Rect moving(400, 600, 50, 30);
  const PVAlignmentGuideRect rect{moving.origin, {moving.midX(), moving.midY()}, {moving.maxX(), moving.maxY()}};
  platform::Point correction;
  for (auto _ : state)
    engine.drawAlignmentGuidesForAlignmentRect(rect, correction, 2.5);
}
BENCHMARK(BM_DrawGuides)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
