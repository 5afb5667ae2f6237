// What hiding and showing a layer of 100,000 path graphics costs through
// the layers palette, in a shown window of 1200 × 900 points at 100 % that
// repairs what changed, and undoing each:
//   BM_HideLayer      the palette's hide: the step and the repair.
//   BM_ShowLayer      showing it again.
//   BM_UndoHideLayer  undoing a hide (the layer shows again).
//   BM_UndoShowLayer  undoing a show (the layer hides again).
// Each iteration puts the layer back untimed.
#include "BenchCanvasScene.h"

#include "app/palettes/arrange/PVLayerController.h"

#include "platform/system/ResourceLocator.h"

#include <benchmark/benchmark.h>

namespace {

struct Scene : BenchCanvasScene {
  Scene() : BenchCanvasScene(1)
  {
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    palette = new PVLayerController;
    palette->setView(canvas);
  }
  void hide(bool on) { palette->setAttributeForLayerAtIndex(0, 0, !on); }
  PVLayerController* palette = nullptr;
};

Scene& scene()
{
  // Kept to the end of the process, as the palettes are.
  static Scene* s = new Scene;
  return *s;
}

void BM_HideLayer(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    s.hide(true);
    state.PauseTiming();
    s.hide(false);
    state.ResumeTiming();
  }
  state.counters["graphics"] = static_cast<double>(s.design.graphicsLayer(0)->graphics().size());
}
BENCHMARK(BM_HideLayer)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowLayer(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    state.PauseTiming();
    s.hide(true);
    state.ResumeTiming();
    s.hide(false);
  }
}
BENCHMARK(BM_ShowLayer)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoHideLayer(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    state.PauseTiming();
    s.hide(true);
    state.ResumeTiming();
    s.undo->undo();
  }
}
BENCHMARK(BM_UndoHideLayer)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoShowLayer(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state) {
    state.PauseTiming();
    s.hide(true);
    s.hide(false);
    state.ResumeTiming();
    s.undo->undo();
    state.PauseTiming();
    s.hide(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoShowLayer)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// For comparison: the whole canvas drawn anew with the layer shown.
void BM_FullRedraw(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state)
    s.canvas->display();
}
BENCHMARK(BM_FullRedraw)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
