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
#include "BenchPathDesign.h"
#include "BenchWindows.h"

#include "canvas/PVCanvasDocument.h"
#include "canvas/PVGraphicView.h"
#include "canvas/PVToolEngine.h"

#include "model/PVGrid.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "tools/CreationTools.h"

#include "platform/gui/Window.h"
#include "platform/runtime/UndoManager.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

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
    auto* content = new platform::gui::View(platform::Rect(0, 0, 1200, 900));
    window.setContentView(content);
    canvas = new PVGraphicView(platform::Rect(0, 0, 1200, 900));
    content->addSubview(canvas);
    window.orderFront();
    waitUntilExposed(*window.surface());
    canvas->setupWithOwningDocument(&document);
    canvas->setOnScreen(true);
    canvas->setGrid(&grid);
    canvas->setUndoer(&undoer);
    canvas->setBoundsByOrigin({0, 0}, 1);
    canvas->setIsMaster(true);
    context->setIsFilled(true);
    context->setIsStroked(true);
    canvas->display();
    engine.setTool(2);
  }
  ~Scene()
  {
    canvas->setIsMaster(false);
    PVSettingsHub::shared().setCurrentSerialNumRegistry(nullptr);
  }

  void send(platform::gui::EventType type, platform::Point at)
  {
    platform::gui::Event e;
    e.window = &window;
    e.type = type;
    e.pressure = 1;
    e.location = canvas->convertPointToView(at, nullptr);
    if (type == platform::gui::EventType::LeftMouseDown)
      engine.mouseDown(e);
    else if (type == platform::gui::EventType::LeftMouseDragged)
      engine.mouseDragged(e);
    else
      engine.mouseUp(e);
  }
  // A press at (100, 100) and `drags` drags out to (100 + 8 i, 100 + 5 i).
  void pressAndDrag(int drags)
  {
    send(platform::gui::EventType::LeftMouseDown, {100, 100});
    for (int i = 1; i <= drags; ++i)
      send(platform::gui::EventType::LeftMouseDragged, {100.0 + 8 * i, 100.0 + 5 * i});
  }

  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  ColorInfo colorInfo;
  PVDesign design{nullptr};
  PVGrid grid;
  PVToolEngine engine;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  PVUndoer undoer{&design, undo};
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  BenchDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
};

Scene& scene(bool full)
{
  benchApplication();
  static const bool registered = [] {
    registerCreationTools();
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
