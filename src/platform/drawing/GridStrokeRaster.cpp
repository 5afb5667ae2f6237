#include "platform/drawing/GridStrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// Named, so that its helpers keep to themselves when the layer's sources
// are compiled as one; each function below brings them in.
namespace gridstroke {
namespace {

constexpr std::int32_t kOne = 256;  // cairo's grid: 1/256 pixel
// Points farther out than this many pixels are left to a general stroker:
// in 1/256ths, widened by a line, they stay well inside 32 bits.
constexpr double kFarthest = 1 << 20;
// A dash turns when less than this much of it (user units) is left.
constexpr double kDashSlack = 1.0 / (2 * kOne);
// A dash no finer than this on average, so that a long outline does not
// turn into millions of pieces.
constexpr double kMostDashPieces = 20000;
// The cells summed at once: a large outline is covered in strips of rows.
constexpr int kMostCells = 1 << 16;

// cairo's rounding to its grid: to nearest, halves to even.
std::int32_t toFixed(double v)
{
  return static_cast<std::int32_t>(std::nearbyint(v * kOne));
}
double toDouble(std::int32_t f)
{
  return static_cast<double>(f) / kOne;
}

bool isEmpty(const GridStrokeRaster::Box& b)
{
  return b.x0 >= b.x1 || b.y0 >= b.y1;
}

bool overlaps(const GridStrokeRaster::Box& a, const GridStrokeRaster::Box& b)
{
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Adds to `out` the part of `box` that out[from..] does not cover, as
// boxes that overlap none of out.
void addUncovered(std::vector<GridStrokeRaster::Box>& out, std::size_t from, GridStrokeRaster::Box box)
{
  for (std::size_t i = from; i < out.size(); ++i) {
    const GridStrokeRaster::Box e = out[i];
    if (!overlaps(box, e))
      continue;
    // Above and below `e` across the whole box, then beside it.
    const std::int32_t top = std::max(box.y0, e.y0);
    const std::int32_t bottom = std::min(box.y1, e.y1);
    const GridStrokeRaster::Box parts[4] = {
        {box.x0, box.y0, box.x1, top},
        {box.x0, bottom, box.x1, box.y1},
        {box.x0, top, std::max(box.x0, e.x0), bottom},
        {std::min(box.x1, e.x1), top, box.x1, bottom},
    };
    for (const GridStrokeRaster::Box& part : parts)
      if (!isEmpty(part))
        addUncovered(out, i + 1, part);
    return;
  }
  out.push_back(box);
}

// Adds each box's area in the pixels of rows [top, bottom) to the
// `field` of `cells`, rows of `width` cells from pixel column `left`.
template <typename Cell, std::uint32_t Cell::*field>
void sumAreas(std::span<const GridStrokeRaster::Box> boxes, int left, int width, int top, int bottom, Cell* cells)
{
  for (const GridStrokeRaster::Box& b : boxes) {
    const int firstRow = std::max(top, b.y0 >> 8);
    const int lastRow = std::min(bottom - 1, (b.y1 - 1) >> 8);
    const int firstColumn = b.x0 >> 8;
    const int lastColumn = (b.x1 - 1) >> 8;
    // The box's width in its first and last column.
    const std::uint32_t firstWidth =
        firstColumn == lastColumn ? static_cast<std::uint32_t>(b.x1 - b.x0)
                                  : static_cast<std::uint32_t>((firstColumn + 1) * kOne - b.x0);
    const std::uint32_t lastWidth = static_cast<std::uint32_t>(b.x1 - lastColumn * kOne);
    for (int row = firstRow; row <= lastRow; ++row) {
      const auto height = static_cast<std::uint32_t>(std::min(b.y1, (row + 1) * kOne) - std::max(b.y0, row * kOne));
      Cell* line = cells + static_cast<std::ptrdiff_t>(row - top) * width - left;
      line[firstColumn].*field += firstWidth * height;
      if (lastColumn == firstColumn)
        continue;
      for (int column = firstColumn + 1; column < lastColumn; ++column)
        line[column].*field += kOne * height;
      line[lastColumn].*field += lastWidth * height;
    }
  }
}

}  // namespace
}  // namespace gridstroke

// A piece of a dash along one line of the outline, from (x1, y1) to (x2,
// y2). `join`: it reaches the line's end (a dash that turns the corner
// there gets the corner's mitre).
struct GridStrokeRaster::Piece {
  std::int32_t x1, y1, x2, y2;
  bool horizontal;
  bool forwards;  // towards greater x or y
  bool join;
};

// Storage of this thread, refilled for every outline.
struct GridStrokeRaster::Scratch {
  std::vector<Piece> pieces;
  std::array<std::vector<Box>, 2> disjoint;
  std::vector<Cell> cells;  // all nought between uses
};

GridStrokeRaster::Scratch& GridStrokeRaster::scratch()
{
  thread_local Scratch s;
  return s;
}

std::optional<GridStrokeRaster> GridStrokeRaster::of(const BezierPath& path, const AffineTransform& toDevice)
{
  using namespace gridstroke;
  const TransformStruct& m = toDevice.transformStruct();
  const double width = path.lineWidth();
  const double miter = path.miterLimit();
  // cairo strokes such a path as boxes only with mitred right angles.
  if (m.m12 != 0 || m.m21 != 0 || !std::isfinite(m.m11) || !std::isfinite(m.m22) || !std::isfinite(m.tX) ||
      !std::isfinite(m.tY) || !(width > 0) || !std::isfinite(width) || path.lineCapStyle() != LineCap::Butt ||
      path.lineJoinStyle() != LineJoin::Miter || !std::isfinite(miter) || !(miter >= std::numbers::sqrt2))
    return std::nullopt;
  GridStrokeRaster raster;
  raster.scaleX_ = std::abs(m.m11);
  raster.scaleY_ = std::abs(m.m22);
  if (raster.scaleX_ * width > kFarthest || raster.scaleY_ * width > kFarthest)
    return std::nullopt;
  raster.halfX_ = toFixed(raster.scaleX_ * (width / 2));
  raster.halfY_ = toFixed(raster.scaleY_ * (width / 2));
  if (raster.halfX_ <= 0 || raster.halfY_ <= 0)
    return std::nullopt;

  // The points as cairo keeps them: a line back to where the last one
  // ended is dropped (one right after the move stays, until a line
  // follows), and a line going on in the direction of the one before
  // replaces that one's end.
  std::array<FixedPoint, kMostPoints>& points = raster.points_;
  std::size_t& count = raster.count_;
  bool lastWasLine = false;
  const auto dropLast = [&] { --count; };
  const auto lineTo = [&](FixedPoint p) {
    if (lastWasLine && p == points[count - 1])
      return true;
    if (lastWasLine) {
      const FixedPoint before = points[count - 2];
      const FixedPoint current = points[count - 1];
      const std::int64_t dx1 = current.x - before.x, dy1 = current.y - before.y;
      const std::int64_t dx2 = p.x - current.x, dy2 = p.y - current.y;
      const bool degenerate = dx1 == 0 && dy1 == 0;
      const bool onward = dx1 * dy2 == dx2 * dy1 && ((dx1 ^ dx2) | (dy1 ^ dy2)) >= 0;
      if (degenerate || onward)
        dropLast();
    }
    if (count == kMostPoints)
      return false;
    points[count++] = p;
    lastWasLine = true;
    return true;
  };
  const auto device = [&](const Point& p) -> std::optional<FixedPoint> {
    const Point d = toDevice.transformPoint(p);
    if (!(std::abs(d.x) <= kFarthest) || !(std::abs(d.y) <= kFarthest))
      return std::nullopt;
    return FixedPoint{toFixed(d.x), toFixed(d.y)};
  };
  bool closed = false;
  for (const BezierPath::Element& e : path.elements()) {
    if (closed)
      return std::nullopt;  // something after the close
    const std::optional<FixedPoint> p =
        e.kind == PathElement::ClosePath ? std::optional<FixedPoint>(points[0]) : device(e.points[0]);
    if (!p || (e.kind != PathElement::MoveTo && count == 0))
      return std::nullopt;
    switch (e.kind) {
    case PathElement::MoveTo:
      if (count != 0)
        return std::nullopt;
      points[count++] = *p;
      break;
    case PathElement::LineTo:
      if (!lineTo(*p))
        return std::nullopt;
      break;
    case PathElement::CurveTo:
      return std::nullopt;
    case PathElement::ClosePath:
      // The line back to the start is the close's own.
      if (!lineTo(*p))
        return std::nullopt;
      dropLast();
      closed = true;
      break;
    }
  }
  // An open outline's ends are butt: a straight line is the smooth
  // raster's, anything else a general stroker's.
  if (!closed || count < 2)
    return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const FixedPoint a = points[i];
    const FixedPoint b = points[(i + 1) % count];
    if (a == b || (a.x != b.x && a.y != b.y))
      return std::nullopt;
  }
  return raster;
}

void GridStrokeRaster::solid(std::vector<Box>& out) const
{
  using namespace gridstroke;
  out.clear();
  const std::size_t segments = count_;
  const auto horizontal = [&](std::size_t i) { return points_[i].y == points_[(i + 1) % count_].y; };
  for (std::size_t i = 0; i < segments; ++i) {
    FixedPoint a = points_[i];
    FixedPoint b = points_[(i + 1) % count_];
    const bool level = horizontal(i);
    // Each end is lengthened by half the line where the outline turns
    // there: the corner's mitre.
    const bool lengthenStart = horizontal((i + segments - 1) % segments) != level;
    const bool lengthenEnd = horizontal((i + 1) % segments) != level;
    std::int32_t& aAlong = level ? a.x : a.y;
    std::int32_t& bAlong = level ? b.x : b.y;
    const std::int32_t half = level ? halfX_ : halfY_;
    const std::int32_t way = aAlong < bAlong ? 1 : -1;
    if (lengthenStart)
      aAlong -= way * half;
    if (lengthenEnd)
      bAlong += way * half;
    if (level)
      out.push_back({std::min(a.x, b.x), a.y - halfY_, std::max(a.x, b.x), a.y + halfY_});
    else
      out.push_back({a.x - halfX_, std::min(a.y, b.y), a.x + halfX_, std::max(a.y, b.y)});
  }
}

bool GridStrokeRaster::dashed(std::span<const double> dash, std::vector<Box>& out) const
{
  using namespace gridstroke;
  out.clear();
  const std::size_t segments = count_;
  double round = 0;
  for (const double d : dash) {
    if (!(d > 0) || !std::isfinite(d))
      return false;
    round += d;
  }
  double length = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const FixedPoint a = points_[i];
    const FixedPoint b = points_[(i + 1) % count_];
    length += toDouble(std::abs(b.x - a.x) + std::abs(b.y - a.y));
  }
  // A round of the dash under a pixel is approximated by a general stroker.
  const double deviceRound = round * std::min(scaleX_, scaleY_);
  if (dash.empty() || !(deviceRound >= 1) ||
      length / deviceRound * static_cast<double>(dash.size()) > kMostDashPieces)
    return false;

  // The dash walked along each line as cairo steps it: in pixels along the
  // line, its ends rounded to the grid, in user units along the dash.
  std::vector<Piece>& pieces = scratch().pieces;
  pieces.clear();
  std::size_t index = 0;
  bool on = true;
  double dashLeft = dash[0];
  for (std::size_t i = 0; i < segments; ++i) {
    const FixedPoint a = points_[i];
    const FixedPoint b = points_[(i + 1) % count_];
    const bool level = a.y == b.y;
    const std::int32_t along = level ? b.x - a.x : b.y - a.y;
    const double scale = level ? scaleX_ : scaleY_;
    const bool forwards = along > 0;
    const double back = forwards ? -1 : 1;
    double left = toDouble(std::abs(along));
    FixedPoint from = a;
    bool lastOn = false;
    while (left > 0) {
      const double step = std::min(scale * dashLeft, left);
      left -= step;
      FixedPoint to = b;
      (level ? to.x : to.y) += toFixed(back * left);
      if (on)
        pieces.push_back({from.x, from.y, to.x, to.y, level, forwards, left <= 0});
      lastOn = on;
      dashLeft -= step / scale;
      if (dashLeft < kDashSlack) {
        index = (index + 1) % dash.size();
        on = !on;
        dashLeft = dash[index];
      }
      from = to;
    }
    // A dash that starts right at the line's end still turns the corner.
    if (on && !lastOn)
      pieces.push_back({from.x, from.y, from.x, from.y, level, forwards, true});
  }

  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Piece& p = pieces[i];
    // The mitre, on the outside of a turn towards the next piece (the
    // last piece's next is the first: the outline is closed).
    if (p.join) {
      const Piece& next = pieces[(i + 1) % n];
      Box mitre{p.x2, p.y2, p.x2, p.y2};
      if (p.horizontal) {
        if (p.forwards)
          mitre.x1 += halfX_;
        else
          mitre.x0 -= halfX_;
        if (next.y2 > next.y1)
          mitre.y0 -= halfY_;
        else
          mitre.y1 += halfY_;
      } else {
        if (p.forwards)
          mitre.y1 += halfY_;
        else
          mitre.y0 -= halfY_;
        if (next.x2 > next.x1)
          mitre.x0 -= halfX_;
        else
          mitre.x1 += halfX_;
      }
      out.push_back(mitre);
    }
    const Box box = p.horizontal
                        ? Box{std::min(p.x1, p.x2), p.y1 - halfY_, std::max(p.x1, p.x2), p.y1 + halfY_}
                        : Box{p.x1 - halfX_, std::min(p.y1, p.y2), p.x1 + halfX_, std::max(p.y1, p.y2)};
    if (!isEmpty(box))
      out.push_back(box);
  }
  return true;
}

GridStrokeRaster::Grid GridStrokeRaster::gridFor(std::span<const Box> under, std::span<const Box> over,
                                                 const PixelBox& area)
{
  using namespace gridstroke;
  Scratch& s = scratch();
  Grid grid;
  if (area.x0 >= area.x1 || area.y0 >= area.y1)
    return grid;
  const auto onGrid = [](int v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{v} * kOne, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
  };
  const Box limit{onGrid(area.x0), onGrid(area.y0), onGrid(area.x1), onGrid(area.y1)};
  Box reach{limit.x1, limit.y1, limit.x0, limit.y0};
  const std::array<std::span<const Box>, 2> strokes{under, over};
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    std::vector<Box>& disjoint = s.disjoint[k];
    disjoint.clear();
    for (const Box& b : strokes[k]) {
      const Box part{std::max(b.x0, limit.x0), std::max(b.y0, limit.y0), std::min(b.x1, limit.x1),
                     std::min(b.y1, limit.y1)};
      if (!isEmpty(part))
        addUncovered(disjoint, 0, part);
    }
    for (const Box& b : disjoint)
      reach = {std::min(reach.x0, b.x0), std::min(reach.y0, b.y0), std::max(reach.x1, b.x1), std::max(reach.y1, b.y1)};
    grid.boxes[k] = disjoint;
  }
  if (isEmpty(reach))
    return grid;
  grid.left = reach.x0 >> 8;
  grid.width = ((reach.x1 - 1) >> 8) + 1 - grid.left;
  grid.top = reach.y0 >> 8;
  grid.end = ((reach.y1 - 1) >> 8) + 1;
  grid.stripRows = std::max(1, kMostCells / grid.width);
  const std::size_t cellCount =
      static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(std::min(grid.stripRows, grid.end - grid.top));
  if (s.cells.size() < cellCount)
    s.cells.resize(cellCount);
  grid.cells = s.cells.data();
  return grid;
}

void GridStrokeRaster::sumStrip(const Grid& grid, int top, int bottom)
{
  using namespace gridstroke;
  sumAreas<Cell, &Cell::under>(grid.boxes[0], grid.left, grid.width, top, bottom, grid.cells);
  sumAreas<Cell, &Cell::over>(grid.boxes[1], grid.left, grid.width, top, bottom, grid.cells);
}

std::array<double, 4> GridStrokeRaster::extents(std::span<const Box> boxes)
{
  using namespace gridstroke;
  if (boxes.empty())
    return {0, 0, 0, 0};
  Box reach = boxes.front();
  for (const Box& b : boxes)
    reach = {std::min(reach.x0, b.x0), std::min(reach.y0, b.y0), std::max(reach.x1, b.x1), std::max(reach.y1, b.y1)};
  return {toDouble(reach.x0), toDouble(reach.y0), toDouble(reach.x1), toDouble(reach.y1)};
}

}  // namespace platform
