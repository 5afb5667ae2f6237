/*
 * Collects the two sides of a brush outline in step and joins them into one closed path. The sides
 * share their first point and, after setFinalPoint, their last, which gives the outline its
 * pointed ends. Width and centre offset are split at construction into a constant and a pressure
 * part, so each sample needs just a multiply and an add.
 */
#include "tools/creation/PVBrushHair.h"

#include "geometry/CurveFitting.h"
#include "geometry/PVBezierUtilities.h"

#include "platform/drawing/GraphicsContext.h"

using platform::BezierPath;
using platform::Point;

namespace {

constexpr std::size_t kInitialSideCapacity = 100;

Point along(Point p, Point normal, double distance)
{
  return {p.x + distance * normal.x, p.y + distance * normal.y};
}

// The points must not be empty, since front() is read; returnHairAsPath ensures this with its
// three-point minimum.
BezierPath fittedSide(const std::vector<Point>& points, double error)
{
  BezierPath side;
  side.moveTo(points.front());
  fitBezierPathToPoints(points.data(), static_cast<int>(points.size()), side, false, error);
  return side;
}

}  // namespace

// With width 10 and a minimum fraction of 0.2 the half width is 1 + 4 * pressure, so 3 at pressure
// 0.5. The generator is kept by pointer and must outlive the hair.
PVBrushHair::PVBrushHair(double width, double minWidthPercent, double centerOffset, double widthJitterAmplitude,
                         double positionJitterAmplitude, const platform::Color& color, double maxSquaredSmoothingError,
                         PVJitterGenerator& jitter)
    : halfMaxWidthConstant_(width * 0.5 * minWidthPercent),
      halfMaxWidthPressure_(width * 0.5 * (1 - minWidthPercent)),
      centerOffsetConstant_(minWidthPercent * centerOffset),
      centerOffsetPressure_((1 - minWidthPercent) * centerOffset),
      widthJitterAmplitude_(widthJitterAmplitude),
      positionJitterAmplitude_(positionJitterAmplitude),
      maxSquaredSmoothingError_(maxSquaredSmoothingError),
      fillColor_(color),
      jitter_(&jitter)
{
  leftPoints_.reserve(kInitialSideCapacity);
  rightPoints_.reserve(kInitialSideCapacity);
}

double PVBrushHair::halfWidth(double pressure, double j) const
{
  return halfMaxWidthPressure_ * pressure + halfMaxWidthConstant_ + 0.5 * j * widthJitterAmplitude_;
}

double PVBrushHair::centerOffset(double pressure) const
{
  return centerOffsetPressure_ * pressure + centerOffsetConstant_;
}

Point PVBrushHair::jittered(Point point)
{
  double jx = 0;
  double jy = 0;
  jitter_->randomJitter(jx, jy);
  return {point.x + jx * positionJitterAmplitude_, point.y + jy * positionJitterAmplitude_};
}

void PVBrushHair::restart(Point q)
{
  leftPoints_.assign(1, q);
  rightPoints_.assign(1, q);
  lastLeftPoint_ = lastRightPoint_ = q;
}

void PVBrushHair::setInitialPoint(Point point)
{
  restart(jittered(point));
}

void PVBrushHair::setInitialPoint(Point point, Point normal, double pressure)
{
  restart(jittered(along(point, normal, centerOffset(pressure))));
}

void PVBrushHair::addSegmentWithPoint(Point point, Point normal, double pressure, bool drawTempGraphics)
{
  const Point q = jittered(point);
  double widthJitter = 0;
  double unused = 0;
  // Drawn after the position pair; the second value is discarded, but swapping or dropping draws
  // would change a seeded replay.
  jitter_->randomJitter(widthJitter, unused);
  const double hw = halfWidth(pressure, widthJitter);
  const double co = centerOffset(pressure);
  // A half width of 3 and a centre offset of 1 put the sides at +4 and -2 along the normal, 6
  // apart and centred on 1.
  const Point left = along(q, normal, hw + co);
  const Point right = along(q, normal, co - hw);
  if (drawTempGraphics) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
      BezierPath quad;
      // Running up the right side and back down the left keeps the quad from crossing itself. It
      // needs the previous pair, so the last points are updated afterwards.
      quad.moveTo(lastRightPoint_);
      quad.lineTo(right);
      quad.lineTo(left);
      quad.lineTo(lastLeftPoint_);
      quad.closePath();
      context->setColor(fillColor_);
      context->fillPath(quad);
    }
  }
  leftPoints_.push_back(left);
  rightPoints_.push_back(right);
  lastLeftPoint_ = left;
  lastRightPoint_ = right;
}

void PVBrushHair::setFinalPoint(Point point, Point normal, double pressure)
{
  const Point tip = jittered(along(point, normal, centerOffset(pressure)));
  leftPoints_.push_back(tip);
  rightPoints_.push_back(tip);
}

std::optional<BezierPath> PVBrushHair::returnHairAsPath() const
{
  // The sides grow together, so one count serves both. A start and a tip alone enclose no area.
  if (numPoints() < 3)
    return std::nullopt;
  BezierPath outline = fittedSide(rightPoints_, maxSquaredSmoothingError_);
  // The left side is reversed to run from the tip back to the start, and joined without a move so
  // that the outline stays one subpath.
  appendBezierPathWithoutMoveTo(outline, fittedSide(leftPoints_, maxSquaredSmoothingError_).reversed());
  outline.closePath();
  return outline;
}

BezierPath PVBrushHair::returnHairAsDotPathAtPoint(Point point, double pressure)
{
  double widthJitter = 0;
  double unused = 0;
  jitter_->randomJitter(widthJitter, unused);
  const double r = halfWidth(pressure, widthJitter);
  return BezierPath::withOvalInRect(platform::Rect(point.x - r, point.y - r, 2 * r, 2 * r));
}
