// What the tool engine costs per event and per design change in a shown
// window of 1500 × 1000 points over 100,000 path graphics on 5 layers, with
// the whole page shown (argument 0) and at magnification 4 (argument 1):
//   BM_SetToolEngineEvent     filling the event record of one drag with
//                             grid, path and point snapping on (the path
//                             step picks under the pointer); the share of
//                             drags that found a path or a point is
//                             reported.
//   BM_ResetInterestingPoints what every design change costs the snap
//                             points while point snapping is on: they are
//                             only marked stale.
//   BM_FirstSnapAfterAnEdit   a design change and the next drag event: that
//                             event collects the snap points of the
//                             visible graphics in the view again.
//   BM_ResetGuideRects        what every design change costs the alignment
//                             guides' boxes while the guides are on; they
//                             are collected when guides are next drawn.
#include "BenchPathDesign.h"
#include "BenchWindows.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVToolEngine.h"

#include "model/PVGrid.h"

#include "platform/gui/windows/Window.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

class BenchDocument : public PVCanvasDocument {
public:
  BenchDocument(PVDesign* design, std::shared_ptr<PVObjectSerialNumRegistry> registry, PVCanvasToolEngine* engine)
      : design_(design), registry_(std::move(registry)), engine_(engine)
  {
  }
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return design_; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry_; }
  platform::UndoManager* undoManager() const override { return nullptr; }
  platform::gui::View* imageAreaView() const override { return nullptr; }
  platform::BezierPath pageBoundsPath() const override { return {}; }
  platform::BezierPath pageMarginsPath() const override { return {}; }
  PVToolContext* toolContext() const override { return nullptr; }
  PVCanvasToolEngine* toolEngine() const override { return engine_; }

private:
  PVDesign* design_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_;
  PVCanvasToolEngine* engine_;
};

// The canvas of a shown window as the active view, with every snapping
// switch on.
struct Scene {
  explicit Scene(bool zoomed)
      : document(&design, registry, &engine), window(platform::Rect(0, 0, 1500, 1000), platform::gui::WindowKind::Document)
  {
    fillBenchPathDesign(design, registry);
    auto* content = new platform::gui::View(platform::Rect(0, 0, 1500, 1000));
    window.setContentView(content);
    canvas = new PVGraphicView(platform::Rect(0, 0, 1500, 1000));
    content->addSubview(canvas);
    window.orderFront();
    waitUntilExposed(*window.surface());
    canvas->setupWithOwningDocument(&document);
    canvas->setOnScreen(true);
    grid.setHorizontalSpacing(10);
    grid.setSnapToGrid(true);
    canvas->setGrid(&grid);
    if (zoomed) {
      canvas->setBoundsByOrigin({400, 600}, 4);
    } else {
      const double dpi = PVSettingsHub::shared().screenDPI();
      canvas->setBoundsByOrigin({0, 0}, std::min(1500 * 72 / (dpi * kBenchPathPage.width),
                                                 1000 * 72 / (dpi * kBenchPathPage.height)));
    }
    canvas->setIsMaster(true);
    engine.setSnapToPath(true);
    engine.setSnapToPoint(true);
    engine.setAlignmentGuides(true);
    canvas->display();
  }
  ~Scene() { canvas->setIsMaster(false); }

  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  PVDesign design{nullptr};
  PVGrid grid;
  PVToolEngine engine;
  BenchDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
};

Scene& scene(bool zoomed)
{
  benchApplication();
  static std::map<bool, std::unique_ptr<Scene>> scenes;
  auto& made = scenes[zoomed];
  if (!made)
    made = std::make_unique<Scene>(zoomed);
  return *made;
}

void BM_SetToolEngineEvent(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  const platform::Rect bounds = s.canvas->bounds();
  std::mt19937 random(99);
  std::uniform_real_distribution<double> x(bounds.minX(), bounds.maxX());
  std::uniform_real_distribution<double> y(bounds.minY(), bounds.maxY());
  platform::gui::Event e;
  e.window = &s.window;
  e.type = platform::gui::EventType::LeftMouseDown;
  e.location = s.canvas->convertPointToView({x(random), y(random)}, nullptr);
  s.engine.setToolEngineEvent(e);
  e.type = platform::gui::EventType::LeftMouseDragged;
  double pathSnapped = 0;
  double pointSnapped = 0;
  for (auto _ : state) {
    e.location = s.canvas->convertPointToView({x(random), y(random)}, nullptr);
    s.engine.setToolEngineEvent(e);
    pathSnapped += s.engine.toolEngineEvent().isPathSnapped;
    pointSnapped += s.engine.toolEngineEvent().isPointSnapped;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["path_snapped"] = pathSnapped / n;
  state.counters["point_snapped"] = pointSnapped / n;
  state.counters["interesting_points"] = static_cast<double>(s.engine.interestingPoints().size());
}
BENCHMARK(BM_SetToolEngineEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ResetInterestingPoints(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state)
    s.engine.resetInterestingPoints();
  state.counters["points"] = static_cast<double>(s.engine.interestingPoints().size());
}
BENCHMARK(BM_ResetInterestingPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstSnapAfterAnEdit(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  platform::gui::Event e;
  e.window = &s.window;
  e.type = platform::gui::EventType::LeftMouseDragged;
  e.location = s.canvas->convertPointToView({s.canvas->bounds().midX(), s.canvas->bounds().midY()}, nullptr);
  for (auto _ : state) {
    s.engine.resetInterestingPoints();
    s.engine.setToolEngineEvent(e);
  }
}
BENCHMARK(BM_FirstSnapAfterAnEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResetGuideRects(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state)
    s.engine.resetGuideRects();
  state.counters["rects"] = static_cast<double>(s.engine.alignmentGuidesEngine()->numAlignmentGuideRects());
}
BENCHMARK(BM_ResetGuideRects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
