#pragma once
// The path-editing tools of the tools layer in the engine's tool table: cut
// path (28), edit control points (29), add control point (30), delete
// control point (32) and corner (33).

#include "canvas/engine/PVToolRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each type with the maker of its tool.
std::vector<std::pair<std::uint64_t, PVToolRegistry::Factory>> pathToolFactories();
// Installs every maker above; called once at start-up.
void registerPathTools();
