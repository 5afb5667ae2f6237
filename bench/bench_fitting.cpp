// Cost of the path geometry behind the editing tools: snapping the mouse to
// a long path, and smoothing a long freehand stroke on mouse-up.
#include "geometry/CurveFitting.h"
#include "geometry/PathHitTesting.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

// A wavy spiral of `segments` curves, so that many segment boxes overlap.
BezierPath spiralPath(int segments)
{
  BezierPath path;
  auto at = [](double a) {
    double r = 20 + 2 * a;
    return Point{r * std::cos(a), r * std::sin(a)};
  };
  const double step = 0.3;
  path.moveTo(at(0));
  for (int i = 0; i < segments; ++i) {
    double a = i * step;
    Point p0 = at(a), p3 = at(a + step);
    path.curveTo(p3, {p0.x + 3, p0.y - 2}, {p3.x - 3, p3.y + 2});
  }
  return path;
}

std::vector<Point> queryPoints(int n)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> coordinate(-600, 600);
  std::vector<Point> points(n);
  for (Point& p : points)
    p = {coordinate(rng), coordinate(rng)};
  return points;
}

// A freehand stroke: a smooth random walk sampled like mouse motion.
BezierPath strokePolyline(int n)
{
  std::mt19937 rng(11);
  std::normal_distribution<double> turn(0, 0.15);
  BezierPath path;
  Point p{0, 0};
  double heading = 0;
  path.moveTo(p);
  for (int i = 1; i < n; ++i) {
    heading += turn(rng);
    p = {p.x + 2 * std::cos(heading), p.y + 2 * std::sin(heading)};
    path.lineTo(p);
  }
  return path;
}

}  // namespace

// Tolerance in model units: 4 is a few screen pixels; 1e9 makes every
// segment box contain the mouse, the worst case.
static void BM_NearestPointOnPath1000Segments(benchmark::State& state)
{
  const BezierPath path = spiralPath(1000);
  const std::vector<Point> queries = queryPoints(256);
  const double tolerance = static_cast<double>(state.range(0));
  std::size_t q = 0;
  for (auto _ : state) {
    int segment = 0;
    Point nearest;
    double t = 0;
    bool hit = nearestPointOnPathTo(path, queries[q++ % queries.size()], tolerance, false, 0, segment, nearest, t);
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(nearest);
  }
}
BENCHMARK(BM_NearestPointOnPath1000Segments)->Arg(4)->Arg(1000000000);

static void BM_FitCurveTo10000Points(benchmark::State& state)
{
  const BezierPath stroke = strokePolyline(10000);
  const double maxSquaredError = static_cast<double>(state.range(0)) / 100;
  for (auto _ : state) {
    auto fitted = smoothedCurveFromLineSegmentsWithMaxSquaredError(stroke, maxSquaredError, false);
    benchmark::DoNotOptimize(fitted);
  }
  state.counters["segments"] = static_cast<double>(
      smoothedCurveFromLineSegmentsWithMaxSquaredError(stroke, maxSquaredError, false)->elementCount() - 1);
}
BENCHMARK(BM_FitCurveTo10000Points)->Arg(25)->Arg(400)->Unit(benchmark::kMillisecond);
