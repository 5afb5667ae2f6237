#pragma once
// Clip paths as both kinds of brush stroke apply and write them.

#include "geometry/PVPSStream.h"

#include "platform/values/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

#include <cstdint>
#include <optional>
#include <vector>

// Intersects the context's clip with each path; nothing without paths.
void clipToStrokeClips(platform::GraphicsContext& context,
                       const std::optional<std::vector<platform::BezierPath>>& clips);
// "clipDict begin", one "/CLIPk { … } def" and "CLIPk clip" per path from
// `clipIndex` on, "end"; `clipIndex` then moves past them.
void writePSStrokeClips(PVPSStream& fp, const std::vector<platform::BezierPath>& clips, std::int64_t& clipIndex);
