#pragma once
// One hair of a pressure-sensitive brush stroke. A brush tool feeds it the
// sampled stroke (a start, one sample after another with the stroke's unit
// normal and the scaled pressure, then a tip); the hair keeps a left and a
// right outline side offset from each sample by a pressure-dependent half
// width and centre offset, with random width and position jitter. At the
// end it answers the closed outline fitted with curves, or a dot for a
// stroke too short for one. While a stroke is live it can fill each
// new stretch of outline into the current graphics context.
//
// The hair knows nothing of events, views or graphics. Every placement
// draws its jitter pairs from its generator in a fixed order, so that a
// stroke replayed with the same seed comes out the same.

#include "graphics/brushes/PVJitterGenerator.h"

#include "platform/color/Color.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

class PVBrushHair {
public:
  // `width` is the hair's full width, `minWidthPercent` (m, 0 to 1) the
  // fraction of it present at zero pressure and `centerOffset` (c) the
  // signed distance of the hair's centre line from the stroke's along the
  // normal.
  PVBrushHair(double width, double minWidthPercent, double centerOffset, double widthJitterAmplitude,
              double positionJitterAmplitude, const platform::Color& color, double maxSquaredSmoothingError,
              PVJitterGenerator& jitter = PVJitterGenerator::shared());

  // A start replaces whatever the sides held with one jittered point.
  void setInitialPoint(platform::Point point);
  // The same, shifted along `normal` by the centre offset at `pressure`.
  void setInitialPoint(platform::Point point, platform::Point normal, double pressure);
  // One outline point on each side of `point`; with `drawTempGraphics`
  // the quad from the previous pair to the new one is filled into the
  // current graphics context, which the caller has focused.
  void addSegmentWithPoint(platform::Point point, platform::Point normal, double pressure, bool drawTempGraphics);
  // The tip: one point appended to both sides.
  void setFinalPoint(platform::Point point, platform::Point normal, double pressure);

  // The right side, then the left side back to the start, closed; none
  // below three points.
  std::optional<platform::BezierPath> returnHairAsPath() const;
  // A circle of radius hw(pressure) about `point`, without position jitter
  // or centre offset.
  platform::BezierPath returnHairAsDotPathAtPoint(platform::Point point, double pressure);
  std::int64_t numPoints() const { return static_cast<std::int64_t>(leftPoints_.size()); }

  // Half width at `pressure` for the width jitter value `j` (-1 to 1).
  double halfWidth(double pressure, double j) const;
  double centerOffset(double pressure) const;
  const std::vector<platform::Point>& leftPoints() const { return leftPoints_; }
  const std::vector<platform::Point>& rightPoints() const { return rightPoints_; }
  const platform::Color& fillColor() const { return fillColor_; }

private:
  platform::Point jittered(platform::Point point);
  void restart(platform::Point q);

  double halfMaxWidthConstant_;
  double halfMaxWidthPressure_;
  double centerOffsetConstant_;
  double centerOffsetPressure_;
  double widthJitterAmplitude_;
  double positionJitterAmplitude_;
  double maxSquaredSmoothingError_;
  platform::Color fillColor_;
  PVJitterGenerator* jitter_;
  std::vector<platform::Point> leftPoints_;
  std::vector<platform::Point> rightPoints_;
  platform::Point lastLeftPoint_;
  platform::Point lastRightPoint_;
};
