// The gestures a user repeats, on the path benchmarks' page in a shown
// window of 1200 × 900 points showing the whole page: 100,000 graphics on 5
// layers (first argument 1) and, for the ratio, 1,000 on the same page (0).
// Every action is run twice an iteration: once with the canvas off screen,
// which times the model's work alone (selection, picking, damage
// bookkeeping, undo recording) as `model_ms` and as the benchmark's time,
// and once shown, whose extra time is the canvas's repair, `canvas_ms`.
// Between runs the action is put back untimed. `model_cpu_ms` is the
// model's share in processor time of the thread, which a shared machine
// disturbs less than the clock; `canvas_cpu_ms` is the canvas's share in
// processor time of the whole process, the worker pool's threads included.
// On the 100,000 scene every action also runs with the worker pool set to
// 1 and to 2 threads (second argument; 0 leaves the pool at the cores the
// process may use); the drag events, releases and undos of a move, scale or
// rotation do so with the 50,000 selected (third argument).
// Budgets: the model's work of an action ≤ 50 ms, of a drag event ≤ 8 ms,
// growing with what the action touches rather than with the design. An
// action whose repair covers the whole window may cost one full display of
// the window as the action leaves it: the actions that repaint most of it
// also time that display (`display_ms`, `display_cpu_ms`) and give their
// canvas share's processor time against it (`of_display`).
//
//   BM_SelectAll, BM_DeselectAll, BM_InvertSelection
//                       the commands, from nothing, all and half selected.
//   BM_SelectAllZoomed  select all zoomed in by 4 from the whole page, where
//                       about a sixteenth of the highlights are in view.
//   BM_MarqueeRelease, BM_NetRelease
//                       the release of a sweep over the lower half of the
//                       page.
//   BM_ClickSelect      a press and release on the topmost graphic.
//   BM_MoveDrag, BM_ScaleDrag, BM_RotateDrag (second argument: graphics
//                       selected, third: the worker pool's threads)
//                       one drag event of the move-and-pick tool, or of the
//                       transform tool on a handle or outside the box. Each
//                       iteration sends one event with the overlay taken
//                       away, so that the tool draws nothing (`model_ms`,
//                       and the benchmark's time), and one with the
//                       overlay in place, whose extra is the feedback's
//                       drawing and repair (`canvas_ms`); both counters are
//                       processor time of the thread, which a shared
//                       machine disturbs less than the clock.
//                       The drags also report `canvas_cpu_ms` over all
//                       threads and `canvas_wall_ms` by the clock: a scale
//                       drag's translucent preview is drawn in tiles.
//   BM_ScaleDragOnThreads
//                       the same scale drag with 1,000 graphics selected,
//                       on 1 and 2 threads.
//   BM_MoveRelease, BM_ScaleRelease, BM_RotateRelease
//                       the release that makes the step.
//   BM_UndoMove, BM_RedoMove, BM_UndoScale, BM_UndoRotate
//                       undoing and redoing those steps.
//   BM_HideLayer, BM_ShowLayer, BM_UndoHideLayer
//                       through the layers palette, a layer of a fifth of
//                       the graphics.
//   BM_Delete, BM_UndoDelete
//                       of half the graphics (50,000 on the full page).
//   BM_Group, BM_Ungroup
//                       of 1,000 graphics.
//   BM_ZoomStep, BM_ScrollStep
//                       zooming in by 2 and scrolling by 100 points; the
//                       canvas draws a change of its bounds shown or not,
//                       so `model_ms` holds the drawing too.
//   BM_BoxOnTop         the release of a box drawn on the top layer.
#include "BenchCanvasScene.h"
#include "ThreadClock.h"

#include "app/palettes/arrange/PVLayerController.h"

#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"

#include "canvas/engine/PVToolRegistry.h"
#include "canvas/interfaces/PVCanvasCommandMaker.h"
#include "canvas/view/PVOverlayWindow.h"

#include "tools/CreationTools.h"

#include "platform/runtime/WorkerPool.h"
#include "platform/system/ResourceLocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using platform::Point;
using platform::gui::EventType;
using GraphicPtr = std::shared_ptr<PVGraphic>;

constexpr int kSmallSceneGraphics = 1000;
// The box tool's number in the engine's table.
constexpr std::uint64_t kBoxTool = 2;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of every thread of the process, the drawing's tiles
// on the worker pool included.
double processSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The worker pool's threads for as long as it lives, from the benchmark's
// second argument.
class PoolOf {
public:
  explicit PoolOf(const benchmark::State& state, int argument = 1)
  {
    if (state.range(argument) > 0)
      pool_.emplace(static_cast<int>(state.range(argument)));
  }

private:
  std::optional<platform::ScopedWorkerThreads> pool_;
};

// Takes the overlay's content view out of the overlay for as long as it
// lives: the tools' feedback then has nowhere to draw.
class OverlayTakenAway {
public:
  explicit OverlayTakenAway(PVGraphicView& canvas) : canvas_(canvas), overlay_(canvas.overlayWindow())
  {
    if (overlay_)
      overlay_->lendContentView(holder_);
  }
  ~OverlayTakenAway()
  {
    if (!overlay_)
      return;
    overlay_->takeBackContentView();
    overlay_->setContentBounds(canvas_.bounds());
    overlay_->contentView()->setNeedsDisplay(false);
  }
  OverlayTakenAway(const OverlayTakenAway&) = delete;
  OverlayTakenAway& operator=(const OverlayTakenAway&) = delete;

private:
  PVGraphicView& canvas_;
  PVOverlayWindow* overlay_;
  platform::gui::View holder_{platform::Rect(0, 0, 1, 1)};
};

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(0)
  {
    fillBenchPathDesign(design, registry, kBenchPathLayerCount, 60, full ? kBenchPathGraphicCount : kSmallSceneGraphics);
    // The graphic the gestures take hold of: on top of everything, so a
    // press on it picks it.
    PVSettingsHub::shared().setCurrentSerialNumRegistry(registry);
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect({400, 580, 30, 30});
    a.fillColor = platform::Color::deviceRGB(0.2, 0.3, 0.9);
    a.isClosed = true;
    held = PVPathGraphic::make(a);
    design.graphicsLayer(design.numGraphicsLayers() - 1)->addGraphic(held);
    design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    context->setIsFilled(true);

    const double dpi = PVSettingsHub::shared().screenDPI();
    canvas->setBoundsByOrigin(
        {0, 0}, std::min(1200 * 72 / (dpi * kBenchPathPage.width), 900 * 72 / (dpi * kBenchPathPage.height)));
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    palette = new PVLayerController;
    palette->setView(canvas);
    canvas->display();
  }

  // Nothing selected, no history, the canvas shown and drawn.
  void reset()
  {
    canvas->setOnScreen(true);
    selection->clearList();
    undo->removeAllActions();
    engine.setTool(PVToolRegistry::kMoveAndPickTool);
  }

  // The held graphic and, spread evenly over the layers, `count` − 1 others.
  void selectSpread(std::int64_t count)
  {
    std::vector<GraphicPtr> chosen{held};
    const std::int64_t total = graphicCount();
    const std::int64_t wanted = std::min(count, total) - 1;
    if (wanted > 0) {
      const double step = static_cast<double>(total) / static_cast<double>(wanted);
      std::int64_t next = 0;
      std::int64_t at = 0;
      for (const auto& layer : design.graphicsLayers())
        for (const GraphicPtr& graphic : layer->graphics()) {
          if (graphic != held && at == static_cast<std::int64_t>(next * step) &&
              static_cast<std::int64_t>(chosen.size()) <= wanted) {
            chosen.push_back(graphic);
            ++next;
          }
          ++at;
        }
    }
    selection->clearListAndAddAllGraphicsInArray(chosen);
  }

  std::int64_t graphicCount() const
  {
    std::int64_t total = 0;
    for (const auto& layer : design.graphicsLayers())
      total += static_cast<std::int64_t>(layer->graphics().size());
    return total;
  }

  GraphicPtr held;
  PVGraphicViewActions* actions = nullptr;
  PVLayerController* palette = nullptr;
};

Scene& scene(const benchmark::State& state)
{
  // The canvas makes its command object when the document is attached.
  const auto installCommands = [] {
    registerCreationTools();
    PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
  };
  return keptBenchScene<Scene>(state.range(0) != 0, installCommands);
}

// Times `act` with the canvas off screen and shown, `back` putting it back
// untimed after each. `prepare` runs untimed before each.
void measureSplit(benchmark::State& state, Scene& s, const std::function<void()>& prepare,
                  const std::function<void()>& act, const std::function<void()>& back)
{
  double model = 0;
  double whole = 0;
  double modelProcessor = 0;
  double modelCpu = 0;
  double wholeCpu = 0;
  for (auto _ : state) {
    for (const bool shown : {false, true}) {
      s.canvas->setOnScreen(shown);
      prepare();
      const Clock::time_point t = Clock::now();
      const double processor = threadSeconds();
      const double cpu = processSeconds();
      act();
      (shown ? wholeCpu : modelCpu) += processSeconds() - cpu;
      (shown ? whole : model) += secondsSince(t);
      if (!shown) {
        modelProcessor += threadSeconds() - processor;
        state.SetIterationTime(secondsSince(t));
      }
      back();
    }
  }
  s.canvas->setOnScreen(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["model_ms"] = 1000 * model / n;
  state.counters["canvas_ms"] = 1000 * std::max(0.0, whole - model) / n;
  state.counters["model_cpu_ms"] = 1000 * modelProcessor / n;
  state.counters["canvas_cpu_ms"] = 1000 * std::max(0.0, wholeCpu - modelCpu) / n;
  state.counters["graphics"] = static_cast<double>(s.graphicCount());
}

void nothing() {}

// After `act` (untimed), a full display of the window as it then stands:
// what an action whose repair covers the whole window may cost. Reports it
// as `display_ms` (clock) and `display_cpu_ms` (processor time of the
// process), and the action's canvas share against it as `of_display`.
// Call after measureSplit, whose counters it reads.
void measureDisplayAfter(benchmark::State& state, Scene& s, const std::function<void()>& prepare,
                         const std::function<void()>& act, const std::function<void()>& back)
{
  constexpr int kDisplays = 3;
  double wall = 0;
  double cpu = 0;
  prepare();
  act();
  for (int i = 0; i < kDisplays; ++i) {
    const Clock::time_point t = Clock::now();
    const double before = processSeconds();
    s.canvas->display();
    cpu += processSeconds() - before;
    wall += secondsSince(t);
  }
  back();
  state.counters["display_ms"] = 1000 * wall / kDisplays;
  state.counters["display_cpu_ms"] = 1000 * cpu / kDisplays;
  if (cpu > 0)
    state.counters["of_display"] = state.counters["canvas_cpu_ms"] / state.counters["display_cpu_ms"];
}

// --- Selection ----------------------------------------------------------------------------------

void BM_SelectAll(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  const auto act = [&] { s.actions->selectAll(); };
  const auto back = [&] { s.undo->undo(); };
  measureSplit(state, s, nothing, act, back);
  measureDisplayAfter(state, s, nothing, act, back);
  s.reset();
}

void BM_SelectAllZoomed(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  const double wholePage = s.canvas->magnification();
  s.canvas->zoomViewByFactor(4, false);
  measureSplit(state, s, nothing, [&] { s.actions->selectAll(); }, [&] { s.undo->undo(); });
  s.canvas->setBoundsByOrigin({0, 0}, wholePage);
  s.canvas->display();
  s.reset();
}

void BM_DeselectAll(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  measureSplit(state, s, [&] { s.actions->selectAll(); }, [&] { s.actions->deselectAll(); },
               [&] { s.undo->removeAllActions(); });
  s.reset();
}

void BM_InvertSelection(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  const auto prepare = [&] { s.selectSpread(s.graphicCount() / 2); };
  const auto act = [&] { s.actions->invertSelection(); };
  const auto back = [&] {
    s.selection->clearList();
    s.undo->removeAllActions();
  };
  measureSplit(state, s, prepare, act, back);
  measureDisplayAfter(state, s, prepare, act, back);
  s.reset();
}

// The release of a sweep drawn by `tool` through `corners`, from empty
// canvas right of the page over its lower half.
void measureSweep(benchmark::State& state, std::uint64_t tool, const std::vector<Point>& corners)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  double selected = 0;
  const auto prepare = [&] {
    s.engine.setTool(tool);
    s.send(EventType::LeftMouseDown, corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i)
      s.send(EventType::LeftMouseDragged, corners[i]);
  };
  const auto act = [&] { s.send(EventType::LeftMouseUp, corners.back()); };
  const auto back = [&] {
    selected = static_cast<double>(s.selection->count());
    s.undo->undo();
    s.undo->removeAllActions();
  };
  measureSplit(state, s, prepare, act, back);
  measureDisplayAfter(state, s, prepare, act, back);
  state.counters["selected"] = selected;
  s.reset();
}

void BM_MarqueeRelease(benchmark::State& state)
{
  measureSweep(state, PVToolRegistry::kMoveAndPickTool, {{1000, 600}, {700, 300}, {2, 2}});
}

void BM_NetRelease(benchmark::State& state)
{
  measureSweep(state, PVToolRegistry::kNetPickTool, {{1000, 600}, {2, 600}, {2, 2}, {1000, 2}, {1000, 598}});
}

void BM_ClickSelect(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  const Point at{415, 595};
  measureSplit(
      state, s, nothing,
      [&] {
        s.send(EventType::LeftMouseDown, at);
        s.send(EventType::LeftMouseUp, at);
      },
      [&] {
        s.undo->undo();
        s.undo->removeAllActions();
      });
  s.reset();
}

// --- Move, scale, rotate ------------------------------------------------------------------------

// Where a gesture of `tool` presses and where its drag events go.
struct Drag {
  std::uint64_t tool;
  Point press;
  std::function<Point(int step)> at;
};

Drag moveDrag(const Scene&)
{
  const Point press{415, 595};
  return {PVToolRegistry::kMoveAndPickTool, press,
          [press](int step) { return Point{press.x + 20 + 0.5 * (step % 40), press.y + 10}; }};
}

Drag scaleDrag(const Scene& s)
{
  // The upper right handle of the selection's box.
  const platform::Rect box = s.selection->bbox();
  const Point press{box.maxX(), box.maxY()};
  return {PVToolRegistry::kCombinedTransformTool, press,
          [press](int step) { return Point{press.x + 5 + 0.5 * (step % 40), press.y + 5 + 0.25 * (step % 40)}; }};
}

Drag rotateDrag(const Scene& s)
{
  // Outside the box, right of it, turning about its centre.
  const platform::Rect box = s.selection->bbox();
  const Point centre{box.midX(), box.midY()};
  const double radius = box.width() / 2 + 40;
  return {PVToolRegistry::kCombinedTransformTool, {centre.x + radius, centre.y}, [centre, radius](int step) {
            const double angle = 0.05 + 0.01 * (step % 40);
            return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
          }};
}

using DragMaker = Drag (*)(const Scene&);

// One drag event, after a press and a first drag that starts the gesture.
// `canvas_ms` is the feedback's processor time on the main thread,
// `canvas_cpu_ms` that of the whole process (worker threads drawing tiles
// included) and `canvas_wall_ms` by the clock.
void measureDragEvents(benchmark::State& state, DragMaker make)
{
  const PoolOf pool(state, 2);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(state.range(1));
  const Drag drag = make(s);
  s.engine.setTool(drag.tool);
  s.send(EventType::LeftMouseDown, drag.press);
  const Clock::time_point t = Clock::now();
  s.send(EventType::LeftMouseDragged, drag.at(0));
  const double first = secondsSince(t);
  int step = 0;
  double model = 0;
  double whole = 0;
  double modelCpu = 0;
  double wholeCpu = 0;
  double modelWall = 0;
  double wholeWall = 0;
  for (auto _ : state) {
    for (const bool shown : {false, true}) {
      ++step;
      platform::gui::Event e = s.eventAt(EventType::LeftMouseDragged, drag.at(step));
      std::optional<OverlayTakenAway> away;
      if (!shown)
        away.emplace(*s.canvas);
      const Clock::time_point start = Clock::now();
      const double processor = threadSeconds();
      const double cpu = processSeconds();
      s.engine.mouseDragged(e);
      (shown ? whole : model) += threadSeconds() - processor;
      (shown ? wholeCpu : modelCpu) += processSeconds() - cpu;
      (shown ? wholeWall : modelWall) += secondsSince(start);
      if (!shown)
        state.SetIterationTime(secondsSince(start));
    }
  }
  // Released where it was pressed: the gesture changes nothing.
  s.send(EventType::LeftMouseUp, drag.press);
  const double n = static_cast<double>(state.iterations());
  state.counters["model_ms"] = 1000 * model / n;
  state.counters["canvas_ms"] = 1000 * std::max(0.0, whole - model) / n;
  state.counters["canvas_cpu_ms"] = 1000 * std::max(0.0, wholeCpu - modelCpu) / n;
  state.counters["canvas_wall_ms"] = 1000 * std::max(0.0, wholeWall - modelWall) / n;
  state.counters["first_drag_ms"] = 1000 * first;
  state.counters["selected"] = static_cast<double>(s.selection->count());
  s.reset();
}

// The release after a press and 10 drag events.
void measureRelease(benchmark::State& state, DragMaker make)
{
  const PoolOf pool(state, 2);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(state.range(1));
  const Drag drag = make(s);
  measureSplit(
      state, s,
      [&] {
        s.engine.setTool(drag.tool);
        s.send(EventType::LeftMouseDown, drag.press);
        for (int step = 0; step < 10; ++step)
          s.send(EventType::LeftMouseDragged, drag.at(step));
      },
      [&] { s.send(EventType::LeftMouseUp, drag.at(10)); }, [&] { s.undo->undo(); });
  state.counters["selected"] = static_cast<double>(s.selection->count());
  s.reset();
}

// Undoing (or redoing, after an undo) the step of a release.
void measureUndo(benchmark::State& state, DragMaker make, bool redo)
{
  const PoolOf pool(state, 2);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(state.range(1));
  const Drag drag = make(s);
  s.engine.setTool(drag.tool);
  s.send(EventType::LeftMouseDown, drag.press);
  for (int step = 0; step < 10; ++step)
    s.send(EventType::LeftMouseDragged, drag.at(step));
  s.send(EventType::LeftMouseUp, drag.at(10));
  if (redo)
    s.undo->undo();
  const auto undoStep = [&] { s.undo->undo(); };
  const auto redoStep = [&] { s.undo->redo(); };
  if (redo)
    measureSplit(state, s, nothing, redoStep, undoStep);
  else
    measureSplit(state, s, nothing, undoStep, redoStep);
  s.reset();
}

// One scale drag event of the 100,000 scene (second argument: graphics
// selected) with the worker pool at the third argument's threads.
void BM_ScaleDragOnThreads(benchmark::State& state) { measureDragEvents(state, scaleDrag); }

void BM_MoveDrag(benchmark::State& state) { measureDragEvents(state, moveDrag); }
void BM_ScaleDrag(benchmark::State& state) { measureDragEvents(state, scaleDrag); }
void BM_RotateDrag(benchmark::State& state) { measureDragEvents(state, rotateDrag); }
void BM_MoveRelease(benchmark::State& state) { measureRelease(state, moveDrag); }
void BM_ScaleRelease(benchmark::State& state) { measureRelease(state, scaleDrag); }
void BM_RotateRelease(benchmark::State& state) { measureRelease(state, rotateDrag); }
void BM_UndoMove(benchmark::State& state) { measureUndo(state, moveDrag, false); }
void BM_RedoMove(benchmark::State& state) { measureUndo(state, moveDrag, true); }
void BM_UndoScale(benchmark::State& state) { measureUndo(state, scaleDrag, false); }
void BM_UndoRotate(benchmark::State& state) { measureUndo(state, rotateDrag, false); }

// --- Layers -------------------------------------------------------------------------------------

// The palette's switch of the bottom layer's visibility.
void hideBottomLayer(Scene& s, bool hidden) { s.palette->setAttributeForLayerAtIndex(0, 0, !hidden); }

// The palette's first switch loads what its table shows: not measured.
// Palettes follow the canvas made last, as they follow the front window:
// this scene's is put back in front first.
void warmUpLayerSwitch(Scene& s)
{
  s.palette->setView(s.canvas);
  hideBottomLayer(s, true);
  hideBottomLayer(s, false);
  s.reset();
}

void BM_HideLayer(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  warmUpLayerSwitch(s);
  const auto act = [&] { hideBottomLayer(s, true); };
  const auto back = [&] { hideBottomLayer(s, false); };
  measureSplit(state, s, nothing, act, back);
  measureDisplayAfter(state, s, nothing, act, back);
  state.counters["layer"] = static_cast<double>(s.design.graphicsLayer(0)->graphics().size());
  s.reset();
}

void BM_ShowLayer(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  warmUpLayerSwitch(s);
  const auto prepare = [&] { hideBottomLayer(s, true); };
  const auto act = [&] { hideBottomLayer(s, false); };
  measureSplit(state, s, prepare, act, nothing);
  measureDisplayAfter(state, s, prepare, act, nothing);
  s.reset();
}

void BM_UndoHideLayer(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  warmUpLayerSwitch(s);
  const auto prepare = [&] { hideBottomLayer(s, true); };
  const auto act = [&] { s.undo->undo(); };
  measureSplit(state, s, prepare, act, nothing);
  measureDisplayAfter(state, s, prepare, act, nothing);
  s.reset();
}

// --- Delete, group ------------------------------------------------------------------------------

void BM_Delete(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  measureSplit(
      state, s, [&] { s.selectSpread(s.graphicCount() / 2); },
      [&] { s.actions->deleteSelectedGraphicsWithUndoName("Delete Objects"); }, [&] { s.undo->undo(); });
  s.reset();
}

void BM_UndoDelete(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(s.graphicCount() / 2);
  s.actions->deleteSelectedGraphicsWithUndoName("Delete Objects");
  const auto act = [&] { s.undo->undo(); };
  const auto back = [&] { s.undo->redo(); };
  measureSplit(state, s, nothing, act, back);
  measureDisplayAfter(state, s, nothing, act, back);
  s.undo->undo();
  s.reset();
}

void BM_Group(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(1000);
  measureSplit(state, s, nothing, [&] { s.actions->groupSelectedObjects(); }, [&] { s.undo->undo(); });
  s.reset();
}

void BM_Ungroup(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  s.selectSpread(1000);
  s.actions->groupSelectedObjects();
  measureSplit(state, s, nothing, [&] { s.actions->ungroupSelectedObjects(); }, [&] { s.undo->undo(); });
  s.undo->undo();
  s.reset();
}

// --- View and drawing ---------------------------------------------------------------------------

void BM_ZoomStep(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  measureSplit(state, s, nothing, [&] { s.canvas->zoomViewByFactor(2, false); },
               [&] { s.canvas->zoomViewByFactor(0.5, false); });
  s.reset();
}

void BM_ScrollStep(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  measureSplit(state, s, nothing, [&] { s.canvas->scrollByOffset({100, 0}, 0, {}); },
               [&] { s.canvas->scrollByOffset({-100, 0}, 0, {}); });
  s.reset();
}

void BM_BoxOnTop(benchmark::State& state)
{
  const PoolOf pool(state);
  Scene& s = scene(state);
  s.reset();
  measureSplit(
      state, s,
      [&] {
        s.engine.setTool(kBoxTool);
        s.send(EventType::LeftMouseDown, {100, 100});
        for (int i = 1; i <= 10; ++i)
          s.send(EventType::LeftMouseDragged, {100.0 + 8 * i, 100.0 + 5 * i});
      },
      [&] { s.send(EventType::LeftMouseUp, {180, 150}); }, [&] { s.undo->undo(); });
  s.reset();
}

// The heavy repaints of the 100,000 scene also with the canvas's tiles on
// two threads (second argument: the worker pool's threads; 0 leaves the
// pool as the process found it).
void onBothScenesAndTwoThreads(benchmark::internal::Benchmark* b, int iterations)
{
  b->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({1, 2});
  b->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseManualTime();
}


// 1, 1,000 and 50,000 selected graphics on both scenes, and the 50,000 on
// the 100,000 scene also with the worker pool at 1 and 2 threads (third
// argument, 0 leaving the pool as the process found it).
void withSelectionsAndTwoThreads(benchmark::internal::Benchmark* b, int iterations)
{
  for (const int scene : {0, 1})
    for (const int selected : {1, 1000, 50000})
      b->Args({scene, selected, 0});
  b->Args({1, 50000, 1})->Args({1, 50000, 2});
  b->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_SelectAll)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 5); });
BENCHMARK(BM_SelectAllZoomed)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 5); });
BENCHMARK(BM_DeselectAll)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 5); });
BENCHMARK(BM_InvertSelection)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 5); });
BENCHMARK(BM_MarqueeRelease)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_NetRelease)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_ClickSelect)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 20); });
BENCHMARK(BM_MoveDrag)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 30); });
BENCHMARK(BM_MoveRelease)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_UndoMove)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_RedoMove)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_ScaleDrag)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 10); });
BENCHMARK(BM_ScaleDragOnThreads)
    ->Args({1, 1000, 1})
    ->Args({1, 1000, 2})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_ScaleRelease)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_UndoScale)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_RotateDrag)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 30); });
BENCHMARK(BM_RotateRelease)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_UndoRotate)->Apply([](auto* b) { withSelectionsAndTwoThreads(b, 3); });
BENCHMARK(BM_HideLayer)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_ShowLayer)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_UndoHideLayer)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_Delete)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_UndoDelete)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_Group)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_Ungroup)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_ZoomStep)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_ScrollStep)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 3); });
BENCHMARK(BM_BoxOnTop)->Apply([](auto* b) { onBothScenesAndTwoThreads(b, 5); });

}  // namespace
