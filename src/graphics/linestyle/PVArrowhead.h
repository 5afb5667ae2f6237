#pragma once
// One arrowhead: a closed shape in units of the line width, with the path's
// end point at the origin and the path's outgoing direction along +x.

#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <string>

class PVArrowhead {
public:
  // Which end of a path an arrowhead sits on.
  enum End : int { Start = 0, EndOfPath = 1 };

  PVArrowhead(platform::BezierPath path, bool requiresClip, std::string name);

  const std::string& name() const { return name_; }
  const platform::BezierPath& rawPath() const { return path_; }
  bool requiresClip() const { return requiresClip_; }

  // The shape placed at a path end: scaled by `scale` (the line width),
  // turned so that its +x axis points along `direction` (which points away
  // from the path there) and moved to `endPoint`. A start arrowhead is the
  // mirror image of an end arrowhead across the path's direction.
  // `requiresClip` receives the arrowhead's clip requirement.
  platform::BezierPath pathForEndPoint(platform::Point endPoint, platform::Point direction, double scale,
                                       int whichEnd, bool* requiresClip = nullptr) const;

private:
  platform::BezierPath path_;
  std::string name_;
  bool requiresClip_ = false;
};
