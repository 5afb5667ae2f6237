#pragma once
// A shown document window, 1200 × 900 points unless asked otherwise, whose
// canvas, at 100 %, is the active view of a document with a real tool
// engine, tool context, selection, undo history and overlay: what the tool
// and palette benchmarks drive. The design is empty or holds the 100,000 path graphics
// of BenchPathDesign.h on as many layers as asked.

#include "BenchCanvasDocument.h"
#include "BenchPathDesign.h"
#include "BenchWindows.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVToolEngine.h"

#include "model/PVDocumentColorInfo.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/UndoManager.h"

#include <map>
#include <memory>

class BenchColorInfo : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
  std::int64_t documentColorModel() const override { return kRGB; }
};

struct BenchCanvasScene {
  // `layers` 0 leaves the design empty.
  explicit BenchCanvasScene(int layers, platform::Size size = {1200, 900})
      : document(&design, registry, &engine, undo, context.get()),
        window(platform::Rect({0, 0}, size), platform::gui::WindowKind::Document)
  {
    if (layers > 0)
      fillBenchPathDesign(design, registry, layers);
    PVSettingsHub::shared().setCurrentSerialNumRegistry(registry);
    selection->setOwningDesign(&design);
    auto* content = new platform::gui::View(platform::Rect({0, 0}, size));
    window.setContentView(content);
    canvas = new PVGraphicView(platform::Rect({0, 0}, size));
    content->addSubview(canvas);
    window.orderFront();
    waitUntilExposed(*window.surface());
    canvas->setupWithOwningDocument(&document);
    canvas->setOnScreen(true);
    canvas->setSelectionList(selection);
    canvas->setGrid(&grid);
    canvas->setUndoer(&undoer);
    canvas->createOverlayWindowOverWindow(window);
    canvas->setBoundsByOrigin({0, 0}, 1);
    canvas->setIsMaster(true);
    canvas->display();
  }
  ~BenchCanvasScene()
  {
    canvas->setIsMaster(false);
    PVSettingsHub::shared().setCurrentSerialNumRegistry(nullptr);
  }

  // A left-button event at a canvas point, through the engine.
  void send(platform::gui::EventType type, platform::Point at)
  {
    platform::gui::Event e = eventAt(type, at);
    if (type == platform::gui::EventType::LeftMouseDown)
      engine.mouseDown(e);
    else if (type == platform::gui::EventType::LeftMouseDragged)
      engine.mouseDragged(e);
    else
      engine.mouseUp(e);
  }

  platform::gui::Event eventAt(platform::gui::EventType type, platform::Point at)
  {
    platform::gui::Event e;
    e.window = &window;
    e.type = type;
    e.pressure = 1;
    e.location = canvas->convertPointToView(at, nullptr);
    return e;
  }

  // First: the window and its views need the application.
  platform::gui::Application& application = benchApplication();
  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  BenchColorInfo colorInfo;
  PVDesign design{nullptr};
  PVGrid grid;
  PVToolEngine engine;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  PVUndoer undoer{&design, undo};
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  BenchCanvasDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
};

// A benchmark program's scene for the empty design and for the full one,
// made at first use after `registerTools` (when given) filled the engine's
// tool table. Kept to the end of the process: the notification centre the
// scenes post to at their end is gone by the time static objects are
// destroyed.
template <class Scene>
Scene& keptBenchScene(bool full, void (*registerTools)() = nullptr)
{
  benchApplication();
  static const bool registered = [registerTools] {
    if (registerTools)
      registerTools();
    return true;
  }();
  (void)registered;
  static std::map<bool, Scene*> scenes;
  Scene*& made = scenes[full];
  if (!made)
    made = new Scene(full);
  return *made;
}
