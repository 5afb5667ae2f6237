#pragma once
// The brush tools of the tools layer in the engine's tool table: smooth
// (9), object (24), multi-hair (25) and shaded (26). Playback engines make their
// brush tools from the same table.

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> brushToolFactories();
// Installs every maker above and the shared brush applicator that replays
// strokes into them; called once at start-up.
void registerBrushTools();
