#pragma once
// Turns a recorded polyline (freehand and brush strokes) into a smooth run of
// cubic Bezier segments: least-squares control points for given end
// tangents, Newton-Raphson reparameterisation, and recursive splitting at the
// worst point, keeping sharp corners (90° or less) where a split falls.
// Errors are squared distances in model units.

#include "platform/values/BezierPath.h"

#include <array>
#include <optional>

// One point from each element (a curve gives its first control point, a
// close repeats the point before it), fitted into a new path that starts with
// a move. None for a path of fewer than two elements. The result is never
// closed; isClosed only makes the end tangents run across the joint.
std::optional<platform::BezierPath> smoothedCurveFromLineSegmentsWithMaxSquaredError(
    const platform::BezierPath& path, double maxSquaredError, bool isClosed);

// Appends the fitted curves of count points to target, whose current point
// must already be the first point. Points within 0.001 of the last kept point
// are ignored; with fewer than two left nothing is appended.
void fitBezierPathToPoints(const platform::Point* points, int count, platform::BezierPath& target, bool isClosed,
                           double error);

// Appends the curves fitted to points[first..last], which leave first along
// tHat1 and arrive at last from the direction of tHat2 (both unit or zero).
void fitCubicSegments(const platform::Point* points, int first, int last, platform::Point tHat1,
                      platform::Point tHat2, double error, platform::BezierPath& target);

// The least-squares segment (start, control 1, control 2, end) through
// points[first..last] at parameters u, with the given end tangents.
std::array<platform::Point, 4> generateBezierSegment(const platform::Point* points, int first, int last,
                                                     const double* u, platform::Point tHat1, platform::Point tHat2);
