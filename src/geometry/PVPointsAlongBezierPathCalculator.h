#pragma once
// Flattens a path once, then answers the point at any fraction of its length
// quickly and repeatedly: the brush applicator walks a brush along an
// existing path with it. Queries that move forward along the path resume the
// search where the last one stopped.

#include "platform/values/BezierPath.h"

#include <cstdint>
#include <optional>
#include <vector>

class PVPointsAlongBezierPathCalculator {
public:
  // The path's length at this flatness, or -1 when it is too short to
  // measure (below 0.001); the calculator then holds no path.
  double setUpForPath(const platform::BezierPath& path, double flatness);
  // The point at fraction s of the length (clamped to [0, 1]). The zero
  // point when no path is set up.
  void getPoint(platform::Point& point, double s);
  void clear();

  double totalPathLength() const { return totalPathLength_; }

private:
  double totalPathLength_ = 0;
  double lastSValue_ = 0;
  platform::Point firstPoint_;
  // Fraction of the length at which each element of the flattened path ends.
  std::vector<double> fractionalDistanceToVertex_;
  // Where each element ends (a close at its subpath's start).
  std::vector<platform::Point> vertex_;
  std::int64_t lastUpperBoundIndex_ = 0;
  std::optional<platform::BezierPath> flattenedPath_;
  std::int64_t numElements_ = 0;
};
