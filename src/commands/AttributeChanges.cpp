/*
 * Picks the graphics an attribute command works on and turns its changes into a single undo entry.
 * Both replay directions go through apply(), which sets the value and then marks cached boxes as
 * dirty.
 */
#include "commands/AttributeChanges.h"

#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGraphicEnumerator.h"

namespace attribute_changes {

std::vector<GraphicPtr> topLevelGraphics(const PVSelectionList& selection, bool includeLocked)
{
  return includeLocked ? selection.getGraphics() : selection.getUnlockedGraphics();
}

std::vector<GraphicPtr> topLevelGraphicsOutsideInstancing(const PVSelectionList& selection, bool includeLocked)
{
  // Filtering starts from the top-level list, so the locked rule is the same as in
  // topLevelGraphics().
  PVGraphicEnumerator walk(topLevelGraphics(selection, includeLocked));
  std::vector<GraphicPtr> graphics;
  while (GraphicPtr graphic = walk.nextGraphicNotHeldByInstancingGraphic())
    graphics.push_back(std::move(graphic));
  return graphics;
}

std::vector<GraphicPtr> unlockedLeaves(const PVSelectionList& selection)
{
  std::vector<GraphicPtr> leaves = selection.flatList(true);
  std::erase_if(leaves, [](const GraphicPtr& graphic) { return graphic->lockedOrLayerIsLocked(); });
  return leaves;
}

void apply(PVGraphic& graphic, const Setting& setting, Boxes boxes, PVSelectionList* selection)
{
  setting(graphic);
  if (boxes == Boxes::Kept)
    return;
  // Read at each replay: the graphic may have changed hands since.
  graphic.setOwnerBboxDirty();
  // A null selection is accepted; the owner's box has been marked by then.
  if (boxes == Boxes::OwnerAndList && selection)
    selection->setBboxDirty();
}

void recordChanges(PVUndoer& undoer, std::vector<Change> changes, PVSelectionList* selection)
{
  if (changes.empty())
    return;
  // Both closures share one list, which keeps the graphics alive as long as either closure exists.
  // The selection is held as a plain pointer and must outlive them.
  auto held = std::make_shared<const std::vector<Change>>(std::move(changes));
  undoer.recordUndo(
      [held, selection] {
        // Backwards matters when a graphic occurs twice: after changes 1 to 2 and 2 to 3, undo
        // sets 2, then 1. Forwards it would end at 2.
        for (auto change = held->rbegin(); change != held->rend(); ++change)
          apply(*change->graphic, change->before, change->boxes, selection);
      },
      [held, selection] {
        for (const Change& change : *held)
          apply(*change.graphic, change.after, change.boxes, selection);
      });
}

}  // namespace attribute_changes
