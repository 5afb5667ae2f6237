// What one scaling drag event of the transform tool costs with one graphic
// selected, in a shown window of 1200 × 900 points at 100 %: on a design
// that holds only that graphic (argument 0) and with the 100,000 path
// graphics on 5 layers under it (argument 1). Each event scales the
// selected graphic and draws it translucently on the overlay with the
// handle box; it should stay well above 60 a second and not depend on the
// size of the design (compare the two arguments' events per second).
#include "BenchCanvasScene.h"

#include "canvas/engine/PVToolRegistry.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVDesignLayer.h"

#include <benchmark/benchmark.h>


namespace {

// The selected graphic's box; its top-right handle is dragged.
const platform::Rect kSelectedBox{300, 300, 120, 80};

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect(kSelectedBox);
    a.fillColor = platform::Color::deviceRGB(0.2, 0.4, 0.8);
    a.strokeColor = platform::Color::black();
    a.lineWidth = 2;
    a.isClosed = true;
    selected = PVPathGraphic::make(a);
    design.creationLayer()->addGraphic(selected);
    selection->addGraphic(selected);
    canvas->display();
    engine.setTool(PVToolRegistry::kCombinedTransformTool);
  }
  std::shared_ptr<PVPathGraphic> selected;
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full);
}

void BM_ScaleDragEvent(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  const platform::Point corner{kSelectedBox.maxX(), kSelectedBox.maxY()};
  s.send(platform::gui::EventType::LeftMouseDown, corner);
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % 40;
    s.send(platform::gui::EventType::LeftMouseDragged, {corner.x + 5.0 * i, corner.y + 3.0 * i});
  }
  // Back where it started: the scale committed is the identity.
  s.send(platform::gui::EventType::LeftMouseDragged, corner);
  s.send(platform::gui::EventType::LeftMouseUp, corner);
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScaleDragEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
