#pragma once
// What the attribute commands share: which selected graphics an attribute
// goes onto, and how a batch of changes becomes undo entries.
//
// Shadow, blend mode and alpha are carried by a group itself and go onto
// the top-level selected graphics; every other attribute goes onto the
// leaves (group members in place of their group, text groups as their glyph
// outlines, an object-brush stroke followed by its motif's members).
//
// A change keeps the graphic with a setting for the value it had and one
// for the value it was given, so that undo and redo put exactly those back
// whatever the selection is by then.

#include "graphics/kinds/PVGraphic.h"

#include <functional>
#include <memory>
#include <vector>

class PVSelectionList;
class PVUndoer;

namespace attribute_changes {

using GraphicPtr = std::shared_ptr<PVGraphic>;

// Puts one value of one attribute onto a graphic.
using Setting = std::function<void(PVGraphic&)>;

// What a change does to the cached boxes of the graphic's owner and of the
// selection, for the entries that replay it.
enum class Boxes {
  Kept,          // nothing outside the graphic moves (alpha, blend mode, dash...)
  OwnerDirty,    // the owner's box follows the graphic (join, cap, arrowheads)
  OwnerAndList,  // the owner's and the selection's boxes follow it
};

struct Change {
  GraphicPtr graphic;
  Setting before;
  Setting after;
  Boxes boxes = Boxes::Kept;
};

// The top-level selected graphics; locked ones (by their own flag or their
// layer's) only when `includeLocked`.
std::vector<GraphicPtr> topLevelGraphics(const PVSelectionList& selection, bool includeLocked);
// The same without graphics held inside an instancing graphic (an object
// brush's motif).
std::vector<GraphicPtr> topLevelGraphicsOutsideInstancing(const PVSelectionList& selection, bool includeLocked);
// The selected leaves that are neither locked nor on a locked layer.
std::vector<GraphicPtr> unlockedLeaves(const PVSelectionList& selection);

// Applies `setting` and lets the owner's (and the selection's) cached boxes
// follow as `boxes` says.
void apply(PVGraphic& graphic, const Setting& setting, Boxes boxes, PVSelectionList* selection);

// Records the changes as one entry of the undo group the caller has open:
// undo puts the `before` values back, last change first; redo the `after`
// values, first change first. One entry for the lot keeps undo as fast as
// the change itself on a large selection. Nothing for no changes.
void recordChanges(PVUndoer& undoer, std::vector<Change> changes, PVSelectionList* selection);

}  // namespace attribute_changes
