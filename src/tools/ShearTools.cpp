/*
 * Pairs type 22 with a maker that builds a new PVShearTool on each call, and moves that maker into
 * PVToolRegistry.
 */
#include "tools/ShearTools.h"

#include "tools/PVShearTool.h"

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> shearToolFactories()
{
  std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> factories;
  factories.emplace_back(22, [] { return std::make_unique<PVShearTool>(); });
  return factories;
}

void registerShearTools()
{
  for (auto& [type, factory] : shearToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
