#pragma once
// What the multi-copy tools find in their option panels' dictionaries when
// the user has changed nothing: each tool has a dictionary of its own,
// kept for the whole session and shared by every document.

#include "model/PVToolInfo.h"

namespace PVMultiCopyToolInfo {

// Line copies: "num copies" 5.
PVToolInfo lineStartingValues();
// Copies around a circle: 5, rotated, drawn clockwise.
PVToolInfo circleStartingValues();
// Copies in a fan: 5, rotated.
PVToolInfo fanStartingValues();
// Copies along a path: aligned to it, one inch (72 points) apart.
PVToolInfo pathStartingValues();

}  // namespace PVMultiCopyToolInfo
