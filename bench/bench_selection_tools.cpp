// What the selection tools cost in a shown window of 1500 × 1000 points
// showing the whole page of the 100,000 path graphics on 5 layers of the
// design benchmarks, with grid, path and point snapping and the alignment
// guides on:
//   BM_MoveAndPickDrag    one drag event of the move-and-pick tool moving one
//                         selected graphic: the engine's event record with
//                         every snap, the overlay cleared, the drag image
//                         and the guides drawn, the readout. The split is
//                         reported: `fill_ms` the event record, `tool_ms`
//                         the tool's part. At least 60 a second (16.7 ms).
//                         Argument 1 with the guides on, as asked; 0 with
//                         them off, which shows what the guides cost.
//   BM_MarqueeRelease     the release of a marquee over the lower half of
//                         the page: the sweep for graphics wholly inside and
//                         the "Selection Change" step.
//   BM_NetRelease         the release of a net over the same area: the sweep
//                         by representative point.
#include "BenchCanvasScene.h"

#include "canvas/engine/PVToolRegistry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
using platform::Point;
using platform::gui::EventType;

struct Scene : BenchCanvasScene {
  Scene() : BenchCanvasScene(kBenchPathLayerCount, {1500, 1000})
  {
    // The graphic that is moved: on top of everything, so a click takes it.
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect({400, 580, 30, 30});
    a.fillColor = platform::Color::deviceRGB(0.2, 0.3, 0.9);
    a.isClosed = true;
    moved = PVPathGraphic::make(a);
    design.graphicsLayer(design.numGraphicsLayers() - 1)->addGraphic(moved);

    grid.setHorizontalSpacing(10);
    grid.setSnapToGrid(true);
    const double dpi = PVSettingsHub::shared().screenDPI();
    canvas->setBoundsByOrigin(
        {0, 0}, std::min(1500 * 72 / (dpi * kBenchPathPage.width), 1000 * 72 / (dpi * kBenchPathPage.height)));
    engine.setSnapToPath(true);
    engine.setSnapToPoint(true);
    engine.setAlignmentGuides(true);
    canvas->display();
  }

  // Back to nothing selected and no history, outside the measurement.
  void reset()
  {
    selection->clearList();
    undo->removeAllActions();
  }

  std::shared_ptr<PVPathGraphic> moved;
};

Scene& scene()
{
  benchApplication();
  // Kept for the life of the program, like the application: a window torn
  // down after the application at exit would crash the run.
  static Scene* made = new Scene();
  return *made;
}

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MoveAndPickDrag(benchmark::State& state)
{
  Scene& s = scene();
  s.reset();
  s.engine.setAlignmentGuides(state.range(0) != 0);
  s.selection->addGraphic(s.moved);
  s.engine.setTool(PVToolRegistry::kMoveAndPickTool);
  const Point start{415, 595};
  s.send(EventType::LeftMouseDown, start);
  s.send(EventType::LeftMouseDragged, {start.x + 40, start.y + 20});
  double fill = 0;
  double total = 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    const Point at{start.x + 60 * std::cos(step * 0.1), start.y + 60 * std::sin(step * 0.1)};
    platform::gui::Event e = s.eventAt(EventType::LeftMouseDragged, at);
    Clock::time_point t = Clock::now();
    s.engine.setToolEngineEvent(e);
    fill += secondsSince(t);
    t = Clock::now();
    s.engine.mouseDragged(e);
    const double event = secondsSince(t);
    total += event;
    state.SetIterationTime(event);
  }
  // Released where it started: nothing moves.
  s.send(EventType::LeftMouseUp, start);
  const double n = static_cast<double>(state.iterations());
  state.counters["fill_ms"] = 1000 * fill / n;
  state.counters["tool_ms"] = 1000 * (total - fill) / n;
  state.counters["events_per_second"] = n / total;
  s.engine.setAlignmentGuides(true);
  s.reset();
}
BENCHMARK(BM_MoveAndPickDrag)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

// The release of a sweep drawn by `tool` through `corners`, from empty
// canvas right of the page over its lower half.
void measureRelease(benchmark::State& state, std::uint64_t tool, const std::vector<Point>& corners)
{
  Scene& s = scene();
  s.reset();
  s.engine.setTool(tool);
  double selected = 0;
  for (auto _ : state) {
    s.send(EventType::LeftMouseDown, corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i)
      s.send(EventType::LeftMouseDragged, corners[i]);
    const Clock::time_point t = Clock::now();
    s.send(EventType::LeftMouseUp, corners.back());
    state.SetIterationTime(secondsSince(t));
    selected += static_cast<double>(s.selection->count());
    s.reset();
  }
  state.counters["selected"] = selected / static_cast<double>(state.iterations());
}

void BM_MarqueeRelease(benchmark::State& state)
{
  // A marquee starts on empty canvas, right of the page.
  measureRelease(state, PVToolRegistry::kMoveAndPickTool, {{1000, 600}, {700, 300}, {2, 2}});
}
BENCHMARK(BM_MarqueeRelease)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_NetRelease(benchmark::State& state)
{
  measureRelease(state, PVToolRegistry::kNetPickTool, {{1000, 600}, {2, 600}, {2, 2}, {1000, 2}, {1000, 598}});
}
BENCHMARK(BM_NetRelease)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
