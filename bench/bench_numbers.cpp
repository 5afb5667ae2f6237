// Cost of writing numbers into stored text, which PostScript export does for
// every coordinate.
#include "platform/values/CNumbers.h"

#include <benchmark/benchmark.h>

static void BM_FormatCoordinate(benchmark::State& state)
{
  double x = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::formatC("%.3f %.3f l", x, x + 1.5));
    x += 0.125;
  }
}
BENCHMARK(BM_FormatCoordinate);
