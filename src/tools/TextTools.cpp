/*
 * Pairs type 21 with a maker that builds a new PVTextTool on each call, and moves that maker into
 * PVToolRegistry.
 */
#include "tools/TextTools.h"

#include "tools/PVTextTool.h"

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> textToolFactories()
{
  std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> factories;
  factories.emplace_back(21, [] { return std::make_unique<PVTextTool>(); });
  return factories;
}

void registerTextTools()
{
  for (auto& [type, factory] : textToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
