#pragma once
// Per-panel options of the rows many panels share. A set gives them before
// it stacks; an option a set leaves alone keeps what the last panel gave.

namespace PVSharedRowOptions {

// The stroke and effects rows (with `colorWells`, the stroke and fill
// wells too) show and edit the tool context, not a selection's record.
void editToolContext(bool colorWells);
// The effects rows shown: soft edges, shadow, blend mode.
void showEffects(bool softEdges, bool shadows, bool blendMode);
// The stroke rows shown: cap, join, arrowheads.
void showStrokeRows(bool cap, bool join, bool arrows);

}  // namespace PVSharedRowOptions
