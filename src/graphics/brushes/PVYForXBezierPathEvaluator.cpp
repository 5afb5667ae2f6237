/*
 * Turns a pressure curve into straight pieces and interpolates y between their end points.
 * setUpForPath must succeed first; after that, a query beyond the previous one resumes the walk at
 * the saved index, and other queries start over.
 */
#include "graphics/brushes/PVYForXBezierPathEvaluator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinLength = 0.001;
// Points closer than this in x are taken as one: no division by (almost) 0.
constexpr double kSameX = 0.00001;

}  // namespace

bool PVYForXBezierPathEvaluator::setUpForPath(const platform::BezierPath* path, double flatness)
{
  if (!path)
    return false;
  clear();
  platform::BezierPath copy = *path;
  copy.setFlatness(flatness);
  flattenedPath_ = copy.flattened();

  numElements_ = flattenedPath_->elementCount();
  // A trailing MoveTo draws nothing, so it is not counted as a curve point.
  if (numElements_ > 0 && flattenedPath_->element(static_cast<int>(numElements_ - 1)).kind ==
                              platform::PathElement::MoveTo)
    --numElements_;

  for (std::int64_t i = 1; i < numElements_; ++i) {
    platform::PathElement kind = flattenedPath_->element(static_cast<int>(i)).kind;
    if (kind == platform::PathElement::ClosePath) {
      clear();
      return false;
    }
    if (kind == platform::PathElement::LineTo)
      maxX_ = pointAt(i).x;
  }
  // Written as a negated comparison so that a NaN length is refused too.
  if (numElements_ <= 1 || !(maxX_ >= kMinLength)) {
    clear();
    return false;
  }
  return true;
}

double PVYForXBezierPathEvaluator::getYForNormalizedX(double x)
{
  if (!flattenedPath_)
    return 0;
  double s = x * maxX_;
  double d = std::clamp(s, 0.0, maxX_);

  std::int64_t i = s > lastSValue_ ? std::max<std::int64_t>(1, savedStartFromIndex_) : 1;
  while (i < numElements_ && !(pointAt(i).x > d))
    ++i;
  lastSValue_ = d;
  savedStartFromIndex_ = i;

  if (i == numElements_)
    return pointAt(numElements_ - 1).y;
  platform::Point p0 = pointAt(i - 1);
  platform::Point p1 = pointAt(i);
  // Between (0, 1) and (10, 3), with maxX_ = 10, a query of 0.25 gives d = 2.5 and y = 1.5.
  if (std::fabs(p1.x - p0.x) > kSameX)
    return p0.y + (p1.y - p0.y) * (d - p0.x) / (p1.x - p0.x);
  return p0.y;
}

void PVYForXBezierPathEvaluator::clear()
{
  flattenedPath_.reset();
  numElements_ = 0;
  maxX_ = 0;
  lastSValue_ = 0;
  savedStartFromIndex_ = 0;
}
