#pragma once
// What the multi-copy tools find in their option panels' dictionaries when
// the user has changed nothing: each tool has a dictionary of its own,
// kept for the whole session and shared by every document. And how the
// tools read the entries at each press: an entry that is absent, or of a
// kind that is no number, reads as 0 (NO), as the path tools' entries do,
// so that a tool without its panel's dictionary stays idle.

#include "model/PVToolInfo.h"

#include <cstdint>

class PVToolContext;

namespace PVMultiCopyToolInfo {

std::int64_t numCopies(const PVToolContext* context);
bool rotateObjects(const PVToolContext* context);
bool drawClockwise(const PVToolContext* context);
bool alignToPath(const PVToolContext* context);
// In points; a fraction counts.
double motifSpacing(const PVToolContext* context);

// Line copies: "num copies" 5.
PVToolInfo lineStartingValues();
// Copies around a circle: 5, rotated, drawn clockwise.
PVToolInfo circleStartingValues();
// Copies in a fan: 5, rotated.
PVToolInfo fanStartingValues();
// Copies along a path: aligned to it, one inch (72 points) apart.
PVToolInfo pathStartingValues();

}  // namespace PVMultiCopyToolInfo
