/*
 * Makes each change at once and records its undo and redo right after. A replacement takes the old
 * graphic out of the selection, deletes it, inserts the new ones and then selects them. The
 * lambdas share ownership of the graphics, but hold the selection as a plain pointer, so it must
 * outlive the recorded steps.
 */
#include "tools/paths/GraphicReplacement.h"

#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicOwner.h"

using GraphicPtr = std::shared_ptr<PVGraphic>;

void refreshOwnerBboxRecorded(PVUndoer& undoer, const GraphicPtr& graphic)
{
  // Read through the graphic at each replay: it keeps the link to its
  // owner while it is deleted.
  auto refresh = [graphic] { graphic->setOwnerBboxDirty(); };
  refresh();
  undoer.recordUndo(refresh, refresh);
}

void replaceGraphicRecorded(PVUndoer& undoer, PVSelectionList* selection, const GraphicPtr& graphic,
                            const std::vector<GraphicPtr>& replacements)
{
  // Read before the deletion, as the insertions below need both. A graphic without a place in an
  // owner is left untouched.
  PVGraphicOwner* owner = graphic->owner();
  const std::int64_t position = owner ? owner->positionOfGraphic(*graphic) : PVGraphicOwner::kNotFound;
  if (position == PVGraphicOwner::kNotFound)
    return;
  const bool wasSelected = selection && selection->hasGraphic(*graphic);
  // True for a graphic that carries the selected flag without being in the list itself, so the
  // flag is passed on but the list is not changed.
  const bool memberOfSelection = !wasSelected && graphic->isSelected();
  if (wasSelected) {
    selection->removeGraphic(*graphic);
    undoer.recordUndo([selection, graphic] { selection->addGraphic(graphic); },
                      [selection, graphic] { selection->removeGraphic(*graphic); });
  }
  graphic->deleteMe();
  undoer.recordUndo(PVUndoer::operation(graphic, &PVGraphic::undeleteMe),
                    PVUndoer::operation(graphic, &PVGraphic::deleteMe));
  for (const GraphicPtr& replacement : replacements) {
    replacement->setSelected(memberOfSelection);
    owner->insertGraphic(replacement, position);
    undoer.recordUndo(PVUndoer::operation(replacement, &PVGraphic::deleteMe),
                      PVUndoer::operation(replacement, &PVGraphic::undeleteMe));
  }
  if (!wasSelected)
    return;
  for (const GraphicPtr& replacement : replacements) {
    selection->addGraphic(replacement);
    undoer.recordUndo([selection, replacement] { selection->removeGraphic(*replacement); },
                      [selection, replacement] { selection->addGraphic(replacement); });
  }
}
