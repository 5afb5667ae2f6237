#include "tools/BrushTools.h"

#include "tools/creation/PVBezierBrushTool.h"

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> brushToolFactories()
{
  std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> factories;
  factories.emplace_back(9, [] { return std::make_unique<PVBezierBrushTool>(); });
  return factories;
}

void registerBrushTools()
{
  for (auto& [type, factory] : brushToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
