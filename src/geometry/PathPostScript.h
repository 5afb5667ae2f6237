#pragma once
// A Bézier path as PostScript construction text, using the path procedures
// that the PostScript prolog defines (np, M, L, C, z).

#include "geometry/PVPSStream.h"
#include "platform/values/BezierPath.h"

// "np", then one line per element: "x y M", "x y L", "x1 y1 x2 y2 x y C"
// (first control point, second control point, end point), "z"; numbers with
// three decimals. An empty path writes only "np".
void pathToPS(const platform::BezierPath& path, PVPSStream& stream);
