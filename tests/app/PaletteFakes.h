/*
 * Gives palette code a document to act on without a real one, and lets a test see what was asked
 * of it. Queries are answered from plain fields that a test sets, while zooms, tool changes and
 * docked bars are kept in lists it reads back. The fake canvas and tool engine change their state
 * first and then post to the default notification center, so an observer that asks them back finds
 * the new value. The fixtures start the application, then the resource folder, the delegate and
 * the document window, and take down the last three in reverse.
 */
#pragma once
// Stand-ins for what the palettes drive: a canvas with its tool engine,
// tool context, selection and undo histories; a document window that hosts
// docked bars; and the fixture that installs the application delegate and
// the program's interface files.

#include "app/launch/PVApplicationDelegate.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVDockingHost.h"
#include "graphics/services/PVOwningView.h"
#include "model/PVDesign.h"
#include "platform/gui/events/Event.h"
#include "model/PVDesignLayer.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"
#include "model/PVToolContext.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {

class FakeToolEngine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return type; }
  void setTool(std::int64_t newType) override
  {
    // Read before the next line overwrites it, since the notification carries the old type: from
    // the starting 10, setTool(24) posts 10 while currentToolType() already answers 24. Setting
    // the same type again is recorded and posted too.
    const std::int64_t old = type;
    type = newType;
    toolsSet.push_back(newType);
    if (onSetTool)
      onSetTool(newType);
    platform::NotificationCenter::defaultCenter().post(kPVToolEngineToolDidChange,
                                                       static_cast<const PVActiveToolEngine*>(this), {{"type", old}});
  }
  bool currentToolIsBrushTool() const override { return type == 9 || type == 24 || type == 25 || type == 26; }
  bool currentToolIsPathTool() const override { return type >= 28 && type <= 33; }
  bool toolLocked() const override { return locked; }
  void popTool() override
  {
    // pushed is still true while the hook runs and is cleared afterwards, so a second pop calls
    // nothing. The type is left alone here; a test that expects an earlier tool back has to
    // restore it in onPop.
    if (pushed && onPop)
      onPop();
    pushed = false;
  }
  bool performNonCommandKeyEquivalent(platform::gui::Event& e) override
  {
    shortcuts.push_back(e.charactersIgnoringModifiers);
    return e.charactersIgnoringModifiers == "k";
  }

  std::int64_t type = 10;
  std::vector<std::int64_t> toolsSet;
  std::function<void(std::int64_t)> onSetTool;
  bool locked = false;
  bool pushed = false;
  std::function<void()> onPop;
  std::vector<std::string> shortcuts;
};

class FakeColorInfo : public PVDocumentColorInfo {
public:
  platform::ColorSpacePtr documentColorSpace() const override { return nullptr; }
  std::int64_t documentColorModel() const override { return kRGB; }
};

// A canvas 1000 × 500 points showing drawing units (0, 0, 500, 250) at
// first: magnification 2.
class FakeCanvas : public PVActiveCanvas, public PVOwningView {
public:
  struct Zoom {
    platform::Rect bounds;
    bool undoable;
    platform::Rect undoTo;
  };
  struct Scroll {
    platform::Point offset;
    unsigned mode;
    platform::Point undoTo;
  };

  FakeCanvas()
  {
    selection.setOwningDesign(&design);
    context->setOwningView(this);
  }
  // A canvas going away resigns first, as a real one closing does, so that
  // no palette or option row keeps its tool context for a later case.
  ~FakeCanvas() override { resignActive(); }

  // Selects a new graphic of the design and tells the palettes.
  void select(std::shared_ptr<PVGraphic> graphic)
  {
    design.graphicsLayer(0)->addGraphic(graphic);
    selection.addGraphic(graphic);
    selection.restorePostsNotificationsAndPostImmediate();
  }

  PVGraphicsDocument* document() const override { return nullptr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  platform::Color backgroundColor() const override { return background; }
  std::int64_t currentColorway() const override { return colorway; }
  double oneScreenPixel() const override { return 1 / magnification(); }
  double magnification() const override
  {
    // Taken from the widths alone: 1000 / 500 gives 2, and oneScreenPixel() then gives 0.5. An
    // override replaces the answer only; zooms go on changing the bounds under it.
    return magnificationOverride ? *magnificationOverride : frameRect.width() / boundsRect.width();
  }

  platform::gui::Window* canvasWindow() const override { return documentWindow; }
  // The document's own, or the history a text edit lends it.
  platform::UndoManager* undoManager() const override { return lentUndo ? lentUndo : &documentUndo; }
  platform::UndoManager* viewUndoManager() const override { return &viewUndo; }
  platform::Rect bounds() const override { return boundsRect; }
  platform::Rect frame() const override { return frameRect; }
  void zoomViewByFactor(double factor, bool undoable) override
  {
    // Zooms about the centre of the bounds. Factor 2 on (0, 0, 500, 250) gives a size of 250 × 125
    // around (250, 125), so the origin becomes (125, 62.5). The work is done by zoomViewToBounds,
    // so the call leaves an entry in zooms as well as in factors.
    factors.push_back(factor);
    const platform::Size size{boundsRect.width() / factor, boundsRect.height() / factor};
    zoomViewToBounds(platform::Rect(boundsRect.midX() - size.width / 2, boundsRect.midY() - size.height / 2, size.width,
                                    size.height),
                     undoable, boundsRect);
  }
  void zoomViewToBounds(const platform::Rect& b, bool undoable, const platform::Rect& undoToBounds) override
  {
    // zoomViewByFactor passes boundsRect itself by reference; without this copy, the assignment
    // below would turn the bounds to return to into the new ones.
    const platform::Rect undoTo = undoToBounds;  // may be the bounds themselves
    zooms.push_back({b, undoable, undoTo});
    boundsRect = b;
    if (undoable) {
      viewUndo.beginUndoGrouping();
      // The undo runs through the same method with the bounds of that moment as the way back, so
      // it records a further zoom and registers the opposite one. undoTo is captured by value
      // because the local is gone by then.
      viewUndo.registerUndo(this, [this, undoTo] { zoomViewToBounds(undoTo, true, boundsRect); });
      viewUndo.endUndoGrouping();
    }
    postBoundsChanged();
  }
  void scrollByOffset(platform::Point offset, unsigned mode, platform::Point undoTo) override
  {
    scrolls.push_back({offset, mode, undoTo});
    boundsRect.origin.x += offset.x;
    boundsRect.origin.y += offset.y;
    if (mode == 1) {
      viewUndo.beginUndoGrouping();
      // Registered for mode 1 alone. The point to return to is the caller's, not worked out from
      // the offset, and the undo writes the origin directly: it adds nothing to scrolls and posts
      // no bounds change.
      viewUndo.registerUndo(this, [this, undoTo] { boundsRect.origin = undoTo; });
      viewUndo.endUndoGrouping();
    }
    postBoundsChanged();
  }
  bool showPageBounds() const override { return pageBounds; }
  platform::Size paperSize() const override { return paper; }
  double printScalingFactor() const override { return scaling; }
  std::optional<platform::Rect> designBoundingBox() const override { return designBox; }
  PVActiveToolEngine* activeToolEngine() const override { return &engine; }
  PVToolContext* toolContext() const override { return context.get(); }
  PVSelectionList* selectionList() const override { return &selection; }
  PVDesign* currentDesign() const override { return &design; }
  PVUndoer* undoer() const override { return &documentUndoer; }
  bool alignmentGuides() const override { return guides; }
  void viewSetAlignmentGuides(bool on) override
  {
    // Set before the post, so an observer asking alignmentGuides() gets the new value. The sender
    // is the tool engine, not the canvas, and the post goes out even when the value stays the
    // same.
    guides = on;
    platform::NotificationCenter::defaultCenter().post(kPVAlignmentGuidesOnOff,
                                                       static_cast<const PVActiveToolEngine*>(&engine));
  }
  void setCursorMagnifier(PVCursorMagnifierSink* fed) override { magnifier = fed; }
  void performCloseDocument() override { ++closeRequests; }

  // The class has two bases, so the cast settles which base's address goes out as the sender. An
  // observer has to compare it as a pointer to the active canvas interface.
  void becomeActive() const
  {
    platform::NotificationCenter::defaultCenter().post(kPVViewBecameActiveView,
                                                       static_cast<const PVActiveCanvas*>(this));
  }
  // Also called from the destructor, whose body runs before the members are destroyed, so
  // observers can still query the canvas while they let go of it.
  void resignActive() const
  {
    platform::NotificationCenter::defaultCenter().post(kPVViewResignedActiveView,
                                                       static_cast<const PVActiveCanvas*>(this));
  }
  void postBoundsChanged() const
  {
    platform::NotificationCenter::defaultCenter().post(kPVGraphicViewBoundsChanged,
                                                       static_cast<const PVActiveCanvas*>(this));
  }

  platform::Rect frameRect{0, 0, 1000, 500};
  platform::Rect boundsRect{0, 0, 500, 250};
  std::optional<double> magnificationOverride;
  platform::Color background = platform::Color::white();
  std::int64_t colorway = 0;
  bool pageBounds = false;
  platform::Size paper{612, 792};
  double scaling = 1;
  std::optional<platform::Rect> designBox;
  bool guides = false;
  PVCursorMagnifierSink* magnifier = nullptr;
  int closeRequests = 0;
  platform::gui::Window* documentWindow = nullptr;
  std::vector<double> factors;
  std::vector<Zoom> zooms;
  std::vector<Scroll> scrolls;

  mutable FakeToolEngine engine;
  // The undoer gets this through a shared_ptr with an empty owner, which counts no references and
  // deletes nothing. The manager therefore has to outlive the undoer, as its earlier declaration
  // ensures.
  mutable platform::UndoManager documentUndo;
  // Not owned. While set, it replaces documentUndo in undoManager(), but documentUndoer stays
  // bound to documentUndo.
  platform::UndoManager* lentUndo = nullptr;
  mutable platform::UndoManager viewUndo;
  // Declaration order matters from here on: the design and the tool context are built from the
  // colour info, and the undoer from the design. Destruction runs the other way, so each of them
  // goes before what it was built from.
  FakeColorInfo colorInfo;
  mutable PVDesign design{&colorInfo};
  mutable PVSelectionList selection;
  // Records on the document's undo manager, which the canvas keeps.
  mutable PVUndoer documentUndoer{&design,
                                  std::shared_ptr<platform::UndoManager>(std::shared_ptr<void>(), &documentUndo)};
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
};

// A document window's delegate that takes bars into rows: it only records.
class FakeDockingHost : public platform::gui::WindowDelegate, public PVDockingHost {
public:
  bool dockingAllowed() const override { return allowed; }
  bool dockWindow(PVDockableBar& bar) override
  {
    if (!allowed)
      return false;
    docked.push_back(&bar);
    return true;
  }
  void undockWindow(PVDockableBar& bar) override { std::erase(docked, &bar); }
  platform::Point currentDockingPosition() const override { return position; }
  PVDockableBar* firstDockedWindow() const override { return docked.empty() ? nullptr : docked.front(); }

  bool allowed = true;
  platform::Point position;
  // In docking order and not owned: a bar has to be undocked before it is destroyed, as
  // firstDockedWindow() hands these pointers out.
  std::vector<PVDockableBar*> docked;
};

// The delegate on the process's user defaults (where palettes keep their
// frames and choices) and the program's interface files.
class PaletteTest : public ::testing::Test {
protected:
  // Before any member: canvases' tool contexts need the application.
  PaletteTest() { guiTestApplication(); }
  void SetUp() override
  {
    // Comes before the delegate, which loads interface files from this folder as it is made.
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
  }
  void TearDown() override
  {
    delegate.reset();
    platform::setResourceFolderOverride({});
    // A test that moved time by hand (advanceBy) leaves the loop on its
    // manual clock, where a later test's timers would never come due.
    platform::RunLoop::main().useMonotonicClock();
  }

  std::unique_ptr<PVApplicationDelegate> delegate;
};

// With a shown document window whose canvas is the master one, the canvas
// the palettes act on.
class DocumentPaletteTest : public PaletteTest {
protected:
  void TearDown() override
  {
    // The window goes while the delegate still exists; the base class then destroys the delegate.
    closeDocumentWindow();
    PaletteTest::TearDown();
  }

  void showDocumentWindow()
  {
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    WindowDriver::showAndWait(*document->window());
    canvas = document->mainView();
    canvas->setIsMaster(true);
  }
  void closeDocumentWindow()
  {
    // Lets a test close the window itself; TearDown then finds nothing left to do.
    if (!document)
      return;
    // The master role is given up while the view still exists, since the pointer may not be used
    // once the document is gone.
    canvas->setIsMaster(false);
    document.reset();
    canvas = nullptr;
  }

  std::unique_ptr<PVGraphicsDocumentController> document;
  PVGraphicView* canvas = nullptr;
};

}  // namespace pellmark::testing
