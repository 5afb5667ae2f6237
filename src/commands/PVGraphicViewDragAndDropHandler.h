#pragma once
// What a drag over a canvas may do. The current tool has the first claim
// when it takes drags of the kind; otherwise graphics dragged by the copy
// tool are copied to where they are dropped, centred on the pointer, as one
// "Copy Objects" step. Every other kind of drop is refused for now.
//
// The copy tool's drag names its graphics by tokens of the process's
// object registry. They are honoured only on the data of a drag this
// process is running; a token whose graphic is gone or was deleted from its
// design meanwhile is skipped, and nothing read from the drag is ever used
// as an address.

#include "canvas/interfaces/PVCanvasDropHandler.h"

#include "platform/values/Geometry.h"

#include <memory>
#include <vector>

class PVGraphic;
class PVGraphicView;
class PVTool;

class PVGraphicViewDragAndDropHandler : public PVCanvasDropHandler {
public:
  explicit PVGraphicViewDragAndDropHandler(PVGraphicView& view);

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  void draggingExited(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

  // The copy tool's graphics: offered while the creation layer takes new
  // graphics and the drag is this process's own.
  platform::gui::DragOperation graphicObjCopyDraggingUpdated(platform::gui::DraggingInfo& info) const;
  bool graphicObjCopyPerformDragOperation(platform::gui::DraggingInfo& info);

private:
  // The current tool, when it takes drags of what `info` carries.
  PVTool* toolTakingDrag(const platform::gui::DraggingInfo& info) const;
  bool creationLayerWriteable() const;
  // The live graphics the drag names that still lie in a design, in order.
  std::vector<std::shared_ptr<PVGraphic>> draggedGraphics(const platform::gui::DraggingInfo& info) const;
  // The drop's translation: the dragged graphics' centre to the pointer,
  // corrected by the grid when it snaps.
  platform::Point dropTranslation(const platform::gui::DraggingInfo& info) const;

  PVGraphicView& owningView_;
};
