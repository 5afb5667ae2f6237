/*
 * Locks, unlocks, deletes and turns into guidelines the graphics of one canvas, recording each
 * command as an undo step. A command checks its preconditions, opens a PVCommandStep and changes
 * the graphics while recording closure pairs, undo first and redo second. Commands that need a
 * redraw also gather a damage area, close the step and then post the design change with it. The
 * closures hold graphics by shared pointer, so a deleted graphic lives on while an undo entry
 * refers to it.
 */
#include "commands/PVGraphicViewActions.h"

#include "commands/PVApplyBrushRuns.h"
#include "commands/PVCoalescedAttributeChanges.h"
#include "commands/PVCommandStep.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

PVGraphicViewActions::PVGraphicViewActions(PVGraphicView& view, platform::RunLoop& loop)
    : owningView_(view), runLoop_(loop), self_(std::make_shared<PVGraphicViewActions*>(this))
{
}

PVGraphicViewActions::~PVGraphicViewActions()
{
  // A delayed clearing of the nudge guides may still be queued, and it would otherwise run on a
  // destroyed object.
  runLoop_.cancelAllPerformRequests(this);
}

// --- Helpers -----------------------------------------------------------------------------------

// Read at each use rather than once: the document may give the canvas its
// undoer after the canvas made this object.
PVUndoer* PVGraphicViewActions::undoer() const
{
  return owningView_.undoer();
}

PVDesign* PVGraphicViewActions::design() const
{
  return owningView_.currentDesign();
}

bool PVGraphicViewActions::hasSelection() const
{
  // The undoer is part of the test because commands dereference undoer() straight after it without
  // a check of their own.
  return selectionList_ && selectionList_->count() > 0 && undoer();
}

bool PVGraphicViewActions::allowsPickingLocked() const
{
  return toolContext_ && toolContext_->allowPickingLockedObjects();
}

// Finds the shared pointer behind a raw layer pointer by comparing addresses in the current
// design. A null layer, or one this design doesn't hold, gives null.
std::shared_ptr<PVDesignLayer> PVGraphicViewActions::sharedLayer(const PVDesignLayer* layer) const
{
  if (!layer || !design())
    return nullptr;
  for (const auto& held : design()->graphicsLayers())
    if (held.get() == layer)
      return held;
  return nullptr;
}

void PVGraphicViewActions::postDesignChanged(const std::shared_ptr<PVDamageArea>& area) const
{
  ::postDesignChanged(design(), PVDesignChangeGraphicsChanged, area);
}

void PVGraphicViewActions::postSelectionBboxChanged() const
{
  platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, selectionList_);
}

// --- Lock, unlock, delete ------------------------------------------------------------------------

void PVGraphicViewActions::lockSelectedObjects()
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer(), area, "Lock Objects");
  std::vector<GraphicPtr> locking;
  for (const GraphicPtr& graphic : selectionList_->getGraphics()) {
    // A graphic locked beforehand gets no closure, or undo would unlock it. It also stays
    // selected: with three selected and one already locked, two are locked and leave the
    // selection.
    if (graphic->isLocked())
      continue;
    step.record([graphic] { graphic->setLocked(false); }, [graphic] { graphic->setLocked(true); });
    graphic->setLocked(true);
    area->addDamageRect(graphic->bbox());
    locking.push_back(graphic);
  }
  // One rebuild of the selection for all of them: a rebuild walks the
  // whole design, so one per graphic would grow with the square of the
  // selection.
  PVSelectionList* list = selectionList_;
  // The closures capture the list pointer, not this object, so they don't depend on the command
  // object's lifetime, but the list must outlive the undo entries.
  step.record([list, locking] { list->addAllGraphicsInArray(locking); },
              [list, locking] { list->removeAllGraphicsInArray(locking); });
  if (!locking.empty())
    list->removeAllGraphicsInArray(locking);
  // Closed by hand so that the step is complete before the notifications below reach their
  // observers.
  step.close();
  postDesignChanged(area);
  postSelectionBboxChanged();
}

void PVGraphicViewActions::unlockSelectedObjects()
{
  if (!hasSelection())
    return;
  PVCommandStep step(*undoer(), nullptr, "Unlock Objects");
  for (const GraphicPtr& graphic : selectionList_->getGraphics()) {
    // Skipped so that undo can't lock a graphic that was never locked.
    if (!graphic->isLocked())
      continue;
    step.record([graphic] { graphic->setLocked(true); }, [graphic] { graphic->setLocked(false); });
    graphic->setLocked(false);
  }
}

void PVGraphicViewActions::unlockAllObjects()
{
  // Works without a selection, so it tests the design and undoer itself instead of calling
  // hasSelection().
  if (!design() || !undoer())
    return;
  PVCommandStep step(*undoer(), nullptr, "Unlock All");
  for (const auto& layer : design()->graphicsLayers()) {
    if (!layer->visible() || layer->locked())
      continue;
    for (const GraphicPtr& graphic : layer->graphics()) {
      if (!graphic->isLocked())
        continue;
      graphic->setLocked(false);
      step.record([graphic] { graphic->setLocked(true); }, [graphic] { graphic->setLocked(false); });
    }
  }
}

void PVGraphicViewActions::deleteSelectedGraphicsWithUndoName(const std::string& undoName)
{
  if (!hasSelection())
    return;
  // A copy of its own, since the closures and the calls below still need these graphics after the
  // selection has let go of them.
  const std::vector<GraphicPtr> deleting = selectionList_->getUnlockedGraphics();
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer(), area, undoName);
  // Recorded first so that undo selects them once they are all back.
  PVSelectionList* list = selectionList_;
  step.record([list, deleting] { list->addAllGraphicsInArray(deleting); },
              [list, deleting] { list->removeAllGraphicsInArray(deleting); });
  for (const GraphicPtr& graphic : deleting)
    area->addDamageRect(graphic->totalBbox());
  // Together: a large selection leaves each layer in one pass.
  step.record([deleting] { PVGraphic::undeleteGraphics(deleting); },
              [deleting] { PVGraphic::deleteGraphics(deleting); });
  PVGraphic::deleteGraphics(deleting);
  list->removeAllGraphicsInArray(deleting);
  step.close();
  postDesignChanged(area);
  postSelectionBboxChanged();
}

// Runs modally and returns no answer, so the caller must itself abandon the command.
void PVGraphicViewActions::objectsFromDifferentLayersAlert()
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(platform::localized("Mixed Selection"));
  alert.setInformativeText(platform::localized("You cannot select objects from different layers with this command"));
  alert.runModal();
}

// --- Guidelines --------------------------------------------------------------------------------

void PVGraphicViewActions::convertSelectedToGuideline()
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  PVCommandStep step(*undoer(), area, "Convert to Guideline");
  for (const GraphicPtr& graphic : selectionList_->getGraphics()) {
    // An existing guideline is left out because undo would turn it into an ordinary graphic.
    if (graphic->lockedOrLayerIsLocked() || graphic->isGuideline())
      continue;
    // The box is added before and after the change: should it differ for a guideline, both the old
    // and the new place are redrawn.
    area->addDamageRect(graphic->bbox());
    graphic->setIsGuideline(true);
    area->addDamageRect(graphic->bbox());
    step.record([graphic] { graphic->setIsGuideline(false); }, [graphic] { graphic->setIsGuideline(true); });
  }
  step.close();
  postDesignChanged(area);
  // Showing the guidelines isn't recorded in the step, which is closed by now. It happens even
  // when the loop skipped every graphic.
  if (PVCanvasDocument* document = owningView_.owningDocument())
    document->documentShowGuidelines(true);
}
