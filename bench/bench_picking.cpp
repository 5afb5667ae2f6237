// What the canvas's per-event helpers cost on a large design: 100,000 path
// graphics (filled rectangles, stroked ovals, stroked lines) spread over an
// A3 page on 5 layers.
//   BM_PickAtPoint      one pick at a random point (target: under 2 ms): the
//                       object-ID pass draws only what the pick square
//                       meets, culled by the graphics' cached boxes.
//   BM_PickOffThePage   the same scan of boxes with nothing to draw.
//   BM_ResetGuideRects  collecting the boxes of the visible graphics for the
//                       alignment guides, which runs after every design
//                       change while the guides are on.
//   BM_DrawGuides       one step of a drag with guides against the table.
#include "canvas/PVAlignmentGuidesEngine.h"
#include "canvas/PVAlignmentGuidesView.h"
#include "canvas/PVGraphicPicker.h"
#include "canvas/PVGraphicPickerView.h"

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

namespace {

constexpr int kGraphicCount = 100000;
constexpr int kLayerCount = 5;
const platform::Size kA3{841.89, 1190.55};

class BenchCanvas : public PVPlacementView, public PVGraphicPickerView, public PVAlignmentGuidesView {
public:
  BenchCanvas()
  {
    PVSettingsHub::shared().setCurrentSerialNumRegistry(registry);
    for (int i = 1; i < kLayerCount; ++i)
      design.addLayer();
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> x(0, kA3.width);
    std::uniform_real_distribution<double> y(0, kA3.height);
    std::uniform_real_distribution<double> side(4, 60);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < kGraphicCount; ++i) {
      const platform::Rect box(x(random), y(random), side(random), side(random));
      const platform::Color colour = platform::Color::deviceRGB(unit(random), unit(random), unit(random));
      PVPathGraphic::Attributes a;
      switch (i % 3) {
      case 0:
        a.path = platform::BezierPath::withRect(box);
        a.fillColor = colour;
        a.isClosed = true;
        break;
      case 1:
        a.path = platform::BezierPath::withOvalInRect(box);
        a.strokeColor = colour;
        a.lineWidth = 2;
        a.isClosed = true;
        break;
      default:
        a.path.appendPolygon({box.origin, {box.maxX(), box.maxY()}});
        a.strokeColor = colour;
        a.lineWidth = 1;
        break;
      }
      design.graphicsLayer(i % kLayerCount)->addGraphic(PVPathGraphic::make(a));
    }
    PVSettingsHub::shared().setCurrentSerialNumRegistry(nullptr);
  }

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

// A pick off the page meets no graphic: what remains is the scan of the
// graphics' boxes, the floor of every pick without an index.
void BM_PickOffThePage(benchmark::State& state)
{
  BenchCanvas& canvas = sharedCanvas();
  PVGraphicPicker picker(canvas);
  PVGraphicPickerPick pick;
  for (auto _ : state)
    picker.pickAtPoint({-500, -500}, pick);
}
BENCHMARK(BM_PickOffThePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
