// What the path tools cost with 1,000 selected paths of 20 segments each
// (lines and curves) spread over a shown 1200 × 900 window at 100 %, on an
// otherwise empty design (argument 0) and over the 100,000 path graphics on
// 5 layers of the design benchmarks (argument 1):
//   BM_ControlPointRedraw  clearing the overlay and drawing the control
//                          points of the whole selection (each undo, redo,
//                          selection change, scroll and zoom does this);
//                          target 30 ms.
//   BM_EditToolHover       the edit control points tool's hover test of
//                          every selected path at a point on none of them;
//                          target 2 ms.
//   BM_VertexEditCommit    the release of a vertex drag: the commit of the
//                          edited path, the canvas's repair and the control
//                          points drawn again; the full design within 1.1×
//                          of the empty one.
//   BM_CanvasRepairOfTheEditedArea  the canvas's share of that commit: the
//                          repair of the edited path's area, which draws
//                          what lies there on every layer.
#include "BenchCanvasScene.h"

#include "model/PVDamageArea.h"
#include "tools/paths/PVEditControlPointsTool.h"
#include "tools/PathTools.h"

#include "geometry/VectorFunctions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kSelectedPaths = 1000;
constexpr int kSegments = 20;

// A zigzag of lines and curves about 60 units across starting at `origin`.
platform::BezierPath zigzag(platform::Point origin, std::mt19937& random)
{
  std::uniform_real_distribution<double> wobble(-8, 8);
  platform::BezierPath path;
  path.moveTo(origin);
  for (int i = 1; i <= kSegments; ++i) {
    const platform::Point end{origin.x + 3.0 * i, origin.y + (i % 2 ? 12 : 0) + wobble(random)};
    if (i % 2)
      path.lineTo(end);
    else
      path.curveTo(end, {end.x - 2, end.y + wobble(random)}, {end.x - 1, end.y + wobble(random)});
  }
  return path;
}

struct Scene : BenchCanvasScene {
  explicit Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    addSelectedPaths();
    canvas->display();
    selection->addAllGraphicsInArray(paths);
    engine.setTool(29);
    tool = dynamic_cast<PVEditControlPointsTool*>(engine.currentTool());
  }

  // Spread over the 864 × 648 units the window shows, on a grid of
  // 40 × 25 cells.
  void addSelectedPaths()
  {
    std::mt19937 random(99);
    for (int i = 0; i < kSelectedPaths; ++i) {
      PVPathGraphic::Attributes a;
      a.path = zigzag({10 + 21.0 * (i % 40), 20 + 25.0 * (i / 40)}, random);
      a.strokeColor = platform::Color::deviceRGB(0, 0, 0);
      a.lineWidth = 1;
      auto graphic = PVPathGraphic::make(a);
      design.creationLayer()->addGraphic(graphic);
      paths.push_back(graphic);
    }
  }

  _ToolEngineEvent record(platform::Point at) const
  {
    _ToolEngineEvent e;
    e.windowPoint = canvas->convertPointToView(at, nullptr);
    e.point = e.dragConstrainedPoint = e.snappedPoint = at;
    return e;
  }

  std::vector<std::shared_ptr<PVGraphic>> paths;
  PVEditControlPointsTool* tool = nullptr;
};

Scene& scene(bool full)
{
  return keptBenchScene<Scene>(full, registerPathTools);
}

void BM_ControlPointRedraw(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  for (auto _ : state)
    s.tool->redrawControlPoints();
  state.counters["paths"] = static_cast<double>(s.selection->count());
}
BENCHMARK(BM_ControlPointRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditToolHover(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  // Between the rows of paths: every path is tested and none is hit.
  _ToolEngineEvent e = s.record({431, 41});
  for (auto _ : state)
    s.tool->mouseMoved(e);
}
BENCHMARK(BM_EditToolHover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VertexEditCommit(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  // The last vertex of the path in the middle of the window.
  const platform::BezierPath& path = *s.paths[12 * 40 + 20]->getPath();
  const platform::Point vertex = path.element(path.elementCount() - 1).points[2];
  for (auto _ : state) {
    state.PauseTiming();
    _ToolEngineEvent press = s.record(vertex);
    s.tool->mouseDown(press);
    _ToolEngineEvent drag = s.record({vertex.x + 6, vertex.y + 9});
    s.tool->mouseDragged(drag);
    state.ResumeTiming();
    s.tool->mouseUp(drag);
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
}
// A fixed count: each step undone between releases repairs the area again.
BENCHMARK(BM_VertexEditCommit)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasRepairOfTheEditedArea(benchmark::State& state)
{
  Scene& s = scene(state.range(0) != 0);
  auto area = PVDamageArea::damageArea();
  const platform::BezierPath& path = *s.paths[12 * 40 + 20]->getPath();
  area->addDamageRect(outsetRectCopy(path.bounds(), 10));
  for (auto _ : state)
    s.canvas->repairDamage(*area, 5 * s.canvas->oneScreenPixel());
}
BENCHMARK(BM_CanvasRepairOfTheEditedArea)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
