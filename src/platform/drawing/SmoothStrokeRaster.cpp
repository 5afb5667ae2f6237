#include "platform/drawing/SmoothStrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {

namespace {

// The largest turn at a vertex of a closed outline drawn here. Where a
// dash ends just past a vertex, its inside edge is bent back onto the next
// segment, which moves it by less than the stroke's half width times
// tan(turn / 2): at this turn, under a fifth of a pixel for a stroke of
// one and a half.
const double kMaxTurnCos = std::cos(std::numbers::pi / 6);

// Lengths below this many device pixels count as none.
constexpr double kTiny = 1e-9;

// A dash no finer than this on average, so that a long outline does not
// turn into millions of pieces.
constexpr double kMostDashPieces = 20000;

Point operator+(Point a, Point b)
{
  return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b)
{
  return {a.x - b.x, a.y - b.y};
}
Point operator*(double s, Point a)
{
  return {s * a.x, s * a.y};
}
double dot(Point a, Point b)
{
  return a.x * b.x + a.y * b.y;
}
double cross(Point a, Point b)
{
  return a.x * b.y - a.y * b.x;
}
double length(Point a)
{
  return std::sqrt(a.x * a.x + a.y * a.y);
}
Point unit(Point a)
{
  return (1 / length(a)) * a;
}
Point leftNormal(Point direction)
{
  return {-direction.y, direction.x};
}

// Where the offsets, `halfWidth` to the left, of the segments coming in
// along `in` and going on along `out` (unit directions) meet, from the
// vertex: the mitre point of a gentle turn.
Point miterOffset(Point in, Point out, double halfWidth)
{
  const Point a = leftNormal(in);
  const Point b = leftNormal(out);
  return (halfWidth / (1 + dot(a, b))) * (a + b);
}

// How far back along each segment the inside offsets of a turn from `in`
// to `out` meet: halfWidth × tan(turn / 2).
double insideReach(Point in, Point out, double halfWidth)
{
  return halfWidth * std::abs(cross(in, out)) / (1 + dot(in, out));
}

// Splits a cubic until its control points lie within `tolerance` of its
// chord, appending the ends of the pieces.
void flattenCubic(Point p0, Point p1, Point p2, Point p3, double tolerance, std::vector<Point>& out, int depth = 0)
{
  const Point chord = p3 - p0;
  const double chordLength = length(chord);
  // Within `tolerance` of the chord, compared without dividing by its length.
  const auto near = [&](Point p) {
    if (chordLength < kTiny)
      return length(p - p0) <= tolerance;
    return std::abs(cross(chord, p - p0)) <= tolerance * chordLength;
  };
  if (depth >= 16 || (near(p1) && near(p2))) {
    out.push_back(p3);
    return;
  }
  const Point a = 0.5 * (p0 + p1);
  const Point b = 0.5 * (p1 + p2);
  const Point c = 0.5 * (p2 + p3);
  const Point ab = 0.5 * (a + b);
  const Point bc = 0.5 * (b + c);
  const Point mid = 0.5 * (ab + bc);
  flattenCubic(p0, a, ab, mid, tolerance, out, depth + 1);
  flattenCubic(mid, bc, c, p3, tolerance, out, depth + 1);
}

// The device points of a path of one subpath, its curves flattened, and
// whether it closes; none for any other path.
std::optional<std::pair<std::vector<Point>, bool>> flattened(const BezierPath& path, const AffineTransform& toDevice,
                                                             double tolerance)
{
  std::vector<Point> points;
  // Room for the few dozen points an outline's curves flatten into at once,
  // rather than growing step by step.
  points.reserve(std::min<std::size_t>(16 * path.elements().size(), 256));
  bool closed = false;
  for (const BezierPath::Element& e : path.elements()) {
    if (closed)
      return std::nullopt;  // something after the close
    switch (e.kind) {
    case PathElement::MoveTo:
      if (!points.empty())
        return std::nullopt;
      points.push_back(toDevice.transformPoint(e.points[0]));
      break;
    case PathElement::LineTo:
      if (points.empty())
        return std::nullopt;
      points.push_back(toDevice.transformPoint(e.points[0]));
      break;
    case PathElement::CurveTo:
      if (points.empty())
        return std::nullopt;
      flattenCubic(points.back(), toDevice.transformPoint(e.points[0]), toDevice.transformPoint(e.points[1]),
                   toDevice.transformPoint(e.points[2]), tolerance, points);
      break;
    case PathElement::ClosePath:
      closed = true;
      break;
    }
  }
  for (const Point& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return std::nullopt;
  // Repeated points make no segment.
  points.erase(std::unique(points.begin(), points.end(), [](Point a, Point b) { return length(b - a) <= kTiny; }),
               points.end());
  if (closed && points.size() > 1 && length(points.back() - points.front()) <= kTiny)
    points.pop_back();
  return std::pair{std::move(points), closed};
}

// Whether the closed outline turns one way, once round, gently at every
// vertex, and has segments long enough that its inside offset keeps every
// one of them.
bool isSmoothConvexLoop(const std::vector<Point>& points, double halfWidth)
{
  const std::size_t n = points.size();
  if (n < 3)
    return false;
  double turning = 0;
  int side = 0;
  std::vector<double> reach(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point in = unit(points[i] - points[(i + n - 1) % n]);
    const Point out = unit(points[(i + 1) % n] - points[i]);
    if (dot(in, out) < kMaxTurnCos)
      return false;
    const double turn = cross(in, out);
    if (turn != 0) {
      const int thisSide = turn > 0 ? 1 : -1;
      if (side != 0 && thisSide != side)
        return false;
      side = thisSide;
    }
    turning += std::abs(turn);
    reach[i] = insideReach(in, out, halfWidth);
  }
  // Turns of at most 30° sum their sines to between 0.95 and 1 times their
  // angles: once round is about 6, twice round at least 12.
  if (turning > 9)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (length(points[(i + 1) % n] - points[i]) < reach[i] + reach[(i + 1) % n])
      return false;
  return true;
}

// The cells of each row written so far: [begin, end).
struct RowReach {
  std::vector<int> begin, end;
  void reset(int rows)
  {
    begin.assign(static_cast<std::size_t>(rows), std::numeric_limits<int>::max());
    end.assign(static_cast<std::size_t>(rows), 0);
  }
  void note(int row, int from, int to)
  {
    const auto r = static_cast<std::size_t>(row);
    begin[r] = std::min(begin[r], from);
    end[r] = std::max(end[r], to);
  }
};

// floor and ceil of a device coordinate, as std::floor and std::ceil give
// them, without their library calls: a mask's edges ask for millions.
int floorOf(double v)
{
  const int i = static_cast<int>(v);
  return i - (v < i);
}
int ceilOf(double v)
{
  const int i = static_cast<int>(v);
  return i + (v > i);
}

// Adds the signed area a line leaves in each pixel of the rows it crosses
// (left of it, in its direction of y), so that running sums along a row
// give every pixel the area the outline covers of it. The cells written
// are noted in `reach`.
void accumulateLine(std::vector<float>& cells, RowReach& reach, int stride, int rows, Point a, Point b)
{
  if (a.y == b.y)
    return;
  const double sign = a.y < b.y ? 1 : -1;
  if (a.y > b.y)
    std::swap(a, b);
  const double dxdy = (b.x - a.x) / (b.y - a.y);
  double x = a.x;
  if (a.y < 0)
    x -= a.y * dxdy;
  const int firstRow = std::max(0, floorOf(a.y));
  const int endRow = std::min(rows, ceilOf(b.y));
  for (int row = firstRow; row < endRow; ++row) {
    const double top = std::max<double>(row, a.y);
    const double bottom = std::min<double>(row + 1, b.y);
    const double height = bottom - top;
    const double nextX = x + dxdy * height;
    const double d = height * sign;
    const double left = std::min(x, nextX);
    const double right = std::max(x, nextX);
    float* line = cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
    const int leftCell = floorOf(left);
    const int rightCell = ceilOf(right);
    if (rightCell <= leftCell + 1) {
      // Within one pixel: the part right of the line's mean x spills on.
      const double middle = 0.5 * (x + nextX) - leftCell;
      line[leftCell] += static_cast<float>(d - d * middle);
      line[leftCell + 1] += static_cast<float>(d * middle);
      reach.note(row, leftCell, leftCell + 2);
    } else {
      const double slope = 1 / (right - left);
      const double leftPart = left - leftCell;
      const double firstArea = 0.5 * slope * (1 - leftPart) * (1 - leftPart);
      const double rightPart = right - rightCell + 1;
      const double lastArea = 0.5 * slope * rightPart * rightPart;
      line[leftCell] += static_cast<float>(d * firstArea);
      if (rightCell == leftCell + 2) {
        line[leftCell + 1] += static_cast<float>(d * (1 - firstArea - lastArea));
      } else {
        const double secondArea = slope * (1.5 - leftPart);
        line[leftCell + 1] += static_cast<float>(d * (secondArea - firstArea));
        for (int cell = leftCell + 2; cell < rightCell - 1; ++cell)
          line[cell] += static_cast<float>(d * slope);
        const double beforeLast = secondArea + (rightCell - leftCell - 3) * slope;
        line[rightCell - 1] += static_cast<float>(d * (1 - beforeLast - lastArea));
      }
      line[rightCell] += static_cast<float>(d * lastArea);
      reach.note(row, leftCell, rightCell + 1);
    }
    x = nextX;
  }
}

}  // namespace

SmoothStrokeRaster::SmoothStrokeRaster(std::vector<Point> points, bool closed, double halfWidth, double scale)
    : points_(std::move(points)), closed_(closed), halfWidth_(halfWidth), scale_(scale)
{
}

std::optional<SmoothStrokeRaster> SmoothStrokeRaster::of(const BezierPath& path, const AffineTransform& toDevice,
                                                         double tolerance, double maxPixels)
{
  const TransformStruct& m = toDevice.transformStruct();
  const double scale = std::sqrt(std::abs(m.m11 * m.m22 - m.m12 * m.m21));
  const double slack = 1e-9 * scale;
  const bool similar = (std::abs(m.m11 - m.m22) <= slack && std::abs(m.m12 + m.m21) <= slack) ||
                       (std::abs(m.m11 + m.m22) <= slack && std::abs(m.m12 - m.m21) <= slack);
  const double width = path.lineWidth();
  if (!similar || !(scale > 0) || !std::isfinite(scale) || !(width > 0) || !std::isfinite(width) ||
      path.lineCapStyle() != LineCap::Butt || !(tolerance > 0))
    return std::nullopt;
  const double halfWidth = width * scale / 2;
  auto shape = flattened(path, toDevice, tolerance);
  if (!shape)
    return std::nullopt;
  auto& [points, closed] = *shape;
  if (closed ? !isSmoothConvexLoop(points, halfWidth) : points.size() != 2)
    return std::nullopt;
  double x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  const double reach = 2 * halfWidth + 2;
  if ((x1 - x0 + 2 * reach) * (y1 - y0 + 2 * reach) > maxPixels || std::abs(x0) > 1e7 || std::abs(x1) > 1e7 ||
      std::abs(y0) > 1e7 || std::abs(y1) > 1e7)
    return std::nullopt;
  return SmoothStrokeRaster(std::move(points), closed, halfWidth, scale);
}

namespace {

// The outline and the piece of path each mask of this thread is made from.
struct OutlineScratch {
  std::vector<Point> piece;
  std::vector<Point> first;
};
OutlineScratch& outlineScratch()
{
  thread_local OutlineScratch scratch;
  return scratch;
}

}  // namespace

SmoothStrokeRaster::Mask SmoothStrokeRaster::solid() const
{
  thread_local Outline outline;
  outline.clear();
  if (!closed_) {
    std::vector<Point>& piece = outlineScratch().piece;
    piece.assign(points_.begin(), points_.end());
    addPieceOutline(piece, outline);
    return maskOf(outline);
  }
  const std::size_t n = points_.size();
  outline.points.resize(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point in = unit(points_[i] - points_[(i + n - 1) % n]);
    const Point out = unit(points_[(i + 1) % n] - points_[i]);
    const Point offset = miterOffset(in, out, halfWidth_);
    outline.points[i] = points_[i] + offset;
    // The inside offset runs the other way round.
    outline.points[2 * n - 1 - i] = points_[i] - offset;
  }
  outline.ends = {n, 2 * n};
  return maskOf(outline);
}

SmoothStrokeRaster::Mask SmoothStrokeRaster::dashed(std::span<const double> dash) const
{
  double round = 0;
  for (const double d : dash)
    round += d;
  const std::size_t n = points_.size();
  const std::size_t segments = closed_ ? n : n - 1;
  double total = 0;
  for (std::size_t i = 0; i < segments; ++i)
    total += length(points_[(i + 1) % n] - points_[i]);
  if (dash.empty() || !(round > 0) || total / round * static_cast<double>(dash.size()) > kMostDashPieces)
    return solid();

  thread_local Outline outline;
  outline.clear();
  std::vector<Point>& piece = outlineScratch().piece;
  std::vector<Point>& first = outlineScratch().first;
  piece.clear();
  first.clear();
  // Points a dash passes twice without moving make no segment.
  const auto addPiece = [&](std::vector<Point>& p) {
    p.erase(std::unique(p.begin(), p.end(), [](Point a, Point b) { return length(a - b) <= kTiny; }), p.end());
    if (p.size() >= 2)
      addPieceOutline(p, outline);
  };
  // A closed path's first dash, when it starts on at the start, waits for
  // the last: still on where the path closes, that runs on into it.
  bool firstWaits = false;
  bool anyPiece = false;
  std::size_t index = 0;
  double left = dash[0];
  bool on = true;
  bool everOff = false;
  for (std::size_t i = 0; i < segments; ++i) {
    const Point a = points_[i];
    const Point b = points_[(i + 1) % n];
    const double segmentLength = length(b - a);
    const Point along = (1 / segmentLength) * (b - a);
    double at = 0;
    while (at < segmentLength) {
      const double step = std::min(left, segmentLength - at);
      if (on) {
        if (piece.empty())
          piece.push_back(a + at * along);
        piece.push_back(a + (at + step) * along);
      }
      at += step;
      left -= step;
      if (left <= 0) {
        if (on && piece.size() >= 2) {
          if (closed_ && !anyPiece && length(piece.front() - points_.front()) <= kTiny) {
            first.swap(piece);
            firstWaits = true;
          } else {
            addPiece(piece);
          }
          anyPiece = true;
        }
        piece.clear();
        on = !on;
        everOff = true;
        index = (index + 1) % dash.size();
        left = dash[index];
      }
    }
  }
  if (closed_ && !everOff)
    return solid();
  const std::size_t contoursBeforeFirst = outline.ends.size();
  if (piece.size() >= 2 && firstWaits) {
    piece.insert(piece.end(), first.begin() + 1, first.end());
    addPiece(piece);
  } else {
    if (piece.size() >= 2)
      addPiece(piece);
    if (firstWaits)
      addPiece(first);
  }
  // The first dash's outline goes first, as it lies along the path, so
  // that the sums of each pixel's areas come out the same.
  if (firstWaits && outline.ends.size() > contoursBeforeFirst) {
    const std::size_t start = contoursBeforeFirst == 0 ? 0 : outline.ends[contoursBeforeFirst - 1];
    const std::size_t count = outline.points.size() - start;
    std::rotate(outline.points.begin(), outline.points.begin() + static_cast<std::ptrdiff_t>(start),
                outline.points.end());
    std::vector<std::size_t> ends{count};
    for (std::size_t i = 0; i < contoursBeforeFirst; ++i)
      ends.push_back(outline.ends[i] + count);
    ends.insert(ends.end(), outline.ends.begin() + static_cast<std::ptrdiff_t>(contoursBeforeFirst) + 1,
                outline.ends.end());
    outline.ends = std::move(ends);
  }
  return maskOf(outline);
}

void SmoothStrokeRaster::addPieceOutline(std::vector<Point>& points, Outline& outline) const
{
  // A dash that ends just past a vertex, closer than where the inside
  // offsets of the turn meet, would fold its inside edge over its end:
  // the short end is laid along the next segment instead.
  const auto straightenEnd = [&](bool atStart) {
    if (points.size() < 3)
      return;
    const std::size_t end = atStart ? 0 : points.size() - 1;
    const std::size_t vertex = atStart ? 1 : points.size() - 2;
    const std::size_t next = atStart ? 2 : points.size() - 3;
    const Point toEnd = points[end] - points[vertex];
    const Point toNext = unit(points[next] - points[vertex]);
    const double endLength = length(toEnd);
    if (endLength >= insideReach(unit(-1 * toEnd), toNext, halfWidth_))
      return;
    points[vertex] = points[vertex] - endLength * toNext;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(end));
  };
  straightenEnd(true);
  straightenEnd(false);

  const std::size_t n = points.size();
  const std::size_t start = outline.points.size();
  outline.points.resize(start + 2 * n);
  Point* out = outline.points.data() + start;
  for (std::size_t i = 0; i < n; ++i) {
    Point offset;
    if (i == 0)
      offset = halfWidth_ * leftNormal(unit(points[1] - points[0]));
    else if (i == n - 1)
      offset = halfWidth_ * leftNormal(unit(points[i] - points[i - 1]));
    else
      offset = miterOffset(unit(points[i] - points[i - 1]), unit(points[i + 1] - points[i]), halfWidth_);
    // Along the left side, and back along the right.
    out[i] = points[i] + offset;
    out[2 * n - 1 - i] = points[i] - offset;
  }
  outline.close();
}

SmoothStrokeRaster::Mask SmoothStrokeRaster::maskOf(const Outline& outline) const
{
  Mask mask;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point& p : outline.points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  if (!(x0 < x1) || !(y0 < y1))
    return mask;
  mask.x0 = static_cast<int>(std::floor(x0));
  mask.y0 = static_cast<int>(std::floor(y0));
  mask.width = static_cast<int>(std::ceil(x1)) - mask.x0;
  mask.height = static_cast<int>(std::ceil(y1)) - mask.y0;
  // Room for what a line at the right edge spills into the next cell.
  const int cellStride = mask.width + 2;
  // Kept between masks, most of which are small, and there are many of
  // them. The cells are all zero between masks: only the stretch of each
  // row written to is read and cleared, which beside a slanted line is a
  // few cells of a wide box.
  thread_local std::vector<float> cells;
  thread_local RowReach reach;
  thread_local bool cellsInUse = false;
  if (cellsInUse)  // a mask left unfinished (out of memory) may have left cells written
    std::fill(cells.begin(), cells.end(), 0.0f);
  const std::size_t cellCount = static_cast<std::size_t>(cellStride) * static_cast<std::size_t>(mask.height);
  if (cells.size() < cellCount)
    cells.resize(cellCount, 0.0f);
  cellsInUse = true;
  reach.reset(mask.height);
  const Point origin{static_cast<double>(mask.x0), static_cast<double>(mask.y0)};
  std::size_t contourStart = 0;
  for (const std::size_t contourEnd : outline.ends) {
    for (std::size_t i = contourStart; i < contourEnd; ++i)
      accumulateLine(cells, reach, cellStride, mask.height, outline.points[i] - origin,
                     outline.points[i + 1 < contourEnd ? i + 1 : contourStart] - origin);
    contourStart = contourEnd;
  }

  mask.stride = (static_cast<std::size_t>(mask.width) + 3) & ~std::size_t{3};
  mask.alpha.assign(mask.stride * static_cast<std::size_t>(mask.height), 0);
  mask.runs.reserve(static_cast<std::size_t>(mask.height));
  const auto coverOf = [](float sum) {
    return static_cast<std::uint8_t>(std::min(1.0f, std::abs(sum)) * 255 + 0.5f);
  };
  for (int row = 0; row < mask.height; ++row) {
    const int begin = reach.begin[static_cast<std::size_t>(row)];
    const int end = reach.end[static_cast<std::size_t>(row)];
    if (begin >= end)
      continue;
    float* line = cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cellStride);
    std::uint8_t* out = mask.alpha.data() + static_cast<std::size_t>(row) * mask.stride;
    // Before the first cell written the sum is nought; after the last it
    // holds what the row's edges leave, nought but for rounding.
    float sum = 0;
    int x = std::max(begin, 0);
    const int last = std::min(end, mask.width);
    for (; x < last; ++x) {
      sum += line[x];
      out[x] = coverOf(sum);
    }
    if (const std::uint8_t rest = coverOf(sum); rest != 0 && x < mask.width) {
      std::fill(out + x, out + mask.width, rest);
      x = mask.width;
    }
    if (std::max(begin, 0) < x)
      mask.runs.push_back({row, std::max(begin, 0), x});
    std::fill(line + begin, line + end, 0.0f);
  }
  cellsInUse = false;
  return mask;
}

}  // namespace platform
