#pragma once
// Path operations shared by the path-editing tools, the graphics and the
// writers. Functions named bezierPath…/path… return a new path and leave
// their argument alone; set…/translate…/append… change the path they are
// given. Results keep the line attributes of the path they came from.
//
// Element indexes: a segment is named by the element that ends it (a line,
// curve or close) and runs from the end point of the element before it.
// Control point n of an element is its n-th point; the end control point is
// the last one (point 2 of a curve, point 0 of a move or line).

#include "platform/values/BezierPath.h"

#include <vector>

// Closed rounded rectangle; the radius is limited to half the smaller side
// (negative radii count as 0). Sides are lines, corners quarter arcs.
platform::BezierPath bezierPathWithRoundRect(const platform::Rect& r, double radius);

// --- Element access (out-of-range indexes do nothing or answer the zero point)

platform::Point getControlPointNumber(const platform::BezierPath& path, int n, int index);
void setControlPointNumber(platform::BezierPath& path, int n, int index, const platform::Point& p);
void translateControlPointNumber(platform::BezierPath& path, int n, int index, const platform::Point& by);
// The zero point for a close element too.
platform::Point getEndControlPointAtIndex(const platform::BezierPath& path, int index);
void setEndControlPointAtIndex(platform::BezierPath& path, int index, const platform::Point& p);
void translateEndControlPointAtIndex(platform::BezierPath& path, int index, const platform::Point& by);

// Point 0 of the first element and the end control point of the last one
// (the zero point for a close).
void getFirstPoint(const platform::BezierPath& path, platform::Point& first, platform::Point& last);
// The ends of an open path and unit directions pointing away from the path
// there, for arrowheads. Paths that do not start with a move and a segment,
// or do not end with a segment, give zero points and directions (1, 0).
void getFirstPoint(const platform::BezierPath& path, platform::Point& first, platform::Point& firstDirection,
                   platform::Point& last, platform::Point& lastDirection);

// The nearest move before the close at closeIndex: its point and index.
// index is -1 (and point untouched) when there is none; an out-of-range
// closeIndex writes nothing.
void findMoveToPoint(const platform::BezierPath& path, platform::Point& point, int& index, int closeIndex);
// The close that ends the subpath starting with the move at moveIndex, or -1
// when that subpath is open or too short to be closed.
int findIndexOfClosePathMatchingMoveToAtIndex(const platform::BezierPath& path, int moveIndex);
// True when the path has a line or a curve.
bool hasVisibleSegments(const platform::BezierPath& path);

// --- Editing -------------------------------------------------------------------

// Index 0 is never removed: the path comes back as it is when it has two
// or more elements, and empty when it has one.
platform::BezierPath bezierPathByRemovingElementAtIndex(const platform::BezierPath& path, int index);
platform::BezierPath bezierPathByRemovingLastSegment(const platform::BezierPath& path);
// A line segment becomes a straight curve; a closing segment gets a straight
// curve back to the subpath's start inserted before the close.
platform::BezierPath replaceSegmentWithCurveToAtIndex(const platform::BezierPath& path, int index);
// A new vertex at parameter t of the segment at index.
platform::BezierPath pathWithAddedControlPointInSegment(const platform::BezierPath& path, int index, double t);
// Closes become explicit lines (when they have length); a path that does not
// end in a close (or a close and a move) comes back unchanged.
platform::BezierPath openPathFromClosedBezierPath(const platform::BezierPath& path);
// Appends other's lines and curves; a move becomes a line when it is at
// least 0.001 away from the current point and is dropped otherwise; closes
// are dropped.
void appendBezierPathWithoutMoveTo(platform::BezierPath& path, const platform::BezierPath& other);
// Cuts an open path at parameter t of segment index into the part before
// and the part after. Answers false and writes nothing when index is out of
// range.
bool splitOpenPathAtSegment(const platform::BezierPath& path, int index, double t, platform::BezierPath& newPath1,
                            platform::BezierPath& newPath2);
// Cuts a closed path open at parameter t of segment index: one open path from
// the cut round to the cut. Answers false and writes nothing out of range.
bool splitClosedPathAtSegment(const platform::BezierPath& path, int index, double t,
                              platform::BezierPath& newPath);
std::vector<platform::BezierPath> splitPathIntoSubpaths(const platform::BezierPath& path);
// Length of the first subpath, flattened at the given flatness.
double arcLengthForFlatness(const platform::BezierPath& path, double flatness);
