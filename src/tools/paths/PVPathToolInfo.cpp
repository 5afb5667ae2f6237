/*
 * Looks up one entry of the tool context's loosely typed options and reduces it to a whole number,
 * from which each switch is read as "not 0"; a null context, missing tool info, an absent key and
 * an unreadable value all come out as 0.
 */
#include "tools/paths/PVPathToolInfo.h"

#include "model/PVToolContext.h"

#include <cmath>
#include <limits>

namespace PVPathToolInfo {

namespace {

// Panels store switches as bool and numbers as whichever type their
// control hands out; every one of them counts.
std::int64_t asInteger(const std::any& value)
{
  // A pointer any_cast matches the exact stored type and gives null otherwise, so each type is
  // tried in turn; a float, a short or a string matches none and falls through to 0.
  if (const auto* b = std::any_cast<bool>(&value))
    return *b ? 1 : 0;
  if (const auto* i = std::any_cast<int>(&value))
    return *i;
  if (const auto* l = std::any_cast<long>(&value))
    return *l;
  if (const auto* ll = std::any_cast<long long>(&value))
    return *ll;
  if (const auto* u = std::any_cast<unsigned>(&value))
    return *u;
  if (const auto* ul = std::any_cast<unsigned long>(&value))
    return static_cast<std::int64_t>(*ul);
  // As a double, the 64-bit maximum rounds up to 2^63, so the test needs >= to keep the cast below
  // defined.
  if (const auto* d = std::any_cast<double>(&value)) {
    // A value no integer can hold (NaN, infinities, huge) means nothing.
    if (!std::isfinite(*d) || std::abs(*d) >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
      return 0;
    // The cast cuts towards zero: 2.9 gives 2 and -0.5 gives 0, which a switch reads as off.
    return static_cast<std::int64_t>(*d);
  }
  return 0;
}

}  // namespace

std::int64_t integerEntry(const PVToolContext* context, const char* key)
{
  const PVToolInfo* info = context ? context->toolInfo() : nullptr;
  if (!info)
    return 0;
  const auto it = info->find(key);
  return it == info->end() ? 0 : asInteger(it->second);
}

std::int64_t nextSegmentType(const PVToolContext* context)
{
  return integerEntry(context, PVToolInfoNextSegmentType);
}

bool smoothJoin(const PVToolContext* context)
{
  return integerEntry(context, PVToolInfoSmoothJoin) != 0;
}

bool equalWings(const PVToolContext* context)
{
  return integerEntry(context, PVToolInfoEqualWings) != 0;
}

bool keepJoinAngle(const PVToolContext* context)
{
  return integerEntry(context, PVToolInfoKeepJoinAngle) != 0;
}

PVToolInfo startingValues()
{
  return {{PVToolInfoSmoothJoin, true}, {PVToolInfoKeepJoinAngle, true}, {PVToolInfoNextSegmentType, 1}};
}

}  // namespace PVPathToolInfo
