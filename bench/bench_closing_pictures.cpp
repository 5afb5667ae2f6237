// What closing a document of many placed pictures costs: a document placing
// one small bitmap 20,000 times (each placement reads its own copy, as a
// file of repeated placements gives) is read and drawn whole into an A3
// image, so that every picture's converted pixels are kept, and closed.
// Closing lets go of every picture, and each forgets its kept pixels.
// Beside it the same close with the kept pixels dropped first
// ("of_close_with_nothing_kept"), and the document's reading
// ("of_reading").
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/ImageContext.h"
#include "platform/images/Bitmap.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistSerialization.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPictures = 20000;
const platform::Size kA3{841.89, 1190.55};

// A 4 × 4 RGBA picture placed `count` times in a grid over the page.
const Bytes& picturesDocument()
{
  static const Bytes stored = [] {
    std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(4, 4, platform::ColorSpace::deviceRGB(), true);
    std::uint8_t value = 7;
    for (std::uint8_t& sample : bitmap->mutableData())
      sample = value += 29;
    const platform::Image image = platform::Image::withBitmap(std::move(*bitmap));
    PVGraphicsDocument document;
    const ScopedColorwayManager table(document.design().colorwayManager());
    PVDesignLayer& layer = *document.design().graphicsLayer(0);
    for (int i = 0; i < kPictures; ++i) {
      auto picture = PVFullColorBitmapGraphic::withImage(image);
      picture->setXform(platform::AffineTransform::translation(10 + (i % 160) * 5, 10 + (i / 160) * 9));
      picture->resetBounds();
      layer.addGraphic(picture);
    }
    return platform::toBinary(*document.propertyListRepresentationOfType(kPellmarkFileType)).valueOr({});
  }();
  return stored;
}

double secondsOf(const auto& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<PVGraphicsDocument> readDocument()
{
  auto document = std::make_unique<PVGraphicsDocument>();
  if (!document->readFromData(picturesDocument(), kPellmarkFileType, "pictures") || document->doa())
    return nullptr;
  return document;
}

void drawWhole(const PVDesign& design)
{
  auto context = platform::ImageContext::create(kA3, 1);
  const platform::Rect page({0, 0}, kA3);
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  for (const auto& layer : design.graphicsLayers())
    layer->drawMe(*context, options, page);
}

// The seconds reading, and closing, the document take; with the pixels
// kept for its pictures, or with them dropped before closing.
struct Costs {
  double read = 0;
  double close = 0;
  std::size_t forgotten = 0;
};

Costs readAndClose(bool keptPixels)
{
  platform::ConvertedPixelsCache& cache = platform::ConvertedPixelsCache::shared();
  Costs costs;
  std::unique_ptr<PVGraphicsDocument> document;
  costs.read = secondsOf([&] { document = readDocument(); });
  if (!document)
    return costs;
  drawWhole(document->design());
  if (!keptPixels) {
    const std::size_t capacity = cache.capacity();
    cache.setCapacity(0);
    cache.setCapacity(capacity);
  }
  const std::size_t kept = cache.entryCount();
  costs.close = secondsOf([&] { document.reset(); });
  costs.forgotten = kept - cache.entryCount();
  return costs;
}

void BM_CloseADocumentOfPictures(benchmark::State& state)
{
  const bool keptPixels = state.range(0) != 0;
  const Costs nothingKept = readAndClose(false);
  Costs last;
  double close = 0;
  for (auto _ : state) {
    last = readAndClose(keptPixels);
    state.SetIterationTime(last.close);
    close += last.close;
  }
  const double mean = close / static_cast<double>(state.iterations());
  state.SetLabel(keptPixels ? "pixels kept" : "nothing kept");
  state.counters["pictures"] = kPictures;
  state.counters["kept_entries_forgotten"] = static_cast<double>(last.forgotten);
  state.counters["close_ms"] = mean * 1000;
  state.counters["of_close_with_nothing_kept"] = mean / nothingKept.close;
  state.counters["of_reading"] = mean / last.read;
}
BENCHMARK(BM_CloseADocumentOfPictures)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
