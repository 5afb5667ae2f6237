// What the multi-copy tools cost with a selection of 50 small paths in a
// shown 1200 × 900 window at 100 %, on a design that holds only them
// (argument 0) and over the 100,000 path graphics on 5 layers of the design
// benchmarks (argument 1):
//   BM_CircleDrag    one drag event of the circle tool with 24 copies:
//                    clearing the overlay and drawing the centre marker and
//                    the 24 copies of the selection's image. Only the
//                    overlay is drawn: the full design within 1.1× of the
//                    empty one, and under 16 ms.
//   BM_PathStamp     one drag event of the path tool (10 units a step, a
//                    copy every 72): the travel, and at every eighth event
//                    or so a copy stamped on the overlay's trail.
//   BM_CircleCommit  the release of that circle: 24 copies of the 50 paths
//                    made into one group, the undo step, and the canvas
//                    drawing the group; the full design within 1.2× of the
//                    empty one.
#include "BenchCanvasScene.h"

#include "tools/CopyTools.h"
#include "tools/copies/PVMultiCopyToolInfo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSelectedGraphics = 50;
constexpr std::int64_t kCircleCopies = 24;
constexpr platform::Point kCircleCenter{432, 324};

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    addSelectedGraphics();
    canvas->display();
    circleOptions[PVToolInfoNumCopies] = kCircleCopies;
  }

  // Filled and stroked 10 × 6 boxes in 5 rows of 10 near the lower left.
  void addSelectedGraphics()
  {
    std::vector<std::shared_ptr<PVGraphic>> graphics;
    for (int i = 0; i < kSelectedGraphics; ++i) {
      const platform::Point corner{40 + 12.0 * (i % 10), 40 + 8.0 * (i / 10)};
      PVPathGraphic::Attributes a;
      a.path.moveTo(corner);
      a.path.lineTo({corner.x + 10, corner.y});
      a.path.lineTo({corner.x + 10, corner.y + 6});
      a.path.lineTo({corner.x, corner.y + 6});
      a.path.closePath();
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

  void useTool(std::uint64_t type, PVToolInfo& options)
  {
    context->setToolInfo(&options);
    engine.setTool(type);
  }

  // The pointer at `degrees` round a circle of `radius` about the centre.
  static platform::Point onCircle(double radius, double degrees)
  {
    const double a = degrees * std::numbers::pi / 180;
    return {kCircleCenter.x + radius * std::cos(a), kCircleCenter.y + radius * std::sin(a)};
  }

  PVToolInfo circleOptions = PVMultiCopyToolInfo::circleStartingValues();
  PVToolInfo pathOptions = PVMultiCopyToolInfo::pathStartingValues();
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerCopyTools);
}

void BM_CircleDrag(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  s.useTool(19, s.circleOptions);
  s.send(platform::gui::EventType::LeftMouseDown, kCircleCenter);
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % 50;
    s.send(platform::gui::EventType::LeftMouseDragged, Scene::onCircle(150 + i, 3.0 * i));
  }
  // After the timed loop: the gesture ends and leaves nothing behind.
  s.send(platform::gui::EventType::LeftMouseUp, Scene::onCircle(150, 0));
  s.undo->undo();
}
BENCHMARK(BM_CircleDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathStamp(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  s.useTool(23, s.pathOptions);
  // Round and round a circle of 200 units in 10-unit steps (about 2.9°);
  // every 120 events the stroke is released and undone, untimed, so that
  // commits stay small.
  constexpr double kStepDegrees = 10 / 200.0 * 180 / std::numbers::pi;
  int i = 0;
  s.send(platform::gui::EventType::LeftMouseDown, Scene::onCircle(200, 0));
  for (auto _ : state) {
    s.send(platform::gui::EventType::LeftMouseDragged, Scene::onCircle(200, kStepDegrees * ++i));
    if (i % 120 == 0) {
      state.PauseTiming();
      s.send(platform::gui::EventType::LeftMouseUp, Scene::onCircle(200, kStepDegrees * i));
      s.undo->undo();
      s.send(platform::gui::EventType::LeftMouseDown, Scene::onCircle(200, kStepDegrees * i));
      state.ResumeTiming();
    }
  }
  s.send(platform::gui::EventType::LeftMouseUp, Scene::onCircle(200, kStepDegrees * i));
  if (s.undo->canUndo())
    s.undo->undo();
}
BENCHMARK(BM_PathStamp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CircleCommit(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  s.useTool(19, s.circleOptions);
  for (auto _ : state) {
    state.PauseTiming();
    s.send(platform::gui::EventType::LeftMouseDown, kCircleCenter);
    s.send(platform::gui::EventType::LeftMouseDragged, Scene::onCircle(200, 30));
    state.ResumeTiming();
    s.send(platform::gui::EventType::LeftMouseUp, Scene::onCircle(200, 30));
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
  state.counters["copies"] = static_cast<double>(kCircleCopies * kSelectedGraphics);
}
// A fixed count: each step undone between releases repairs the area again.
BENCHMARK(BM_CircleCommit)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
