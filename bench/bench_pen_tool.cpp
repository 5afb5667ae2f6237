// What the pen costs in a shown window of 1200 × 900 points at 100 %, on an
// empty design (argument 0) and over the 100,000 path graphics on 5 layers
// of the design benchmarks with the creation layer on top (argument 1).
//   BM_PenBuild   builds a path of 200 curves by events (three presses,
//                 each dragged twice and released, per curve) across what
//                 the canvas shows, and reports the mean time of one press,
//                 one drag and one release (press_ms, drag_ms, release_ms,
//                 processor time of the program's thread, so that a busy
//                 machine does not count against it), and the same for the
//                 last curve alone (last_*_ms), drawn over 199 before it:
//                 each puts back the cached window image in the rows of the
//                 canvas it changes, draws the path with its points there
//                 and flushes them, and a release records its step.
//   BM_PenCommit  finishing such a path by a click on its last point: the
//                 building steps leave the history, the path is committed
//                 and the canvas redrawn under it.
//   BM_PenBuildWithLook  the same on the empty design with the path drawn
//                 plain (argument 0), with a shadow (1), closed and filled
//                 with a gradient fitted to it (2), with arrowheads (3) and
//                 dashed (4): each repaints rows too, the shadow's widened
//                 by its offset and blur.
// Per event, the full design should stay within 1.1× of the empty one, and
// every event under 5 ms.
#include "BenchCanvasScene.h"
#include "ThreadClock.h"

#include "tools/CreationTools.h"
#include "tools/paths/PVPathToolInfo.h"

#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/RunLoop.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::Point;
using platform::gui::EventType;

constexpr int kSegments = 200;
constexpr int kDragsPerPress = 2;

constexpr int kColumns = 20;
constexpr int kRows = kSegments / kColumns + 1;

// The k-th vertex of a path that snakes across what the canvas shows (the
// window's points are more than the canvas's at 100 %) in rows of 20, far
// enough apart that no press lands on a point already placed.
Point snakeVertex(const platform::Rect& shown, int k)
{
  constexpr double kMargin = 40;
  const int row = k / kColumns;
  const int column = row % 2 == 0 ? k % kColumns : kColumns - 1 - k % kColumns;
  const double across = (shown.width() - 2 * kMargin) / (kColumns - 1);
  const double down = (shown.height() - 2 * kMargin) / (kRows - 1);
  return {shown.minX() + kMargin + across * column, shown.minY() + kMargin + down * row};
}

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    info = PVPathToolInfo::startingValues();
    context->setToolInfo(&info);
    context->setIsStroked(true);
    engine.setTool(31);
  }

  // One event of the run loop, as the window delivers it, so that each
  // release is one step of the history; answers its processor time.
  double timedSend(EventType type, Point at)
  {
    const double start = threadSeconds();
    {
      platform::EventScope scope;
      send(type, at);
    }
    return 1000 * (threadSeconds() - start);
  }

  struct Times {
    double press = 0;
    double drag = 0;
    double release = 0;
    // The events of the last curve, over a path of 199 curves.
    Times* last = nullptr;
  };
  // A press at `from`, dragged to `to` in steps, released there.
  void place(Point from, Point to, Times& times)
  {
    times.press += timedSend(EventType::LeftMouseDown, from);
    for (int i = 1; i <= kDragsPerPress; ++i) {
      const double t = static_cast<double>(i) / kDragsPerPress;
      times.drag +=
          timedSend(EventType::LeftMouseDragged, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    times.release += timedSend(EventType::LeftMouseUp, to);
  }
  // The first point and 200 curves.
  Times build(Times* lastSegment = nullptr)
  {
    Times times;
    times.last = lastSegment;
    place(vertex(0), vertex(0), times);
    for (int k = 1; k <= kSegments; ++k) {
      const Point a = vertex(k - 1);
      const Point b = vertex(k);
      const Point d{b.x - a.x, b.y - a.y};
      Times segment;
      place({a.x + d.x / 3 + 3, a.y + d.y / 3 + 23}, {a.x + d.x / 3, a.y + d.y / 3 + 20}, segment);
      place({a.x + 2 * d.x / 3 + 3, a.y + 2 * d.y / 3 - 17}, {a.x + 2 * d.x / 3, a.y + 2 * d.y / 3 - 20}, segment);
      place({b.x + 3, b.y + 3}, b, segment);
      times.press += segment.press;
      times.drag += segment.drag;
      times.release += segment.release;
      if (k == kSegments && times.last)
        *times.last = segment;
    }
    return times;
  }
  // A click on the last point finishes the path.
  void finish()
  {
    timedSend(EventType::LeftMouseDown, vertex(kSegments));
    timedSend(EventType::LeftMouseUp, vertex(kSegments));
  }
  Point vertex(int k) const { return snakeVertex(canvas->visibleRect(), k); }

  PVToolInfo info;
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerCreationTools);
}

// Takes the committed path back out, so that every run starts alike.
void undoCommit(Scene& s)
{
  platform::EventScope scope;
  s.undo->undo();
}

void BM_PenBuild(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  Scene::Times total;
  Scene::Times last;
  Scene::Times lastTotal;
  int paths = 0;
  for (auto _ : state) {
    const Scene::Times times = s.build(&last);
    lastTotal.press += last.press;
    lastTotal.drag += last.drag;
    lastTotal.release += last.release;
    total.press += times.press;
    total.drag += times.drag;
    total.release += times.release;
    ++paths;
    state.PauseTiming();
    s.finish();
    undoCommit(s);
    state.ResumeTiming();
  }
  const double presses = static_cast<double>(paths) * (3 * kSegments + 1);
  state.counters["press_ms"] = total.press / presses;
  state.counters["drag_ms"] = total.drag / (presses * kDragsPerPress);
  state.counters["release_ms"] = total.release / presses;
  // One curve is three presses, each dragged and released.
  state.counters["last_press_ms"] = lastTotal.press / (3.0 * paths);
  state.counters["last_drag_ms"] = lastTotal.drag / (3.0 * paths * kDragsPerPress);
  state.counters["last_release_ms"] = lastTotal.release / (3.0 * paths);
}
BENCHMARK(BM_PenBuild)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

enum class Look { Plain, Shadow, FittedGradient, Arrowheads, Dashes };

// Puts `look` on the scene's tool context; Plain takes every one off.
void applyLook(Scene& s, Look look)
{
  PVSettingsHub& hub = PVSettingsHub::shared();
  if (!hub.arrowheadManager()) {
    auto arrowheads = std::make_shared<PVArrowheadManager>();
    arrowheads->loadSystemArrowheads();
    hub.setArrowheadManager(arrowheads);
  }
  if (!hub.lineDashManager()) {
    auto dashes = std::make_shared<PVLineDashManager>();
    dashes->loadSystemLineDashes();
    hub.setLineDashManager(dashes);
  }
  PVToolContext& c = *s.context;
  c.setHasShadow(look == Look::Shadow);
  c.setShadowOffset({4, -6});
  c.setShadowBlurRadius(4);
  c.setClosed(look == Look::FittedGradient);
  c.setIsFilled(look == Look::FittedGradient);
  if (look == Look::FittedGradient) {
    c.setGradientFill(std::make_shared<PVGradientFill>(platform::Color::deviceRGB(1, 0, 0),
                                                       platform::Color::deviceRGB(0, 0, 1), Point{0, 0},
                                                       Point{100, 0}, 0, nullptr, true));
    c.setFillType(PVToolContext::kGradientFill);
  } else {
    c.setFillType(PVToolContext::kFlatColorFill);
  }
  const std::vector<std::string>& arrowNames = hub.arrowheadManager()->arrowheadNames();
  const bool arrows = look == Look::Arrowheads && !arrowNames.empty();
  c.setStartArrowName(arrows ? std::optional<std::string>(arrowNames.front()) : std::nullopt);
  c.setEndArrowName(arrows ? std::optional<std::string>(arrowNames.back()) : std::nullopt);
  c.setLineDashName(look == Look::Dashes ? std::optional<std::string>(PVLineDashManager::kSystemLineDashNames[1])
                                         : std::nullopt);
}

void BM_PenBuildWithLook(benchmark::State& state)
{
  Scene& s = scene(false);
  applyLook(s, static_cast<Look>(state.range(0)));
  Scene::Times last;
  Scene::Times lastTotal;
  double drags = 0;
  int paths = 0;
  for (auto _ : state) {
    const Scene::Times times = s.build(&last);
    lastTotal.drag += last.drag;
    drags += times.drag;
    ++paths;
    state.PauseTiming();
    s.finish();
    undoCommit(s);
    state.ResumeTiming();
  }
  applyLook(s, Look::Plain);
  const double presses = static_cast<double>(paths) * (3 * kSegments + 1);
  state.counters["drag_ms"] = drags / (presses * kDragsPerPress);
  state.counters["last_drag_ms"] = lastTotal.drag / (3.0 * paths * kDragsPerPress);
}
BENCHMARK(BM_PenBuildWithLook)->DenseRange(0, 4)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PenCommit(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.build();
    state.ResumeTiming();
    s.finish();
    state.PauseTiming();
    undoCommit(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PenCommit)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
