/*
 * Pairs the creation tool types with factories and hands them to the tool registry at
 * registration.
 */
#include "tools/CreationTools.h"

#include "tools/creation/PVArcTool.h"
#include "tools/pen/PVBezierPathTool.h"
#include "tools/creation/PVBoxTool.h"
#include "tools/creation/PVEllipseTool.h"
#include "tools/creation/PVFreehandTool.h"
#include "tools/creation/PVLineTool.h"
#include "tools/creation/PVPolygonStarTool.h"

namespace {

template <class Tool>
PVToolRegistry::Factory maker()
{
  // Each run of the factory makes a separate tool; building the table makes none.
  return [] { return std::make_unique<Tool>(); };
}

}  // namespace

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> creationToolFactories()
{
  return {{2, maker<PVBoxTool>()},       {4, maker<PVEllipseTool>()}, {5, maker<PVLineTool>()},
          {12, maker<PVFreehandTool>()}, {13, maker<PVArcTool>()},    {14, maker<PVPolygonStarTool>()},
          {31, maker<PVBezierPathTool>()}};
}

void registerCreationTools()
{
  // The loop empties its own temporary table, so later calls of creationToolFactories() still
  // return complete factories.
  for (auto& [type, factory] : creationToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
