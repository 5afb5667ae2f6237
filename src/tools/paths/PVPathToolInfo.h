#pragma once
// The path tools' option entries, which their option panel writes into the
// tool context's tool info and the pen and the path-editing tools read at
// the moments they need them. Until a panel has written an entry, and with
// no tool info at all, it reads as 0 (NO), so that a tool without its panel
// still works: the pen then builds straight lines only.

#include "model/PVToolInfo.h"

#include <cstdint>

class PVToolContext;

namespace PVPathToolInfo {

// 1: the pen's next segment is a curve; any other value: a line.
std::int64_t nextSegmentType(const PVToolContext* context);
// A new curve makes its join with the curve before it smooth.
bool smoothJoin(const PVToolContext* context);
// The two handles at a smooth join get equal lengths.
bool equalWings(const PVToolContext* context);
// Moving a handle turns the opposite handle at the same vertex with it.
bool keepJoinAngle(const PVToolContext* context);

// What the path tools' panel starts its dictionary with: "smooth join" and
// "keep join angle" on, "next segment type" 1 (curves); "equal wings" stays
// absent until the user sets it.
PVToolInfo startingValues();

// The entry `key` as a whole number: switches and numbers of any kind are
// accepted (a fraction is cut off); absent or anything else reads as 0.
std::int64_t integerEntry(const PVToolContext* context, const char* key);

}  // namespace PVPathToolInfo

// Whether dragging one handle of a vertex turns the opposite handle with it.
inline bool pathToolKeepsJoinAngle(const PVToolContext* context)
{
  return PVPathToolInfo::keepJoinAngle(context);
}
