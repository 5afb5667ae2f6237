#include "model/PVGrid.h"

#include "platform/values/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Grid lines closer than this many window pixels are thinned out.
constexpr double kMinLineDistancePixels = 2;

// Canvas units to window pixels and back, per axis.
double toWindow(double v, double origin, double pixel)
{
  return (v - origin) / pixel;
}

double fromWindow(double w, double origin, double pixel)
{
  return w * pixel + origin;
}

// How far below a pixel edge a line still counts as on it, in pixels.
constexpr double kPixelEdgeTolerance = 1e-6;

// The canvas coordinate of the centre of the window pixel that holds v,
// counted from the view's origin wherever on a canvas pixel that lies. A
// scroll moves the view by whole pixels but leaves rounding errors in the
// origin, and a line on a pixel edge (as lines at whole inches are at 100 dpi)
// must not fall on one side of it in a strip drawn before a scroll and on the
// other in a strip drawn after it: a line within the tolerance below an edge
// counts as on it. The errors are far smaller than the tolerance.
double onPixelCentre(double v, double origin, double pixel)
{
  return fromWindow(std::floor(toWindow(v, origin, pixel) + kPixelEdgeTolerance) + 0.5, origin, pixel);
}

// Calls `line` with each multiple of `step` from `low` (inclusive) up to
// `high` (exclusive). Counted in whole steps, so that far from the origin,
// where adding a step may not change a coordinate, the loop still ends.
template <typename Line>
void forEachMultiple(double low, double high, double step, Line line)
{
  double first = std::ceil(low / step);
  double count = std::ceil(high / step) - first;
  for (double i = 0; i < count; ++i)
    line((first + i) * step);
}

}  // namespace

PVGrid::PVGrid(platform::NotificationCenter& center) : center_(center) {}

void PVGrid::changed()
{
  center_.post(PVGridChanged, this);
}

void PVGrid::setGridColor(const platform::Color& color)
{
  gridColor_ = color;
  changed();
}

void PVGrid::setDrawUnder(bool on)
{
  drawUnder_ = on;
  changed();
}

void PVGrid::setDrawOver(bool on)
{
  drawOver_ = on;
  changed();
}

void PVGrid::setSnapToGrid(bool on)
{
  snapToGrid_ = on;
  changed();
}

void PVGrid::setHorizontalSpacing(double spacing)
{
  // A zero, negative or non-finite spacing would make snapping divide by
  // zero and drawing loop without end.
  if (!std::isfinite(spacing) || spacing <= 0)
    spacing = defaultSpacing;
  horizontalSpacing_ = verticalSpacing_ = spacing;
  updateSnapSpacing();
  changed();
}

void PVGrid::setSnapSubdivisions(std::int64_t subdivisions)
{
  snapSubdivisions_ = std::max<std::int64_t>(1, subdivisions);
  updateSnapSpacing();
  changed();
}

void PVGrid::updateSnapSpacing()
{
  snapSpacing_ = horizontalSpacing_ / static_cast<double>(snapSubdivisions_);
  recipSSpacing_ = 1 / snapSpacing_;
}

// --- Drawing -----------------------------------------------------------------------

void PVGrid::drawGridInRect(platform::GraphicsContext& context, const platform::Rect& rect,
                            const PVGridViewport& viewport) const
{
  double pixel = viewport.oneScreenPixel;
  if (!std::isfinite(pixel) || pixel <= 0)
    return;
  // Nothing outside the view shows, so nothing there is drawn.
  platform::Rect area = platform::intersectionRect(rect, viewport.visibleRect);
  if (platform::isEmptyRect(area))
    return;
  const platform::Point origin = viewport.visibleRect.origin;

  // Widened to whole window pixels, and half a pixel more.
  double x0 = fromWindow(std::floor(toWindow(area.minX(), origin.x, pixel)) - 0.5, origin.x, pixel);
  double y0 = fromWindow(std::floor(toWindow(area.minY(), origin.y, pixel)) - 0.5, origin.y, pixel);
  double x1 = fromWindow(std::ceil(toWindow(area.maxX(), origin.x, pixel)) + 0.5, origin.x, pixel);
  double y1 = fromWindow(std::ceil(toWindow(area.maxY(), origin.y, pixel)) + 0.5, origin.y, pixel);

  // Every k-th line, k the smallest that keeps lines two pixels apart.
  double k = std::max(1.0, std::ceil(kMinLineDistancePixels * pixel / horizontalSpacing_ - 1e-9));
  double step = k * horizontalSpacing_;
  if (!std::isfinite(step))
    return;

  context.saveGraphicsState();
  context.setShouldAntialias(false);
  context.setStrokeColor(gridColor_);
  platform::BezierPath line;
  line.setLineWidth(pixel / 2);
  auto stroke = [&](platform::Point from, platform::Point to) {
    line.removeAllPoints();
    line.moveTo(from);
    line.lineTo(to);
    context.strokePath(line);
  };
  forEachMultiple(x0, x1, step, [&](double x) {
    double px = onPixelCentre(x, origin.x, pixel);
    stroke({px, y0}, {px, y1});
  });
  forEachMultiple(y0, y1, step, [&](double y) {
    double py = onPixelCentre(y, origin.y, pixel);
    stroke({x0, py}, {x1, py});
  });
  context.restoreGraphicsState();
}

// --- Snapping ------------------------------------------------------------------------

double PVGrid::getSquaredDistanceAndSnappedPoint(platform::Point& snapped, const platform::Point& point) const
{
  // nearbyint rounds halves to the even step.
  snapped = {std::nearbyint(point.x * recipSSpacing_) * snapSpacing_,
             std::nearbyint(point.y * recipSSpacing_) * snapSpacing_};
  double dx = snapped.x - point.x;
  double dy = snapped.y - point.y;
  return dx * dx + dy * dy;
}

platform::Point PVGrid::snappedMoveVectorForRect(const platform::Rect& rect, const platform::Point& proposed) const
{
  const platform::Point references[] = {
      {rect.minX(), rect.minY()},
      {rect.maxX(), rect.minY()},
      {rect.maxX(), rect.maxY()},
      {rect.minX(), rect.maxY()},
      {rect.midX(), rect.midY()},
  };
  platform::Point best{}, bestSnap{};
  double bestDistance = INFINITY;
  bool found = false;
  for (const platform::Point& p : references) {
    platform::Point snap;
    double distance = getSquaredDistanceAndSnappedPoint(snap, {p.x - proposed.x, p.y - proposed.y});
    if (!found || distance < bestDistance) {
      found = true;
      best = p;
      bestSnap = snap;
      bestDistance = distance;
    }
  }
  return {best.x - bestSnap.x, best.y - bestSnap.y};
}
