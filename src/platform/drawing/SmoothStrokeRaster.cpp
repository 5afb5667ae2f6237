#include "platform/drawing/SmoothStrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Whether a vertex turning by `turn` (a cross product) keeps to the side
// the outline turned to before; `side` holds that side, 0 until it turns.
bool keepsTurningOneWay(double turn, int& side)
{
  if (turn == 0)
    return true;
  const int thisSide = turn > 0 ? 1 : -1;
  if (side != 0 && thisSide != side)
    return false;
  side = thisSide;
  return true;
}

// How often the direction turning from `from` to `to`, the short way, passes
// the positive x axis: +1 turning left across it, -1 turning right, so
// that summed round a closed polygon it counts the times round its edges
// turn, without an angle for each.
int timesRound(Point from, Point to)
{
  const double turn = from.x * to.y - from.y * to.x;
  if (from.y < 0 && to.y >= 0 && turn > 0)
    return 1;
  if (from.y >= 0 && to.y < 0 && turn < 0)
    return -1;
  return 0;
}

// The largest turn at a vertex of a closed outline drawn here. Where a
// dash ends just past a vertex, its inside edge is bent back onto the next
// segment, which moves it by less than the stroke's half width times
// tan(turn / 2): at this turn, under a fifth of a pixel for a stroke of
// one and a half.
const double kMaxTurnCos = std::cos(std::numbers::pi / 6);

// A turn between a curve's pieces under which a dash's mitre there adds
// next to nothing to its stroke.
const double kSlightTurnCos = std::cos(std::numbers::pi / 12);

// Clear pixels in a row of a mask, at least this many, that split its run:
// passing over them costs compositing more than a run of its own.
constexpr int kLongClearStretch = 16;

// The most pixels a mask is across, either way: its edges are worked out
// in floats, which a longer one (a long line's, zoomed in) would leave a
// few levels of alpha off at its far end. A longer one is a general
// stroker's.
constexpr double kMaskReach = 4000;

// Lengths below this many device pixels count as none.
constexpr double kTiny = 1e-9;

// A turn (the sine of its angle) below which a mitre adds nothing to a
// pixel, and whose corner point would come out of rounding.
constexpr double kTinyTurn = 1e-6;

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
  // Each edge's direction and length once, and the inside reach of the
  // turn at each end of it.
  Point in = unit(points[0] - points[n - 1]);
  double inLength = 0;
  double inReach = 0;
  double firstReach = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point edge = points[(i + 1) % n] - points[i];
    const double edgeLength = length(edge);
    const Point out = (1 / edgeLength) * edge;
    if (dot(in, out) < kMaxTurnCos)
      return false;
    const double turn = cross(in, out);
    if (!keepsTurningOneWay(turn, side))
      return false;
    turning += std::abs(turn);
    const double reach = insideReach(in, out, halfWidth);
    if (i == 0)
      firstReach = reach;
    else if (inLength < inReach + reach)
      return false;
    in = out;
    inLength = edgeLength;
    inReach = reach;
  }
  // Turns of at most 30° sum their sines to between 0.95 and 1 times their
  // angles: once round is about 6, twice round at least 12.
  return turning <= 9 && inLength >= inReach + firstReach;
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

// Places `mask` on the whole pixels `points` lie in. False, leaving it
// empty, when they enclose no area.
bool placeOnPixelsOf(const std::vector<Point>& points, SmoothStrokeRaster::Mask& mask)
{
  // x and y side by side in a vector's lanes, each taken as std::min and
  // std::max take them: an outline has a hundred points or so, and there
  // are two masks an outline.
  using Pair = double __attribute__((vector_size(16)));
  Pair low{INFINITY, INFINITY};
  Pair high{-INFINITY, -INFINITY};
  for (const Point& p : points) {
    const Pair v{p.x, p.y};
    low = v < low ? v : low;
    high = high < v ? v : high;
  }
  const double x0 = low[0], y0 = low[1], x1 = high[0], y1 = high[1];
  if (!(x0 < x1) || !(y0 < y1))
    return false;
  mask.x0 = floorOf(x0);
  mask.y0 = floorOf(y0);
  mask.width = ceilOf(x1) - mask.x0;
  mask.height = ceilOf(y1) - mask.y0;
  return true;
}

// A point of a mask's outline in single precision, counted from the
// mask's corner: a mask is at most kMaskReach pixels across, where a float
// still places a point to a two-thousandth of a pixel (a tenth of a level
// of alpha), and its arithmetic is cheaper than a double's.
struct CellPoint {
  float x, y;
};

// Adds the signed area a line leaves in one row of cells, running from
// `x` at the row's top (or the line's start) to `nextX` at its bottom (or
// the line's end), `d` the height it spans there, signed by its direction
// of y: the part of the row left of it goes to the cells it crosses, and
// to the one after, so that a running sum along the row gives every pixel
// its area. `dSlope` is d over the line's run across the row (its sign
// times |dy/dx|), asked for only where the line crosses more than one
// cell. Rounding may leave a coordinate a hair left of the mask, which
// counts as in the first cell.
template <typename SlopeOf>
[[gnu::always_inline]] inline void accumulateRow(float* line, RowReach& reach, int row, float x, float nextX, float d,
                                                 const SlopeOf& slopeOf)
{
  const float left = std::min(x, nextX);
  const float right = std::max(x, nextX);
  // Truncating floors a coordinate of nought or more.
  const int leftCell = std::max(0, static_cast<int>(left));
  const float leftEdge = static_cast<float>(leftCell);
  if (right <= leftEdge + 1) {
    // Within one pixel: the part right of the line's mean x spills on.
    const float spill = d * (0.5f * (x + nextX) - leftEdge);
    line[leftCell] += d - spill;
    line[leftCell + 1] += spill;
    reach.note(row, leftCell, leftCell + 2);
    return;
  }
  const float dSlope = slopeOf();
  const int rightCell = static_cast<int>(right) + (right > static_cast<float>(static_cast<int>(right)));
  const float leftPart = 1 - (left - leftEdge);
  const float firstArea = 0.5f * dSlope * leftPart * leftPart;
  const float rightPart = right - static_cast<float>(rightCell - 1);
  const float lastArea = 0.5f * dSlope * rightPart * rightPart;
  line[leftCell] += firstArea;
  if (rightCell == leftCell + 2) {
    line[leftCell + 1] += d - firstArea - lastArea;
  } else {
    const float secondArea = dSlope * (leftPart + 0.5f);
    line[leftCell + 1] += secondArea - firstArea;
    for (int cell = leftCell + 2; cell < rightCell - 1; ++cell)
      line[cell] += dSlope;
    const float beforeLast = secondArea + static_cast<float>(rightCell - leftCell - 3) * dSlope;
    line[rightCell - 1] += d - beforeLast - lastArea;
  }
  line[rightCell] += lastArea;
  reach.note(row, leftCell, rightCell + 1);
}

// Adds the signed area a line leaves in each pixel of the rows it crosses
// (left of it, in its direction of y), so that running sums along a row
// give every pixel the area the outline covers of it. The cells written
// are noted in `reach`. The points lie in the mask's box, counted from
// its corner.
[[gnu::always_inline]] inline void accumulateLine(float* cells, RowReach& reach, int stride, int rows, CellPoint a,
                                                  CellPoint b)
{
  if (a.y == b.y)
    return;
  float sign = 1;
  if (a.y > b.y) {
    std::swap(a, b);
    sign = -1;
  }
  const float dxdy = (b.x - a.x) / (b.y - a.y);
  // d over the run across a row, for rows the line crosses more than one
  // cell of: worked out once, by the first such row.
  float dSlope = 0;
  const auto slopeOf = [&] {
    if (dSlope == 0)
      dSlope = sign / std::abs(dxdy);
    return dSlope;
  };
  // Truncating floors all that is not clamped.
  const int firstRow = std::max(0, static_cast<int>(a.y));
  const int lastRow = std::min(rows, static_cast<int>(b.y) + (b.y > static_cast<float>(static_cast<int>(b.y)))) - 1;
  if (firstRow > lastRow)
    return;
  float* line = cells + static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(stride);
  float x = a.x;
  if (a.y < 0)
    x -= a.y * dxdy;
  const float firstTop = std::max(static_cast<float>(firstRow), a.y);
  // Most edges of a small outline's mask lie within a row or two: the
  // rows it starts and ends in, which it may cross in part, are its own
  // cases, and those between are crossed from top to bottom. A line that
  // ends in a row ends at its own end.
  if (firstRow == lastRow) {
    const float height = std::min(static_cast<float>(firstRow + 1), b.y) - firstTop;
    accumulateRow(line, reach, firstRow, x, b.y <= static_cast<float>(firstRow + 1) ? b.x : x + dxdy * height,
                  height * sign, slopeOf);
    return;
  }
  float height = static_cast<float>(firstRow + 1) - firstTop;
  float nextX = x + dxdy * height;
  accumulateRow(line, reach, firstRow, x, nextX, height * sign, slopeOf);
  x = nextX;
  for (int row = firstRow + 1; row < lastRow; ++row) {
    line += stride;
    nextX = x + dxdy;
    accumulateRow(line, reach, row, x, nextX, sign, slopeOf);
    x = nextX;
  }
  line += stride;
  height = std::min(static_cast<float>(lastRow + 1), b.y) - static_cast<float>(lastRow);
  accumulateRow(line, reach, lastRow, x, b.y <= static_cast<float>(lastRow + 1) ? b.x : x + dxdy * height,
                height * sign, slopeOf);
}

// Whether the closed outline turns one way, once round, however sharply
// at a vertex: the stroke of such an outline is drawn here even where its
// inside offsets fold.
bool turnsOnceOneWay(const std::vector<Point>& points)
{
  const std::size_t n = points.size();
  if (n < 3)
    return false;
  int round = 0;
  int side = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point in = points[i] - points[(i + n - 1) % n];
    const Point out = points[(i + 1) % n] - points[i];
    const double turn = cross(in, out);
    // Turning straight back goes neither way.
    if (!keepsTurningOneWay(turn, side) || (turn == 0 && dot(in, out) < 0))
      return false;
    round += timesRound(in, out);
  }
  return std::abs(round) <= 1;
}

// cairo's path and stroker points: device coordinates on a grid of 1/256
// pixel, rounded to nearest.
struct GridPoint {
  std::int64_t x = 0, y = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};
// Beyond this many pixels a path is a general stroker's.
constexpr double kFarthest = 1e7;

// `v` rounded to the nearest whole number, halves to even, as
// std::nearbyint rounds in the default rounding mode, without its library
// call: a sum with 1.5 × 2^52 keeps no fraction, for any |v| under 2^51.
std::int64_t nearestWhole(double v)
{
  constexpr double kNoFraction = 6755399441055744.0;
  return static_cast<std::int64_t>((v + kNoFraction) - kNoFraction);
}

GridPoint onGrid(Point p)
{
  return {nearestWhole(p.x * 256), nearestWhole(p.y * 256)};
}
Point offGrid(GridPoint p)
{
  return {static_cast<double>(p.x) / 256, static_cast<double>(p.y) / 256};
}
Point direction(GridPoint from, GridPoint to)
{
  return unit(Point{static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y)});
}

// A cubic's control points, and its splitting in halves as cairo's
// splines split, on the grid.
struct Knots {
  GridPoint a, b, c, d;
};
GridPoint halfWay(GridPoint a, GridPoint b)
{
  return {a.x + ((b.x - a.x) >> 1), a.y + ((b.y - a.y) >> 1)};
}
// How far b and c lie from the chord a–d (squared, in grid units: 256
// times pixels, which scales every step of it by a power of two and so
// rounds it alike): a piece is drawn straight once both lie within the
// tolerance.
double chordErrorSquared(const Knots& k)
{
  const auto from = [&](GridPoint p) {
    return Point{static_cast<double>(p.x - k.a.x), static_cast<double>(p.y - k.a.y)};
  };
  Point b = from(k.b);
  Point c = from(k.c);
  if (k.a != k.d) {
    const Point chord = from(k.d);
    const double v = dot(chord, chord);
    const auto offChord = [&](Point p) {
      const double u = dot(p, chord);
      if (u <= 0)
        return p;
      if (u >= v)
        return p - chord;
      return p - (u / v) * chord;
    };
    b = offChord(b);
    c = offChord(c);
  }
  return std::max(dot(b, b), dot(c, c));
}

// Appends the faces of the cubic from `k.a` as cairo's strokers cut it:
// its start, joined to what came before, then the start of each piece
// after the first, and its end. False for a curve cairo would treat as a
// cusp or a line (a direction of nought somewhere).
bool addCurveFaces(const Knots& curve, double tolerance, std::vector<SmoothStrokeRaster::Face>& out);

// The faces of a closed path of one subpath, mapped by `toDevice`; none
// for any other path or one with a point where the path has no direction.
std::optional<std::vector<SmoothStrokeRaster::Face>> strokerFaces(const BezierPath& path,
                                                                  const AffineTransform& toDevice, double tolerance)
{
  std::vector<SmoothStrokeRaster::Face> faces;
  // Room for the few dozen faces an outline's curves are cut into at once,
  // rather than growing step by step.
  faces.reserve(std::min<std::size_t>(24 * path.elements().size(), 512));
  GridPoint start;
  GridPoint current;
  bool started = false;
  bool closed = false;
  bool far = false;
  const auto device = [&](Point p) {
    const Point d = toDevice.transformPoint(p);
    far = far || !(std::abs(d.x) <= kFarthest) || !(std::abs(d.y) <= kFarthest);
    return far ? GridPoint{} : onGrid(d);
  };
  const auto lineTo = [&](GridPoint to) {
    if (to == current)
      return;  // no direction: the stroker passes over it
    const Point d = direction(current, to);
    faces.push_back({offGrid(current), d, true});
    faces.push_back({offGrid(to), d, false});
    current = to;
  };
  for (const BezierPath::Element& e : path.elements()) {
    if (closed)
      return std::nullopt;
    switch (e.kind) {
    case PathElement::MoveTo:
      if (started)
        return std::nullopt;
      start = current = device(e.points[0]);
      started = !far;
      break;
    case PathElement::LineTo:
      if (!started)
        return std::nullopt;
      lineTo(device(e.points[0]));
      if (far)
        return std::nullopt;
      break;
    case PathElement::CurveTo: {
      if (!started)
        return std::nullopt;
      const Knots k{current, device(e.points[0]), device(e.points[1]), device(e.points[2])};
      if (far)
        return std::nullopt;
      if (k.a == k.b && k.a == k.c && k.a == k.d)
        break;
      if (!addCurveFaces(k, tolerance, faces))
        return std::nullopt;
      current = k.d;
      break;
    }
    case PathElement::ClosePath:
      if (!started)
        return std::nullopt;
      lineTo(start);
      closed = true;
      break;
    }
  }
  if (!closed || faces.size() < 3)
    return std::nullopt;
  return faces;
}

bool addCurveFaces(const Knots& curve, double tolerance, std::vector<SmoothStrokeRaster::Face>& out)
{
  const auto slope = [](GridPoint from, GridPoint to) {
    return Point{static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y)};
  };
  // The directions at the ends, from the nearest control point that is
  // not the end's own.
  Point initial = slope(curve.a, curve.b);
  if (initial == Point{})
    initial = slope(curve.a, curve.c);
  if (initial == Point{})
    initial = slope(curve.a, curve.d);
  Point final = slope(curve.c, curve.d);
  if (final == Point{})
    final = slope(curve.b, curve.d);
  if (final == Point{})
    final = slope(curve.a, curve.d);
  if (initial == Point{} || final == Point{})
    return false;
  out.push_back({offGrid(curve.a), unit(initial), true});
  GridPoint last = curve.a;
  bool ok = true;
  const double toleranceSquared = tolerance * tolerance * (256 * 256);
  // Split in halves until each piece is flat: each piece's start is a
  // face, in the direction of its second control point.
  const auto split = [&](auto&& self, Knots s1, int depth) -> void {
    if (depth >= 24 || chordErrorSquared(s1) < toleranceSquared) {
      if (s1.a == last)
        return;
      const Point d = slope(s1.a, s1.b);
      if (d == Point{}) {
        ok = false;
        return;
      }
      out.push_back({offGrid(s1.a), unit(d), false});
      last = s1.a;
      return;
    }
    const GridPoint ab = halfWay(s1.a, s1.b);
    const GridPoint bc = halfWay(s1.b, s1.c);
    const GridPoint cd = halfWay(s1.c, s1.d);
    const GridPoint abbc = halfWay(ab, bc);
    const GridPoint bccd = halfWay(bc, cd);
    const GridPoint middle = halfWay(abbc, bccd);
    self(self, Knots{s1.a, ab, abbc, middle}, depth + 1);
    self(self, Knots{middle, bccd, cd, s1.d}, depth + 1);
  };
  split(split, curve, 0);
  out.push_back({offGrid(curve.d), unit(final), false});
  return ok;
}

// Which way a closed polygon turns, +1 or -1, when it turns that way only
// (or goes straight on) and once round; 0 for any other.
int convexWay(std::span<const Point> polygon)
{
  const std::size_t n = polygon.size();
  int way = 0;
  int round = 0;
  Point in{};
  bool haveIn = false;
  Point firstEdge{};
  for (std::size_t i = 0; i <= n; ++i) {
    const Point edge = polygon[(i + 1) % n] - polygon[i % n];
    if (length(edge) <= kTiny)
      continue;
    if (!haveIn) {
      in = edge;
      firstEdge = edge;
      haveIn = true;
      continue;
    }
    const double turn = cross(in, edge);
    // Turns of rounding's size go either way without folding anything;
    // turning straight back folds.
    if (std::abs(turn) > kTinyTurn * length(in) * length(edge)) {
      const int thisWay = turn > 0 ? 1 : -1;
      if (way != 0 && thisWay != way)
        return 0;
      way = thisWay;
    } else if (dot(in, edge) < 0) {
      return 0;
    }
    round += timesRound(in, edge);
    in = edge;
  }
  if (haveIn) {
    const double turn = cross(in, firstEdge);
    if (std::abs(turn) > kTinyTurn * length(in) * length(firstEdge)) {
      if (way != 0 && (turn > 0 ? 1 : -1) != way)
        return 0;
    } else if (dot(in, firstEdge) < 0) {
      return 0;
    }
    round += timesRound(in, firstEdge);
  }
  return std::abs(round) == 1 ? way : 0;
}

// Cuts the small loops out of a closed polygon where it crosses itself
// within a few edges (an offset folding at a sharp turn): the edges that
// cross are joined where they cross.
void cutFolds(std::vector<Point>& polygon)
{
  constexpr std::size_t kReach = 8;  // edges back a loop may reach
  thread_local std::vector<Point> kept;
  kept.clear();
  for (const Point& p : polygon) {
    kept.push_back(p);
    const std::size_t n = kept.size();
    if (n < 4)
      continue;
    // The newest edge against those before it but its neighbour.
    const Point a = kept[n - 2];
    const Point b = kept[n - 1];
    for (std::size_t k = n - 3; k-- > 0 && k + kReach + 3 >= n;) {
      const Point c = kept[k];
      const Point d = kept[k + 1];
      const double denominator = cross(b - a, d - c);
      if (denominator == 0)
        continue;
      const double t = cross(c - a, d - c) / denominator;
      const double u = cross(c - a, b - a) / denominator;
      if (t > 0 && t < 1 && u > 0 && u < 1) {
        const Point crossing = a + t * (b - a);
        kept.resize(k + 1);
        kept.push_back(crossing);
        kept.push_back(b);
        break;
      }
    }
  }
  polygon.swap(kept);
}

// The sharpest turn from a piece to a curve's start drawn here.
const double kMostCornerTurnCos = std::cos(std::numbers::pi / 3);

// Whether cairo's stroker would round a sharp turn inside a curve: a
// piece of curve that turns further than its tolerance allows for (judged
// at the half line width in user units), as a flat oval's tip can be
// when it is under a pixel. Its rounding is left to it.
bool hasCusp(const std::vector<SmoothStrokeRaster::Face>& faces, double tolerance, double userHalfWidth)
{
  double cusp = 1 - tolerance / userHalfWidth;
  cusp = 2 * cusp * cusp - 1;
  const std::size_t n = faces.size();
  for (std::size_t i = 1; i < n; ++i)
    if (!faces[i].join && dot(faces[i - 1].direction, faces[i].direction) < cusp)
      return true;
  // Where a curve starts, a dash turns from the piece before to the
  // curve's direction and on to its first piece: past 60 degrees (a tip
  // a pixel or so across) cairo's corners there no longer come out as
  // the pieces here are mitred.
  for (std::size_t i = 0; i < n; ++i) {
    if (!faces[i].join)
      continue;
    const Point at = faces[i].at;
    const Point before = faces[(i + n - 2) % n].at;
    const Point after = faces[(i + 1) % n].at;
    if (length(at - before) > kTiny && dot(unit(at - before), faces[i].direction) < kMostCornerTurnCos)
      return true;
    if (length(after - at) > kTiny && dot(faces[i].direction, unit(after - at)) < kMostCornerTurnCos)
      return true;
  }
  return false;
}

// The box of an outline's points, in device pixels.
struct PointBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PointBox boxOf(const std::vector<Point>& points)
{
  PointBox box{points.front().x, points.front().y, points.front().x, points.front().y};
  for (const Point& p : points) {
    box.x0 = std::min(box.x0, p.x);
    box.x1 = std::max(box.x1, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

// Whether the stroke of an outline in `box` has a mask of at most
// `maxPixels`, at most kMaskReach pixels across, well within int
// coordinates.
bool fitsMask(const PointBox& box, double halfWidth, double maxPixels)
{
  const double reach = 2 * halfWidth + 2;
  const double width = box.x1 - box.x0 + 2 * reach;
  const double height = box.y1 - box.y0 + 2 * reach;
  return width * height <= maxPixels && width <= kMaskReach && height <= kMaskReach && std::abs(box.x0) <= 1e7 &&
         std::abs(box.x1) <= 1e7 && std::abs(box.y0) <= 1e7 && std::abs(box.y1) <= 1e7;
}

// Whether a line 2 × `halfWidth` wide is at most half the longer side of
// an outline in `box`.
bool isNarrowFor(const PointBox& box, double halfWidth)
{
  return 4 * halfWidth <= std::max(box.x1 - box.x0, box.y1 - box.y0);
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
  const double miter = path.miterLimit();
  const bool allCurves =
      std::ranges::all_of(path.elements(), [](const BezierPath::Element& e) { return e.kind != PathElement::LineTo; });
  const bool mitred = path.lineJoinStyle() == LineJoin::Miter && std::isfinite(miter) && miter >= 1;
  // An outline of curves alone is flattened once, as cairo's strokers
  // flatten it, gentle or sharp: its offsets and its dashes' ends then
  // lie where cairo's do. Along a flattening of its own, a dash's end of
  // a line three pixels wide or more came out tens of levels off.
  if (allCurves && mitred)
    if (std::optional<SmoothStrokeRaster> raster = ofStrokerPieces(path, toDevice, tolerance, maxPixels))
      return raster;
  auto shape = flattened(path, toDevice, tolerance);
  if (!shape)
    return std::nullopt;
  auto& [points, closed] = *shape;
  std::vector<Face> faces;
  if (closed && !isSmoothConvexLoop(points, halfWidth)) {
    // Sharp somewhere: cut up as cairo's strokers cut it, if it is all
    // curves (a polygon's corners are a general stroker's), its turns are
    // mitred as the pieces here are, and no curve turns so sharply
    // between its pieces that cairo would round it.
    // A line more than a few pixels wide and wider than that turns round
    // a small outline's tips otherwise than the pieces cut here.
    if (!allCurves || !mitred || !turnsOnceOneWay(points) || (halfWidth > 2 && !isNarrowFor(boxOf(points), halfWidth)))
      return std::nullopt;
    std::optional<std::vector<Face>> cut = strokerFaces(path, toDevice, tolerance);
    if (!cut || hasCusp(*cut, tolerance, width / 2))
      return std::nullopt;
    faces = std::move(*cut);
  } else if (!closed && points.size() != 2) {
    return std::nullopt;
  }
  if (!fitsMask(boxOf(points), halfWidth, maxPixels))
    return std::nullopt;
  SmoothStrokeRaster raster(std::move(points), closed, halfWidth, scale);
  raster.faces_ = std::move(faces);
  raster.miterLimit_ = path.miterLimit();
  return raster;
}

std::optional<SmoothStrokeRaster> SmoothStrokeRaster::ofStrokerPieces(const BezierPath& path,
                                                                      const AffineTransform& toDevice, double tolerance,
                                                                      double maxPixels)
{
  std::optional<std::vector<Face>> faces = strokerFaces(path, toDevice, tolerance);
  if (!faces || hasCusp(*faces, tolerance, path.lineWidth() / 2))
    return std::nullopt;
  std::vector<Point> points;
  points.reserve(faces->size());
  for (const Face& f : *faces)
    if (points.empty() || length(f.at - points.back()) > kTiny)
      points.push_back(f.at);
  while (points.size() > 1 && length(points.back() - points.front()) <= kTiny)
    points.pop_back();
  const TransformStruct& m = toDevice.transformStruct();
  const double scale = std::sqrt(std::abs(m.m11 * m.m22 - m.m12 * m.m21));
  const double halfWidth = path.lineWidth() * scale / 2;
  // A line more than four pixels wide and wider than half the outline's
  // longer side turns round a small outline's tips otherwise than the
  // pieces cut here: such an outline is cairo's stroker's. A gently
  // turning outline turns once round one way.
  const bool gentle = isSmoothConvexLoop(points, halfWidth);
  if (!gentle && !turnsOnceOneWay(points))
    return std::nullopt;
  const PointBox box = boxOf(points);
  if ((halfWidth > 2 && !isNarrowFor(box, halfWidth)) || !fitsMask(box, halfWidth, maxPixels))
    return std::nullopt;
  SmoothStrokeRaster raster(std::move(points), true, halfWidth, scale);
  raster.faces_ = std::move(*faces);
  raster.gentle_ = gentle;
  raster.miterLimit_ = path.miterLimit();
  return raster;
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
  if (!faces_.empty())
    return foldedSolid();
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
  if (!faces_.empty())
    return foldedDashed(dash);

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

namespace {

// Turns cells [x, x + 4) of a row into the alpha of their pixels: the
// running sum from `carried` (in every lane) on, the area covered whichever
// way round the edges wind, up to the whole pixel, as one level in 255,
// the first pixel's in the lowest byte. Clears the cells and carries the
// sum on.
#if defined(__SSE2__)
[[gnu::always_inline]] inline std::uint32_t sumFour(float* cells, __m128& carried)
{
  // Each cell plus the one before, then plus the two before those, then
  // plus all before the four.
  __m128 v = _mm_loadu_ps(cells);
  _mm_storeu_ps(cells, _mm_setzero_ps());
  v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
  v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
  v = _mm_add_ps(v, carried);
  carried = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 area = _mm_min_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), v), _mm_set1_ps(1));
  __m128i alpha = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(area, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
  alpha = _mm_packs_epi32(alpha, alpha);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(alpha, alpha)));
}
#endif

// Turns cells [x, last) of a row, four at a time while four are left, into
// the alpha of their pixels (as sumFour), moving `x` past them; answers
// the sum.
float sumFourAtATime(float* line, std::uint8_t* out, int& x, int last, float sum)
{
#if defined(__SSE2__)
  __m128 carried = _mm_set1_ps(sum);
  for (; x + 4 <= last; x += 4) {
    const std::uint32_t four = sumFour(line + x, carried);
    std::memcpy(out + x, &four, sizeof four);
  }
  return _mm_cvtss_f32(carried);
#else
  (void)line;
  (void)out;
  (void)x;
  (void)last;
  return sum;
#endif
}

}  // namespace

SmoothStrokeRaster::Mask SmoothStrokeRaster::maskOf(const Outline& outline) const
{
  Mask mask;
  if (!placeOnPixelsOf(outline.points, mask))
    return mask;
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
  // Each contour's edges in one pass over its points, each point counted
  // from the mask's corner once.
  const double originX = mask.x0;
  const double originY = mask.y0;
  const auto cellPoint = [&](const Point& p) {
    return CellPoint{static_cast<float>(p.x - originX), static_cast<float>(p.y - originY)};
  };
  std::size_t contourStart = 0;
  for (const std::size_t contourEnd : outline.ends) {
    if (contourEnd > contourStart) {
      const CellPoint first = cellPoint(outline.points[contourStart]);
      CellPoint from = first;
      for (std::size_t i = contourStart + 1; i < contourEnd; ++i) {
        const CellPoint to = cellPoint(outline.points[i]);
        accumulateLine(cells.data(), reach, cellStride, mask.height, from, to);
        from = to;
      }
      accumulateLine(cells.data(), reach, cellStride, mask.height, from, first);
    }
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
    std::uint8_t cover = 0;
    int x = std::max(begin, 0);
    int runStart = x;
    const int last = std::min(end, mask.width);
    // A narrow row (beside a slanted line, or where a ring is all edge)
    // holds no long clear stretch: its sums are taken four at a time.
    // Each cell is cleared as it is read.
    if (last - x < 2 * kLongClearStretch) {
      sum = sumFourAtATime(line, out, x, last, sum);
      for (; x < last; ++x) {
        sum += line[x];
        line[x] = 0;
        out[x] = coverOf(sum);
      }
    }
    while (x < last) {
      // Where nothing is covered and no edge passes (inside a ring) the
      // row stays clear: passed over, and a long stretch of it is left
      // out of the runs, so that compositing passes over it too.
      if (cover == 0 && line[x] == 0) {
        // Four cells at a time while all four are clear (an added 0 is
        // +0 or -0, whose bits the OR passes on).
        int clearEnd = x + 1;
        for (; clearEnd + 4 <= last; clearEnd += 4) {
          std::uint32_t four[4];
          std::memcpy(four, line + clearEnd, sizeof four);
          if (((four[0] | four[1] | four[2] | four[3]) & 0x7fffffff) != 0)
            break;
        }
        while (clearEnd < last && line[clearEnd] == 0)
          ++clearEnd;
        if (clearEnd - x >= kLongClearStretch) {
          if (runStart < x)
            mask.runs.push_back({row, runStart, x});
          runStart = clearEnd;
        }
        x = clearEnd;
        continue;
      }
#if defined(__SSE2__)
      // Four at a time, which may pass a few cells into a clear stretch.
      if (x + 4 <= last) {
        __m128 carried = _mm_set1_ps(sum);
        const std::uint32_t four = sumFour(line + x, carried);
        std::memcpy(out + x, &four, sizeof four);
        sum = _mm_cvtss_f32(carried);
        cover = static_cast<std::uint8_t>(four >> 24);
        x += 4;
        continue;
      }
#endif
      sum += line[x];
      line[x] = 0;
      cover = coverOf(sum);
      out[x] = cover;
      ++x;
    }
    if (const std::uint8_t rest = coverOf(sum); rest != 0 && x < mask.width) {
      std::fill(out + x, out + mask.width, rest);
      x = mask.width;
    }
    if (runStart < x)
      mask.runs.push_back({row, runStart, x});
    // What spilled past the last pixel.
    for (int spill = mask.width; spill < end; ++spill)
      line[spill] = 0;
  }
  cellsInUse = false;
  return mask;
}

namespace {

// cairo's scan converter samples each row of pixels on this many lines,
// exactly along them.
constexpr int kSampleRows = 15;
constexpr int kWholeCell = 256 * kSampleRows;
// Added to x before truncating and taken off after, so that truncating
// floors: a mask's x lies well within it.
constexpr std::int32_t kRoundingBias = 1 << 28;

// Where an edge crosses a sample line, in 1/256 pixel, and which way: x
// doubled, plus one where the edge goes down. Sorting these sorts by x;
// crossings at one x come out in either order, which changes no pixel, as
// a span cut in two at a point covers its cells as the whole one does.
using Crossing = std::int32_t;

constexpr Crossing crossingAt(std::int32_t x, bool down) { return x * 2 + (down ? 1 : 0); }
constexpr std::int32_t xOf(Crossing c) { return c >> 1; }
constexpr std::int32_t windingOf(Crossing c) { return (c & 1) * 2 - 1; }

// An edge that crosses sample lines [first, end).
struct SampledEdge {
  Point a, b;
  int first, end;
};

}  // namespace

// The coverage of closed polygons under the non-zero rule: a point is
// inside where they wind round it any number of times but nought, so that
// pieces overlapping with the same sign, or an outline folding over
// itself, still cover it once. Each pixel's alpha is the part of its
// sample lines inside, as cairo's scan converter gives it.
SmoothStrokeRaster::Mask SmoothStrokeRaster::windingMaskOf(const Outline& outline)
{
  Mask mask;
  if (!placeOnPixelsOf(outline.points, mask))
    return mask;
  const int lines = mask.height * kSampleRows;

  // The crossings of each sample line, found in two passes: how many,
  // then where. Kept per thread, as masks are made by the thousand.
  thread_local std::vector<std::int32_t> firstOfLine;
  thread_local std::vector<Crossing> crossings;
  thread_local std::vector<SampledEdge> edges;
  firstOfLine.assign(static_cast<std::size_t>(lines) + 2, 0);
  edges.clear();
  const Point origin{static_cast<double>(mask.x0), static_cast<double>(mask.y0)};
  // The edges that cross a sample line: those from a to b cross the lines
  // [first, end) whose middle lies in [top, bottom).
  std::size_t start = 0;
  for (const std::size_t contourEnd : outline.ends) {
    for (std::size_t i = start; i < contourEnd; ++i) {
      const Point a = outline.points[i];
      const Point b = outline.points[i + 1 < contourEnd ? i + 1 : start];
      if (a.y == b.y)
        continue;
      const double top = (std::min(a.y, b.y) - origin.y) * kSampleRows - 0.5;
      const double bottom = (std::max(a.y, b.y) - origin.y) * kSampleRows - 0.5;
      const int first = std::clamp(ceilOf(top), 0, lines);
      const int end = std::clamp(ceilOf(bottom), 0, lines);
      if (first < end) {
        edges.push_back({a, b, first, end});
        ++firstOfLine[static_cast<std::size_t>(first) + 1];
        --firstOfLine[static_cast<std::size_t>(end) + 1];
      }
    }
    start = contourEnd;
  }
  // Each line's count, summed from the changes, then where its crossings
  // start.
  std::int32_t count = 0;
  std::int32_t total = 0;
  for (int line = 0; line <= lines; ++line) {
    count += firstOfLine[static_cast<std::size_t>(line) + 1];
    firstOfLine[static_cast<std::size_t>(line) + 1] = total;
    total += count;
  }
  crossings.resize(static_cast<std::size_t>(total));
  // firstOfLine[line + 1] moves along line's crossings as they are found,
  // ending where the next line's start.
  for (const auto& [a, b, first, end] : edges) {
    const bool down = a.y < b.y;
    // x in 1/256 pixel at each line's middle, a step of the line apart;
    // a half added so that truncating rounds.
    const double step = (b.x - a.x) / (b.y - a.y) * (256.0 / kSampleRows);
    double x = (a.x + ((first + 0.5) / kSampleRows + origin.y - a.y) * ((b.x - a.x) / (b.y - a.y)) - origin.x) * 256 +
               0.5 + kRoundingBias;
    std::int32_t* next = firstOfLine.data() + first + 1;
    for (int line = first; line < end; ++line, x += step)
      crossings[static_cast<std::size_t>((*next++)++)] = crossingAt(static_cast<std::int32_t>(x) - kRoundingBias, down);
  }

  // Each row's coverage in 1/(256 × 15) of a pixel: partial cells, and
  // whole ones as steps of a running sum.
  const int cellCount = mask.width + 2;
  thread_local std::vector<std::int32_t> partial;
  thread_local std::vector<std::int32_t> steps;
  partial.assign(static_cast<std::size_t>(cellCount), 0);
  steps.assign(static_cast<std::size_t>(cellCount), 0);
  mask.stride = (static_cast<std::size_t>(mask.width) + 3) & ~std::size_t{3};
  mask.alpha.assign(mask.stride * static_cast<std::size_t>(mask.height), 0);
  mask.runs.reserve(static_cast<std::size_t>(mask.height));
  const std::int32_t right = mask.width * 256;
  int touchedFrom = cellCount;
  int touchedTo = 0;
  // Where the outline winds round [from, to) of a line, or none; inlined
  // in the lines' loop, which it is most of.
  const auto addSpan = [&](std::int32_t from, std::int32_t to) __attribute__((always_inline)) {
    from = std::clamp(from, 0, right);
    to = std::clamp(to, 0, right);
    if (from >= to)
      return;
    // Covered from `from` on, and uncovered from `to` on: the two ends'
    // shares of a cell they both lie in make up the span's length.
    const int first = from >> 8;
    const int last = to >> 8;
    partial[static_cast<std::size_t>(first)] += 256 - (from & 255);
    steps[static_cast<std::size_t>(first) + 1] += 256;
    partial[static_cast<std::size_t>(last)] -= 256 - (to & 255);
    steps[static_cast<std::size_t>(last) + 1] -= 256;
    touchedFrom = std::min(touchedFrom, first);
    touchedTo = std::max(touchedTo, last + 1);
  };
  // Line `line`'s crossings start where the one before's end, the first
  // line's at nought.
  const auto crossingsFrom = [&](int line) { return crossings.data() + firstOfLine[static_cast<std::size_t>(line)]; };
  for (int row = 0; row < mask.height; ++row) {
    touchedFrom = cellCount;
    touchedTo = 0;
    // A dash's gaps leave rows no edge crosses.
    if (crossingsFrom(row * kSampleRows) == crossingsFrom((row + 1) * kSampleRows))
      continue;
    for (int line = row * kSampleRows; line < (row + 1) * kSampleRows; ++line) {
      Crossing* begin = crossingsFrom(line);
      Crossing* end = crossingsFrom(line + 1);
      // Closed contours cross each line as often one way as the other, so
      // a line crossed twice is covered between the two.
      if (end - begin == 2) {
        addSpan(xOf(std::min(begin[0], begin[1])), xOf(std::max(begin[0], begin[1])));
      } else if (end - begin == 4) {
        // Most often four (an outline's ring), in any order: sorted
        // without branches.
        const auto order = [](Crossing& low, Crossing& high) {
          const Crossing least = std::min(low, high);
          high = std::max(low, high);
          low = least;
        };
        order(begin[0], begin[1]);
        order(begin[2], begin[3]);
        order(begin[0], begin[2]);
        order(begin[1], begin[3]);
        order(begin[1], begin[2]);
        // Covered from the first to the last, unless the first two wind
        // opposite ways and close a span between them.
        if (((begin[0] ^ begin[1]) & 1) != 0) {
          addSpan(xOf(begin[0]), xOf(begin[1]));
          addSpan(xOf(begin[2]), xOf(begin[3]));
        } else {
          addSpan(xOf(begin[0]), xOf(begin[3]));
        }
      } else {
        for (Crossing* c = begin + 1; c < end; ++c) {
          const Crossing moving = *c;
          Crossing* d = c;
          for (; d > begin && d[-1] > moving; --d)
            d[0] = d[-1];
          *d = moving;
        }
        std::int32_t winding = 0;
        std::int32_t spanStart = 0;
        for (const Crossing* c = begin; c < end; ++c) {
          const std::int32_t before = winding;
          winding += windingOf(*c);
          if (before == 0)
            spanStart = xOf(*c);
          else if (winding == 0)
            addSpan(spanStart, xOf(*c));
        }
      }
    }
    // A row no span reached was not written to.
    if (touchedFrom >= touchedTo)
      continue;
    const int touchedEnd = touchedTo;
    touchedTo = std::min(touchedTo, mask.width);
    std::uint8_t* out = mask.alpha.data() + static_cast<std::size_t>(row) * mask.stride;
    std::int32_t whole = 0;
    for (int x = touchedFrom; x < touchedTo; ++x) {
      whole += steps[static_cast<std::size_t>(x)];
      const std::int32_t covered = std::min(kWholeCell, whole + partial[static_cast<std::size_t>(x)]);
      out[x] = static_cast<std::uint8_t>((covered * 255 + kWholeCell / 2) / kWholeCell);
    }
    std::fill(partial.begin() + touchedFrom, partial.begin() + touchedEnd + 1, 0);
    std::fill(steps.begin() + touchedFrom, steps.begin() + touchedEnd + 1, 0);
    mask.runs.push_back({row, touchedFrom, touchedTo});
  }
  return mask;
}

// cairo's solid stroke of a curved outline: the offsets along the
// curves' normals at each face, as two closed contours, the left one along
// the path and the right one against it; where the path turns sharply,
// between its curves or inside one, the outer contour is mitred and the
// inner one passes through the turn's point.
SmoothStrokeRaster::Mask SmoothStrokeRaster::foldedSolid() const
{
  thread_local Outline outline;
  thread_local std::vector<Point> right;
  outline.clear();
  right.clear();
  const std::size_t n = faces_.size();
  // Each face's offset once: the one a face goes out with is the next
  // one's coming in.
  const Face* before = &faces_[n - 1];
  Point inNormal = halfWidth_ * leftNormal(before->direction);
  for (const Face& out : faces_) {
    const Face& in = *before;
    const Point outNormal = halfWidth_ * leftNormal(out.direction);
    // cairo joins faces whose offsets differ on its grid.
    const auto sameFace = [&] {
      return onGrid(in.at + inNormal) == onGrid(out.at + outNormal) &&
             onGrid(in.at - inNormal) == onGrid(out.at - outNormal);
    };
    if (out.join && !sameFace()) {
      const double inDotOut = dot(in.direction, out.direction);
      const double turn = cross(in.direction, out.direction);
      // The outer side is the left one when the path turns right.
      const double side = turn > 0 ? -1 : 1;
      std::vector<Point>& outer = side > 0 ? outline.points : right;
      std::vector<Point>& inner = side > 0 ? right : outline.points;
      const Point inOuter = in.at + side * inNormal;
      const Point outOuter = out.at + side * outNormal;
      if (std::abs(turn) > kTinyTurn && 2 <= miterLimit_ * miterLimit_ * (1 + inDotOut)) {
        // Where the outer offsets of the two meet.
        const double along = cross(outOuter - inOuter, out.direction) / turn;
        outer.push_back(inOuter + along * in.direction);
      }
      outer.push_back(outOuter);
      inner.push_back(in.at);
      inner.push_back(out.at - side * outNormal);
    }
    outline.points.push_back(out.at + outNormal);
    right.push_back(out.at - outNormal);
    inNormal = outNormal;
    before = &out;
  }
  outline.close();
  // Against the path, so that both are wound alike.
  outline.points.insert(outline.points.end(), right.rbegin(), right.rend());
  outline.close();
  // Where the inner offset does not fold (nor cross the outer one), the
  // stroke is the ring between two convex contours wound against each
  // other, whose exact areas cost a third of sampling them.
  if (gentle_)
    return maskOf(outline);
  const std::span<const Point> outer(outline.points.data(), outline.ends[0]);
  const std::span<const Point> inner(outline.points.data() + outline.ends[0], outline.ends[1] - outline.ends[0]);
  const int outerWay = convexWay(outer);
  const int innerWay = convexWay(inner);
  if (outerWay != 0 && innerWay == -outerWay)
    return maskOf(outline);
  // Where the inner offset folds at a sharp tip it makes a small loop,
  // which lies in the stroke: without it, it is the hole's edge.
  if (outerWay != 0) {
    thread_local std::vector<Point> hole;
    hole.assign(inner.begin(), inner.end());
    // Started away from the path's start, at a tip of an oval.
    std::rotate(hole.begin(), hole.begin() + static_cast<std::ptrdiff_t>(hole.size() / 4), hole.end());
    cutFolds(hole);
    if (convexWay(hole) == -outerWay) {
      outline.points.resize(outline.ends[0]);
      outline.points.insert(outline.points.end(), hole.begin(), hole.end());
      outline.ends[1] = outline.points.size();
      return maskOf(outline);
    }
  }
  return windingMaskOf(outline);
}

// cairo's dashed stroke of a curved outline: its faces joined by straight
// pieces, each dash a box along each piece it covers and a mitre (or a
// bevel past the limit) at each point it turns, in 1/256 pixel as cairo
// steps its dashes.
SmoothStrokeRaster::Mask SmoothStrokeRaster::foldedDashed(std::span<const double> dash) const
{
  // Each dash as the steps it takes: straight pieces, and faces of no
  // length where it turns to a curve's direction. Dashes one after
  // another, the i-th ending at dashEnds[i]; the first one apart, as the
  // last runs on into it where both are on at the path's start.
  thread_local std::vector<Step> steps, firstSteps;
  thread_local std::vector<std::size_t> dashEnds;
  steps.clear();
  firstSteps.clear();
  dashEnds.clear();
  std::size_t dashStart = 0;
  const auto endDash = [&] {
    if (steps.size() > dashStart)
      dashEnds.push_back(steps.size());
    dashStart = steps.size();
  };

  // The straight pieces between faces, those of nought length left out,
  // and where a curve starts: there cairo turns a dash that is on to the
  // curve's direction before its first piece, in two joins.
  struct Corner {
    GridPoint at;
    bool curveStart = false;
    Point direction;  // the curve's, at its start
  };
  thread_local std::vector<Corner> corners;
  corners.clear();
  for (const Face& f : faces_) {
    const GridPoint p = onGrid(f.at);
    if (corners.empty() || corners.back().at != p)
      corners.push_back({p, false, {}});
    if (f.join)
      corners.back() = {p, true, f.direction};
  }
  while (corners.size() > 1 && corners.back().at == corners.front().at)
    corners.pop_back();
  if (corners.size() < 2)
    return {};

  // The dash in user units, stepped as cairo steps it.
  const double slack = 1.0 / 512;
  std::size_t index = 0;
  bool on = true;
  double dashLeft = dash[0] / scale_;
  bool hasCurrent = false;  // the dash on goes on from the last step
  bool hasFirst = false;
  bool firstOpen = false;  // the dash being drawn is the first
  Point firstAt;
  const auto continueWith = [&](const Step& step) {
    if (!hasCurrent) {
      endDash();
      if (!hasFirst) {
        hasFirst = true;
        firstOpen = true;
        firstAt = step.from;
      }
    }
    steps.push_back(step);
    steps.back().extent = length(step.to - step.from);
    hasCurrent = true;
  };
  const auto capDash = [&] {
    if (firstOpen) {
      firstSteps.assign(steps.begin() + static_cast<std::ptrdiff_t>(dashStart), steps.end());
      steps.resize(dashStart);
      firstOpen = false;
    } else {
      endDash();
    }
    hasCurrent = false;
  };
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GridPoint a = corners[i].at;
    const GridPoint b = corners[(i + 1) % n].at;
    if (on && corners[i].curveStart)
      continueWith({offGrid(a), offGrid(a), corners[i].direction});
    const Point delta{static_cast<double>(b.x - a.x) / 256, static_cast<double>(b.y - a.y) / 256};
    const double deltaLength = std::sqrt(dot(delta, delta));
    const Point along = (1 / deltaLength) * delta;
    const double length = deltaLength / scale_;
    double remaining = length;
    Point from = offGrid(a);
    while (remaining > 0) {
      const double step = std::min(dashLeft, remaining);
      remaining -= step;
      const double done = (length - remaining) / length;
      const Point to = offGrid({a.x + nearestWhole(delta.x * done * 256), a.y + nearestWhole(delta.y * done * 256)});
      if (on) {
        continueWith({from, to, along});
        if (remaining > 0)
          capDash();
      } else if (hasCurrent) {
        capDash();
      }
      dashLeft -= step;
      if (dashLeft < slack) {
        index = (index + 1) % dash.size();
        on = !on;
        dashLeft = dash[index] / scale_;
      }
      from = to;
    }
    // A dash that starts right at the corner still turns it.
    if (on && !hasCurrent)
      continueWith({offGrid(b), offGrid(b), along});
  }
  // The last dash runs on into the first where both are on at the start;
  // one on all the way round turns back into its own start.
  bool wholeLoop = false;
  if (hasCurrent && hasFirst && firstAt == offGrid(corners.front().at)) {
    if (firstOpen) {
      wholeLoop = true;
      steps.push_back({firstAt, firstAt, steps[dashStart].direction});
    } else {
      steps.insert(steps.end(), firstSteps.begin(), firstSteps.end());
      firstSteps.clear();
    }
  }
  endDash();
  steps.insert(steps.end(), firstSteps.begin(), firstSteps.end());
  endDash();

  // A dash on all the way round an outline that turns by little between
  // its pieces is its solid stroke. Where they turn further (a small
  // circle), cairo mitres the dash's turns, which its solid stroke does
  // not, and the dash is sampled as it is.
  if (wholeLoop && gentle_ &&
      std::ranges::all_of(faces_, [&, previous = faces_.back().direction](const Face& f) mutable {
        const bool slight = dot(previous, f.direction) >= kSlightTurnCos;
        previous = f.direction;
        return slight;
      }))
    return foldedSolid();
  thread_local Outline outline;
  if (!wholeLoop && exactDashOutline(steps, dashEnds, outline))
    return maskOf(outline);
  sampledDashOutline(steps, dashEnds, outline);
  return windingMaskOf(outline);
}

// Where two steps meet, the corner of their outer offsets, if cairo mitres
// it; `side` is +1 when the outer side is the left one.
std::optional<Point> SmoothStrokeRaster::miterOf(const Step& in, const Step& out, double side) const
{
  const double turn = cross(in.direction, out.direction);
  const double inDotOut = dot(in.direction, out.direction);
  if (!(std::abs(turn) > kTinyTurn) || !(2 <= miterLimit_ * miterLimit_ * (1 + inDotOut)))
    return std::nullopt;
  const Point inOuter = in.to + side * halfWidth_ * leftNormal(in.direction);
  const Point outOuter = out.from + side * halfWidth_ * leftNormal(out.direction);
  const double along = cross(outOuter - inOuter, out.direction) / turn;
  return inOuter + along * in.direction;
}

// Each dash as one contour, as cairo's stroker writes its edges: one side
// along it through the mitres, the other back through the points it turns
// at, so that where its boxes overlap (inside a turn) the overlap counts
// with the same sign and stays covered under the non-zero rule.
void SmoothStrokeRaster::sampledDashOutline(const std::vector<Step>& steps, const std::vector<std::size_t>& dashEnds,
                                            Outline& outline) const
{
  thread_local std::vector<Point> left, right;
  outline.clear();
  std::size_t start = 0;
  for (const std::size_t end : dashEnds) {
    left.clear();
    right.clear();
    for (std::size_t k = start; k < end; ++k) {
      const Step& step = steps[k];
      if (k > start) {
        const Step& before = steps[k - 1];
        const double turn = cross(before.direction, step.direction);
        if (turn != 0 || dot(before.direction, step.direction) <= 0) {
          // The outer side is the left one when the path turns right.
          const double side = turn > 0 ? -1 : 1;
          if (const std::optional<Point> miter = miterOf(before, step, side))
            (side > 0 ? left : right).push_back(*miter);
          (side > 0 ? right : left).push_back(step.from);
        }
      }
      const Point offset = halfWidth_ * leftNormal(step.direction);
      left.push_back(step.from + offset);
      left.push_back(step.to + offset);
      right.push_back(step.from - offset);
      right.push_back(step.to - offset);
    }
    outline.points.insert(outline.points.end(), left.begin(), left.end());
    outline.points.insert(outline.points.end(), right.rbegin(), right.rend());
    outline.close();
    start = end;
  }
}

// Each dash as its exact outline: the outer side through the mitres, the
// inner one through the corners of the pieces' inner offsets. False where
// an inner offset folds (a piece shorter than its corners take inside) or
// the dash turns both ways, for the sampled contours.
bool SmoothStrokeRaster::exactDashOutline(const std::vector<Step>& steps, const std::vector<std::size_t>& dashEnds,
                                          Outline& outline) const
{
  thread_local std::vector<Point> outer, inner;
  outline.clear();
  // The side the outline turns to: +1 left.
  double turning = 0;
  for (std::size_t i = 1; i < faces_.size(); ++i)
    turning += cross(faces_[i - 1].direction, faces_[i].direction);
  const double loopSide = turning > 0 ? 1 : -1;
  // Outer offsets lie against the turn, inner ones with it.
  const double outerSide = -loopSide;
  // Whether the k-th of steps [.., end) is the last of some length.
  const auto isLastPiece = [&steps](std::size_t k, std::size_t end) {
    for (std::size_t i = k + 1; i < end; ++i)
      if (steps[i].extent > kTiny)
        return false;
    return true;
  };
  std::size_t start = 0;
  for (const std::size_t end : dashEnds) {
    outer.clear();
    inner.clear();
    const Step* lastPiece = nullptr;   // the last step of some length
    const Step* firstPiece = nullptr;  // the first
    double lastReach = 0;              // of its length, taken by its corner at the start
    bool endsInside = false;           // its inner side ends in the piece before's box
    bool mitred = false;               // the outer side turned to this step at a mitre
    for (std::size_t k = start; k < end; ++k) {
      const Step& step = steps[k];
      if (k > start) {
        const Step& before = steps[k - 1];
        const double turn = cross(before.direction, step.direction);
        if (turn * loopSide < -kTinyTurn || (turn == 0 && dot(before.direction, step.direction) <= 0))
          return false;
        if (turn != 0)
          if (const std::optional<Point> miter = miterOf(before, step, outerSide)) {
            // The offsets' ends either side of a mitre lie on the edges to
            // it: left out, they leave the same outline with fewer edges.
            outer.back() = *miter;
            mitred = true;
          }
      }
      const Point offset = outerSide * halfWidth_ * leftNormal(step.direction);
      if (!mitred)
        outer.push_back(step.from + offset);
      mitred = false;
      outer.push_back(step.to + offset);
      const double pieceLength = step.extent;
      if (pieceLength <= kTiny) {
        // A face where the dash starts or ends: its cap runs to the point.
        if (k == start || k + 1 == end)
          inner.push_back(step.from);
        continue;
      }
      if (!lastPiece) {
        inner.push_back(step.from - offset);
      } else {
        const double inDotOut = dot(lastPiece->direction, step.direction);
        if (!(inDotOut > -0.5))
          return false;
        const double reach = insideReach(lastPiece->direction, step.direction, halfWidth_);
        const double lastLength = lastPiece->extent;
        // How far each piece's box reaches back past the turn on the
        // inner side, along the other: half the width times the turn's
        // sine. A piece at a dash's end shorter than that leaves a corner
        // of the other's box sticking out past its cap.
        const double sine = std::abs(cross(lastPiece->direction, step.direction));
        const double overlap = halfWidth_ * sine;
        const bool startsShort = lastPiece == firstPiece && lastLength < overlap;
        const bool endsShort = isLastPiece(k, end) && pieceLength < overlap;
        if (startsShort || endsShort) {
          // Dashes that turn at both ends, at a right angle or past it, or
          // turn to a curve's direction there, are sampled.
          if ((startsShort && endsShort) || !(inDotOut > 0) || (startsShort && inner.size() != 1) ||
              (endsShort && k + 1 != end))
            return false;
        } else if (lastReach + reach > lastLength || reach > pieceLength) {
          return false;
        }
        const Point lastInward = -outerSide * leftNormal(lastPiece->direction);
        const Point inward = -outerSide * leftNormal(step.direction);
        const Point crossing = step.from - outerSide * miterOffset(lastPiece->direction, step.direction, halfWidth_);
        if (startsShort) {
          // The first piece's cap, from where the next piece's cap at the
          // turn crosses it; past the next piece's inner corner, a notch
          // back to the first piece's inner corner where that piece is
          // longer than the inner offsets take.
          const Point corner = step.from + halfWidth_ * inward;
          inner.back() = step.from + (lastLength / sine) * inward;
          inner.push_back(corner);
          double taken = overlap;
          if (lastLength > reach) {
            const double along = (overlap - lastLength) / inDotOut;
            inner.push_back(corner + along * step.direction);
            inner.push_back(lastPiece->from + halfWidth_ * lastInward);
            inner.push_back(crossing);
            taken = std::max(taken, along);
          }
          if (taken > pieceLength)
            return false;
          lastReach = taken;
        } else if (endsShort) {
          // The mirror of the above at the dash's end, whose inner side
          // ends where its cap crosses the piece before's end.
          const double along = (overlap - pieceLength) / inDotOut;
          if (lastReach + std::max(overlap, along) > lastLength)
            return false;
          const Point lastCorner = lastPiece->to + halfWidth_ * lastInward;
          if (pieceLength > reach) {
            inner.push_back(crossing);
            inner.push_back(step.to + halfWidth_ * inward);
            inner.push_back(lastCorner - along * lastPiece->direction);
          }
          inner.push_back(lastCorner);
          inner.push_back(step.from + (pieceLength / sine) * lastInward);
          endsInside = true;
        } else {
          inner.push_back(crossing);
          lastReach = reach;
        }
      }
      if (lastPiece == nullptr) {
        lastReach = 0;
        firstPiece = &step;
      }
      lastPiece = &step;
    }
    if (!lastPiece) {
      start = end;
      continue;  // no length: nothing covered
    }
    if (endsInside)
      ;  // its inner side is complete
    else if (steps[end - 1].extent > kTiny)
      inner.push_back(lastPiece->to - outerSide * halfWidth_ * leftNormal(lastPiece->direction));
    else
      inner.insert(inner.end() - 1, lastPiece->to - outerSide * halfWidth_ * leftNormal(lastPiece->direction));
    outline.points.insert(outline.points.end(), outer.begin(), outer.end());
    outline.points.insert(outline.points.end(), inner.rbegin(), inner.rend());
    outline.close();
    start = end;
  }
  return true;
}

}  // namespace platform
