// Cost of the path geometry that every drawn, hit-tested and exported path
// goes through: flattening (brush walks, arc length, hit tests) and tight
// bounds (every bounding-box refresh after an edit).
#include "platform/values/BezierPath.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A wandering closed path of 1,000 random curves, about a page in size.
platform::BezierPath thousandCurves()
{
  std::mt19937_64 rng(1000);
  std::uniform_real_distribution<double> step(-40, 40);
  platform::BezierPath path;
  platform::Point at{300, 400};
  path.moveTo(at);
  for (int i = 0; i < 1000; ++i) {
    platform::Point c1{at.x + step(rng), at.y + step(rng)};
    platform::Point end{300 + step(rng) * 6, 400 + step(rng) * 8};
    platform::Point c2{end.x + step(rng), end.y + step(rng)};
    path.curveTo(end, c1, c2);
    at = end;
  }
  path.closePath();
  return path;
}

void BM_FlattenThousandCurves(benchmark::State& state)
{
  platform::BezierPath path = thousandCurves();
  path.setFlatness(state.range(0) / 100.0);
  int lines = 0;
  for (auto _ : state) {
    platform::BezierPath flat = path.flattened();
    lines = flat.elementCount();
    benchmark::DoNotOptimize(flat);
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_FlattenThousandCurves)->Arg(60)->Arg(10);

void BM_BoundsOfThousandCurves(benchmark::State& state)
{
  platform::BezierPath path = thousandCurves();
  for (auto _ : state)
    benchmark::DoNotOptimize(path.bounds());
}
BENCHMARK(BM_BoundsOfThousandCurves);

}  // namespace
