/*
 * Sorts a press into one of three click states, which a real drag then replaces with kDrawingNet;
 * mouseUp acts on the state it finds. Selecting an unselected graphic happens at the press, while
 * deselecting waits for the release, since a drag may still turn the gesture into a net. The net
 * grows in currentPath_, is redrawn on the overlay with each drag and is tested against the
 * graphics at the end. Selection changes made here are recorded for undo and announced with the
 * area of the highlights they touch.
 */
#include "canvas/tools/PVNetPickTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"

#include <cmath>

using platform::Point;
using GraphicPtr = std::shared_ptr<PVGraphic>;

PVNetPickTool::PVNetPickTool()
{
  toolType_ = 7;
  toolName_ = "Net Pick Tool";
  toolCursor_ = PVCursors::netCursor();
}

void PVNetPickTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                             PVToolDataPtr data, PVToolSelector selector)
{
  PVClickSelectingTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
}

void PVNetPickTool::endTool()
{
  // A net cut short by the end leaves nothing on the overlay.
  if (currentPath_)
    clearOverlayView(overlayView_);
  currentPath_.reset();
  forgetPicking();
}

// The order of the tests matters. A missing or unselectable graphic is ruled out first, and
// isSelected comes before the colour filter, so that a selected graphic the filter would refuse
// can still be deselected by a click.
void PVNetPickTool::mouseDown(_ToolEngineEvent& event)
{
  initialPoint_ = event.point;
  initialWindowPoint_ = event.windowPoint;
  currentPath_.reset();
  pointPickedObject_ = pickAt(initialPoint_);
  if (!pointPickedObject_ || !canSelect(*pointPickedObject_))
    toolState_ = kPickedNothing;
  else if (pointPickedObject_->isSelected())
    toolState_ = kPickedSelected;
  else if (toolContext_ && !toolContext_->filterGraphicByColor(*pointPickedObject_))
    toolState_ = kPickedNothing;
  else
    selectPicked();
}

void PVNetPickTool::deselectAll() const
{
  if (owner_ && owner_->actions())
    owner_->actions()->deselectAll();
}

void PVNetPickTool::selectPicked()
{
  // Set before the list is checked, so the release finds nothing left to do.
  toolState_ = kPickedAndSelected;
  if (!selectionList_)
    return;
  if (!toolContext_ || !toolContext_->addSelectMode())
    deselectAll();
  // Local copies for the undo closures: pointPickedObject_ is reset at the release, and the
  // closures must not depend on the tool. They share ownership of the graphic but hold the list as
  // a plain pointer, so the list must outlive the undo steps.
  const GraphicPtr graphic = pointPickedObject_;
  PVSelectionList* list = selectionList_;
  list->addGraphic(graphic);
  auto area = PVDamageArea::damageArea();
  area->addDamageRectOfHighlights(graphic->bbox());
  if (undoer_) {
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
    undoer_->setActionName(platform::localized("Selection Change"));
    undoer_->recordUndo([list, graphic] { list->removeGraphic(*graphic); },
                        [list, graphic] { list->addGraphic(graphic); });
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}

void PVNetPickTool::mouseDragged(_ToolEngineEvent& event)
{
  if (stillAClick(event))
    return;
  // The first real drag overwrites the click state, which cancels a deselection waiting for the
  // release. The net starts at the press point, so the stretch covered while the gesture still
  // counted as a click is not lost.
  if (toolState_ != kDrawingNet) {
    toolState_ = kDrawingNet;
    currentPath_.emplace();
    currentPath_->moveTo(initialPoint_);
    currentPath_->setLineWidth(0);
    currentPath_->setLineJoinStyle(platform::LineJoin::Round);
    lastPoint_ = initialPoint_;
  }
  lastPoint_ = event.point;
  currentPath_->lineTo(lastPoint_);
  drawNet();
}

void PVNetPickTool::drawNet() const
{
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  if (!focus.ok() || !currentPath_)
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  context.saveGraphicsState();
  context.setShouldAntialias(true);
  context.setFillColor(tmpGraphicsColor_.withAlphaComponent(0.5));
  // Filling treats the open path as closed by a straight edge from the last point to the first, so
  // the tint shows the enclosed area; the stroke leaves that edge out.
  context.fillPath(*currentPath_);
  context.setStrokeColor(tmpGraphicsColor_);
  context.strokePath(*currentPath_);
  context.restoreGraphicsState();
}

void PVNetPickTool::mouseUp(_ToolEngineEvent& event)
{
  (void)event;
  // kPickedAndSelected falls to the default because its work was done at the press. kPickedNothing
  // also covers graphics that cannot be selected or that the colour filter refuses, and it
  // deselects in add-select mode too.
  switch (toolState_) {
  case kPickedSelected:
    deselectPicked();
    break;
  case kPickedNothing:
    deselectAll();
    break;
  case kDrawingNet:
    selectInsideNet();
    break;
  default:
    break;
  }
  pointPickedObject_.reset();
}

// One point decides for a graphic: with a net around (0, 0) to (10, 10), a graphic whose point is
// (5, 5) is caught, while one whose point is (12, 5) is not, even if part of it reaches into the
// net.
std::vector<GraphicPtr> PVNetPickTool::graphicsInsideNet() const
{
  if (!currentPath_)
    return {};
  return selectableGraphics(
      [this](const PVGraphic& graphic) { return currentPath_->containsPoint(graphic.pointOnGraphic()); });
}

void PVNetPickTool::selectInsideNet()
{
  clearOverlayView(overlayView_);
  if (!toolContext_ || !toolContext_->addSelectMode())
    deselectAll();
  if (selectionList_) {
    PVSelectionList* list = selectionList_;
    // Read after the deselection above, so undo returns to the selection this step started from.
    // In add-select mode with A selected and a net around B and C, previous is {A}, undo restores
    // {A} and redo sets {B, C, A}.
    const std::vector<GraphicPtr> previous = list->graphics();
    std::vector<GraphicPtr> caught = graphicsInsideNet();
    auto area = PVDamageArea::damageArea();
    // Has to run before the graphics are added, while isSelected still tells the new ones apart;
    // graphics selected already need no redraw.
    for (const GraphicPtr& graphic : caught)
      if (!graphic->isSelected())
        area->addDamageRectOfHighlights(graphic->bbox());
    list->addAllGraphicsInArray(caught);
    caught.insert(caught.end(), previous.begin(), previous.end());
    if (undoer_) {
      undoer_->beginUndoGroupingWithUndoDamageArea(area);
      undoer_->setActionName(platform::localized("Selection Change"));
      undoer_->recordUndo([list, previous] { list->clearListAndAddAllGraphicsInArray(previous); },
                          [list, caught] { list->clearListAndAddAllGraphicsInArray(caught); });
      undoer_->endUndoGroupingWithRedoDamageArea(area);
    }
    postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
  }
  // Dropped last, because graphicsInsideNet tests against this path.
  currentPath_.reset();
}
