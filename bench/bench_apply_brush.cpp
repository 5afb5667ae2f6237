// What the object brush, the brush applicator and apply brush cost:
//   BM_ObjectBrushDrag  one drag event of an object-brush stroke of 500
//                       with a 20-graphic motif, in a shown 1200 × 900
//                       window at 100 %, over an empty design (argument 0)
//                       and over the 100,000 path graphics of the design
//                       benchmarks (1): the stamps of the step painted over
//                       the cached window image and flushed.
//   BM_Rebrush          the applicator painting a brush of each type
//                       (argument: 1 smooth, 2 object, 3 multi-hair,
//                       4 shaded) along a 1,000-pt curve.
//   BM_ApplyBrush       apply brush to 1,000 selected paths and the run's
//                       recorded step, alone in the design (argument 0) and
//                       among the 100,000 graphics of the design
//                       benchmarks (1), on a canvas in no window.
// Drag events over the full design should stay within 1.1× of the empty
// one, and apply brush among the 100,000 within 1.2× of the 1,000 alone.
#include "BenchCanvasDocument.h"
#include "BenchCanvasScene.h"
#include "BenchDesign.h"

#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"

#include "tools/BrushTools.h"
#include "tools/PVPlaybackBrushApplicator.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVPathGraphic.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kStrokeDrags = 500;
constexpr int kMotifGraphics = 20;
constexpr int kBrushedPaths = 1000;

// Twenty small filled boxes in a 4 × 5 grid, 40 × 50 in all.
std::shared_ptr<PVDisplayList> benchMotif()
{
  auto list = std::make_shared<PVDisplayList>();
  for (int i = 0; i < kMotifGraphics; ++i) {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect({10.0 * (i % 4), 10.0 * (i / 4), 8, 8});
    a.isClosed = true;
    a.fillColor = platform::Color::deviceRGB(0.1 * (i % 10), 0.5, 0.3);
    a.isNonColorway = true;
    list->addGraphic(PVPathGraphic::make(a));
  }
  return list;
}

std::shared_ptr<PVBrush> benchBrush(std::int64_t type)
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(type);
  brush->setMaxBrushWidth(16);
  brush->setMinBrushWidth(4);
  brush->setNumHairs(8);
  brush->setNumShades(12);
  brush->setMotifSpacing(1);
  brush->setAlignToPath(true);
  brush->setPositionJitter(0.2);
  brush->setBrushColor(platform::Color::deviceRGB(0.1, 0.3, 0.8));
  if (type == PVBrush::kObject)
    brush->setGraphicsList(benchMotif());
  return brush;
}

// A wavy open curve about 1,000 pt long.
platform::BezierPath benchCurve(platform::Point start)
{
  platform::BezierPath path;
  path.moveTo(start);
  for (int i = 0; i < 8; ++i) {
    const double x = start.x + 100.0 * i;
    path.curveTo({x + 100, start.y}, {x + 33, start.y + 60}, {x + 66, start.y - 60});
  }
  return path;
}

// --- Object brush drags ----------------------------------------------------------------------------

struct DragScene : BenchCanvasScene {
  explicit DragScene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    context->setCurrentBrush(benchBrush(PVBrush::kObject));
    engine.setTool(24);
  }

  void sendSample(platform::gui::EventType type, int i)
  {
    platform::gui::Event e = eventAt(type, {50.0 + 2 * i, 300 + 120 * std::sin(i * 0.02)});
    e.pressure = 0.5 + 0.5 * std::sin(i * 0.05);
    if (type == platform::gui::EventType::LeftMouseDown)
      engine.mouseDown(e);
    else
      engine.mouseDragged(e);
  }
};

void BM_ObjectBrushDrag(benchmark::State& state)
{
  DragScene& s = keptBenchScene<DragScene>(state.range(0) != 0, registerBrushTools);
  int i = kStrokeDrags;
  for (auto _ : state) {
    if (i == kStrokeDrags) {
      state.PauseTiming();
      if (s.engine.currentTool())
        s.engine.currentTool()->endTool();
      PVJitterGenerator::shared().seed(5);
      s.sendSample(platform::gui::EventType::LeftMouseDown, 0);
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
BENCHMARK(BM_ObjectBrushDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The applicator ------------------------------------------------------------------------------------

void BM_Rebrush(benchmark::State& state)
{
  benchApplication();
  static const bool registered = [] {
    registerBrushTools();
    return true;
  }();
  (void)registered;
  static BenchColorInfo colorInfo;
  static std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  static PVPlaybackBrushApplicator applicator;
  const std::shared_ptr<PVBrush> brush = benchBrush(state.range(0));
  const platform::BezierPath curve = benchCurve({50, 400});
  std::size_t strokes = 0;
  for (auto _ : state) {
    PVJitterGenerator::shared().seed(5);
    strokes = applicator.brushObjectsForPath(curve, std::nullopt, brush, *context).size();
    benchmark::DoNotOptimize(strokes);
  }
  state.counters["strokes"] = static_cast<double>(strokes);
}
BENCHMARK(BM_Rebrush)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Apply brush ----------------------------------------------------------------------------------------

struct ApplyScene {
  explicit ApplyScene(bool full)
      : design(makeBenchDesign(full ? kBenchGraphicCount : 0)),
        document(design.get(), nullptr, nullptr, undo, context.get()),
        undoer(design.get(), undo)
  {
    selection->setOwningDesign(design.get());
    const auto top = design->graphicsLayer(design->numGraphicsLayers() - 1);
    for (int i = 0; i < kBrushedPaths; ++i) {
      PVPathGraphic::Attributes a;
      const platform::Point at{20.0 + (i % 25) * 32, 20.0 + (i / 25) * 28};
      a.path.moveTo(at);
      a.path.curveTo({at.x + 10, at.y + 20}, {at.x + 20, at.y - 20}, {at.x + 30, at.y});
      a.strokeColor = platform::Color::black();
      auto path = PVPathGraphic::make(a);
      top->addGraphic(path);
      paths.push_back(path);
    }
    context->setCurrentBrush(benchBrush(PVBrush::kSmooth));
    canvas = std::make_unique<PVGraphicView>(platform::Rect(0, 0, 1200, 900));
    PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
    canvas->setupWithOwningDocument(&document);
    PVCanvasCommandMaker::install(nullptr);
    canvas->setUndoer(&undoer);
    canvas->setSelectionList(selection);
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
    actions->setToolContext(context.get());
  }

  void selectPaths() { selection->clearListAndAddAllGraphicsInArray(paths); }

  BenchColorInfo colorInfo;
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  BenchCanvasDocument document;
  PVUndoer undoer;
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  std::unique_ptr<PVGraphicView> canvas;
  PVGraphicViewActions* actions = nullptr;
  std::vector<std::shared_ptr<PVGraphic>> paths;
};

void BM_ApplyBrush(benchmark::State& state)
{
  ApplyScene& s = keptBenchScene<ApplyScene>(state.range(0) != 0, registerBrushTools);
  for (auto _ : state) {
    state.PauseTiming();
    s.selectPaths();
    PVJitterGenerator::shared().seed(5);
    state.ResumeTiming();
    s.actions->applyCurrentBrushSelectedObjects();
    s.actions->applyBrushFinishedChanging();
    state.PauseTiming();
    s.undo->undo();
    s.undo->removeAllActions();
    state.ResumeTiming();
  }
  state.counters["paths"] = static_cast<double>(kBrushedPaths);
}
// A fixed count: each application replays some 60,000 events.
BENCHMARK(BM_ApplyBrush)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
