/*
 * Gives selection tools their picking, selectability tests and undoable deselection. Beginning the
 * tool builds a picker from the owner, pickAt() runs it, and forgetPicking() drops it again.
 * deselectPicked() works on pointPickedObject_ and stillAClick() measures from
 * initialWindowPoint_; neither is filled in here, so a derived tool must set them before making
 * those calls.
 */
#include "canvas/tools/PVClickSelectingTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "graphics/kinds/PVGraphic.h"
#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/runtime/Localization.h"

#include <cmath>

using GraphicPtr = std::shared_ptr<PVGraphic>;

void PVClickSelectingTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                    PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  const auto* view = dynamic_cast<const PVGraphicPickerView*>(owner_);
  // An owner that is no PVGraphicPickerView leaves the picker null, and a picker from an earlier
  // begin is replaced either way.
  graphicPicker_ = view ? std::make_unique<PVGraphicPicker>(*view) : nullptr;
}

void PVClickSelectingTool::forgetPicking()
{
  pointPickedObject_.reset();
  graphicPicker_.reset();
}

GraphicPtr PVClickSelectingTool::pickAt(platform::Point point)
{
  // Cleared first, so that a missing picker cannot leave the previous graphic in pick_.
  pick_ = PVGraphicPickerPick{};
  if (graphicPicker_)
    graphicPicker_->pickAtPoint(point, pick_);
  return pick_.graphic;
}

bool PVClickSelectingTool::canSelect(const PVGraphic& graphic) const
{
  return !graphic.lockedOrLayerIsLocked() || (toolContext_ && toolContext_->allowPickingLockedObjects());
}

void PVClickSelectingTool::mouseMoved(_ToolEngineEvent& event)
{
  const GraphicPtr picked = pickAt(event.point);
  // Tests the lock itself and not canSelect(), so the lock cursor shows even where the tool
  // context allows picking locked graphics.
  showCursor(picked && picked->lockedOrLayerIsLocked() ? PVCursors::lockCursor() : toolCursor_);
}

void PVClickSelectingTool::deselectPicked()
{
  if (!selectionList_ || !pointPickedObject_)
    return;
  // Local copies let the undo steps below capture values instead of `this`. The shared pointer
  // keeps the graphic alive for them after forgetPicking(), while the list is a raw pointer and
  // must stay valid as long as the steps can run.
  const GraphicPtr graphic = pointPickedObject_;
  PVSelectionList* list = selectionList_;
  list->removeGraphic(*graphic);
  auto area = PVDamageArea::damageArea();
  area->addDamageRectOfHighlights(graphic->bbox());
  // The graphic has already left the selection, so without an undoer only the undo step is
  // missing. One damage area serves both directions, as the same highlights appear or vanish.
  if (undoer_) {
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
    undoer_->setActionName(platform::localized("Selection Change"));
    undoer_->recordUndo([list, graphic] { list->addGraphic(graphic); },
                        [list, graphic] { list->removeGraphic(*graphic); });
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}

std::vector<GraphicPtr> PVClickSelectingTool::selectableGraphics(const std::function<bool(const PVGraphic&)>& caught) const
{
  std::vector<GraphicPtr> found;
  PVDesign* design = owner_ ? owner_->currentDesign() : nullptr;
  if (!design)
    return found;
  const auto* view = dynamic_cast<const PVGraphicView*>(owner_);
  const bool showsGuidelines = view && view->guidelinesVisible();
  for (const auto& layer : design->graphicsLayers()) {
    // A locked layer is skipped whole, before canSelect() is asked. Permission to pick locked
    // graphics therefore reaches only those locked themselves on an unlocked layer.
    if (!layer || !layer->visible() || layer->locked())
      continue;
    for (const GraphicPtr& graphic : layer->graphics()) {
      // `caught` runs before the other filters, so it also sees graphics that are then rejected;
      // its true answer does not mean the graphic is returned.
      if (!graphic || !caught(*graphic))
        continue;
      if (graphic->isGuideline() && !showsGuidelines)
        continue;
      if (toolContext_ && !toolContext_->filterGraphicByColor(*graphic))
        continue;
      if (!canSelect(*graphic))
        continue;
      found.push_back(graphic);
    }
  }
  return found;
}

bool PVClickSelectingTool::stillAClick(const _ToolEngineEvent& event) const
{
  // Both axes must stay strictly below the threshold: an offset of (4, 4) is still a click, (5, 0)
  // is not. Only the present position counts, so a pointer that strays and returns passes again
  // unless the caller remembers the drag.
  return std::abs(event.windowPoint.x - initialWindowPoint_.x) < kDragThreshold &&
         std::abs(event.windowPoint.y - initialWindowPoint_.y) < kDragThreshold;
}
