#pragma once
// The creation tools of the tools layer in the engine's tool table: box (2),
// oval (4), line (5), freehand (12), arc (13), polygon and star (14), pen
// (31).

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> creationToolFactories();
// Installs every maker above; called once at start-up.
void registerCreationTools();
