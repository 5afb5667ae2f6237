/*
 * Pairs the multi-copy tool types with factories and hands them to the tool registry.
 */
#include "tools/CopyTools.h"

#include "tools/copies/PVCircleDistributeTool.h"
#include "tools/copies/PVFanDistributeTool.h"
#include "tools/copies/PVLineDistributeTool.h"
#include "tools/copies/PVPathDistributeTool.h"

namespace {

template <class Tool>
PVToolRegistry::Factory copyToolMaker()
{
  // Captures nothing: the tool class is fixed by the template argument, and each run makes a new
  // tool.
  return [] { return std::make_unique<Tool>(); };
}

}  // namespace

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> copyToolFactories()
{
  return {{18, copyToolMaker<PVLineDistributeTool>()},
          {19, copyToolMaker<PVCircleDistributeTool>()},
          {20, copyToolMaker<PVFanDistributeTool>()},
          {23, copyToolMaker<PVPathDistributeTool>()}};
}

void registerCopyTools()
{
  // Moving is fine, as the table belongs to this call alone.
  for (auto& [type, factory] : copyToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
