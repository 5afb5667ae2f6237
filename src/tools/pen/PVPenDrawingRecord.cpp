#include "tools/pen/PVPenDrawingRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;

namespace {

constexpr int kLine = static_cast<int>(platform::PathElement::LineTo);
constexpr int kCurve = static_cast<int>(platform::PathElement::CurveTo);

using Piece = PVPenDrawingRecord::Piece;

// The end of a segment piece: its last point.
Point endOf(const Piece& p)
{
  return p.points[static_cast<std::size_t>(p.count - 1)];
}

// Lines joined in one direction are merged into one line before they are
// stroked, and the merged line's edges are not those of its parts: a
// change of one moves the others' edges by a rounding. `tolerance`
// covers the rounding of points to the rasterizer's grid.
bool continuesStraight(const Piece& before, const Piece& after, double tolerance)
{
  if (before.kind != kLine || after.kind != kLine)
    return false;
  const Point a = before.points[0];
  const Point b = endOf(before);
  const Point c = endOf(after);
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (length <= tolerance || std::hypot(c.x - b.x, c.y - b.y) <= tolerance)
    return true;
  const double offLine = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / length;
  return offLine <= tolerance;
}

// Marks every line that continues a changed line straight as changed too;
// answers whether it marked any.
bool spreadOverStraightRuns(const std::vector<Piece>& segments, std::vector<bool>& changed, double tolerance)
{
  bool spread = false;
  const std::size_t n = std::min(segments.size(), changed.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!changed[i] || segments[i].kind != kLine)
      continue;
    for (std::size_t j = i; j > 0 && continuesStraight(segments[j - 1], segments[j], tolerance); --j)
      if (!changed[j - 1])
        changed[j - 1] = spread = true;
    for (std::size_t j = i + 1; j < n && continuesStraight(segments[j - 1], segments[j], tolerance); ++j)
      if (!changed[j])
        changed[j] = spread = true;
  }
  return spread;
}

// Whether a segment may be one of the horizontal and vertical lines that
// are painted as boxes: a path made only of them is painted another way
// than one with any other segment.
bool mayBeAxisAligned(const Piece& p, double tolerance)
{
  if (p.kind != kLine && p.kind != kCurve)
    return true;
  double minX = p.points[0].x, maxX = minX, minY = p.points[0].y, maxY = minY;
  for (int i = 1; i < p.count; ++i) {
    const Point q = p.points[static_cast<std::size_t>(i)];
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  if (p.kind == kCurve)
    return maxX - minX <= tolerance && maxY - minY <= tolerance;
  return maxX - minX <= tolerance || maxY - minY <= tolerance;
}

struct Band {
  double minY = std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  void add(const Piece& p)
  {
    for (int i = 0; i < p.count; ++i) {
      const double y = p.points[static_cast<std::size_t>(i)].y;
      minY = std::min(minY, y - p.reach);
      maxY = std::max(maxY, y + p.reach);
    }
  }
  bool isEmpty() const { return !(minY <= maxY); }
};

}  // namespace

PVPenDrawingRecord::Piece PVPenDrawingRecord::piece(int kind, std::initializer_list<Point> points, double reach)
{
  Piece p;
  p.kind = kind;
  p.reach = reach;
  for (const Point& q : points)
    if (p.count < static_cast<int>(p.points.size()))
      p.points[static_cast<std::size_t>(p.count++)] = q;
  return p;
}

PVPenDrawingRecord::Repaint PVPenDrawingRecord::repaintFor(const Drawing& next, bool othersDrew) const
{
  const Repaint everything;
  if (!last_ || othersDrew || next.dependsOnWholePath)
    return everything;
  const Drawing& before = *last_;
  if (before.dependsOnWholePath || before.dashed != next.dashed || !(before.style == next.style) ||
      before.gradientBox != next.gradientBox)
    return everything;

  const std::size_t n = std::max(before.segments.size(), next.segments.size());
  std::vector<bool> changed(n, false);
  std::size_t first = n;
  for (std::size_t i = 0; i < n; ++i) {
    changed[i] = i >= before.segments.size() || i >= next.segments.size() || !(before.segments[i] == next.segments[i]);
    if (changed[i] && first == n)
      first = i;
  }
  if (next.dashed)
    std::fill(changed.begin() + static_cast<std::ptrdiff_t>(first), changed.end(), true);
  const double tolerance = 2 * next.style.pixel;
  while (spreadOverStraightRuns(before.segments, changed, tolerance) |
         spreadOverStraightRuns(next.segments, changed, tolerance)) {
  }

  Band band;
  bool anyChanged = false;
  bool anchored = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!changed[i]) {
      anchored = anchored || !mayBeAxisAligned(next.segments[i], tolerance);
      continue;
    }
    anyChanged = true;
    if (i < before.segments.size())
      band.add(before.segments[i]);
    if (i < next.segments.size())
      band.add(next.segments[i]);
  }
  // Whether the path is painted as boxes or as a polygon could turn with
  // the change; it cannot while a segment that is neither stays.
  if (anyChanged && !anchored)
    return everything;

  const std::size_t m = std::max(before.marks.size(), next.marks.size());
  for (std::size_t i = 0; i < m; ++i) {
    const Piece none;
    const Piece& a = i < before.marks.size() ? before.marks[i] : none;
    const Piece& b = i < next.marks.size() ? next.marks[i] : none;
    if (a == b)
      continue;
    band.add(a);
    band.add(b);
  }
  if (band.isEmpty())
    return {Change::None};
  return {Change::Rows, band.minY, band.maxY};
}
