#pragma once
// A canvas in a shown document window on Qt's offscreen platform, with a
// driver for the window's input: what the canvas, tool and command fixtures
// share. A fixture brings what the canvas works for (its document, selection,
// grid, undoer and tool engine) and keeps its own window size and canvas
// frame, since the pixel positions of its cases depend on them. A fixture
// over a real document adopts that document's window and canvas instead.
//
// Header only: the test support libraries are built below the canvas layer.

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "graphics/paint/PVColorwayManager.h"

#include "platform/gui/events/Event.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/RunLoop.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <memory>

namespace pellmark::testing {

// Public, as some fixtures are, for tables of cases that arrange them in
// lambdas.
class ShownCanvasTest : public ::testing::Test {
public:
  // What the canvas draws and edits. Nothing of it is owned here; all of it
  // outlives the window.
  struct CanvasParts {
    PVCanvasDocument* document = nullptr;
    std::shared_ptr<PVSelectionList> selection;
    PVGrid* grid = nullptr;
    std::shared_ptr<PVColorwayManager> colorways;
    PVUndoer* undoer = nullptr;  // none: the canvas edits nothing
  };

  // A document window of `windowSize` at (100, 100) whose content view fills
  // it and holds a canvas at `canvasFrame`, shown and exposed.
  void showCanvas(platform::Size windowSize, const platform::Rect& canvasFrame)
  {
    guiTestApplication();
    canvas = new PVGraphicView(canvasFrame, loop);
    showInWindow(windowSize, canvas);
  }

  // The same window holding another view, for a lighter canvas than the
  // document's; the window takes it over. Views are widgets: make it after
  // guiTestApplication().
  void showInWindow(platform::Size windowSize, platform::gui::View* view)
  {
    guiTestApplication();
    ownedWindow_ = std::make_unique<platform::gui::Window>(platform::Rect({100, 100}, windowSize),
                                                           platform::gui::WindowKind::Document);
    window = ownedWindow_.get();
    content = new platform::gui::View(platform::Rect({0, 0}, windowSize));
    window->setContentView(content);
    content->addSubview(view);
    showWindow();
  }

  // A real document's own window and canvas, shown and exposed.
  void adoptCanvas(platform::gui::Window& documentWindow, PVGraphicView* documentCanvas)
  {
    window = &documentWindow;
    content = window->contentView();
    canvas = documentCanvas;
    showWindow();
  }

  // The canvas as the view of `parts.document`, drawing to the window.
  void attachCanvas(const CanvasParts& parts)
  {
    canvas->setupWithOwningDocument(parts.document);
    canvas->setSelectionList(parts.selection);
    canvas->setGrid(parts.grid);
    canvas->setUndoer(parts.undoer);
    canvas->setColorwayManager(parts.colorways);
    canvas->setOnScreen(true);
  }

  // The canvas becomes its document's active view, with the overlay window
  // tools draw their passing marks on.
  void activateCanvas()
  {
    canvas->createOverlayWindowOverWindow(*window);
    canvas->setIsMaster(true);
  }

  // Closes a window made here, and its views with it; of a document's window
  // (the document closes it) only the pointers are forgotten. The canvas is
  // closed as it stands: a fixture that wants it to hand its engine back
  // first, as a closing document's canvas does, calls setIsMaster(false).
  void closeWindow()
  {
    driver.reset();
    ownedWindow_.reset();
    window = nullptr;
    content = nullptr;
    canvas = nullptr;
  }

  // A pointer event at a canvas point (at the window point itself once the
  // canvas is gone), pressed unless it is a plain move.
  platform::gui::Event event(platform::gui::EventType type, platform::Point at, std::uint32_t flags = 0) const
  {
    return eventAtWindowPoint(type, canvas ? canvas->convertPointToView(at, nullptr) : at, flags);
  }
  platform::gui::Event eventAtWindowPoint(platform::gui::EventType type, platform::Point at,
                                          std::uint32_t flags = 0) const
  {
    platform::gui::Event e;
    e.type = type;
    e.location = at;
    e.modifierFlags = flags;
    e.window = window;
    e.pressure = type == platform::gui::EventType::MouseMoved ? 0 : 1;
    return e;
  }

  // The canvas's pixels (all of it, or `r` in its coordinates) as they are in
  // the window's image.
  QImage shown() { return shown(canvas->bounds()); }
  QImage shown(const platform::Rect& r) { return window->imageFromRect(canvas->convertRectToView(r, nullptr)); }

  platform::RunLoop loop;
  platform::gui::Window* window = nullptr;
  platform::gui::View* content = nullptr;
  PVGraphicView* canvas = nullptr;
  std::unique_ptr<WindowDriver> driver;

private:
  void showWindow()
  {
    WindowDriver::showAndWait(*window);
    driver = std::make_unique<WindowDriver>(*window);
  }

  std::unique_ptr<platform::gui::Window> ownedWindow_;
};

}  // namespace pellmark::testing
