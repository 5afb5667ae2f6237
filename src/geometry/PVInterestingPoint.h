#pragma once
// A snap target: a point of a graphic (a vertex, the middle of a segment, a
// box's centre) and the square around it in which the pointer snaps to it.
// The tool engine makes its squares 10 screen pixels wide, that is 10
// divided by the view's magnification in design units.

#include "platform/values/Geometry.h"

class PVInterestingPoint {
public:
  // The square of side `size` centred on `point`.
  PVInterestingPoint(platform::Point point, double size);
  // A rectangle of that size centred on `point`.
  PVInterestingPoint(platform::Point point, platform::Size size);

  const platform::Point& point() const { return point_; }
  const platform::Rect& rect() const { return rect_; }

private:
  platform::Point point_;
  platform::Rect rect_;
};
