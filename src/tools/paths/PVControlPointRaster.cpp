/*
 * Turns control points into bytes of a mask, one per device pixel, and paints them all at once.
 * Each mark is converted from view units to pixels, cut to the mask and written as ink, so
 * overlapping marks merge and their order does not matter. A mask built with an empty size or area
 * has no samples, which makes adding and drawing do nothing.
 */
#include "tools/paths/PVControlPointRaster.h"

#include "geometry/PathDrawingAids.h"

#include <algorithm>
#include <cmath>

using platform::Point;

namespace {

// Converting a NaN or infinite coordinate to int is undefined in C++, so the mark functions drop
// such points before rounding them.
bool isFinite(Point p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Cuts the segment a–b to the rectangle [x0, x1] × [y0, y1]
// (Liang–Barsky); false when nothing of it lies inside.
bool clipSegment(Point& a, Point& b, double x0, double y0, double x1, double y1)
{
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t0 = 0;
  double t1 = 1;
  // One entry per edge: p is the direction of travel against the edge, q the distance from a to
  // it, negative when a lies outside. For x from -10 to 10 cut to 0..5, the left edge gives t0 =
  // 10/20 = 0.5 and the right one t1 = 15/20 = 0.75, leaving x from 0 to 5.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge never crosses it, so it is either rejected whole or left
    // alone; dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0)
        return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1)
      return false;
  }
  // The new start is held aside because the new end is still computed from the old a.
  const Point start{a.x + t0 * dx, a.y + t0 * dy};
  b = {a.x + t1 * dx, a.y + t1 * dy};
  a = start;
  return true;
}

}  // namespace

PVControlPointRaster::PVControlPointRaster(const platform::Rect& shown, int pixelsWide, int pixelsHigh) : shown_(shown)
{
  // Written as a negated comparison so that a NaN width or height is refused too.
  if (pixelsWide <= 0 || pixelsHigh <= 0 || !(shown.width() > 0) || !(shown.height() > 0))
    return;
  width_ = pixelsWide;
  height_ = pixelsHigh;
  scaleX_ = width_ / shown.width();
  scaleY_ = height_ / shown.height();
  samples_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kClear);
}

Point PVControlPointRaster::toPixels(Point p) const
{
  // Rows count down from the top while view units count up: in an area 100 high shown on 200 rows,
  // y = 75 falls at row (100 - 75) * 2 = 50.
  return {(p.x - shown_.minX()) * scaleX_, (shown_.maxY() - p.y) * scaleY_};
}

void PVControlPointRaster::ink(int x, int y)
{
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    samples_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = kInk;
}

bool PVControlPointRaster::isInked(int x, int y) const
{
  return x >= 0 && y >= 0 && x < width_ && y < height_ &&
         samples_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] == kInk;
}

void PVControlPointRaster::addPath(const platform::BezierPath& path, double size)
{
  if (samples_.empty())
    return;
  // Marks never shrink below one pixel. A size of 2 units at 4 pixels per unit gives a square of
  // side 8 and a dot of radius 4.
  const int side = std::max(1, static_cast<int>(std::lround(size * scaleX_)));
  const double radius = std::max(0.5, size * scaleX_ / 2);
  forEachControlPointMark(
      path, [&](const Point& p) { square(toPixels(p), side); }, [&](const Point& p) { dot(toPixels(p), radius); },
      [&](const Point& from, const Point& to) { line(toPixels(from), toPixels(to)); });
}

void PVControlPointRaster::square(Point centre, int side)
{
  if (!isFinite(centre))
    return;
  // Rounds the corner to the nearest pixel, so all squares keep the same side: centre 10.3 with
  // side 4 starts at 8 and covers columns 8 to 11.
  const int x0 = static_cast<int>(std::floor(centre.x - side / 2.0 + 0.5));
  const int y0 = static_cast<int>(std::floor(centre.y - side / 2.0 + 0.5));
  const int xFrom = std::max(0, x0);
  const int xTo = std::min(width_, x0 + side);
  for (int y = std::max(0, y0); y < std::min(height_, y0 + side); ++y)
    if (xFrom < xTo)
      std::fill_n(samples_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + xFrom, xTo - xFrom, kInk);
}

void PVControlPointRaster::dot(Point centre, double radius)
{
  if (!isFinite(centre))
    return;
  // The pixels whose centres lie within the radius.
  const int x0 = static_cast<int>(std::floor(centre.x - radius));
  const int x1 = static_cast<int>(std::ceil(centre.x + radius));
  const int y0 = static_cast<int>(std::floor(centre.y - radius));
  const int y1 = static_cast<int>(std::ceil(centre.y + radius));
  if (x1 < 0 || y1 < 0 || x0 >= width_ || y0 >= height_)
    return;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // A pixel's centre lies half a pixel in from its corner, hence the 0.5.
      const double dx = x + 0.5 - centre.x;
      const double dy = y + 0.5 - centre.y;
      if (dx * dx + dy * dy <= radius * radius)
        ink(x, y);
    }
}

void PVControlPointRaster::line(Point from, Point to)
{
  // Clipping first bounds the number of steps by the mask's size, however long the handle is.
  if (!isFinite(from) || !isFinite(to) || !clipSegment(from, to, 0, 0, width_, height_))
    return;
  // One pixel per step along the longer axis: the thinnest line.
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // From (0, 0) to (6, 3) this takes 6 steps, each moving y by 0.5, so the line has no gaps. A
  // zero-length line takes no steps and inks one pixel. An end exactly on the right or bottom edge
  // falls one past the mask, and ink() ignores it.
  const int steps = static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy))));
  for (int i = 0; i <= steps; ++i) {
    const double f = steps == 0 ? 0 : static_cast<double>(i) / steps;
    ink(static_cast<int>(std::floor(from.x + f * dx)), static_cast<int>(std::floor(from.y + f * dy)));
  }
}

void PVControlPointRaster::draw(platform::GraphicsContext& context) const
{
  if (samples_.empty())
    return;
  platform::ImageMask mask;
  mask.width = width_;
  mask.height = height_;
  mask.bitsPerSample = 8;
  // Rows are packed without padding, matching the y * width + x indexing used by ink().
  mask.bytesPerRow = static_cast<std::size_t>(width_);
  mask.samples = samples_;
  context.fillImageMask(mask, shown_);
}
