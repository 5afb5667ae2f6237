// Cost of the colour work drawing does: making colours (each works out its
// drawing RGBA), converting colours between profiles, and converting bitmaps
// for drawing or for grey and CMYK output.
#include "platform/images/Bitmap.h"
#include "platform/color/Color.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

static void BM_MakeRGBColor(benchmark::State& state)
{
  double r = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Color::calibratedRGB(r, 0.5, 0.25).toRGBA());
    // The red steps by 0.001 so that consecutive iterations ask for different colours. The test
    // follows the use, so one value just past 1 is made before the sweep restarts at 0.
    r = r > 1 ? 0 : r + 0.001;
  }
}
BENCHMARK(BM_MakeRGBColor);

static void BM_MakeCMYKColor(benchmark::State& state)
{
  double c = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Color::deviceCMYK(c, 0.5, 0.25, 0.1).toRGBA());
    c = c > 1 ? 0 : c + 0.001;
  }
}
BENCHMARK(BM_MakeCMYKColor);

static void BM_ConvertRGBToCMYK(benchmark::State& state)
{
  // The profile and the source colour are made before the loop, so the timing covers the
  // conversion alone, repeated on one colour.
  const ColorSpacePtr cmyk = ColorSpace::genericCMYK();
  const Color red = Color::calibratedRGB(1, 0, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(red.colorUsingColorSpace(cmyk, RenderingIntent::Perceptual));
}
BENCHMARK(BM_ConvertRGBToCMYK);

static std::vector<std::uint8_t> gradientRGBA(int side)
{
  // The cast comes first so that the whole product is worked out as size_t rather than int.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < rows.size(); i += 4) {
    // Each channel wraps modulo 256 at its own pace: red changes every pixel, green every 4, blue
    // every 16 and alpha every 64. Pixel 100 has i = 400, giving 100, 25, 6 and 254.
    rows[i] = static_cast<std::uint8_t>(i / 4);
    rows[i + 1] = static_cast<std::uint8_t>(i / 16);
    rows[i + 2] = static_cast<std::uint8_t>(i / 64);
    rows[i + 3] = static_cast<std::uint8_t>(255 - i / 256);
  }
  return rows;
}

static void BM_RGBARowsToCMYK(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  const auto rows = gradientRGBA(side);
  for (auto _ : state)
    benchmark::DoNotOptimize(Bitmap::fromRGBARows(rows.data(), side, side, static_cast<std::size_t>(side) * 4,
                                                  ColorSpace::genericCMYK(), RenderingIntent::Perceptual, true));
  // Counts pixels, so the rate reads as pixels per second; side 512 gives 262,144 per iteration.
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_RGBARowsToCMYK)->Arg(512);

static void BM_CMYKBitmapForDrawing(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  const auto rows = gradientRGBA(side);
  // Converted once outside the loop, so only the way back from CMYK to premultiplied ARGB is
  // timed.
  const auto cmyk = Bitmap::fromRGBARows(rows.data(), side, side, static_cast<std::size_t>(side) * 4,
                                         ColorSpace::genericCMYK(), RenderingIntent::Perceptual, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(cmyk->premultipliedARGB32(RenderingIntent::Perceptual));
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_CMYKBitmapForDrawing)->Arg(512);
