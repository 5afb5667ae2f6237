// What the selection commands cost on the design benchmark's scene (5
// layers, 10,000 and 100,000 graphics): select all, moving everything by
// (10, 0) and undoing that move. The model's work is measured on a canvas
// in no window, so that nothing is drawn; the same move with the repair of
// a shown 1200 × 900 canvas is reported apart.
#include "BenchCanvasDocument.h"
#include "BenchDesign.h"
#include "BenchWindows.h"

#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/UndoManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The scene with its canvas and command object; shown, the canvas fills a
// 1200 × 900 window and repairs what the commands change.
struct Scene {
  Scene(int graphics, bool shown)
      : design(makeBenchDesign(graphics)), document(design.get(), nullptr, nullptr, undo, nullptr), undoer(design.get(), undo)
  {
    selection->setOwningDesign(design.get());
    canvas = new PVGraphicView(platform::Rect(0, 0, 1200, 900));
    if (shown) {
      window =
          std::make_unique<platform::gui::Window>(platform::Rect(0, 0, 1200, 900), platform::gui::WindowKind::Document);
      auto* content = new platform::gui::View(platform::Rect(0, 0, 1200, 900));
      window->setContentView(content);
      content->addSubview(canvas);
      window->orderFront();
      waitUntilExposed(*window->surface());
    } else {
      unshown.reset(canvas);
    }
    PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
    canvas->setupWithOwningDocument(&document);
    PVCanvasCommandMaker::install(nullptr);
    canvas->setUndoer(&undoer);
    canvas->setSelectionList(selection);
    canvas->setOnScreen(true);
    canvas->setBoundsByOrigin({0, 0}, 1200 * 72 / (100 * kBenchA3.width));
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
    actions->selectAll();
    undo->removeAllActions();
  }

  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  BenchCanvasDocument document;
  PVUndoer undoer;
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  std::unique_ptr<platform::gui::Window> window;
  std::unique_ptr<PVGraphicView> unshown;
  PVGraphicView* canvas = nullptr;
  PVGraphicViewActions* actions = nullptr;
};

Scene& scene(int graphics, bool shown)
{
  benchApplication();
  static std::map<std::pair<int, bool>, std::unique_ptr<Scene>> scenes;
  auto& made = scenes[{graphics, shown}];
  if (!made)
    made = std::make_unique<Scene>(graphics, shown);
  return *made;
}

void BM_SelectAll(benchmark::State& state)
{
  Scene& s = scene(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    s.actions->selectAll();
    state.PauseTiming();
    s.undo->removeAllActions();
    state.ResumeTiming();
  }
  state.counters["selected"] = static_cast<double>(s.selection->count());
}
BENCHMARK(BM_SelectAll)->Arg(10000)->Arg(80000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model's work at five sizes, so that the cost per graphic shows where
// the scene outgrows the caches; the repair of the shown canvas at two.
void modelAndRepaintSizes(benchmark::internal::Benchmark* benchmark)
{
  for (int graphics : {10000, 30000, 80000, 100000, 300000})
    benchmark->Args({graphics, 0});
  for (int graphics : {10000, 100000})
    benchmark->Args({graphics, 1});
}

// The time per moved graphic, beside the time per command.
void countPerGraphic(benchmark::State& state)
{
  state.counters["per_graphic"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_MoveSelection(benchmark::State& state)
{
  Scene& s = scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    s.actions->moveSelectedObjects({10, 0});
    state.PauseTiming();
    s.undo->undo();
    s.undo->removeAllActions();
    state.ResumeTiming();
  }
  countPerGraphic(state);
}
BENCHMARK(BM_MoveSelection)
    ->Apply(modelAndRepaintSizes)
    ->ArgNames({"graphics", "repaint"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UndoMove(benchmark::State& state)
{
  Scene& s = scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.actions->moveSelectedObjects({10, 0});
    state.ResumeTiming();
    s.undo->undo();
    state.PauseTiming();
    s.undo->removeAllActions();
    state.ResumeTiming();
  }
  countPerGraphic(state);
}
BENCHMARK(BM_UndoMove)
    ->Apply(modelAndRepaintSizes)
    ->ArgNames({"graphics", "repaint"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
