#pragma once
// What the application asks of the canvas the user is working in: the
// document it shows, the registry and colour table in which new graphics are
// numbered and coloured, its scale on screen, and the view operations the
// palettes drive (zoom, scroll, view undo, the tool engine and context). The
// document window's view implements it; it announces itself with the two
// notifications below, posting itself (as a `const PVActiveCanvas*`) as the
// object.
//
// The palette operations have harmless defaults, so that a canvas that does
// not offer one yet still builds and the palette simply finds nothing.

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

class PVGraphicsDocument;
class PVObjectSerialNumRegistry;
class PVColorwayManager;
class PVToolContext;
class PVSelectionList;
class PVActiveToolEngine;
class PVDesign;
class PVUndoer;
class PVGrid;

namespace platform {
class UndoManager;
namespace gui {
class Window;
}
}  // namespace platform

// Posted by a canvas whose window became the main window.
inline constexpr const char* kPVViewBecameActiveView = "PVViewBecameActiveView";
// Posted by a canvas whose window stopped being the main window.
inline constexpr const char* kPVViewResignedActiveView = "PVViewResignedActiveView";
// Posted by a canvas (as a `const PVActiveCanvas*`) after it scrolled or zoomed.
inline constexpr const char* kPVGraphicViewBoundsChanged = "PVGraphicViewBoundsChanged";

class PVCursorMagnifierSink;
class PVCanvasActions;

class PVActiveCanvas {
public:
  PVActiveCanvas() = default;
  // A copy is another canvas: it gets a lifetime of its own.
  PVActiveCanvas(const PVActiveCanvas&) {}
  PVActiveCanvas& operator=(const PVActiveCanvas&) { return *this; }
  virtual ~PVActiveCanvas() = default;

  virtual PVGraphicsDocument* document() const = 0;
  virtual std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const = 0;
  virtual std::shared_ptr<PVColorwayManager> colorwayManager() const = 0;
  // One screen pixel in drawing units (1 / magnification on a standard screen).
  virtual double oneScreenPixel() const = 0;
  virtual double magnification() const = 0;

  // --- What the palettes use -------------------------------------------------
  // The document window the canvas lies in (named apart from the window
  // accessors of views and window controllers that implement this).
  virtual platform::gui::Window* canvasWindow() const { return nullptr; }
  // The document's undo manager, and the canvas's own one for zoom and scroll.
  virtual platform::UndoManager* undoManager() const { return nullptr; }
  virtual platform::UndoManager* viewUndoManager() const { return nullptr; }
  // The visible area in drawing coordinates, and the view's frame in points.
  virtual platform::Rect bounds() const { return {}; }
  virtual platform::Rect frame() const { return {}; }
  // Divides the bounds size by `factor` about the bounds' centre.
  virtual void zoomViewByFactor(double /*factor*/, bool /*undoable*/) {}
  // Sets the bounds; when undoable, one view-undo step returns to `undoTo`.
  virtual void zoomViewToBounds(const platform::Rect& /*bounds*/, bool /*undoable*/, const platform::Rect& /*undoTo*/)
  {
  }
  // Moves the bounds origin by `offset`; mode 1 records one view-undo step
  // back to `undoTo`, mode 0 none.
  virtual void scrollByOffset(platform::Point /*offset*/, unsigned /*mode*/, platform::Point /*undoOrigin*/) {}
  virtual bool showPageBounds() const { return false; }
  // The colour the canvas paints behind the drawing, and the colorway it
  // shows the colour table's colours in.
  virtual platform::Color backgroundColor() const { return platform::Color::white(); }
  virtual std::int64_t currentColorway() const { return 0; }
  // The paper of the document's print information and its scaling factor.
  virtual platform::Size paperSize() const { return {612, 792}; }
  virtual double printScalingFactor() const { return 1; }
  // The bounding box of the design shown; nothing without a design.
  virtual std::optional<platform::Rect> designBoundingBox() const { return std::nullopt; }
  // Nothing while the canvas is not active.
  virtual PVActiveToolEngine* activeToolEngine() const { return nullptr; }
  virtual PVToolContext* toolContext() const { return nullptr; }
  virtual PVSelectionList* selectionList() const { return nullptr; }
  // The commands that act on the canvas's selection; nothing before they
  // are made.
  virtual PVCanvasActions* canvasActions() const { return nullptr; }
  // The design shown and the undoer its edits are recorded with.
  virtual PVDesign* currentDesign() const { return nullptr; }
  virtual PVUndoer* undoer() const { return nullptr; }
  // The document's grid, and showing or hiding it (the document redraws
  // the canvas); nothing before the document's window loaded.
  virtual PVGrid* grid() const { return nullptr; }
  virtual void documentShowGrid(bool /*show*/) {}
  // The tool engine's alignment-guide switch.
  virtual bool alignmentGuides() const { return false; }
  virtual void viewSetAlignmentGuides(bool /*on*/) {}
  // File > Close: asks the document whether it may close (its unsaved
  // changes) and closes it when it may.
  virtual void performCloseDocument() {}
  // The magnifier the tool engine feeds with the pixels under the cursor
  // (not retained; nullptr stops it).
  virtual void setCursorMagnifier(PVCursorMagnifierSink* /*magnifier*/) {}

  // Lets holders that must not keep a closed canvas alive tell whether it
  // still exists (see PVCanvasReference).
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
  std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};
