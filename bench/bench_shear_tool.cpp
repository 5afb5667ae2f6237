// What one shearing drag event of the shear tool costs with 1,000 path
// graphics selected in a shown 1200 × 900 window at 100 %, on a design that
// holds only them (argument 0) and with them among the 100,000 path
// graphics on 5 layers (argument 1). Each event shears the selection in
// place and draws it translucently on the overlay under the marker and its
// axis; the canvas is not redrawn, so the full design should stay within
// 1.1× of the empty one (compare the two arguments' events per second).
// BM_PaletteValidation: the transforms palette refreshing its fields after
// PVSelectionListBboxChanged with those 1,000 selected (their box made
// anew); it too should stay within 1.1× among the 100,000.
#include "BenchCanvasScene.h"

#include "app/palettes/arrange/PVTransformsPaletteController.h"
#include "platform/system/ResourceLocator.h"
#include "tools/ShearTools.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVDesignLayer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kShearedGraphics = 1000;

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    addSelectedGraphics();
    canvas->display();
    engine.setTool(22);
  }

  // Filled and stroked 10 × 6 boxes in 25 rows of 40 near the middle.
  void addSelectedGraphics()
  {
    std::vector<std::shared_ptr<PVGraphic>> graphics;
    for (int i = 0; i < kShearedGraphics; ++i) {
      const platform::Point corner{200 + 12.0 * (i % 40), 200 + 8.0 * (i / 40)};
      PVPathGraphic::Attributes a;
      a.path = platform::BezierPath::withRect({corner.x, corner.y, 10, 6});
      a.isClosed = true;
      a.fillColor = platform::Color::deviceRGB(0.2, 0.5, 0.9);
      a.strokeColor = platform::Color::deviceRGB(0, 0, 0);
      a.lineWidth = 1;
      auto graphic = PVPathGraphic::make(a);
      design.creationLayer()->addGraphic(graphic);
      graphics.push_back(graphic);
    }
    selection->addAllGraphicsInArray(graphics);
  }
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerShearTools);
}

void BM_ShearDragEvent(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  // Well above the selection's centre, so that each step shears gently.
  const platform::Point press{440, 600};
  s.send(platform::gui::EventType::LeftMouseDown, press);
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % 40;
    s.send(platform::gui::EventType::LeftMouseDragged, {press.x + 4.0 * (i - 20), press.y});
  }
  // Back where it started, so that the committed shear is the identity.
  s.send(platform::gui::EventType::LeftMouseDragged, press);
  s.send(platform::gui::EventType::LeftMouseUp, press);
  s.undo->undo();
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShearDragEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

PVTransformsPaletteController& transformsPalette()
{
  // Kept to the end of the process, as the palettes are.
  static PVTransformsPaletteController* palette = [] {
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    auto* made = new PVTransformsPaletteController;
    made->orderFront();
    return made;
  }();
  return *palette;
}

void BM_PaletteValidation(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  PVTransformsPaletteController& palette = transformsPalette();
  palette.setView(s.canvas);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (auto _ : state) {
    s.selection->setBboxDirty();
    center.post(PVSelectionListBboxChanged, s.selection.get());
  }
  state.counters["width"] = palette.selectionRect().size.width;
}
BENCHMARK(BM_PaletteValidation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
