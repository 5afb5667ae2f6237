// What the box tool costs in a shown window of 1200 × 900 points at 100 %,
// on an empty design (argument 0) and over the 100,000 path graphics on 5
// layers of the design benchmarks with the creation layer on top
// (argument 1):
//   BM_BoxDrag     one drag event of the rubber band (restore the cached
//                  window image, draw the band, flush).
//   BM_BoxRelease  the release after a press and 50 drags: the creation
//                  commit and the canvas drawing the new graphic.
//   BM_BoxUndo     undoing that step: the repair of the damaged area.
// The drag and the release on the full design should stay within 1.1× of
// the empty one, and a drag under 5 ms.
#include "BenchCanvasScene.h"

#include "tools/CreationTools.h"

#include <benchmark/benchmark.h>


namespace {

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    context->setIsFilled(true);
    context->setIsStroked(true);
    engine.setTool(2);
  }

  // A press at (100, 100) and `drags` drags out to (100 + 8 i, 100 + 5 i).
  void pressAndDrag(int drags)
  {
    send(platform::gui::EventType::LeftMouseDown, {100, 100});
    for (int i = 1; i <= drags; ++i)
      send(platform::gui::EventType::LeftMouseDragged, {100.0 + 8 * i, 100.0 + 5 * i});
  }
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerCreationTools);
}

void BM_BoxDrag(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  s.pressAndDrag(0);
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % 50;
    s.send(platform::gui::EventType::LeftMouseDragged, {108.0 + 8 * i, 105.0 + 5 * i});
  }
  // Nothing made: the release is back on the press.
  s.send(platform::gui::EventType::LeftMouseUp, {100, 100});
}
BENCHMARK(BM_BoxDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoxRelease(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.pressAndDrag(50);
    state.ResumeTiming();
    s.send(platform::gui::EventType::LeftMouseUp, {500, 350});
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
}
// A fixed count: each step undone between releases repairs the area again.
BENCHMARK(BM_BoxRelease)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoxUndo(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.pressAndDrag(50);
    s.send(platform::gui::EventType::LeftMouseUp, {500, 350});
    state.ResumeTiming();
    s.undo->undo();
  }
}
BENCHMARK(BM_BoxUndo)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
