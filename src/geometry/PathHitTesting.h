#pragma once
// Where a mouse point meets a path: the nearest point of the path within a
// tolerance, the vertex under the mouse and the curve handle under the
// mouse. Distances are in the path's own units; callers convert their
// screen-pixel tolerances first. The path-editing tools keep the two
// records below as their drag state.

#include "platform/values/BezierPath.h"

#include <cstdint>

// Segment kinds of the records.
enum : std::uint64_t {
  kBezierSegmentLine = 0,
  kBezierSegmentCurve = 1,
  kBezierSegmentClose = 2,
  kBezierSegmentNone = 3,
};

// Control-point numbers of a handle record.
enum : std::uint64_t {
  kBezierFirstControlPoint = 0,
  kBezierSecondControlPoint = 1,
  kBezierNoControlPoint = 3,
};

// One vertex of a path and the segments on either side of it.
struct BezierVertexInfo {
  platform::Point point;
  // Second control point of the curve ending here (beforeSegment 1).
  platform::Point beforeInteriorCP;
  // First control point of the curve starting here (afterSegment 1).
  platform::Point afterInteriorCP;
  std::uint64_t beforeSegment = kBezierSegmentNone;
  std::uint64_t afterSegment = kBezierSegmentNone;
  std::int64_t beforeIndex = 0;
  std::int64_t afterIndex = 0;
  // The vertex is a move's point; the segment before it closes the subpath.
  bool crossedMoveTo = false;
  // Set by the tools, never by the functions here; not owned.
  platform::BezierPath* owningPath = nullptr;
};

// One curve handle, its vertex and the handle across that vertex.
struct BezierInteriorCPInfo {
  platform::Point interiorCP;
  platform::Point vertex;
  // Valid unless otherInteriorCPType is kBezierNoControlPoint.
  platform::Point otherInteriorCP;
  std::int64_t cpIndex = -1;
  std::int64_t vertexIndex = -1;
  std::int64_t otherCPIndex = -1;
  std::uint64_t interiorCPType = kBezierFirstControlPoint;
  std::uint64_t otherInteriorCPType = kBezierNoControlPoint;
};

// True when a point of the path lies within epsilon of p. With snapToEnd, a
// segment end within snapEpsilon of p is answered at once. The out values
// are written only for a candidate found inside a segment's box (grown by
// epsilon), and then hold the best one even when the answer is false. Ties
// keep the earlier segment.
bool nearestPointOnPathTo(const platform::BezierPath& path, const platform::Point& p, double epsilon,
                          bool snapToEnd, double snapEpsilon, int& segmentIndex, platform::Point& point,
                          double& tValue);

// True when a vertex lies in the square of half-size d about p; info then
// describes the first such vertex in element order, else it is untouched.
bool hitVertexWithin(const platform::BezierPath& path, double d, const platform::Point& p,
                     BezierVertexInfo& info);

// Describes the vertex at the end of element index; out of range writes
// nothing.
void vertexInfo(const platform::BezierPath& path, BezierVertexInfo& info, int index);

// True when a curve handle lies in the square of half-size d about p; info
// then describes the first such handle in element order, else it is
// untouched.
bool hitInteriorCPWithin(const platform::BezierPath& path, double d, const platform::Point& p,
                         BezierInteriorCPInfo& info);
