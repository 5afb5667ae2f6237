/*
 * Reads the multi-copy options out of a tool's dictionary and builds the dictionaries the tools
 * start from. Counts and flags go through the path tools' integer reader, with any non-zero number
 * counting as true; the motif spacing looks for a real first. Readers and starting values use the
 * same keys, so a key changed in one must change in the other.
 */
#include "tools/copies/PVMultiCopyToolInfo.h"

#include "tools/paths/PVPathToolInfo.h"

#include "model/PVToolContext.h"

namespace PVMultiCopyToolInfo {

namespace {

constexpr std::int64_t kStartingCopies = 5;

}  // namespace

std::int64_t numCopies(const PVToolContext* context)
{
  return PVPathToolInfo::integerEntry(context, PVToolInfoNumCopies);
}

bool rotateObjects(const PVToolContext* context)
{
  return PVPathToolInfo::integerEntry(context, PVToolInfoRotateObjects) != 0;
}

bool drawClockwise(const PVToolContext* context)
{
  return PVPathToolInfo::integerEntry(context, PVToolInfoDrawClockwise) != 0;
}

bool alignToPath(const PVToolContext* context)
{
  return PVPathToolInfo::integerEntry(context, PVToolInfoAlignToPath) != 0;
}

double motifSpacing(const PVToolContext* context)
{
  // The panel stores a real; a whole number typed elsewhere counts too.
  const PVToolInfo* info = context ? context->toolInfo() : nullptr;
  // A stored 36.5 is returned as it is; a whole 36 is no double, so it falls through to the
  // integer reader and comes back as 36.0.
  if (const double* spacing = info ? toolInfoValue<double>(*info, PVToolInfoMotifSpacing) : nullptr)
    return *spacing;
  return static_cast<double>(PVPathToolInfo::integerEntry(context, PVToolInfoMotifSpacing));
}

PVToolInfo lineStartingValues()
{
  return {{PVToolInfoNumCopies, kStartingCopies}};
}

PVToolInfo circleStartingValues()
{
  return {{PVToolInfoNumCopies, kStartingCopies}, {PVToolInfoRotateObjects, true}, {PVToolInfoDrawClockwise, true}};
}

PVToolInfo fanStartingValues()
{
  return {{PVToolInfoNumCopies, kStartingCopies}, {PVToolInfoRotateObjects, true}};
}

PVToolInfo pathStartingValues()
{
  return {{PVToolInfoAlignToPath, true}, {PVToolInfoMotifSpacing, 72.0}};
}

}  // namespace PVMultiCopyToolInfo
