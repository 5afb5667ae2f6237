#include "geometry/CurveFitting.h"

#include "geometry/VectorFunctions.h"

#include <cmath>
#include <vector>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

// A mouse held still records points this close together; they add nothing.
constexpr double kDuplicateTolerance = 0.001;
constexpr int kMaxReparameterisations = 4;
// Reparameterising only pays when the first fit is already this close.
constexpr double kReparameteriseErrorFactor = 4.0;
constexpr double kMinAlpha = 1e-6;

using Segment = std::array<Point, 4>;

Point evaluate(const Point* control, int degree, double t)
{
  Point p[4];
  for (int i = 0; i <= degree; ++i)
    p[i] = control[i];
  for (int level = 1; level <= degree; ++level)
    for (int i = 0; i <= degree - level; ++i)
      p[i] = {(1 - t) * p[i].x + t * p[i + 1].x, (1 - t) * p[i].y + t * p[i + 1].y};
  return p[0];
}

Point scaledTo(Point v, double length)
{
  scaleVectorToLength(v, length);
  return v;
}

Point normalized(Point v)
{
  normalizeVector(v);
  return v;
}

void appendSegment(BezierPath& target, const Segment& s)
{
  for (const Point& p : s)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return;
  target.curveTo(s[3], s[1], s[2]);
}

std::vector<double> chordLengthParameters(const Point* points, int first, int last)
{
  std::vector<double> u(last - first + 1, 0.0);
  for (int i = first + 1; i <= last; ++i)
    u[i - first] = u[i - first - 1] + distanceBetweenPoints(points[i], points[i - 1]);
  double total = u.back();
  for (double& value : u)
    value /= total;
  return u;
}

// The largest squared distance of an inner point from the segment at its
// parameter; split receives that point (the later one on ties).
double maxError(const Point* points, int first, int last, const Segment& segment, const std::vector<double>& u,
                int& split)
{
  double worst = 0;
  split = (first + last) / 2;
  for (int i = first + 1; i < last; ++i) {
    Point q = evaluate(segment.data(), 3, u[i - first]);
    double dx = q.x - points[i].x;
    double dy = q.y - points[i].y;
    double distance = dx * dx + dy * dy;
    if (distance >= worst) {
      worst = distance;
      split = i;
    }
  }
  return worst;
}

// One Newton-Raphson step of u towards the parameter of p's nearest point.
double newtonStep(const Segment& q, const Point& p, double u)
{
  Point q1[3];
  for (int i = 0; i < 3; ++i)
    q1[i] = {3 * (q[i + 1].x - q[i].x), 3 * (q[i + 1].y - q[i].y)};
  Point q2[2];
  for (int i = 0; i < 2; ++i)
    q2[i] = {2 * (q1[i + 1].x - q1[i].x), 2 * (q1[i + 1].y - q1[i].y)};

  Point qu = evaluate(q.data(), 3, u);
  Point q1u = evaluate(q1, 2, u);
  Point q2u = evaluate(q2, 1, u);
  Point offset = subtractVectors(qu, p);
  double numerator = dotProduct(offset, q1u);
  double denominator = dotProduct(q1u, q1u) + dotProduct(offset, q2u);
  // A flat spot (no derivative) gives no direction to step in; keeping u
  // keeps the segment instead of poisoning it with non-numbers.
  if (denominator == 0)
    return u;
  double stepped = u - numerator / denominator;
  return std::isfinite(stepped) ? stepped : u;
}

struct Run {
  int first;
  int last;
  Point tHat1;
  Point tHat2;
};

// Fits one run; either appends its segment or pushes its two halves.
void fitRun(const Point* points, const Run& run, double error, BezierPath& target, std::vector<Run>& pending)
{
  const int first = run.first;
  const int last = run.last;
  const int n = last - first + 1;
  if (n < 2)
    return;

  if (n == 2) {
    double third = distanceBetweenPoints(points[last], points[first]) / 3;
    appendSegment(target, {points[first], addVectors(points[first], scaledTo(run.tHat1, third)),
                           addVectors(points[last], scaledTo(run.tHat2, third)), points[last]});
    return;
  }

  if (n == 3) {
    // Too few points to judge an error by: take the tangents of the points.
    Point tHat1 = normalized(subtractVectors(points[first + 1], points[first]));
    Point tHat2 = normalized(subtractVectors(points[first + 1], points[last]));
    std::vector<double> u = chordLengthParameters(points, first, last);
    appendSegment(target, generateBezierSegment(points, first, last, u.data(), tHat1, tHat2));
    return;
  }

  std::vector<double> u = chordLengthParameters(points, first, last);
  Segment segment = generateBezierSegment(points, first, last, u.data(), run.tHat1, run.tHat2);
  int split = 0;
  double worst = maxError(points, first, last, segment, u, split);
  if (worst < error) {
    appendSegment(target, segment);
    return;
  }

  if (worst < kReparameteriseErrorFactor * error) {
    for (int round = 0; round < kMaxReparameterisations; ++round) {
      std::vector<double> uPrime(u.size());
      for (int i = first; i <= last; ++i)
        uPrime[i - first] = newtonStep(segment, points[i], u[i - first]);
      segment = generateBezierSegment(points, first, last, uPrime.data(), run.tHat1, run.tHat2);
      worst = maxError(points, first, last, segment, uPrime, split);
      if (worst < error) {
        appendSegment(target, segment);
        return;
      }
      u = std::move(uPrime);
    }
  }

  Point back = normalized(subtractVectors(points[split - 1], points[split]));
  Point ahead = normalized(subtractVectors(points[split + 1], points[split]));
  Point leftEnd = back;
  Point rightStart = ahead;
  // Wider than 90°: the stroke runs on through the split, so both halves
  // share one tangent. Sharper: keep the corner the user drew.
  if (dotProduct(back, ahead) < 0) {
    Point centre = normalized(combineVectors(0.5, back, -0.5, ahead));
    leftEnd = centre;
    rightStart = {-centre.x, -centre.y};
  }
  // Last in, first out: the left half is fitted (and appended) first.
  pending.push_back({split, last, rightStart, run.tHat2});
  pending.push_back({first, split, run.tHat1, leftEnd});
}

}  // namespace

std::array<Point, 4> generateBezierSegment(const Point* points, int first, int last, const double* u, Point tHat1,
                                           Point tHat2)
{
  const int n = last - first + 1;
  const Point& start = points[first];
  const Point& end = points[last];

  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (int i = 0; i < n; ++i) {
    double t = u[i];
    double s = 1 - t;
    double b0 = s * s * s;
    double b1 = 3 * t * s * s;
    double b2 = 3 * t * t * s;
    double b3 = t * t * t;
    Point a1 = scaledTo(tHat1, b1);
    Point a2 = scaledTo(tHat2, b2);
    c11 += dotProduct(a1, a1);
    c12 += dotProduct(a1, a2);
    c22 += dotProduct(a2, a2);
    Point onChord = combineVectors(b0 + b1, start, b2 + b3, end);
    Point rest = subtractVectors(points[first + i], onChord);
    x1 += dotProduct(a1, rest);
    x2 += dotProduct(a2, rest);
  }

  double det = c11 * c22 - c12 * c12;
  if (det == 0)
    det = c11 * c22 * 1e-11;

  // A zero tangent leaves det at 0 and the alphas undefined; the chord
  // heuristic then stands in, as it does for alphas too small to use.
  double third = distanceBetweenPoints(end, start) / 3;
  double alphaL = (x1 * c22 - x2 * c12) / det;
  double alphaR = third;
  if (!(alphaL >= kMinAlpha)) {
    alphaL = third;
  } else {
    alphaR = (c11 * x2 - c12 * x1) / det;
    if (!(alphaR >= kMinAlpha)) {
      alphaL = third;
      alphaR = third;
    }
  }
  return {start, addVectors(start, scaledTo(tHat1, alphaL)), addVectors(end, scaledTo(tHat2, alphaR)), end};
}

void fitCubicSegments(const Point* points, int first, int last, Point tHat1, Point tHat2, double error,
                      BezierPath& target)
{
  // An explicit stack instead of recursion: a long stroke may split
  // thousands of times in a row.
  std::vector<Run> pending{{first, last, tHat1, tHat2}};
  while (!pending.empty()) {
    Run run = pending.back();
    pending.pop_back();
    fitRun(points, run, error, target, pending);
  }
}

void fitBezierPathToPoints(const Point* points, int count, BezierPath& target, bool isClosed, double error)
{
  if (count <= 0)
    return;
  std::vector<Point> kept{points[0]};
  for (int i = 1; i < count; ++i)
    if (distanceBetweenPoints(points[i], kept.back()) >= kDuplicateTolerance)
      kept.push_back(points[i]);

  const int m = static_cast<int>(kept.size());
  if (m < 2)
    return;

  Point tHat1;
  Point tHat2;
  if (isClosed) {
    // Averaged across the joint so that the two ends meet smoothly.
    tHat1 = normalized(
        combineVectors(0.5, subtractVectors(kept[0], kept[m - 1]), 0.5, subtractVectors(kept[1], kept[0])));
    tHat2 = normalized(combineVectors(0.5, subtractVectors(kept[m - 1], kept[0]), 0.5,
                                      subtractVectors(kept[m - 2], kept[m - 1])));
  } else {
    tHat1 = normalized(subtractVectors(kept[1], kept[0]));
    tHat2 = normalized(subtractVectors(kept[m - 2], kept[m - 1]));
  }
  fitCubicSegments(kept.data(), 0, m - 1, tHat1, tHat2, error, target);
}

std::optional<BezierPath> smoothedCurveFromLineSegmentsWithMaxSquaredError(const BezierPath& path,
                                                                           double maxSquaredError, bool isClosed)
{
  const int count = path.elementCount();
  if (count <= 1)
    return std::nullopt;

  std::vector<Point> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    Point pts[3];
    if (path.elementAtIndex(i, pts) == PathElement::ClosePath)
      points.push_back(points.empty() ? Point{} : points.back());
    else
      points.push_back(pts[0]);
  }

  BezierPath result;
  result.moveTo(points[0]);
  fitBezierPathToPoints(points.data(), count, result, isClosed, maxSquaredError);
  return result;
}
