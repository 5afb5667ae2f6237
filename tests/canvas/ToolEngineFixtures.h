/*
 * Drives a real tool engine on a shown canvas and records what comes out at both ends. Events
 * built by the test fixture go straight to the engine, which passes them to recording tools that
 * write to one shared log; commands the canvas issues end in recording action objects made by the
 * installed command maker. The fixture fills the settings hub and installs the maker before the
 * canvas is shown and attached, and takes them out after the engine and window are gone. Its image
 * helpers compare the canvas with a full redraw and look for marks on the overlay.
 */
#pragma once
// A shown document window whose canvas (frame (20, 20, 300, 200) on a
// 72-dpi screen, so that one window point is one design unit and one
// screen pixel) is the active view of a document with a real tool engine,
// a tool context, an undoer and an overlay. Recording tools stand for the
// tools later layers register: types 1 (drag scroll), 2 (a creation tool),
// 9 (a brush tool), 10 (move and pick) and 21 (text).

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasCommandMaker.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/engine/PVToolRegistry.h"

#include "model/PVDesign.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "model/ModelFixtures.h"

#include "platform/gui/events/Event.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "support/gui/ShownCanvasTest.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {

// What every recording tool writes: "<type> <call>" in call order.
inline std::vector<std::string>& toolLog()
{
  // One list for the whole process, since tools are made and dropped by the engine while the log
  // has to outlast them. It is cleared when RecordingTools is built and again at the end of the
  // fixture's SetUp.
  static std::vector<std::string> log;
  return log;
}

// A tool that acts on nothing: it notes each call under its type number and keeps copies of the
// events, so a test can check both the order of calls and what each event carried.
class RecordingTool : public PVTool {
public:
  explicit RecordingTool(std::uint64_t type)
  {
    // Counts the tools made in this process, so two instances of the same type can be told apart
    // by serial. Compare serials with each other, not with fixed numbers, as earlier tests also
    // raise the count.
    static int made = 0;
    toolType_ = type;
    serial = ++made;
  }

  void mouseDown(_ToolEngineEvent& e) override { note("mouseDown", e); }
  void mouseDragged(_ToolEngineEvent& e) override { note("mouseDragged", e); }
  void mouseUp(_ToolEngineEvent& e) override { note("mouseUp", e); }
  void mouseMoved(_ToolEngineEvent& e) override { note("mouseMoved", e); }
  void keyUp(_ToolEngineEvent& e) override { note("keyUp", e); }
  void flagsChanged(_ToolEngineEvent& e) override { note("flagsChanged", e); }
  void optionKeyChanged(bool down) override { log(down ? "option down" : "option up"); }
  void beginToolWithToolContext(PVToolContext* context, const PVToolOwnerInfo& info, PVToolDataPtr data,
                                PVToolSelector selector) override
  {
    // The base goes first so the tool is set up before it is logged. The data and the selector are
    // moved away here; only the context and the info can be used below. A missing context or brush
    // is recorded as brush type -1.
    PVTool::beginToolWithToolContext(context, info, std::move(data), std::move(selector));
    brushTypeAtBegin = context && context->currentBrush() ? context->currentBrush()->brushType() : -1;
    log("begin");
  }
  void endTool() override { log("end"); }
  void suspendTool() override { log("suspend"); }
  void resumeTool() override
  {
    // Logged after the base has resumed, so the entry marks a completed resume.
    PVTool::resumeTool();
    log("resume");
  }
  // This and the next two answers depend on the type number alone: type 2 is the creation tool,
  // and type 9 is the brush tool, which also refuses a constrain change in mid-drag.
  bool isCreationTool() const override { return toolType_ == 2; }
  bool isBrushTool() const override { return toolType_ == 9; }
  bool allowsConstrainDragChangeMidDrag() const override { return toolType_ != 9; }

  void log(const std::string& call) const { toolLog().push_back(std::to_string(toolType_) + " " + call); }
  void note(const std::string& call, const _ToolEngineEvent& e)
  {
    // The order matters to a probe: it already finds this call in the log, but the event is not
    // yet in events.
    log(call);
    if (eventProbe)
      eventProbe(*this);
    events.push_back(e);
    // Adds an entry only when the tool has an owner with a window, so flushHeld can be shorter
    // than events and the indexes then do not line up.
    if (owner_ && owner_->window())
      flushHeld.push_back(owner_->window()->isFlushWindowDisabled());
  }

  // Called at every event a recording tool gets, when set.
  inline static std::function<void(const RecordingTool&)> eventProbe;

  // Position of this instance in the order of making, starting at 1.
  int serial = 0;
  std::int64_t brushTypeAtBegin = -1;
  std::vector<_ToolEngineEvent> events;
  std::vector<bool> flushHeld;
};

// Registers recording tools for the types a test names, for its lifetime.
class RecordingTools {
public:
  explicit RecordingTools(std::initializer_list<std::uint64_t> types)
  {
    // The factory keeps its own copy of the type, because the engine calls it long after the loop
    // variable is gone.
    for (std::uint64_t type : types)
      registrations_.push_back(
          std::make_unique<PVScopedToolRegistration>(type, [type] { return std::make_unique<RecordingTool>(type); }));
    toolLog().clear();
  }
  // The probe is static and would otherwise be called in the next test with references to the
  // locals of this one.
  ~RecordingTools() { RecordingTool::eventProbe = nullptr; }
  RecordingTools(const RecordingTools&) = delete;
  RecordingTools& operator=(const RecordingTools&) = delete;

private:
  // Each registration lasts as long as its entry here, so the types go back when this object is
  // destroyed.
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations_;
};

// The command object and command responder of the canvas: they record the
// arrow keys, deselections, moves and deletes that reach them. A test
// stands in for the commands with `onDeselectAll` and `onMoveSelectedObjects`.
class RecordingActions : public PVCanvasActions {
public:
  void setSelectionList(PVSelectionList*) override {}
  void setToolContext(PVToolContext*) override {}
  void handleArrowKeys(char32_t key) override { arrows.push_back(key); }
  void deselectAll() override
  {
    // Counted before the hook runs, so a hook that reads the count sees the current call included.
    ++deselects;
    if (onDeselectAll)
      onDeselectAll();
  }
  void moveSelectedObjects(platform::Point v) override
  {
    moves.push_back(v);
    if (onMoveSelectedObjects)
      onMoveSelectedObjects(v);
  }
  // What a transform asked for; `onXformSelectedObjects` stands in for
  // the command.
  struct XformCall {
    platform::AffineTransform immediate;
    platform::AffineTransform forward;
    platform::AffineTransform backward;
    std::string actionName;
    int xformType = 0;
    platform::Rect additionalDamageRect;
  };
  using PVCanvasActions::xformSelectedObjects;
  // Records the full request, then hands the stored copy to the hook. The using line above keeps
  // the base's other overloads visible, which this override would otherwise hide.
  void xformSelectedObjects(const platform::AffineTransform& immediate, const platform::AffineTransform& forward,
                            const platform::AffineTransform& backward, const std::string& actionName, int xformType,
                            const platform::Rect& additionalDamageRect) override
  {
    xforms.push_back({immediate, forward, backward, actionName, xformType, additionalDamageRect});
    // The hook receives a reference into xforms; it stays valid only until a further transform is
    // appended, so a hook that starts one should copy what it needs first.
    if (onXformSelectedObjects)
      onXformSelectedObjects(xforms.back());
  }
  std::vector<XformCall> xforms;
  std::function<void(const XformCall&)> onXformSelectedObjects;
  std::vector<char32_t> arrows;
  int deselects = 0;
  std::function<void()> onDeselectAll;
  std::vector<platform::Point> moves;
  std::function<void(platform::Point)> onMoveSelectedObjects;
};

// Receives the delete action through the responder's action table rather than through a virtual
// method, and counts it.
class RecordingActionHandler : public platform::gui::Responder {
public:
  const platform::gui::ActionTable& actionTable() const override
  {
    // Chained to the base table, so actions of Responder are still found. The table is shared by
    // all handlers, which is why the entry works on the self it is given.
    static const platform::gui::ActionTable table(
        &Responder::actionTable(), {{"deleteSelectedObjects:", [](Responder& self, platform::gui::ActionSender*) {
                                       // The cast holds because this table is handed out by this
                                       // class alone.
                                       ++static_cast<RecordingActionHandler&>(self).deletes;
                                     }}});
    return table;
  }
  int deletes = 0;
};

// Makes the recording objects when a view asks for them and remembers the latest of each, so a
// test can reach what the canvas owns.
class RecordingCommandMaker : public PVCanvasCommandMaker {
public:
  std::unique_ptr<platform::gui::Responder> makeActionHandler(PVGraphicView&) override
  {
    auto handler = std::make_unique<RecordingActionHandler>();
    // Ownership goes to the caller; this pointer is only good while the caller keeps the handler.
    // A second call replaces it.
    lastHandler = handler.get();
    return handler;
  }
  std::unique_ptr<PVCanvasActions> makeActions(PVGraphicView&) override
  {
    auto actions = std::make_unique<RecordingActions>();
    lastActions = actions.get();
    return actions;
  }
  // Null stands for a canvas that takes no drops.
  std::unique_ptr<PVCanvasDropHandler> makeDropHandler(PVGraphicView&) override { return nullptr; }

  RecordingActionHandler* lastHandler = nullptr;
  RecordingActions* lastActions = nullptr;
};

// A document made of fields. The design, image area and engine are plain pointers that SetUp fills
// in and that this class does not own; the registry, undo manager and tool context are shared with
// it.
class EngineDocument : public PVCanvasDocument {
public:
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return designPtr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry; }
  platform::UndoManager* undoManager() const override { return undo.get(); }
  platform::gui::View* imageAreaView() const override { return imageArea; }
  platform::BezierPath pageBoundsPath() const override { return {}; }
  platform::BezierPath pageMarginsPath() const override { return {}; }
  PVToolContext* toolContext() const override { return context.get(); }
  PVCanvasToolEngine* toolEngine() const override { return engine; }

  PVDesign* designPtr = nullptr;
  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  platform::gui::View* imageArea = nullptr;
  std::shared_ptr<PVToolContext> context;
  PVCanvasToolEngine* engine = nullptr;
};

class ToolEngineTest : public ShownCanvasTest {
protected:
  void SetUp() override
  {
    // The application has to exist before a window can be made.
    guiTestApplication();
    installed.hub().setArrowheadManager(arrowheads);
    dashes->loadSystemLineDashes();
    installed.hub().setLineDashManager(dashes);
    installed.hub().setCurrentColorwayManager(table);
    installed.hub().setCurrentSerialNumRegistry(document.registry);
    // Installed ahead of attachCanvas, so the recording maker is in place whenever the canvas asks
    // for its command objects.
    PVCanvasCommandMaker::install(commandMaker());
    // Takes the wait out of flashes so tests run without pauses; TearDown puts the normal value
    // back, as the setting is shared by all engines.
    PVToolEngine::setFlashPauseSeconds(0);

    showCanvas({400, 300}, {20, 20, 300, 200});
    // The document is completed only after showCanvas, which supplies the content view, and before
    // attachCanvas, which hands the document to the canvas.
    document.designPtr = &design;
    document.imageArea = content;
    document.engine = engine.get();
    document.context = PVToolContext::create(colorInfo);
    selection->setOwningDesign(&design);
    attachCanvas({.document = &document, .selection = selection, .grid = &grid, .colorways = table, .undoer = &undoer});
    activateCanvas();
    canvas->display();
    // Drops what choosing and starting tools logged during setup, so a test's expected log begins
    // with its own actions.
    toolLog().clear();
  }

  void TearDown() override
  {
    // The canvas gives up being master while the engine still exists. The engine then goes before
    // the window, because its tool may still refer to the canvas and its overlay. A test that
    // failed before the canvas was made skips this step.
    if (canvas)
      canvas->setIsMaster(false);
    engine.reset();
    closeWindow();
    PVCanvasCommandMaker::install(nullptr);
    PVToolEngine::setFlashPauseSeconds(PVToolEngine::kFlashPauseSeconds);
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    installed.hub().setCurrentColorwayManager(nullptr);
  }

  platform::gui::Event key(platform::gui::EventType type, const std::string& characters) const
  {
    platform::gui::Event e;
    e.type = type;
    // Both strings are the same, so the event describes a key pressed without modifiers.
    e.characters = e.charactersIgnoringModifiers = characters;
    e.window = window;
    return e;
  }
  platform::gui::Event flags(std::uint32_t modifierFlags) const
  {
    platform::gui::Event e;
    e.type = platform::gui::EventType::FlagsChanged;
    e.modifierFlags = modifierFlags;
    e.window = window;
    return e;
  }

  void down(platform::Point at, std::uint32_t modifiers = 0)
  {
    // The event goes to the engine directly, not through the window's dispatch, so a test controls
    // exactly what the engine receives and when.
    auto e = event(platform::gui::EventType::LeftMouseDown, at, modifiers);
    engine->mouseDown(e);
  }
  void dragTo(platform::Point at, std::uint32_t modifiers = 0)
  {
    auto e = event(platform::gui::EventType::LeftMouseDragged, at, modifiers);
    engine->mouseDragged(e);
  }
  void up(platform::Point at, std::uint32_t modifiers = 0)
  {
    auto e = event(platform::gui::EventType::LeftMouseUp, at, modifiers);
    engine->mouseUp(e);
  }
  void keyDown(const std::string& characters)
  {
    auto e = key(platform::gui::EventType::KeyDown, characters);
    engine->keyDown(e);
  }
  void keyUp(const std::string& characters)
  {
    auto e = key(platform::gui::EventType::KeyUp, characters);
    engine->keyUp(e);
  }
  void modifiers(std::uint32_t now)
  {
    // The argument is the whole set of modifiers now held, not a change to it: 0 releases
    // everything.
    auto e = flags(now);
    engine->flagsChanged(e);
  }

  // What makes the canvas's command objects: recording stand-ins unless a
  // test of a higher layer brings the real ones.
  virtual PVCanvasCommandMaker* commandMaker() { return &commands; }

  // The canvas as the last gesture left it equals the canvas drawn anew.
  void expectCanvasMatchesRedraw()
  {
    // Must be taken before display, which repaints the canvas and would cover a region the gesture
    // failed to repair.
    const QImage repaired = shown();
    canvas->display();
    const QImage redrawn = shown();
    // The loop reads both images at the same positions, so differing sizes have to stop the helper
    // here. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(repaired.size(), redrawn.size());
    int worst = 0;
    for (int y = 0; y < repaired.height(); ++y)
      for (int x = 0; x < repaired.width(); ++x) {
        const QRgb p = repaired.pixel(x, y);
        const QRgb q = redrawn.pixel(x, y);
        // Keeps the largest difference found in a single colour channel; alpha is not compared.
        // One wrong pixel is enough to fail, however large the image.
        worst = std::max(
            {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      }
    // One level out of 255 is allowed.
    EXPECT_LE(worst, 1);
  }

  // Whether anything is drawn on the overlay.
  bool overlayHasMarks()
  {
    // Converted to a format with alpha, so a pixel counts as marked as soon as it is not fully
    // transparent, whatever its colour.
    const QImage image = canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0)
          return true;
    return false;
  }

  // Valid only while a recording tool is current. A test that selects a real tool must cast to
  // that tool's own class instead.
  RecordingTool& tool() const { return static_cast<RecordingTool&>(*engine->currentTool()); }
  const _ToolEngineEvent& record() const { return engine->toolEngineEvent(); }

  // Declared first and so destroyed last: the registrations are still there while the members
  // below are torn down.
  RecordingTools tools{1, 2, 9, 10, 21};
  InstalledHub installed{72};
  std::shared_ptr<PVColorwayManager> table = std::make_shared<PVColorwayManager>();
  std::shared_ptr<PVArrowheadManager> arrowheads = std::make_shared<PVArrowheadManager>();
  std::shared_ptr<PVLineDashManager> dashes = std::make_shared<PVLineDashManager>();
  RecordingCommandMaker commands;
  FakeDesignDocument colorInfo;
  PVDesign design{&colorInfo};
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  PVGrid grid;
  EngineDocument document;
  // Built from the design and the document's undo manager, so it has to follow both.
  PVUndoer undoer{&design, document.undo};
  std::unique_ptr<PVToolEngine> engine = std::make_unique<PVToolEngine>();
};

}  // namespace pellmark::testing
