#include "graphics/linestyle/PVArrowhead.h"

#include "platform/values/AffineTransform.h"

#include <cmath>

PVArrowhead::PVArrowhead(platform::BezierPath path, bool requiresClip, std::string name)
    : path_(std::move(path)), name_(std::move(name)), requiresClip_(requiresClip)
{
}

platform::BezierPath PVArrowhead::pathForEndPoint(platform::Point endPoint, platform::Point direction,
                                                  double scale, int whichEnd, bool* requiresClip) const
{
  // Each step is applied to the points before the ones above it: scale,
  // rotate, mirror (start only), then move to the end point.
  platform::AffineTransform t;
  t.translateBy(endPoint.x, endPoint.y);
  if (whichEnd == Start) {
    t.scaleBy(-1, 1);
    t.rotateByRadians(std::atan2(direction.y, -direction.x));
  } else {
    t.rotateByRadians(std::atan2(direction.y, direction.x));
  }
  t.scaleBy(scale);
  if (requiresClip)
    *requiresClip = requiresClip_;
  return path_.transformed(t);
}
