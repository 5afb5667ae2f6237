#include "tools/copies/PVMultiCopyToolInfo.h"

#include <cstdint>

namespace PVMultiCopyToolInfo {

namespace {

constexpr std::int64_t kStartingCopies = 5;

}  // namespace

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
