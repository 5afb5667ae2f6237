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
#include "BenchPathDesign.h"
#include "BenchWindows.h"

#include "canvas/PVCanvasDocument.h"
#include "canvas/PVGraphicView.h"
#include "canvas/PVToolEngine.h"

#include "model/PVDamageArea.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "tools/PVEditControlPointsTool.h"
#include "tools/PathTools.h"

#include "geometry/VectorFunctions.h"

#include "platform/gui/Window.h"
#include "platform/runtime/UndoManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kSelectedPaths = 1000;
constexpr int kSegments = 20;

class ColorInfo : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
  std::int64_t documentColorModel() const override { return kRGB; }
};

class BenchDocument : public PVCanvasDocument {
public:
  BenchDocument(PVDesign* design, std::shared_ptr<PVObjectSerialNumRegistry> registry, PVCanvasToolEngine* engine,
                std::shared_ptr<platform::UndoManager> undo, PVToolContext* context)
      : design_(design), registry_(std::move(registry)), engine_(engine), undo_(std::move(undo)), context_(context)
  {
  }
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return design_; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry_; }
  platform::UndoManager* undoManager() const override { return undo_.get(); }
  platform::gui::View* imageAreaView() const override { return nullptr; }
  platform::BezierPath pageBoundsPath() const override { return {}; }
  platform::BezierPath pageMarginsPath() const override { return {}; }
  PVToolContext* toolContext() const override { return context_; }
  PVCanvasToolEngine* toolEngine() const override { return engine_; }

private:
  PVDesign* design_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_;
  PVCanvasToolEngine* engine_;
  std::shared_ptr<platform::UndoManager> undo_;
  PVToolContext* context_;
};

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

struct Scene {
  explicit Scene(bool full)
      : document(&design, registry, &engine, undo, context.get()),
        window(platform::Rect(0, 0, 1200, 900), platform::gui::WindowKind::Document)
  {
    if (full) {
      fillBenchPathDesign(design, registry);
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    }
    PVSettingsHub::shared().setCurrentSerialNumRegistry(registry);
    addSelectedPaths();
    auto* content = new platform::gui::View(platform::Rect(0, 0, 1200, 900));
    window.setContentView(content);
    canvas = new PVGraphicView(platform::Rect(0, 0, 1200, 900));
    content->addSubview(canvas);
    window.orderFront();
    waitUntilExposed(*window.surface());
    selection->setOwningDesign(&design);
    canvas->setupWithOwningDocument(&document);
    canvas->setSelectionList(selection);
    canvas->setOnScreen(true);
    canvas->setGrid(&grid);
    canvas->setUndoer(&undoer);
    canvas->setBoundsByOrigin({0, 0}, 1);
    canvas->createOverlayWindowOverWindow(window);
    canvas->setIsMaster(true);
    canvas->display();
    selection->addAllGraphicsInArray(paths);
    engine.setTool(29);
    tool = dynamic_cast<PVEditControlPointsTool*>(engine.currentTool());
  }
  ~Scene()
  {
    canvas->setIsMaster(false);
    PVSettingsHub::shared().setCurrentSerialNumRegistry(nullptr);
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

  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  ColorInfo colorInfo;
  PVDesign design{nullptr};
  PVGrid grid;
  PVToolEngine engine;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  PVUndoer undoer{&design, undo};
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  BenchDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
  std::vector<std::shared_ptr<PVGraphic>> paths;
  PVEditControlPointsTool* tool = nullptr;
};

Scene& scene(bool full)
{
  benchApplication();
  static const bool registered = [] {
    registerPathTools();
    return true;
  }();
  (void)registered;
  // Kept to the end of the process: the notification centre they post to
  // at their end is gone by the time static objects are destroyed.
  static std::map<bool, Scene*> scenes;
  Scene*& made = scenes[full];
  if (!made)
    made = new Scene(full);
  return *made;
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
