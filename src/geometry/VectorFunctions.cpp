/*
 * Does plane geometry on plain values: each function works from its arguments alone and returns a
 * value or writes through reference parameters, so calls can come in any order. All bounds end in
 * one min/max scan over points. Helpers that divide by a length or an extent first test it and
 * fall back to a fixed result, so coinciding points do not yield NaN. Where an angle needs a sign,
 * it comes from the cross product or from the sign of dy.
 */
#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;

Rect outsetRect(const Rect& r, double d)
{
  // Nothing is clamped: a width of 10 with d = -6 comes out as -2.
  return Rect(r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d);
}

Rect outsetRectCopy(const Rect& r, double d)
{
  return outsetRect(r, d);
}

Rect rectScaledAboutCenter(const Rect& r, double f)
{
  // Half of the growth goes to each side. At x = 0, width 100 and f = 1.1, w is 110 and x becomes
  // -5, so the centre stays at 50.
  double w = r.size.width * f, h = r.size.height * f;
  return Rect(r.origin.x - (w - r.size.width) / 2, r.origin.y - (h - r.size.height) / 2, w, h);
}

Rect rectEnlargedByTenPercent(const Rect& r)
{
  return rectScaledAboutCenter(r, 1.1);
}

Rect scaleRect(const Rect& r, double f)
{
  return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

Rect rectCoveringOffsetCopy(const Rect& r, double dx, double dy)
{
  Rect out = r;
  // A negative shift moves the origin, while a positive one only grows the size. For x = 10, width
  // 20 and dx = -3 the result runs from 7 to 30.
  if (dx < 0)
    out.origin.x += dx;
  out.size.width += std::fabs(dx);
  if (dy < 0)
    out.origin.y += dy;
  out.size.height += std::fabs(dy);
  return out;
}

Rect rectFromTwoPoints(const Point& a, const Point& b)
{
  // Minimum and absolute difference make the order of the points irrelevant and keep the size from
  // being negative.
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

Rect rectFromCenterAndCorner(const Point& c, const Point& p)
{
  // Takes p's coordinate if it is the smaller one, otherwise its mirror image through c: c.x = 10
  // and p.x = 14 give x = 6 and width 8.
  double x = p.x < c.x ? p.x : 2 * c.x - p.x;
  double y = p.y < c.y ? p.y : 2 * c.y - p.y;
  return Rect(x, y, 2 * std::fabs(c.x - p.x), 2 * std::fabs(c.y - p.y));
}

Point rectCenter(const Rect& r)
{
  return Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

Rect hugeRect()
{
  return Rect(-5e9, -5e9, 1e10, 1e10);
}

Rect boundsOfPoints(const Point* points, int n)
{
  if (!points || n <= 0)
    return Rect();
  // Starting from the first point rather than from zero keeps the origin out of the bounds when no
  // point lies near it.
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect boundsOfPoints(const std::vector<Point>& points)
{
  // An empty vector passes n = 0 and gets the zero rectangle from the overload's check, whatever
  // data() returns.
  return boundsOfPoints(points.data(), static_cast<int>(points.size()));
}

Rect boundsOfTransformedRect(const platform::AffineTransform& t, const Rect& r)
{
  // All four corners are needed, since under rotation or shear any of them can become an extreme.
  // A unit square turned by 45 degrees gets bounds about 1.414 wide.
  const Point corners[4] = {t.transformPoint({r.minX(), r.minY()}), t.transformPoint({r.maxX(), r.minY()}),
                            t.transformPoint({r.maxX(), r.maxY()}), t.transformPoint({r.minX(), r.maxY()})};
  return boundsOfPoints(corners, 4);
}

Rect rectToPixelsAtResolution(const Rect& r, double dpi)
{
  // At 144 dpi the factor is 2. The size is rounded by itself, not as the difference of rounded
  // edges.
  double f = dpi / 72.0;
  // nearbyint rounds half to even in the default rounding mode.
  return Rect(std::nearbyint(r.origin.x * f), std::nearbyint(r.origin.y * f), std::nearbyint(r.size.width * f),
              std::nearbyint(r.size.height * f));
}

double scaleToFitSize(const Rect& a, const Rect& b)
{
  if (a.size.width < 0.001 || a.size.height < 0.001)
    return 1.0;
  // The smaller ratio keeps both sides within b: 100 x 50 into 50 x 50 gives min(0.5, 1) = 0.5.
  return std::min(b.size.width / a.size.width, b.size.height / a.size.height);
}

double distanceBetweenPoints(const Point& a, const Point& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

Point addPoints(const Point& p, const Point& v)
{
  return Point{p.x + v.x, p.y + v.y};
}

Point unitVector(double x, double y)
{
  double length = std::hypot(x, y);
  // NaN and infinite lengths take the fallback too, so the division sees only finite lengths above
  // the threshold.
  if (!(length > 1e-6) || !std::isfinite(length))
    return Point{1, 0};
  return Point{x / length, y / length};
}

void sinCosBetweenVectors(double& sine, double& cosine, const Point& u, const Point& v)
{
  // One root yields the product of both lengths, so the threshold applies to that product: lengths
  // 1e-4 and 1e-3 give 1e-7 and take the fallback.
  double e = std::sqrt(vectorSquaredLength(u) * vectorSquaredLength(v));
  if (!(e > 1e-6) || !std::isfinite(e)) {
    sine = 0;
    cosine = 1;
    return;
  }
  cosine = dotProduct(u, v) / e;
  // Rounding can push the quotient slightly past 1 or -1, which would make the root below take a
  // negative number and return NaN.
  if (cosine >= 1) {
    cosine = 1;
    sine = 0;
  } else if (cosine <= -1) {
    cosine = -1;
    sine = 0;
  } else {
    sine = std::sqrt(1 - cosine * cosine);
    // The root has no sign; the cross product supplies it. From u = (1, 0) to v = (0, -1) it is
    // -1, so the sine is negative.
    if (u.x * v.y - u.y * v.x < 0)
      sine = -sine;
  }
}

double signedAngleAtVertex(const Point& a, const Point& c, const Point& b)
{
  double la = std::hypot(a.x - c.x, a.y - c.y);
  double lb = std::hypot(b.x - c.x, b.y - c.y);
  // Written as negated comparisons so that a NaN length also returns 0.
  if (!(la >= 1e-7) || !(lb >= 1e-7))
    return 0;
  Point ua{(a.x - c.x) / la, (a.y - c.y) / la};
  Point ub{(b.x - c.x) / lb, (b.y - c.y) / lb};
  // Without the clamp a rounded dot product just outside [-1, 1] would make acos return NaN.
  double angle = std::acos(std::clamp(dotProduct(ua, ub), -1.0, 1.0));
  return ua.x * ub.y - ua.y * ub.x < 0 ? -angle : angle;
}

Point pointAwayFrom(const Point& p, const Point& q, double d)
{
  double dx = p.x - q.x, dy = p.y - q.y;
  double length = std::hypot(dx, dy);
  // Stays in use when p and q nearly coincide; the result is then q moved by -d along x.
  Point u{1, 0};
  if (length > 1e-6 && std::isfinite(length)) {
    double cosine = dx / length;
    double sine = 0;
    if (cosine >= 1)
      cosine = 1;
    else if (cosine <= -1)
      cosine = -1;
    else
      sine = std::copysign(std::sqrt(1 - cosine * cosine), dy);
    u = Point{cosine, sine};
  }
  // u points from q towards p, hence the subtraction: p = (3, 0), q = (0, 0) and d = 2 give (-2,
  // 0). A negative d moves towards p.
  return Point{q.x - d * u.x, q.y - d * u.y};
}

Point rotatePointAbout(const Point& p, const Point& c, double s, double k)
{
  double dx = p.x - c.x, dy = p.y - c.y;
  // s and k must satisfy s² + k² = 1, otherwise the distance from c is scaled as well. With s = 1
  // and k = 0 the offset (1, 0) becomes (0, 1).
  return Point{c.x + dx * k - dy * s, c.y + dy * k + dx * s};
}

bool pointWithinSquare(const Point& p, const Point& c, double r)
{
  return std::fabs(p.x - c.x) <= r && std::fabs(p.y - c.y) <= r;
}

void ellipseDiameterAtAngle(Point& p1, Point& p2, double theta, const Rect& r)
{
  Point m = rectCenter(r);
  double a = std::fabs(r.size.width / 2), b = std::fabs(r.size.height / 2);
  double c = std::cos(theta), s = std::sin(theta);
  // The polar radius b²/(1 - (1 - b²/a²)cos²θ) written as a·b/sqrt(a²sin²θ + b²cos²θ),
  // which needs no division by a: a flat ellipse still gives its ends.
  double denominator = std::sqrt(a * a * s * s + b * b * c * c);
  // The denominator is 0 for an empty rectangle, or for a flat one measured along its length: a =
  // 5, b = 0 and theta = 0 give radius 5.
  double radius = denominator > 0 ? a * b / denominator : std::max(a, b);
  p1 = Point{m.x - radius * c, m.y - radius * s};
  p2 = Point{m.x + radius * c, m.y + radius * s};
}

platform::TransformStruct transformMappingPointPair(const Point& p1, const Point& p2, const Point& q1,
                                                    const Point& q2)
{
  platform::TransformStruct t{1, 0, 0, 1, 0, 0};
  double dx = p1.x - p2.x, dy = p1.y - p2.y;
  // Solves q = m·p + t for each axis. With p1.x = 0, p2.x = 10, q1.x = 5 and q2.x = 25, m11 is 2
  // and tX is 5. When dx is 0 the scale keeps its initial 1.
  if (dx != 0) {
    t.m11 = (q1.x - q2.x) / dx;
    t.tX = (p1.x * q2.x - p2.x * q1.x) / dx;
  } else {
    t.tX = q1.x - p1.x;
  }
  if (dy != 0) {
    t.m22 = (q1.y - q2.y) / dy;
    t.tY = (p1.y * q2.y - p2.y * q1.y) / dy;
  } else {
    t.tY = q1.y - p1.y;
  }
  return t;
}

namespace {
Point lerp(const Point& a, const Point& b, double t)
{
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
}  // namespace

void splitBezierSegmentAt(BezierSegment& g, double t)
{
  // Each level uses the points of the one before, so the order matters. For x values 0, 1, 2, 3
  // and t = 0.5: q0 = 0.5, m = 1.5, r2 = 2.5, then q1 = 1, r1 = 2, and s = 1.5. m belongs to
  // neither half and is not stored.
  g.q0 = lerp(g.p0, g.p1, t);
  Point m = lerp(g.p1, g.p2, t);
  g.r2 = lerp(g.p2, g.p3, t);
  g.q1 = lerp(g.q0, m, t);
  g.r1 = lerp(m, g.r2, t);
  g.s = lerp(g.q1, g.r1, t);
}

void smoothControlPoints(bool symmetric, Point& handle1, Point& handle2, const Point& v, const Point& p,
                         const Point& n)
{
  double lp = distanceBetweenPoints(p, v);
  double ln = distanceBetweenPoints(n, v);
  if (!(lp >= 1e-6) || !(ln >= 1e-6)) {
    handle1 = p;
    handle2 = n;
    return;
  }
  // Unit vectors give both neighbours equal weight in the direction, however far away they are.
  // Their difference is perpendicular to the bisector of the angle at v, and handle1 lies on p's
  // side. If both neighbours lie in the same direction, atan2(0, 0) gives 0 and the handles lie
  // along x.
  Point up{(p.x - v.x) / lp, (p.y - v.y) / lp};
  Point un{(n.x - v.x) / ln, (n.y - v.y) / ln};
  double phi = std::atan2(up.y - un.y, up.x - un.x);
  Point d{std::cos(phi), std::sin(phi)};
  double l1 = lp, l2 = ln;
  if (symmetric)
    l1 = l2 = (lp + ln) / 2;
  handle1 = Point{v.x + l1 * d.x, v.y + l1 * d.y};
  handle2 = Point{v.x - l2 * d.x, v.y - l2 * d.y};
}

void debugLog(std::string_view)
{
}

double vectorSquaredLength(const Point& v)
{
  return v.x * v.x + v.y * v.y;
}

void normalizeVector(Point& v)
{
  // Unlike unitVector, there is no tolerance and no substitute direction: only an exact zero is
  // left as it is.
  double length = std::sqrt(vectorSquaredLength(v));
  if (length == 0)
    return;
  v.x /= length;
  v.y /= length;
}

void scaleVectorToLength(Point& v, double newLength)
{
  double length = std::sqrt(vectorSquaredLength(v));
  if (length == 0)
    return;
  // Multiplies by the ratio of lengths: (3, 4) to length 10 becomes (6, 8). A negative newLength
  // reverses the direction.
  v.x *= newLength / length;
  v.y *= newLength / length;
}

Point addVectors(const Point& a, const Point& b)
{
  return Point{a.x + b.x, a.y + b.y};
}

Point subtractVectors(const Point& a, const Point& b)
{
  return Point{a.x - b.x, a.y - b.y};
}

double dotProduct(const Point& a, const Point& b)
{
  return a.x * b.x + a.y * b.y;
}

Point combineVectors(double alpha, const Point& a, double beta, const Point& b)
{
  return Point{alpha * a.x + beta * b.x, alpha * a.y + beta * b.y};
}
