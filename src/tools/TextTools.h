#pragma once
// The text tool (21) of the tools layer in the engine's tool table.

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> textToolFactories();
// Installs every maker above; called once at start-up.
void registerTextTools();
