#pragma once
// An affine transform and its inverse, for mapping event locations into and
// out of an object shown under a transform (a text object being edited in
// place): what is seen on screen maps backwards to where the object's own
// content lies.

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

class PVEventLocationXformer {
public:
  // The identity both ways.
  PVEventLocationXformer() = default;

  // Keeps the transform and its inverse. A transform that cannot be inverted
  // (a zero scale) is kept forward, and the previous inverse stays, so that
  // locations still map somewhere finite.
  void setXform(const platform::AffineTransform& xform);
  const platform::AffineTransform& xform() const { return xform_; }

  platform::Point forwardXform(platform::Point p) const;
  platform::Point backwardXform(platform::Point p) const;

private:
  platform::AffineTransform xform_;
  platform::AffineTransform inverseXform_;
};
