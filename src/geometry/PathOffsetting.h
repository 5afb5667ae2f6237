#pragma once
// A path's points taken as a polygon: its point list, its turning sense and
// a quick offset that moves every point (curve handles included) along the
// mitred normal of that polygon. Not a true offset curve, but fast and good
// enough for the offset command and for telling outlines from holes.

#include "platform/values/BezierPath.h"

#include <cstdint>
#include <optional>
#include <vector>

// Turning sense of a polygon with y growing upwards.
constexpr int kCounterClockwise = 1;
constexpr int kClockwise = -1;

// Number of points in the point list: 3 per curve, 1 per line, 1 per move
// unless the move is the path's last element, 0 per close.
int numPointsInBezierPath(const platform::BezierPath& path);

// The first n points of the point list, in element order.
std::vector<platform::Point> pointsInBezierPathWithNumPoints(const platform::BezierPath& path, int n);

// Unit direction from every point to the next point that does not coincide
// with it (within 1e-4). marks[i] is 1 for a point that coincides with the
// last unmarked one before it; such points get the direction (-99, -99).
// None when every point coincides with the first.
std::optional<std::vector<platform::Point>> polygonEdgeDirections(int n, const platform::Point* points,
                                                                   std::vector<std::uint8_t>& marks);

// kCounterClockwise or kClockwise, judged at the topmost vertex;
// counter-clockwise when it cannot be told.
int polygonOrientation(int n, const platform::Point* points, const std::vector<platform::Point>& directions);

// The orientation of the path's point list; counter-clockwise when it cannot
// be formed.
int bezierPathOrientation(const platform::BezierPath& path);

// Offsets every subpath by distance, in place: outlines move outwards by a
// positive distance and holes (subpaths inside an odd number of others)
// inwards, so the filled area grows either way.
void offsetBezierPath(platform::BezierPath& path, double distance);

// Offsets one subpath outwards by distance, in place. Left unchanged when it
// has fewer than three points, when every point coincides, or when the
// outline turns straight back on itself somewhere.
void offsetSingleSubpathBezierPath(platform::BezierPath& path, double distance);
