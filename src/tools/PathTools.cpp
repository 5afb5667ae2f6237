/*
 * Pairs tool type numbers with makers of path tools and moves those makers into PVToolRegistry.
 * Registration builds its own temporary table, so a table a caller holds stays untouched.
 */
#include "tools/PathTools.h"

#include "tools/paths/PVAddControlPointTool.h"
#include "tools/paths/PVCornerTool.h"
#include "tools/paths/PVCutPathTool.h"
#include "tools/paths/PVDeleteControlPointTool.h"
#include "tools/paths/PVEditControlPointsTool.h"

namespace {

template <class Tool>
PVToolRegistry::Factory maker()
{
  // Captures nothing, so every call builds a separate tool.
  return [] { return std::make_unique<Tool>(); };
}

}  // namespace

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> pathToolFactories()
{
  return {{28, maker<PVCutPathTool>()},
          {29, maker<PVEditControlPointsTool>()},
          {30, maker<PVAddControlPointTool>()},
          {32, maker<PVDeleteControlPointTool>()},
          {33, maker<PVCornerTool>()}};
}

void registerPathTools()
{
  for (auto& [type, factory] : pathToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
