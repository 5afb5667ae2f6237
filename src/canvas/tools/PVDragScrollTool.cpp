#include "canvas/tools/PVDragScrollTool.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVToolOwner.h"

namespace {

// Scroll modes of the canvas: steps without undo, and one step back to a
// given origin.
constexpr unsigned kScrollWithoutUndo = 0;
constexpr unsigned kScrollOneUndoStep = 1;

}  // namespace

PVDragScrollTool::PVDragScrollTool()
{
  toolType_ = 1;
  toolName_ = "Drag Scroll Tool";
  toolCursor_ = platform::gui::Cursor::openHandCursor();
}

void PVDragScrollTool::setHandCursor(const platform::gui::Cursor& cursor)
{
  toolCursor_ = cursor;
  showCursor(cursor);
}

void PVDragScrollTool::mouseDown(_ToolEngineEvent& event)
{
  initialPoint_ = event.point;
  if (owner_)
    originalBounds_ = owner_->bounds();
  setHandCursor(platform::gui::Cursor::closedHandCursor());
}

void PVDragScrollTool::mouseDragged(_ToolEngineEvent& event)
{
  // The bounds move with each step and the event's point is measured in
  // the moved bounds, so the content stays under the pointer.
  if (auto* canvas = dynamic_cast<PVActiveCanvas*>(owner_))
    canvas->scrollByOffset({initialPoint_.x - event.point.x, initialPoint_.y - event.point.y}, kScrollWithoutUndo, {});
}

void PVDragScrollTool::mouseUp(_ToolEngineEvent& event)
{
  (void)event;
  setHandCursor(platform::gui::Cursor::openHandCursor());
  if (auto* canvas = dynamic_cast<PVActiveCanvas*>(owner_))
    canvas->scrollByOffset({0, 0}, kScrollOneUndoStep, originalBounds_.origin);
}
