// What the gradient tool costs in a shown window of 1200 × 900 points at
// 100 %, with 100 gradient-filled rectangles selected as its working
// graphics, alone on the design (argument 0) and on top of the 100,000
// path graphics on 5 layers of the design benchmarks (argument 1).
//   BM_GradientStopDrag  one drag event of the middle stop: the window's
//                        cached image put back, the 100 working graphics
//                        drawn with the tool's gradient and the handles
//                        drawn on the overlay (drag_ms, processor time of
//                        the program's thread per event).
//   BM_GradientToolSetUpAndCleanUp  choosing the tool (working list, start
//                        step, the canvas redrawn without the graphics and
//                        cached) as setup_ms, and ending it (the canvas
//                        repaired under them) as cleanup_ms.
// A drag event among the 100,000 should stay within 1.1× of the 100 alone,
// and under 16 ms.
#include "BenchCanvasScene.h"
#include "ThreadClock.h"

#include "tools/GradientTools.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/runtime/RunLoop.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::Point;
using platform::gui::EventType;

constexpr int kWorkingGraphics = 100;
constexpr int kDragsPerGesture = 20;
constexpr std::uint64_t kGradientTool = 34;
constexpr std::uint64_t kMovePickTool = 10;

platform::Color benchGrey(double white)
{
  return *platform::Color::fromComponents(platform::ColorSpace::genericRGB(), {white, white, white, 1});
}

// The gradient line runs across the middle of the window, its middle stop
// at (550, 450).
const Point kStart{100, 450};
const Point kEnd{1000, 450};
const Point kMiddleStop{550, 450};

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    auto fill = std::make_shared<PVGradientFill>(benchGrey(0), benchGrey(1), kStart, kEnd, PVGradientFill::kAxial,
                                                 platform::ColorSpace::genericRGB(), true);
    fill->addGradientColor(std::make_shared<PVGradientColor>(
        *platform::Color::fromComponents(platform::ColorSpace::genericRGB(), {1, 0, 0, 1}), 0.5, 0.5, true));
    for (int i = 0; i < kWorkingGraphics; ++i) {
      PVPathGraphic::Attributes a;
      a.path = platform::BezierPath::withRect(platform::Rect(60 + (i % 10) * 110, 120 + (i / 10) * 70, 90, 50));
      a.isClosed = true;
      a.specialFill = fill;
      a.isNonColorway = true;
      auto graphic = PVPathGraphic::make(a);
      design.creationLayer()->addGraphic(graphic);
      selection->addGraphic(graphic);
    }
    canvas->display();
  }

  double timedSend(EventType type, Point at)
  {
    const double start = threadSeconds();
    {
      platform::EventScope scope;
      send(type, at);
    }
    return 1000 * (threadSeconds() - start);
  }
  double timedChoose(std::uint64_t type)
  {
    const double start = threadSeconds();
    {
      platform::EventScope scope;
      engine.setTool(type);
    }
    return 1000 * (threadSeconds() - start);
  }
  // Takes the newest step back, so that every run starts alike.
  void undoLast()
  {
    platform::EventScope scope;
    undo->undo();
  }
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerGradientTools);
}

void BM_GradientStopDrag(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  s.timedChoose(kGradientTool);
  double total = 0;
  int drags = 0;
  for (auto _ : state) {
    s.timedSend(EventType::LeftMouseDown, kMiddleStop);
    for (int i = 1; i <= kDragsPerGesture; ++i) {
      total += s.timedSend(EventType::LeftMouseDragged, {kMiddleStop.x + 10.0 * (i % 7), kMiddleStop.y + 3});
      ++drags;
    }
    state.PauseTiming();
    s.timedSend(EventType::LeftMouseUp, {kMiddleStop.x, kMiddleStop.y + 3});
    s.undoLast();
    state.ResumeTiming();
  }
  state.counters["drag_ms"] = total / drags;
  s.timedChoose(kMovePickTool);
  // The start step took nothing (every graphic held the gradient already);
  // nothing else to take back.
}
BENCHMARK(BM_GradientStopDrag)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientToolSetUpAndCleanUp(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  double setUp = 0;
  double cleanUp = 0;
  int runs = 0;
  for (auto _ : state) {
    setUp += s.timedChoose(kGradientTool);
    cleanUp += s.timedChoose(kMovePickTool);
    ++runs;
  }
  state.counters["setup_ms"] = setUp / runs;
  state.counters["cleanup_ms"] = cleanUp / runs;
}
BENCHMARK(BM_GradientToolSetUpAndCleanUp)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
