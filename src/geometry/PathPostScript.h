#pragma once
// A Bézier path as PostScript construction text, using the path procedures
// that the PostScript prolog defines (np, M, L, C, z), and clip paths as the
// numbered clip procedures of the prolog's clip dictionary.

#include "geometry/PVPSStream.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <vector>

// "np", then one line per element: "x y M", "x y L", "x1 y1 x2 y2 x y C"
// (first control point, second control point, end point), "z"; numbers with
// three decimals. An empty path writes only "np".
void pathToPS(const platform::BezierPath& path, PVPSStream& stream);

// "clipDict begin", then per path, numbered from `clipIndex` on, its
// procedure "/CLIPk { … } def" and "CLIPk clip", then "end"; `clipIndex`
// then moves past them, so that every clip of a document has its own name.
void clipPathsToPS(const std::vector<platform::BezierPath>& clips, std::int64_t& clipIndex, PVPSStream& stream);
