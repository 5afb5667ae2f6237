#include "geometry/NearestPointOnCurve.h"

#include <algorithm>
#include <cmath>

using platform::Point;

namespace {

constexpr int kMaxDepth = 64;
// 2^-(kMaxDepth + 1): below this the control polygon counts as its chord.
const double kFlatnessEpsilon = std::ldexp(1.0, -(kMaxDepth + 1));

// C(3, i)·C(2, j) / C(5, i + j), indexed [j][i].
constexpr double kWeights[3][4] = {
    {1.0, 0.6, 0.3, 0.1},
    {0.4, 0.6, 0.6, 0.4},
    {0.1, 0.3, 0.6, 1.0},
};

using Quintic = std::array<Point, 6>;

double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
double squaredDistance(const Point& a, const Point& b)
{
  Point d = minus(a, b);
  return dot(d, d);
}

Point evaluateCubic(const std::array<Point, 4>& v, double t)
{
  std::array<Point, 4> p = v;
  for (int level = 1; level < 4; ++level)
    for (int i = 0; i < 4 - level; ++i)
      p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t};
  return p[0];
}

// The nearest-point condition as a polynomial of degree five in Bezier form.
Quintic nearestPointPolynomial(const std::array<Point, 4>& v, const Point& p)
{
  Point c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = minus(v[i], p);
  Point d[3];
  for (int j = 0; j < 3; ++j)
    d[j] = {3 * (v[j + 1].x - v[j].x), 3 * (v[j + 1].y - v[j].y)};

  Quintic w;
  for (int k = 0; k <= 5; ++k)
    w[k] = {k / 5.0, 0.0};
  for (int k = 0; k <= 5; ++k) {
    for (int i = std::max(0, k - 2); i <= std::min(k, 3); ++i) {
      int j = k - i;
      w[k].y += dot(d[j], c[i]) * kWeights[j][i];
    }
  }
  return w;
}

int crossingCount(const Quintic& w)
{
  int count = 0;
  bool negative = w[0].y < 0;
  for (int i = 1; i < 6; ++i) {
    bool next = w[i].y < 0;
    if (next != negative)
      ++count;
    negative = next;
  }
  return count;
}

// True when the polygon lies so close to its chord that the chord's zero
// stands for the polygon's.
bool isFlatEnough(const Quintic& w)
{
  double a = w[0].y - w[5].y;
  double b = w[5].x - w[0].x;
  double c = w[0].x * w[5].y - w[5].x * w[0].y;
  double abSquared = a * a + b * b;

  double above = 0;
  double below = 0;
  for (int i = 1; i < 5; ++i) {
    double s = a * w[i].x + b * w[i].y + c;
    double value = s * s / abSquared;
    if (s < 0)
      value = -value;
    above = std::max(above, value);
    below = std::min(below, value);
  }
  double intercept1 = -(c + above) / a;
  double intercept2 = -(c + below) / a;
  double error = 0.5 * std::fabs(intercept1 - intercept2);
  return error < kFlatnessEpsilon;
}

double chordZero(const Quintic& w)
{
  return w[0].x - w[0].y * (w[5].x - w[0].x) / (w[5].y - w[0].y);
}

void splitInHalf(const Quintic& w, Quintic& left, Quintic& right)
{
  Point table[6][6];
  for (int j = 0; j <= 5; ++j)
    table[0][j] = w[j];
  for (int i = 1; i <= 5; ++i)
    for (int j = 0; j <= 5 - i; ++j)
      table[i][j] = {0.5 * (table[i - 1][j].x + table[i - 1][j + 1].x),
                     0.5 * (table[i - 1][j].y + table[i - 1][j + 1].y)};
  for (int j = 0; j <= 5; ++j) {
    left[j] = table[j][0];
    right[j] = table[5 - j][j];
  }
}

void collectRoots(const Quintic& w, int depth, std::array<double, 5>& roots, int& count)
{
  int crossings = crossingCount(w);
  if (crossings == 0 || count >= static_cast<int>(roots.size()))
    return;
  // At the depth limit the interval is far below any useful resolution; one
  // root at its middle also bounds the recursion when rounding keeps
  // several crossings alive in a polygon this small.
  if (depth >= kMaxDepth) {
    roots[count++] = (w[0].x + w[5].x) / 2;
    return;
  }
  if (crossings == 1 && isFlatEnough(w)) {
    roots[count++] = chordZero(w);
    return;
  }
  Quintic left;
  Quintic right;
  splitInHalf(w, left, right);
  collectRoots(left, depth + 1, roots, count);
  collectRoots(right, depth + 1, roots, count);
}

}  // namespace

int findBezierRoots(const std::array<Point, 6>& w, std::array<double, 5>& roots, int depth)
{
  int count = 0;
  collectRoots(w, depth, roots, count);
  return count;
}

Point nearestPointOnBezierCurve(const std::array<Point, 4>& v, const Point& p, double& squaredDist, double& t)
{
  std::array<double, 5> roots{};
  int rootCount = findBezierRoots(nearestPointPolynomial(v, p), roots);

  double bestDistance = squaredDistance(p, v[0]);
  double bestT = 0;
  for (int i = 0; i < rootCount; ++i) {
    double distance = squaredDistance(p, evaluateCubic(v, roots[i]));
    if (distance < bestDistance) {
      bestDistance = distance;
      bestT = roots[i];
    }
  }
  double endDistance = squaredDistance(p, v[3]);
  if (endDistance < bestDistance) {
    bestDistance = endDistance;
    bestT = 1;
  }
  squaredDist = bestDistance;
  t = bestT;
  return evaluateCubic(v, bestT);
}

Point nearestPointOnLineSegment(const Point& a, const Point& b, double& squaredDist, double& t, const Point& p)
{
  Point direction = minus(b, a);
  double lengthSquared = dot(direction, direction);
  // Round-rectangle sides at full radius and repeated points give segments
  // of no length; their only point is a.
  t = lengthSquared == 0 ? 0 : dot(minus(p, a), direction) / lengthSquared;
  Point point{a.x + t * direction.x, a.y + t * direction.y};
  squaredDist = squaredDistance(p, point);
  return point;
}
