#pragma once
// Swapping graphics of the design as parts of an undo step: what the path
// tools record when an edit makes new graphics (a re-brushed stroke, the
// two pieces of a cut path) take the place of an old one. Each function
// records on an undo group the caller has open and makes the change itself.

#include <memory>
#include <vector>

class PVGraphic;
class PVSelectionList;
class PVUndoer;

// The cached bounds of the graphic's owner marked stale, now and at every
// undo and redo of the step.
void refreshOwnerBboxRecorded(PVUndoer& undoer, const std::shared_ptr<PVGraphic>& graphic);

// Deletes `graphic` and puts `replacements` in its place in its owner, each
// inserted at that position in turn, so that the first ends on top. A
// graphic that was in `selection` leaves it and the replacements join it;
// the members of a selected group keep the group's selected flag. Undo puts
// back the old graphic where it was, in the selection when it was there.
// `graphic` must be held by its owner.
void replaceGraphicRecorded(PVUndoer& undoer, PVSelectionList* selection, const std::shared_ptr<PVGraphic>& graphic,
                            const std::vector<std::shared_ptr<PVGraphic>>& replacements);
