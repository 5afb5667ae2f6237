/*
 * Pairs the brush tool types with factories and installs them in the tool registry, along with the
 * shared applicator that replays strokes. A tool is made only when its factory runs.
 */
#include "tools/BrushTools.h"

#include "tools/PVPlaybackBrushApplicator.h"
#include "tools/creation/PVBezierBrushTool.h"
#include "tools/creation/PVMultiHairBrushTool.h"
#include "tools/creation/PVObjectBrushTool.h"
#include "tools/creation/PVShadedBrushTool.h"

std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> brushToolFactories()
{
  std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> factories;
  factories.emplace_back(9, [] { return std::make_unique<PVBezierBrushTool>(); });
  factories.emplace_back(24, [] { return std::make_unique<PVObjectBrushTool>(); });
  factories.emplace_back(25, [] { return std::make_unique<PVMultiHairBrushTool>(); });
  factories.emplace_back(26, [] { return std::make_unique<PVShadedBrushTool>(); });
  return factories;
}

void registerBrushTools()
{
  // The table is built afresh for this call and lives until the loop ends, so its factories can be
  // moved out.
  for (auto& [type, factory] : brushToolFactories())
    PVToolRegistry::registerTool(type, std::move(factory));
  // Brush strokes re-brush themselves and apply brush paints through it.
  PVBrushApplicator::setSharedBrushApplicator(std::make_shared<PVPlaybackBrushApplicator>());
}
