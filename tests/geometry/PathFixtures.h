#pragma once
// Small paths built in code, shared by the geometry tests.

#include "platform/values/BezierPath.h"

#include <vector>

// A move to the first point and lines to the others, closed on request.
inline platform::BezierPath polylinePath(const std::vector<platform::Point>& points, bool closed = false)
{
  platform::BezierPath path;
  path.appendPolygon(points);
  if (closed)
    path.closePath();
  return path;
}
