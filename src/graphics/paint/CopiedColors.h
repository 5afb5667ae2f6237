#pragma once
// The colours a copy of a graphic holds. A copy made in the colour table
// its original's colours belong to shares those very table colours: two
// table colours can look alike in the shown colorway and differ in others,
// so finding a colour again by its value could pick the wrong one. Only a
// copy made for another table (pasting into another document) finds or adds
// its colours there by value.

#include "graphics/paint/PVColorValue.h"
#include "graphics/paint/PVShadow.h"

#include <memory>
#include <optional>

class PVColorwayManager;

// The colour a copy holds for `held` (not yet counted on): the plain colour
// for a non-colorway copy, the same table colour within its own table (or
// while no table is current), else the current table's colour for its value.
std::optional<PVColorValue> colorForCopy(const std::optional<PVColorValue>& held, bool isNonColorway);

// A copy's shadow under the same rule, with the copy's colorway flag.
std::unique_ptr<PVShadow> shadowForCopy(const PVShadow& shadow, bool isNonColorway);

// The same two for a copy made for `table` instead of the current one (a
// reader's copies go to the reading context's table); none keeps table
// colours as they are.
std::optional<PVColorValue> colorForCopy(const std::optional<PVColorValue>& held, bool isNonColorway,
                                         PVColorwayManager* table);
std::unique_ptr<PVShadow> shadowForCopy(const PVShadow& shadow, bool isNonColorway, PVColorwayManager* table);
