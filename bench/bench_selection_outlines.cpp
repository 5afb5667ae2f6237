// The highlights of a large selection alone, drawn into a 1200 × 900
// window's pixels at the whole-page view of bench_interaction's scene: the
// shapes of bench/BenchPathDesign.h (boxes, ovals, lines; first argument
// 0, 1, 2, or 3 for all), each outlined solid in white under black dashes.
// The scene's canvas figures move with the machine's load by more than
// their outlines' share; these resolve each kind's cost. `outlines` is how
// many are drawn per iteration.

#include "BenchPathDesign.h"

#include "geometry/PathDrawingAids.h"
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The paths of the scene's graphics of one kind (or all), drawn with the
// same random numbers as fillBenchPathDesign.
std::vector<platform::BezierPath> scenePaths(int kind)
{
  std::vector<platform::BezierPath> paths;
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> x(0, kBenchPathPage.width);
  std::uniform_real_distribution<double> y(0, kBenchPathPage.height);
  std::uniform_real_distribution<double> side(4, 60);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < kBenchPathGraphicCount; ++i) {
    const platform::Rect box(x(random), y(random), side(random), side(random));
    for (int channel = 0; channel < 3; ++channel)
      unit(random);  // the graphic's colour
    if (kind != 3 && i % 3 != kind)
      continue;
    platform::BezierPath path;
    if (i % 3 == 0)
      path = platform::BezierPath::withRect(box);
    else if (i % 3 == 1)
      path = platform::BezierPath::withOvalInRect(box);
    else
      path.appendPolygon({box.origin, {box.maxX(), box.maxY()}});
    paths.push_back(path);
  }
  return paths;
}

void BM_SelectionOutlines(benchmark::State& state)
{
  const std::vector<platform::BezierPath> paths = scenePaths(static_cast<int>(state.range(0)));
  auto image = platform::ImageContext::create({1200, 900}, 1);
  // The page fills the window's height, as the whole-page view shows it.
  const double scale = 900 / kBenchPathPage.height;
  platform::AffineTransform toWindow = platform::AffineTransform::translation(300, 0);
  toWindow.scaleBy(scale, scale);
  for (auto _ : state) {
    image->setFillColor(platform::Color::deviceRGB(0.6, 0.6, 0.6));
    image->fillRect({0, 0, 1200, 900});
    image->saveGraphicsState();
    image->concatTransform(toWindow);
    for (platform::BezierPath path : paths)
      strokePathAsHilite(path, *image, 1 / scale, 10);
    image->restoreGraphicsState();
  }
  state.counters["outlines"] = static_cast<double>(paths.size());
}

}  // namespace

BENCHMARK(BM_SelectionOutlines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
