// What placed images cost per pixel: making a stencil's luminance mask from
// an RGBA bitmap, drawing a stencil into 512 × 512 points at rendering
// qualities 2 and 3 (bilinear and best interpolation), and writing a colour
// image's PostScript (sample reordering and compression), for square images
// of 256 and 1024 pixels a side.
#include "graphics/kinds/BitmapMasks.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/images/Image.h"
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// A gradient of colour and alpha, so that no sample run is trivially flat.
platform::Bitmap rgbaBitmap(int side)
{
  std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(side, side, platform::ColorSpace::deviceRGB(), true);
  for (int y = 0; y < side; ++y) {
    std::uint8_t* p = bitmap->mutableRow(y);
    for (int x = 0; x < side; ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      p[3] = static_cast<std::uint8_t>(x + y);
    }
  }
  return *bitmap;
}

void BM_LuminanceMask(benchmark::State& state)
{
  const platform::Bitmap bitmap = rgbaBitmap(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(createLuminanceMaskFromBitmap(bitmap));
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_LuminanceMask)->Arg(256)->Arg(1024);

void BM_DrawStencil(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  auto stencil = PVOneColorBitmapGraphic::withImage(platform::Image::withBitmap(rgbaBitmap(side)),
                                                    platform::Color::deviceRGB(0.2, 0.3, 0.8), true);
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({512, 512}, 1);
  const platform::Rect all(0, 0, 512, 512);
  stencil->setXform(platform::AffineTransform::scaling(512.0 / side, 512.0 / side));
  stencil->resetBounds();
  PVSettingsHub::shared().setRenderingQuality(static_cast<std::uint64_t>(state.range(1)));
  for (auto _ : state)
    stencil->drawMe(*image, PVDrawOptions{}, all);
  PVSettingsHub::shared().setRenderingQuality(3);
}
BENCHMARK(BM_DrawStencil)->Args({256, 2})->Args({256, 3})->Args({1024, 2})->Args({1024, 3});

void BM_FullColorPostScript(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  auto graphic = PVFullColorBitmapGraphic::withImage(platform::Image::withBitmap(rgbaBitmap(side)));
  for (auto _ : state) {
    PVPSStream stream;
    PVPSContext context;
    context.fp = &stream;
    graphic->psDrawMe(context);
    benchmark::DoNotOptimize(stream.text().size());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_FullColorPostScript)->Arg(256)->Arg(1024);

}  // namespace
