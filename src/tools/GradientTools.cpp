/*
 * Pairs the gradient tool's type with its factory and moves that pair from a fresh table into the
 * tool registry.
 */
#include "tools/GradientTools.h"

#include "tools/gradient/PVGradientTool.h"

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> gradientToolFactories()
{
  std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> factories;
  factories.emplace_back(34, [] { return std::make_unique<PVGradientTool>(); });
  return factories;
}

void registerGradientTools()
{
  for (auto& [type, factory] : gradientToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
}
