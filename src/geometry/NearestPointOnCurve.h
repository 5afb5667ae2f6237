#pragma once
// The point of one segment nearest to a given point: exact for straight
// segments, and for cubic segments by solving (B(t) - P)·B'(t) = 0 as a
// fifth-degree polynomial in Bezier form whose roots are found by recursive
// subdivision.

#include "platform/values/Geometry.h"

#include <array>

// The point of the cubic V0..V3 nearest to p; squaredDistance and t (in
// [0, 1]) describe it. Ties keep the smaller parameter.
platform::Point nearestPointOnBezierCurve(const std::array<platform::Point, 4>& v, const platform::Point& p,
                                          double& squaredDistance, double& t);

// The projection of p onto the line through a and b. t is not clamped, so
// the point may lie on the line's extension (constraint lines rely on that).
// A zero-length segment answers t = 0 and the point a.
platform::Point nearestPointOnLineSegment(const platform::Point& a, const platform::Point& b,
                                          double& squaredDistance, double& t, const platform::Point& p);

// The roots in [0, 1] of the fifth-degree polynomial whose Bezier control
// polygon is w (x = parameter, y = coefficient), written into roots in
// increasing order; answers how many were written (at most five).
int findBezierRoots(const std::array<platform::Point, 6>& w, std::array<double, 5>& roots, int depth = 0);
