// The selection commands of PVGraphicViewActions: select all, deselect all
// and invert. Each is an undo step of its own, so that a selection change
// can be undone like an edit.

#include "commands/PVGraphicViewActions.h"

#include "commands/PVCommandStep.h"

#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVTool.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"

// A top-level graphic of a visible, unlocked layer that the user may select:
// its own lock only while picking locked graphics is allowed, guidelines
// only while they are shown.
bool PVGraphicViewActions::isEligibleForSelection(const PVGraphic& graphic, bool allowPickingLocked) const
{
  if (graphic.isLocked() && !allowPickingLocked)
    return false;
  return !graphic.isGuideline() || owningView_.guidelinesVisible();
}

void PVGraphicViewActions::selectAll()
{
  if (!selectionList_ || !design() || !undoer())
    return;
  if (PVCanvasToolEngine* engine = owningView_.toolEngine())
    if (const PVTool* tool = engine->currentTool(); tool && tool->isEditingText())
      return;
  const bool allowLocked = allowsPickingLocked();
  auto area = PVDamageArea::damageArea();
  // The highlights of graphics that leave the selection go too.
  area->addDamageRectOfHighlights(selectionList_->bbox());
  PVCommandStep step(*undoer(), area, "Selection Change");
  PVSelectionList* list = selectionList_;
  auto [before, selecting] = list->replaceListWithAllGraphicsTaken([&](const PVGraphic& graphic) {
    return isEligibleForSelection(graphic, allowLocked) &&
           (!toolContext_ || toolContext_->filterGraphicByColor(graphic));
  });
  area->addDamageRectOfHighlights(list->bbox());
  // Both lists are moved, not copied, into the step: a copy of a large
  // selection touches every graphic's count once more.
  step.record([list, before = std::move(before)] { list->clearListAndAddAllGraphicsInArray(before); },
              [list, selecting = std::move(selecting)] { list->clearListAndAddAllGraphicsInArray(selecting); });
  step.close();
  postDesignChanged(area);
  postSelectionBboxChanged();
}

void PVGraphicViewActions::deselectAll()
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  for (const GraphicPtr& graphic : selectionList_->graphics())
    area->addDamageRectOfHighlights(graphic->bbox());
  PVSelectionList* list = selectionList_;
  std::vector<GraphicPtr> before = list->takeList();
  {
    PVCommandStep step(*undoer(), area, "Selection Change");
    step.record([list, before = std::move(before)] { list->clearListAndAddAllGraphicsInArray(before); },
                [list] { list->clearList(); });
  }
  postDesignChanged(area);
  postSelectionBboxChanged();
}

void PVGraphicViewActions::invertSelection()
{
  if (!selectionList_ || !undoer())
    return;
  auto area = PVDamageArea::damageArea();
  const bool allowLocked = allowsPickingLocked();
  PVSelectionList* list = selectionList_;
  list->setPostsNotifications(false);
  area->addDamageRectOfHighlights(list->bbox());
  performInvertSelectionWithAllowPickingLockedFlag(allowLocked);
  area->addDamageRectOfHighlights(list->bbox());
  {
    PVCommandStep step(*undoer(), area, "Invert Selection");
    step.record([list] { list->restorePostsNotificationsAndPostImmediate(); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    const std::weak_ptr<PVGraphicViewActions*> self = self_;
    const auto invert = [self, allowLocked] {
      if (auto alive = self.lock())
        (*alive)->performInvertSelectionWithAllowPickingLockedFlag(allowLocked);
    };
    step.record(invert, invert);
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->restorePostsNotificationsAndPostImmediate(); });
  }
  postDesignChanged(area);
  list->restorePostsNotificationsAndPostImmediate();
  postSelectionBboxChanged();
}

void PVGraphicViewActions::performInvertSelectionWithAllowPickingLockedFlag(bool allowPickingLocked)
{
  if (!selectionList_ || !design())
    return;
  std::vector<GraphicPtr> selecting;
  for (const auto& layer : design()->graphicsLayers()) {
    if (!layer->writeable())
      continue;
    for (const GraphicPtr& graphic : layer->graphics())
      if (!graphic->isSelected() && isEligibleForSelection(*graphic, allowPickingLocked))
        selecting.push_back(graphic);
  }
  selectionList_->clearList();
  selectionList_->addAllGraphicsInArray(selecting);
}
