/*
 * Maps points through a kept affine transform and back through its inverse, which is computed once
 * when the transform is set, not per point.
 */
#include "canvas/window/PVEventLocationXformer.h"

void PVEventLocationXformer::setXform(const platform::AffineTransform& xform)
{
  xform_ = xform;
  platform::AffineTransform inverse = xform;
  if (inverse.invert())
    inverseXform_ = inverse;
}

platform::Point PVEventLocationXformer::forwardXform(platform::Point p) const
{
  return xform_.transformPoint(p);
}

platform::Point PVEventLocationXformer::backwardXform(platform::Point p) const
{
  return inverseXform_.transformPoint(p);
}
