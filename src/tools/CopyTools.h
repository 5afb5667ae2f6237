#pragma once
// The multi-copy tools of the tools layer in the engine's tool table: line
// (18), circle (19), fan (20) and path (23).

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> copyToolFactories();
// Installs every maker above; called once at start-up.
void registerCopyTools();
