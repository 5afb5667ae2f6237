// Cost of gradient fills: the colour function over a shading's increasing
// samples (the kept band makes each step cheap) and over scattered samples
// (each a search), and drawing a many-stop gradient on screen.
#include "graphics/paint/PVGradientFill.h"

#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

using platform::Color;
using platform::ColorSpace;

// Builds a black-to-white axial fill with count stops in all: the constructor supplies the two
// ends and the loop adds the count - 2 between them, so a count of 2 adds none.
static std::shared_ptr<PVGradientFill> gradientWithStops(int count)
{
  auto fill = std::make_shared<PVGradientFill>(Color::calibratedRGB(0, 0, 0), Color::calibratedRGB(1, 1, 1),
                                               platform::Point{0, 0}, platform::Point{256, 0}, PVGradientFill::kAxial,
                                               ColorSpace::genericRGB(), true);
  for (int i = 1; i + 1 < count; ++i) {
    // Spaces the inner stops evenly, strictly between 0 and 1: a count of 16 gives 1/15 to 14/15.
    // The cast keeps the division from truncating to 0.
    const double t = static_cast<double>(i) / (count - 1);
    fill->addGradientColor(std::make_shared<PVGradientColor>(Color::calibratedRGB(t, 1 - t, 0.5), t, 0.3, true));
  }
  return fill;
}

static void BM_EvaluateIncreasing(benchmark::State& state)
{
  auto fill = gradientWithStops(static_cast<int>(state.range(0)));
  std::array<double, 4> out{};
  for (auto _ : state) {
    for (int i = 0; i <= 1000; ++i)
      fill->evaluateGradientFunction(i / 1000.0, out);
    benchmark::DoNotOptimize(out);
  }
  // Both ends are sampled, so a pass makes 1001 calls, not 1000.
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_EvaluateIncreasing)->Arg(2)->Arg(16)->Arg(256);

static void BM_EvaluateScattered(benchmark::State& state)
{
  auto fill = gradientWithStops(static_cast<int>(state.range(0)));
  std::array<double, 4> out{};
  for (auto _ : state) {
    // 617 and 1001 share no factor, so i * 617 % 1001 visits 0 to 1000 once each, as 0, 617, 233
    // and so on: the same samples as the increasing run, only reordered.
    for (int i = 0; i <= 1000; ++i)
      fill->evaluateGradientFunction((i * 617 % 1001) / 1000.0, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(BM_EvaluateScattered)->Arg(16)->Arg(256);

static void BM_DrawGradient(benchmark::State& state)
{
  auto fill = gradientWithStops(static_cast<int>(state.range(0)));
  // As wide as the gradient's axis, which runs from x 0 to 256.
  auto image = platform::ImageContext::create({256, 256});
  for (auto _ : state)
    fill->drawMe(*image, PVDrawOptions{});
}
BENCHMARK(BM_DrawGradient)->Arg(2)->Arg(16);
