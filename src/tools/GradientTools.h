#pragma once
// The gradient tool (34) in the engine's tool table.

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// The type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> gradientToolFactories();
// Installs it; called once at start-up.
void registerGradientTools();
