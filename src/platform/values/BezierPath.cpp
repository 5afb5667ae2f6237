#include "platform/values/BezierPath.h"

#include "platform/values/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {
namespace {

struct Defaults {
  double lineWidth = 1.0;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  double miterLimit = 10.0;
  double flatness = 0.6;
  WindingRule windingRule = WindingRule::NonZero;
};

Defaults& defaults()
{
  static Defaults d;
  return d;
}

// Control-point distance of a cubic approximating a 90° arc of radius 1.
constexpr double kQuarterKappa = 0.5522847498;

// Subdivision stops here whatever the flatness: 2^16 lines per curve is far
// below any visible error and keeps absurd inputs from running away.
constexpr int kMaxFlattenDepth = 16;

// The flatness below which a request is treated as this value: a zero or
// negative flatness would otherwise subdivide to the depth limit.
constexpr double kMinFlatness = 1e-6;

Point lerp(const Point& a, const Point& b, double t)
{
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool isFinite(const Point& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

double squaredDistanceToSegment(const Point& p, const Point& a, const Point& b)
{
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0)
    t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// The parameters in (0, 1) where one coordinate of a cubic has a turning
// point: roots of the derivative a·t² + b·t + c.
int derivativeRoots(double p0, double p1, double p2, double p3, double roots[2])
{
  double d0 = p1 - p0, d1 = p2 - p1, d2 = p3 - p2;
  double a = d0 - 2 * d1 + d2;
  double b = 2 * (d1 - d0);
  double c = d0;
  double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  int n = 0;
  auto keep = [&](double t) {
    if (t > 0 && t < 1 && std::isfinite(t))
      roots[n++] = t;
  };
  if (scale == 0 || !std::isfinite(scale))
    return 0;
  if (std::fabs(a) <= 1e-12 * scale) {
    if (b != 0)
      keep(-c / b);
    return n;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0)
    return 0;
  // The cancellation-free form of the quadratic formula.
  double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  keep(q / a);
  if (q != 0)
    keep(c / q);
  return n;
}

double cubicAt(double p0, double p1, double p2, double p3, double t)
{
  double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

struct Extent {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();
  bool any = false;

  void add(const Point& p)
  {
    if (!isFinite(p))
      return;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
    any = true;
  }
  Rect rect() const { return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect(); }
};

// Signed crossing of the ray from p towards +x by the segment a→b, with the
// half-open rule that counts a shared vertex exactly once.
int lineWinding(const Point& p, const Point& a, const Point& b)
{
  double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
  if (a.y <= p.y && p.y < b.y && cross > 0)
    return 1;
  if (b.y <= p.y && p.y < a.y && cross < 0)
    return -1;
  return 0;
}

// A curve winds about p exactly as its chord does whenever p lies outside
// its control hull (curve plus reversed chord then form a loop that does not
// enclose p); otherwise split and ask again.
int curveWinding(const Point& p, const Point& p0, const Point& p1, const Point& p2, const Point& p3, int depth)
{
  double minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
  double minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
  bool outside = p.y < minY || p.y > maxY || p.x < minX || p.x > maxX;
  if (outside || depth >= 40 || (maxX - minX) + (maxY - minY) < 1e-12)
    return lineWinding(p, p0, p3);
  Point q0 = lerp(p0, p1, 0.5), m = lerp(p1, p2, 0.5), r2 = lerp(p2, p3, 0.5);
  Point q1 = lerp(q0, m, 0.5), r1 = lerp(m, r2, 0.5), s = lerp(q1, r1, 0.5);
  return curveWinding(p, p0, q0, q1, s, depth + 1) + curveWinding(p, s, r1, r2, p3, depth + 1);
}

void flattenCurve(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double tol2, int depth,
                  BezierPath& out)
{
  // The curve lies in the hull of its control points, and every hull point
  // is within the larger control-point distance of the chord.
  double d = std::max(squaredDistanceToSegment(p1, p0, p3), squaredDistanceToSegment(p2, p0, p3));
  if (d <= tol2 || depth >= kMaxFlattenDepth) {
    out.lineTo(p3);
    return;
  }
  Point q0 = lerp(p0, p1, 0.5), m = lerp(p1, p2, 0.5), r2 = lerp(p2, p3, 0.5);
  Point q1 = lerp(q0, m, 0.5), r1 = lerp(m, r2, 0.5), s = lerp(q1, r1, 0.5);
  flattenCurve(p0, q0, q1, s, tol2, depth + 1, out);
  flattenCurve(s, r1, r2, p3, tol2, depth + 1, out);
}

// AffineTransform::transformPoint's arithmetic, written out so that the
// loop over every point needs no call per point.
void transformPoints(std::span<Point> points, const AffineTransform& t)
{
  const TransformStruct& m = t.transformStruct();
  for (Point& p : points)
    p = Point{m.m11 * p.x + m.m21 * p.y + m.tX, m.m12 * p.x + m.m22 * p.y + m.tY};
}

// Two doubles worked on together, a point's x and y. Each lane's sums and
// products are those of the same arithmetic on plain doubles.
using Lanes = double __attribute__((vector_size(16)));

Lanes load(const Point& p)
{
  Lanes v;
  std::memcpy(&v, &p, sizeof v);
  return v;
}

void store(Point& p, Lanes v) { std::memcpy(static_cast<void*>(&p), &v, sizeof v); }

static_assert(sizeof(Point) == sizeof(Lanes) && std::is_trivially_copyable_v<Point>);

// A step as AffineTransform::transformPoint() computes it, m11 x + m21 y +
// tX and m12 x + m22 y + tY, both lanes at once.
struct FullStep {
  Lanes byX{};  // m11, m12
  Lanes byY{};  // m21, m22
  Lanes move{};
  FullStep() = default;
  explicit FullStep(const TransformStruct& m) : byX{m.m11, m.m12}, byY{m.m21, m.m22}, move{m.tX, m.tY} {}
  Lanes operator()(Lanes q) const { return Lanes{q[0], q[0]} * byX + Lanes{q[1], q[1]} * byY + move; }
};

bool isNegativeZero(double v) { return v == 0 && std::signbit(v); }

// A step that scales and moves each axis on its own. For a finite point it
// gives m11 x + tX to the last bit, as the full formula does: m21 y is then
// a zero, and adding a zero changes a sum only in the sign of a zero, which
// the move settles alike both ways unless it is -0 itself.
bool isAxisStep(const TransformStruct& m)
{
  return m.m12 == 0 && m.m21 == 0 && !isNegativeZero(m.tX) && !isNegativeZero(m.tY);
}

struct AxisStep {
  Lanes scale{};  // m11, m22
  Lanes move{};
  AxisStep() = default;
  explicit AxisStep(const TransformStruct& m) : scale{m.m11, m.m22}, move{m.tX, m.tY} {}
  Lanes operator()(Lanes q) const { return q * scale + move; }
};

bool isFinite(Lanes q)
{
  // x - x is 0 for a finite x and undefined otherwise; both lanes compared at once.
  const auto finite = (q - q) == Lanes{0, 0};
  return (finite[0] & finite[1]) != 0;
}

// Writes `from` taken through each of `steps` in turn to `to`, each point
// through all of them before it is stored: the first A steps are axis steps,
// the F after them any. An infinite or undefined value never turns finite
// again, so a point that comes out of the axis steps finite was finite at
// each of them; one that does not goes through them in full.
template <std::size_t A, std::size_t F>
void mapPoints(const Point* from, Point* to, std::size_t count, std::span<const AffineTransform> steps)
{
  std::array<AxisStep, A> axis;
  std::array<FullStep, A + F> full;
  for (std::size_t k = 0; k < A + F; ++k) {
    full[k] = FullStep(steps[k].transformStruct());
    if (k < A)
      axis[k] = AxisStep(steps[k].transformStruct());
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Lanes p = load(from[i]);
    Lanes q = p;
    for (std::size_t k = 0; k < A; ++k)
      q = axis[k](q);
    if (A > 0 && !isFinite(q)) {
      q = p;
      for (std::size_t k = 0; k < A; ++k)
        q = full[k](q);
    }
    for (std::size_t k = A; k < A + F; ++k)
      q = full[k](q);
    store(to[i], q);
  }
}

// mapPoints() for N steps, the first `axisSteps` of them axis steps.
template <std::size_t N, std::size_t A = 0>
void mapPointsThrough(std::size_t axisSteps, const Point* from, Point* to, std::size_t count,
                      std::span<const AffineTransform> steps)
{
  if constexpr (A < N) {
    if (axisSteps > A)
      return mapPointsThrough<N, A + 1>(axisSteps, from, to, count, steps);
  }
  mapPoints<A, N - A>(from, to, count, steps);
}

std::size_t leadingAxisSteps(std::span<const AffineTransform> steps)
{
  std::size_t n = 0;
  while (n < steps.size() && isAxisStep(steps[n].transformStruct()))
    ++n;
  return n;
}

// Walks the elements with the current point and subpath start tracked the
// way every geometric query needs them. The points are read where they are
// kept, one run after another, without making an element of each.
template <typename Visitor>
void walk(const BezierPath::Elements& elements, Visitor&& visit)
{
  Point current{}, start{};
  bool open = false;
  const Point* points = elements.allPoints().data();
  const std::size_t count = elements.size();
  for (std::size_t i = 0; i < count; ++i) {
    const PathElement kind = elements.kind(i);
    switch (kind) {
    case PathElement::MoveTo:
      if (open)
        visit.endSubpath(current, start);
      current = start = points[0];
      open = true;
      visit.move(points[0]);
      break;
    case PathElement::LineTo:
      if (!open) {
        start = current;
        open = true;
      }
      visit.line(current, points[0]);
      current = points[0];
      break;
    case PathElement::CurveTo:
      if (!open) {
        start = current;
        open = true;
      }
      visit.curve(current, points[0], points[1], points[2]);
      current = points[2];
      break;
    case PathElement::ClosePath:
      if (open)
        visit.endSubpath(current, start);
      current = start;
      open = false;
      break;
    }
    points += BezierPath::pointCount(kind);
  }
  if (open)
    visit.endSubpath(current, start);
}

}  // namespace

// --- Defaults ---------------------------------------------------------------

double BezierPath::defaultLineWidth() { return defaults().lineWidth; }
void BezierPath::setDefaultLineWidth(double w) { defaults().lineWidth = w; }
LineCap BezierPath::defaultLineCapStyle() { return defaults().lineCap; }
void BezierPath::setDefaultLineCapStyle(LineCap c) { defaults().lineCap = c; }
LineJoin BezierPath::defaultLineJoinStyle() { return defaults().lineJoin; }
void BezierPath::setDefaultLineJoinStyle(LineJoin j) { defaults().lineJoin = j; }
double BezierPath::defaultMiterLimit() { return defaults().miterLimit; }
void BezierPath::setDefaultMiterLimit(double m) { defaults().miterLimit = m; }
double BezierPath::defaultFlatness() { return defaults().flatness; }
void BezierPath::setDefaultFlatness(double f) { defaults().flatness = f; }
WindingRule BezierPath::defaultWindingRule() { return defaults().windingRule; }
void BezierPath::setDefaultWindingRule(WindingRule w) { defaults().windingRule = w; }

BezierPath::BezierPath()
    : lineWidth_(defaults().lineWidth),
      lineCap_(defaults().lineCap),
      lineJoin_(defaults().lineJoin),
      miterLimit_(defaults().miterLimit),
      flatness_(defaults().flatness),
      windingRule_(defaults().windingRule)
{
}

BezierPath BezierPath::withRect(const Rect& r)
{
  BezierPath path;
  path.appendRect(r);
  return path;
}

BezierPath BezierPath::withOvalInRect(const Rect& r)
{
  BezierPath path;
  path.appendOvalInRect(r);
  return path;
}

void BezierPath::setLineDash(const std::vector<double>& pattern, double phase)
{
  dash_ = pattern;
  dashPhase_ = phase;
}

// --- Construction -----------------------------------------------------------

void BezierPath::moveTo(const Point& p)
{
  elements_.pushOnePoint(PathElement::MoveTo, p);
}

void BezierPath::lineTo(const Point& p)
{
  if (elements_.empty() || elements_.kind(elements_.size() - 1) == PathElement::ClosePath)
    moveTo(currentPoint());
  elements_.pushOnePoint(PathElement::LineTo, p);
}

void BezierPath::curveTo(const Point& end, const Point& control1, const Point& control2)
{
  if (elements_.empty() || elements_.kind(elements_.size() - 1) == PathElement::ClosePath)
    moveTo(currentPoint());
  elements_.push_back(Element{PathElement::CurveTo, {control1, control2, end}});
}

void BezierPath::closePath()
{
  if (elements_.empty() || elements_.kind(elements_.size() - 1) == PathElement::ClosePath)
    return;
  elements_.push_back(Element{PathElement::ClosePath, {}});
}

void BezierPath::removeAllPoints()
{
  elements_.clear();
}

void BezierPath::appendRect(const Rect& r)
{
  moveTo(r.origin);
  lineTo(Point{r.maxX(), r.minY()});
  lineTo(Point{r.maxX(), r.maxY()});
  lineTo(Point{r.minX(), r.maxY()});
  closePath();
}

void BezierPath::appendOvalInRect(const Rect& r)
{
  double cx = r.midX(), cy = r.midY();
  double rx = r.width() / 2, ry = r.height() / 2;
  double kx = rx * kQuarterKappa, ky = ry * kQuarterKappa;
  // Counter-clockwise from the rightmost point, like an arc from 0°.
  moveTo(Point{cx + rx, cy});
  curveTo(Point{cx, cy + ry}, Point{cx + rx, cy + ky}, Point{cx + kx, cy + ry});
  curveTo(Point{cx - rx, cy}, Point{cx - kx, cy + ry}, Point{cx - rx, cy + ky});
  curveTo(Point{cx, cy - ry}, Point{cx - rx, cy - ky}, Point{cx - kx, cy - ry});
  curveTo(Point{cx + rx, cy}, Point{cx + kx, cy - ry}, Point{cx + rx, cy - ky});
  closePath();
}

void BezierPath::appendArc(const Point& center, double radius, double startDegrees, double endDegrees,
                           bool clockwise)
{
  if (!std::isfinite(startDegrees) || !std::isfinite(endDegrees) || !isFinite(center) || !std::isfinite(radius))
    return;
  // Sweep in the drawing direction, brought into [0, 360]; a whole number
  // of turns other than zero is one full circle.
  double sweep = clockwise ? startDegrees - endDegrees : endDegrees - startDegrees;
  if (sweep < 0 || sweep > 360) {
    double reduced = std::fmod(sweep, 360.0);
    if (reduced < 0)
      reduced += 360.0;
    sweep = (reduced == 0 && sweep != 0) ? 360.0 : reduced;
  }
  double direction = clockwise ? -1.0 : 1.0;

  auto pointAt = [&](double degrees) {
    double s = 0, c = 1;
    sinCosDegrees(degrees, s, c);
    return Point{center.x + radius * c, center.y + radius * s};
  };

  Point first = pointAt(startDegrees);
  if (elements_.empty())
    moveTo(first);
  else
    lineTo(first);

  int pieces = static_cast<int>(std::ceil(sweep / 90.0 - 1e-9));
  if (pieces <= 0)
    return;
  double step = sweep / pieces;
  double k = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 720.0) * radius;
  double angle = startDegrees;
  for (int i = 0; i < pieces; ++i) {
    double next = (i == pieces - 1) ? endDegrees : angle + direction * step;
    double s0 = 0, c0 = 1, s1 = 0, c1 = 1;
    sinCosDegrees(angle, s0, c0);
    sinCosDegrees(next, s1, c1);
    Point a{center.x + radius * c0, center.y + radius * s0};
    Point b{center.x + radius * c1, center.y + radius * s1};
    // Handles are tangent to the circle, pointing along the drawing direction.
    Point control1{a.x - direction * k * s0, a.y + direction * k * c0};
    Point control2{b.x + direction * k * s1, b.y - direction * k * c1};
    curveTo(b, control1, control2);
    angle = next;
  }
}

void BezierPath::appendPolygon(const std::vector<Point>& points)
{
  if (points.empty())
    return;
  moveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i)
    lineTo(points[i]);
}

void BezierPath::appendPath(const BezierPath& other)
{
  elements_.append(other.elements_);
}

void BezierPath::appendPath(const BezierPath& other, std::span<const AffineTransform> steps)
{
  const std::size_t axisSteps = leadingAxisSteps(steps);
  // The points are written once, already transformed.
  elements_.appendWith(other.elements_, [&](const Point* from, Point* to, std::size_t count) {
    switch (steps.size()) {
    case 2:
      mapPointsThrough<2>(axisSteps, from, to, count, steps);
      break;
    case 3:
      mapPointsThrough<3>(axisSteps, from, to, count, steps);
      break;
    case 4:
      mapPointsThrough<4>(axisSteps, from, to, count, steps);
      break;
    default: {
      std::copy_n(from, count, to);
      for (const AffineTransform& step : steps)
        transformPoints({to, count}, step);
    }
    }
  });
}

// --- Elements ---------------------------------------------------------------

BezierPath::Element BezierPath::Elements::operator[](std::size_t i) const
{
  Element e;
  e.kind = kind(i);
  std::copy_n(points(i), pointCount(e.kind), e.points.begin());
  return e;
}

namespace {

std::size_t blockBytes(std::size_t elements, std::size_t points)
{
  return points * sizeof(Point) + elements * (sizeof(std::uint32_t) + sizeof(std::uint8_t));
}

// Counts are kept in 32 bits, as the first-point indexes are.
std::uint32_t checkedCount(std::size_t n)
{
  if (n > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("path too long");
  return static_cast<std::uint32_t>(n);
}

}  // namespace

BezierPath::Elements::Elements(const Elements& other)
{
  if (other.size_ == 0)
    return;
  reallocate(other.size_, other.pointCount_);
  *this = other;
}

BezierPath::Elements::Elements(Elements&& other) noexcept
    : points_(std::exchange(other.points_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      pointCount_(std::exchange(other.pointCount_, 0)),
      pointCapacity_(std::exchange(other.pointCapacity_, 0))
{
}

BezierPath::Elements& BezierPath::Elements::operator=(const Elements& other)
{
  if (this == &other)
    return *this;
  if (other.size_ > capacity_ || other.pointCount_ > pointCapacity_) {
    release();
    reallocate(other.size_, other.pointCount_);
  }
  std::copy_n(other.points_, other.pointCount_, points_);
  std::copy_n(other.firsts(), other.size_, firsts());
  std::copy_n(other.kinds(), other.size_, kinds());
  size_ = other.size_;
  pointCount_ = other.pointCount_;
  return *this;
}

BezierPath::Elements& BezierPath::Elements::operator=(Elements&& other) noexcept
{
  if (this == &other)
    return *this;
  release();
  points_ = std::exchange(other.points_, nullptr);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  pointCount_ = std::exchange(other.pointCount_, 0);
  pointCapacity_ = std::exchange(other.pointCapacity_, 0);
  return *this;
}

BezierPath::Elements::~Elements() { release(); }

void BezierPath::Elements::release() noexcept
{
  if (points_)
    ::operator delete(points_, blockBytes(capacity_, pointCapacity_));
  points_ = nullptr;
  size_ = capacity_ = pointCount_ = pointCapacity_ = 0;
}

void BezierPath::Elements::reallocate(std::size_t elements, std::size_t points)
{
  const std::uint32_t newCapacity = checkedCount(elements);
  const std::uint32_t newPointCapacity = checkedCount(points);
  auto* block = static_cast<Point*>(::operator new(blockBytes(newCapacity, newPointCapacity)));
  auto* newFirsts = reinterpret_cast<std::uint32_t*>(block + newPointCapacity);
  auto* newKinds = reinterpret_cast<std::uint8_t*>(newFirsts + newCapacity);
  if (points_) {
    std::copy_n(points_, pointCount_, block);
    std::copy_n(firsts(), size_, newFirsts);
    std::copy_n(kinds(), size_, newKinds);
    ::operator delete(points_, blockBytes(capacity_, pointCapacity_));
  }
  points_ = block;
  capacity_ = newCapacity;
  pointCapacity_ = newPointCapacity;
}

void BezierPath::Elements::makeRoom(std::size_t moreElements, std::size_t morePoints)
{
  const std::size_t elements = std::size_t{size_} + moreElements;
  const std::size_t points = std::size_t{pointCount_} + morePoints;
  if (elements <= capacity_ && points <= pointCapacity_)
    return;
  // Both runs grow together, as paths are built element by element.
  reallocate(std::max({elements, std::size_t{capacity_} * 2, std::size_t{4}}),
             std::max({points, std::size_t{pointCapacity_} * 2, std::size_t{4}}));
}

void BezierPath::Elements::push_back(const Element& e)
{
  const int count = pointCount(e.kind);
  makeRoom(1, static_cast<std::size_t>(count));
  kinds()[size_] = static_cast<std::uint8_t>(e.kind);
  firsts()[size_] = pointCount_;
  std::copy_n(e.points.begin(), count, points_ + pointCount_);
  ++size_;
  pointCount_ += static_cast<std::uint32_t>(count);
}

void BezierPath::Elements::pushOnePoint(PathElement kind, Point p)
{
  makeRoom(1, 1);
  kinds()[size_] = static_cast<std::uint8_t>(kind);
  firsts()[size_] = pointCount_;
  points_[pointCount_] = p;
  ++size_;
  ++pointCount_;
}

void BezierPath::Elements::insert(std::size_t i, const Element& e)
{
  const int count = pointCount(e.kind);
  makeRoom(1, static_cast<std::size_t>(count));
  const std::uint32_t at = i < size_ ? firsts()[i] : pointCount_;
  std::uint8_t* kindRun = kinds();
  std::uint32_t* firstRun = firsts();
  std::copy_backward(kindRun + i, kindRun + size_, kindRun + size_ + 1);
  std::copy_backward(firstRun + i, firstRun + size_, firstRun + size_ + 1);
  std::copy_backward(points_ + at, points_ + pointCount_, points_ + pointCount_ + count);
  kindRun[i] = static_cast<std::uint8_t>(e.kind);
  firstRun[i] = at;
  std::copy_n(e.points.begin(), count, points_ + at);
  ++size_;
  pointCount_ += static_cast<std::uint32_t>(count);
  for (std::size_t k = i + 1; k < size_; ++k)
    firstRun[k] += static_cast<std::uint32_t>(count);
}

void BezierPath::Elements::erase(std::size_t i)
{
  std::uint8_t* kindRun = kinds();
  std::uint32_t* firstRun = firsts();
  const std::uint32_t at = firstRun[i];
  const auto count = static_cast<std::uint32_t>(pointCount(kind(i)));
  std::copy(kindRun + i + 1, kindRun + size_, kindRun + i);
  std::copy(firstRun + i + 1, firstRun + size_, firstRun + i);
  std::copy(points_ + at + count, points_ + pointCount_, points_ + at);
  --size_;
  pointCount_ -= count;
  for (std::size_t k = i; k < size_; ++k)
    firstRun[k] -= count;
}

void BezierPath::Elements::append(const Elements& other)
{
  appendWith(other, [](const Point* from, Point* to, std::size_t count) { std::copy_n(from, count, to); });
}

template <class WritePoints>
void BezierPath::Elements::appendWith(const Elements& other, WritePoints&& writePoints)
{
  const std::uint32_t count = other.size_;
  const std::uint32_t otherPoints = other.pointCount_;
  if (count == 0)
    return;
  // Made before reading the other's runs: it may be this path itself.
  makeRoom(count, otherPoints);
  const std::uint32_t offset = pointCount_;
  std::copy_n(other.kinds(), count, kinds() + size_);
  std::uint32_t* firstRun = firsts() + size_;
  const std::uint32_t* otherFirsts = other.firsts();
  for (std::uint32_t k = 0; k < count; ++k)
    firstRun[k] = otherFirsts[k] + offset;
  writePoints(other.points_, points_ + offset, otherPoints);
  size_ += count;
  pointCount_ += otherPoints;
}

void BezierPath::Elements::clear()
{
  size_ = 0;
  pointCount_ = 0;
}

void BezierPath::Elements::reserve(std::size_t n) { reserve(n, n); }

void BezierPath::Elements::reserve(std::size_t elements, std::size_t points)
{
  if (elements > capacity_ || points > pointCapacity_)
    reallocate(std::max<std::size_t>(elements, capacity_), std::max<std::size_t>(points, pointCapacity_));
}

bool operator==(const BezierPath::Elements& a, const BezierPath::Elements& b)
{
  return a.size_ == b.size_ && a.pointCount_ == b.pointCount_ && std::equal(a.kinds(), a.kinds() + a.size_, b.kinds()) &&
         std::equal(a.points_, a.points_ + a.pointCount_, b.points_);
}

BezierPath::Element BezierPath::element(int i) const
{
  if (i < 0 || i >= elementCount())
    return Element{PathElement::ClosePath, {}};
  return elements_[static_cast<std::size_t>(i)];
}

PathElement BezierPath::elementAtIndex(int i, Point* points) const
{
  if (i < 0 || i >= elementCount())
    return PathElement::ClosePath;
  const auto index = static_cast<std::size_t>(i);
  const PathElement kind = elements_.kind(index);
  if (points)
    std::copy_n(elements_.points(index), pointCount(kind), points);
  return kind;
}

void BezierPath::setAssociatedPoints(const Point* points, int i)
{
  if (!points || i < 0 || i >= elementCount())
    return;
  const auto index = static_cast<std::size_t>(i);
  std::copy_n(points, pointCount(elements_.kind(index)), elements_.points(index));
}

void BezierPath::removeElementAtIndex(int i)
{
  if (i < 0 || i >= elementCount())
    return;
  elements_.erase(static_cast<std::size_t>(i));
}

void BezierPath::insertElement(int i, const Element& e)
{
  if (i < 0 || i > elementCount())
    return;
  elements_.insert(static_cast<std::size_t>(i), e);
}

Point BezierPath::currentPoint() const
{
  if (elements_.empty())
    return Point{};
  const Element last = elements_.back();
  switch (last.kind) {
  case PathElement::MoveTo:
  case PathElement::LineTo:
    return last.points[0];
  case PathElement::CurveTo:
    return last.points[2];
  case PathElement::ClosePath:
    break;
  }
  for (std::size_t i = elements_.size(); i-- > 0;)
    if (elements_.kind(i) == PathElement::MoveTo)
      return elements_.points(i)[0];
  return Point{};
}

// --- Geometry ---------------------------------------------------------------

namespace {

// One coordinate's least and greatest value taken through one step that
// neither turns nor shears, as transformPoint() computes that coordinate:
// the rounded product and sums grow with the value, so the ends map to the
// ends (swapped by a negative factor).
void mapEnds(double& low, double& high, double factor, double otherFactor, double translation)
{
  // The other coordinate adds a zero. Only its sign is not known here, and
  // that shows only in an end of zero, which settledEnd() turns away.
  const double a = factor * low + otherFactor * 0.0 + translation;
  const double b = factor * high + otherFactor * 0.0 + translation;
  low = factor < 0 ? b : a;
  high = factor < 0 ? a : b;
}

// Whether an end is what every point reaching it maps to, bit for bit: a
// finite value other than zero, or a zero that a non-zero translation made
// (a sum that cancels exactly is +0 whatever came before).
bool settledEnd(double value, double lastTranslation)
{
  return std::isfinite(value) && (value != 0 || lastTranslation != 0);
}

}  // namespace

std::optional<PathExtent> PathExtent::transformed(std::span<const AffineTransform> steps) const
{
  PathExtent e = *this;
  for (const AffineTransform& step : steps) {
    const TransformStruct& m = step.transformStruct();
    if (m.m12 != 0 || m.m21 != 0)
      return std::nullopt;
    mapEnds(e.minX, e.maxX, m.m11, m.m21, m.tX);
    mapEnds(e.minY, e.maxY, m.m22, m.m12, m.tY);
  }
  if (steps.empty())
    return e;
  const TransformStruct& last = steps.back().transformStruct();
  if (!settledEnd(e.minX, last.tX) || !settledEnd(e.maxX, last.tX) || !settledEnd(e.minY, last.tY) ||
      !settledEnd(e.maxY, last.tY))
    return std::nullopt;
  return e;
}

namespace {

// What bounds() walks: the extent of the points, and whether some curve
// needed its turning points.
struct BoundsVisitor {
  Extent extent;
  bool turned = false;
  // A segment starts where the element before it ended, a point already
  // counted, except for a segment before any move: that one starts at
  // the origin.
  bool originPending = true;
  void move(const Point& p)
  {
    extent.add(p);
    originPending = false;
  }
  void addStart(const Point& start)
  {
    if (originPending)
      extent.add(start);
    originPending = false;
  }
  void line(const Point& a, const Point& b)
  {
    addStart(a);
    extent.add(b);
  }
  void curve(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
  {
    addStart(p0);
    extent.add(p3);
    // A curve stays inside the hull of its control points: along an axis
    // where both inner points lie within the box so far, no turning point
    // can reach beyond it. Glyph outlines put their points at the
    // extremes, so most of their curves need no roots at all.
    const bool endsFinite = isFinite(p0) && isFinite(p3);
    double roots[2];
    if (!endsFinite || !within(p1.x, p2.x, extent.x0, extent.x1)) {
      turned = true;
      const int n = derivativeRoots(p0.x, p1.x, p2.x, p3.x, roots);
      for (int i = 0; i < n; ++i)
        extent.add(Point{cubicAt(p0.x, p1.x, p2.x, p3.x, roots[i]), cubicAt(p0.y, p1.y, p2.y, p3.y, roots[i])});
    }
    if (!endsFinite || !within(p1.y, p2.y, extent.y0, extent.y1)) {
      turned = true;
      const int n = derivativeRoots(p0.y, p1.y, p2.y, p3.y, roots);
      for (int i = 0; i < n; ++i)
        extent.add(Point{cubicAt(p0.x, p1.x, p2.x, p3.x, roots[i]), cubicAt(p0.y, p1.y, p2.y, p3.y, roots[i])});
    }
  }
  static bool within(double a, double b, double low, double high)
  {
    return a >= low && a <= high && b >= low && b <= high;
  }
  void endSubpath(const Point&, const Point&) {}
};

}  // namespace

Rect BezierPath::bounds() const
{
  BoundsVisitor visitor;
  walk(elements_, visitor);
  return visitor.extent.rect();
}

std::optional<PathExtent> BezierPath::hullExtent() const
{
  BoundsVisitor visitor;
  walk(elements_, visitor);
  const Extent& e = visitor.extent;
  if (visitor.turned || !e.any)
    return std::nullopt;
  return PathExtent{e.x0, e.y0, e.x1, e.y1};
}

Rect BezierPath::controlPointBounds() const
{
  Extent extent;
  for (const Point& p : elements_.allPoints())
    extent.add(p);
  return extent.rect();
}

bool BezierPath::containsPoint(const Point& p) const
{
  if (!isFinite(p))
    return false;
  struct Visitor {
    Point p;
    int winding = 0;
    void move(const Point&) {}
    void line(const Point& a, const Point& b) { winding += lineWinding(p, a, b); }
    void curve(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
    {
      winding += curveWinding(p, p0, p1, p2, p3, 0);
    }
    // Fill treats every subpath as closed, drawn or not.
    void endSubpath(const Point& current, const Point& start) { winding += lineWinding(p, current, start); }
  } visitor{p};
  walk(elements_, visitor);
  if (windingRule_ == WindingRule::EvenOdd)
    return (visitor.winding & 1) != 0;
  return visitor.winding != 0;
}

BezierPath BezierPath::flattened() const
{
  BezierPath out = *this;
  out.elements_.clear();
  out.elements_.reserve(elements_.size());
  double tolerance = std::isfinite(flatness_) ? std::max(flatness_, kMinFlatness) : defaults().flatness;
  double tol2 = tolerance * tolerance;
  Point current{}, start{};
  for (const auto& e : elements_) {
    switch (e.kind) {
    case PathElement::MoveTo:
      out.elements_.push_back(e);
      current = start = e.points[0];
      break;
    case PathElement::LineTo:
      out.elements_.push_back(e);
      current = e.points[0];
      break;
    case PathElement::ClosePath:
      out.elements_.push_back(e);
      current = start;
      break;
    case PathElement::CurveTo:
      if (out.elements_.empty() || out.elements_.kind(out.elements_.size() - 1) == PathElement::ClosePath)
        out.moveTo(current);
      if (isFinite(current) && isFinite(e.points[0]) && isFinite(e.points[1]) && isFinite(e.points[2]))
        flattenCurve(current, e.points[0], e.points[1], e.points[2], tol2, 0, out);
      else
        out.lineTo(e.points[2]);
      current = e.points[2];
      break;
    }
  }
  return out;
}

BezierPath BezierPath::reversed() const
{
  BezierPath out = *this;
  out.elements_.clear();
  out.elements_.reserve(elements_.size());
  std::size_t i = 0;
  Point current{};
  while (i < elements_.size()) {
    // One subpath: an optional move, its segments, an optional close.
    std::size_t begin = i;
    Point start = current;
    if (elements_[i].kind == PathElement::MoveTo) {
      start = elements_[i].points[0];
      ++i;
    }
    std::size_t firstSegment = i;
    while (i < elements_.size() && (elements_[i].kind == PathElement::LineTo || elements_[i].kind == PathElement::CurveTo))
      ++i;
    std::size_t endSegments = i;
    bool closed = i < elements_.size() && elements_[i].kind == PathElement::ClosePath;
    if (closed)
      ++i;
    if (firstSegment == endSegments) {
      // No segments: a lone move (or a stray close) stays as it is.
      for (std::size_t k = begin; k < i; ++k)
        out.elements_.push_back(elements_[k]);
      if (begin < firstSegment)
        current = start;
      continue;
    }
    // Start points of the segments, so each can be drawn backwards.
    std::vector<Point> from;
    from.reserve(endSegments - firstSegment);
    Point at = start;
    for (std::size_t k = firstSegment; k < endSegments; ++k) {
      from.push_back(at);
      const Element e = elements_[k];
      at = e.kind == PathElement::CurveTo ? e.points[2] : e.points[0];
    }
    out.moveTo(at);
    for (std::size_t k = endSegments; k-- > firstSegment;) {
      const Element e = elements_[k];
      Point target = from[k - firstSegment];
      if (e.kind == PathElement::CurveTo)
        out.elements_.push_back(Element{PathElement::CurveTo, {e.points[1], e.points[0], target}});
      else
        out.elements_.push_back(Element{PathElement::LineTo, {target, Point{}, Point{}}});
    }
    if (closed)
      out.elements_.push_back(Element{PathElement::ClosePath, {}});
    current = closed ? start : at;
  }
  return out;
}

void BezierPath::transformUsing(const AffineTransform& t)
{
  transformPoints(elements_.allPoints(), t);
}

BezierPath BezierPath::transformed(const AffineTransform& t) const
{
  BezierPath copy = *this;
  copy.transformUsing(t);
  return copy;
}

}  // namespace platform
