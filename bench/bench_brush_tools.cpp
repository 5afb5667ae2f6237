// What the hair brushes cost in a shown window of 1200 × 900 points at
// 100 %, with the smooth brush (first argument 9) and a 25-hair shaded brush
// (26), on an empty design (second argument 0) and over the 100,000 path
// graphics on 5 layers of the design benchmarks with the creation layer on
// top (1):
//   BM_BrushDrag     one drag event of a stroke of 500 with varying
//                    pressure: the sampling and the new stretch of feedback
//                    painted over the cached window image, flushed.
//   BM_BrushRelease  the release after a press and 500 drags: the curve
//                    fitting, the commit and the canvas drawing the new
//                    stroke (its type-0 draw).
// Drag events and the release over the full design should stay within 1.1×
// of the empty one, and a shaded drag event under 4 ms.
#include "BenchCanvasScene.h"

#include "tools/BrushTools.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kStrokeDrags = 500;

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    brush->setMaxBrushWidth(24);
    brush->setMinBrushWidth(4);
    brush->setNumShades(25);
    brush->setPositionJitter(0.3);
    brush->setWidthJitter(0.3);
    brush->setBrushColor(platform::Color::deviceRGB(0.1, 0.3, 0.8));
    context->setCurrentBrush(brush);
  }

  void useTool(std::uint64_t type)
  {
    if (engine.currentTool() && engine.currentTool()->toolType() == type)
      return;
    brush->setBrushType(type == 26 ? PVBrush::kShaded : PVBrush::kSmooth);
    engine.setTool(type);
  }

  // Sample i of a wavy stroke across the canvas with a varying pressure.
  void sendSample(platform::gui::EventType type, int i)
  {
    platform::gui::Event e = eventAt(type, {50.0 + 1.5 * i, 300 + 120 * std::sin(i * 0.02)});
    e.pressure = 0.5 + 0.5 * std::sin(i * 0.05);
    if (type == platform::gui::EventType::LeftMouseDown)
      engine.mouseDown(e);
    else if (type == platform::gui::EventType::LeftMouseDragged)
      engine.mouseDragged(e);
    else
      engine.mouseUp(e);
  }

  void pressAndDrag(int drags)
  {
    PVJitterGenerator::shared().seed(5);
    sendSample(platform::gui::EventType::LeftMouseDown, 0);
    for (int i = 1; i <= drags; ++i)
      sendSample(platform::gui::EventType::LeftMouseDragged, i);
  }

  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
};

Scene& scene(const benchmark::State& state)
{
  Scene& s = keptBenchScene<Scene>(state.range(1) != 0, registerBrushTools);
  s.useTool(static_cast<std::uint64_t>(state.range(0)));
  return s;
}

void BM_BrushDrag(benchmark::State& state)
{
  Scene& s = scene(state);
  int i = kStrokeDrags;
  for (auto _ : state) {
    if (i == kStrokeDrags) {
      state.PauseTiming();
      if (s.engine.currentTool())
        s.engine.currentTool()->endTool();
      s.pressAndDrag(0);
      i = 0;
      state.ResumeTiming();
    }
    s.sendSample(platform::gui::EventType::LeftMouseDragged, ++i);
  }
  state.counters["drags/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Nothing made: the stroke is cut short.
  if (s.engine.currentTool())
    s.engine.currentTool()->endTool();
}
BENCHMARK(BM_BrushDrag)->Args({9, 0})->Args({9, 1})->Args({26, 0})->Args({26, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrushRelease(benchmark::State& state)
{
  Scene& s = scene(state);
  for (auto _ : state) {
    state.PauseTiming();
    s.pressAndDrag(kStrokeDrags);
    state.ResumeTiming();
    s.sendSample(platform::gui::EventType::LeftMouseUp, kStrokeDrags);
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
}
// A fixed count: each step undone between releases repairs the area again.
BENCHMARK(BM_BrushRelease)->Args({9, 0})->Args({9, 1})->Args({26, 0})->Args({26, 1})->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
