#pragma once
// Reads a brush stroke's pressure back from its pressure curve: a path whose
// x runs along the stroke (distance from its start) and whose y is the
// pressure there. The curve is flattened once; each query answers y at a
// fraction of the curve's length by interpolating between the flattened
// points. A run of rising queries walks the flattened points only once.

#include "platform/values/BezierPath.h"

#include <cstdint>
#include <optional>

class PVYForXBezierPathEvaluator {
public:
  // Prepares for `path` flattened to within `flatness`. False (and nothing
  // kept) with no path, a closed curve, a single element, or a curve whose
  // last line ends at an x below 0.001.
  bool setUpForPath(const platform::BezierPath* path, double flatness);

  // The y of the curve at x (meant in [0, 1]) times the curve's length;
  // x outside clamps to the curve's ends. 0 when not set up.
  double getYForNormalizedX(double x);

  void clear();

  std::int64_t numElements() const { return numElements_; }
  double maxX() const { return maxX_; }

private:
  platform::Point pointAt(std::int64_t i) const { return flattenedPath_->element(static_cast<int>(i)).points[0]; }

  std::optional<platform::BezierPath> flattenedPath_;
  std::int64_t numElements_ = 0;
  double maxX_ = 0;
  double lastSValue_ = 0;
  std::int64_t savedStartFromIndex_ = 0;
};
