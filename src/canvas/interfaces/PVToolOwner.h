#pragma once
// What a tool reaches of the view that owns it: the canvas for the tool
// engine, or the owner of a playback engine for brush tools. Every owner
// answers toolEngine(), which a tool reads each time it begins.

#include "platform/gui/windows/Cursor.h"
#include "platform/values/Geometry.h"

#include <memory>

namespace platform {
class UndoManager;
}
namespace platform::gui {
class View;
class Window;
}  // namespace platform::gui

class PVCanvasActions;
class PVCanvasDocument;
class PVDesign;
class PVGraphic;
class PVGrid;
class PVToolDriver;
class PVUndoer;

class PVToolOwner {
public:
  virtual ~PVToolOwner() = default;

  // --- Required ------------------------------------------------------------------
  // The command object of the owner; none while it has none.
  virtual PVCanvasActions* actions() const = 0;
  virtual double magnification() const = 0;
  virtual double recipMagnification() const = 0;
  // One screen pixel in the owner's units.
  virtual double oneScreenPixel() const = 0;
  // `view` none means window coordinates.
  virtual platform::Rect convertRectToView(const platform::Rect& r, const platform::gui::View* view) const = 0;
  virtual platform::Point convertPointFromView(platform::Point p, const platform::gui::View* view) const = 0;
  virtual platform::Point convertPointToView(platform::Point p, const platform::gui::View* view) const = 0;
  virtual PVUndoer* undoer() const = 0;
  virtual PVGrid* grid() const = 0;
  // The document's undo history (not the owner's view history).
  virtual platform::UndoManager* undoManager() const = 0;
  virtual platform::Rect bounds() const = 0;
  virtual void setCursor(const platform::gui::Cursor& cursor) = 0;
  virtual bool lockFocus() = 0;
  virtual void unlockFocus() = 0;
  // Adds a new graphic to the design's creation layer, without drawing it.
  virtual void acceptNewGraphic(std::shared_ptr<PVGraphic> graphic) = 0;
  virtual PVToolDriver* toolEngine() const = 0;

  // --- Optional: none where the owner has none -------------------------------------
  virtual PVCanvasDocument* owningDocument() const { return nullptr; }
  virtual PVDesign* currentDesign() const { return nullptr; }
  virtual platform::gui::Window* window() const { return nullptr; }
};
