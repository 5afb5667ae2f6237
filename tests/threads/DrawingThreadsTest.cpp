// One design drawn from several threads at once: the tiles of one drawing
// on the worker pool, and whole drawings side by side, on pixels and into
// CMYK images. Each must give the pixels of one drawing on one thread.
// scripts/tsan-drawing runs this program under ThreadSanitizer, which
// reports any memory the drawings share without order.
#include "model/DesignDrawingFixtures.h"
#include "model/ModelFixtures.h"
#include "model/PVSelectionList.h"
#include "model/PVSimplePlacementManager.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "support/TestFonts.h"

#include "platform/drawing/KeptPDFPages.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/drawing/TiledDrawing.h"
#include "platform/images/Image.h"
#include "platform/runtime/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using platform::Rect;

// The magnifications the design is drawn at: a picture's pixels, a
// shadow's blur and a PDF page's clip fall differently at each.
constexpr double kScales[] = {1, 2};
constexpr double kScale = 2;
// Past the reach of the design's widest shadow (offset and blur), as the
// canvas's tiles reach past theirs.
constexpr int kMarginPixels = 64;

using Buffer = std::vector<std::uint8_t>;

// The page in pixels at `scale`.
struct PagePixels {
  explicit PagePixels(double magnification)
      : scale(magnification),
        width(static_cast<int>(design_drawing::kPage.width * magnification)),
        height(static_cast<int>(design_drawing::kPage.height * magnification)),
        rowBytes(static_cast<std::size_t>(width) * 4)
  {
  }
  std::size_t bytes() const { return rowBytes * static_cast<std::size_t>(height); }

  double scale;
  int width;
  int height;
  std::size_t rowBytes;
};

// How a drawing treats pictures: as the canvas does (bitmaps resampled
// and PDF pages drawn once, into device pixels kept for every tile and
// redraw) or as writers do (each drawn whole where it is met).
enum class Pictures { AsCanvas, AsWriters };

// The design on a white page through the canvas's placement, in `area`
// (page points) of `context`, which draws into `painted`.
void drawDesign(platform::GraphicsContext& context, PVPlacementManager& placement, const Rect& area,
                const Rect& painted, Pictures pictures = Pictures::AsWriters)
{
  if (auto* raster = dynamic_cast<platform::CairoGraphicsContext*>(&context))
    raster->setKeepsResampledBitmaps(pictures == Pictures::AsCanvas);
  context.setFillColor(platform::Color::white());
  context.fillRect(painted);
  // Antialiased edges reach a pixel past a graphic's box.
  placement.drawMe(context, PVDrawOptions{.shadowScale = 1}, outsetRectCopy(area, 1));
}

Buffer drawnOnOneThread(PVPlacementManager& placement, const PagePixels& page = PagePixels(kScale),
                        Pictures pictures = Pictures::AsWriters)
{
  Buffer pixels(page.bytes(), 0);
  auto context = platform::PixelBufferContext::create(pixels.data(), page.width, page.height, page.rowBytes, page.scale);
  const Rect whole({0, 0}, design_drawing::kPage);
  drawDesign(*context, placement, whole, whole, pictures);
  context->flushDrawing();
  return pixels;
}

// The largest difference of one channel.
int largestDifference(const Buffer& a, const Buffer& b)
{
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
  return largest;
}

int differingPixels(const Buffer& a, const Buffer& b)
{
  int count = 0;
  for (std::size_t i = 0; i < a.size(); i += 4)
    count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
  return count;
}

class DrawingThreadsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    testfonts::registerTestFonts();
    view.design = design.get();
  }

  // Draws the design in tiles of `tilePixels` on four threads: no channel
  // may differ from `whole` by more than `allowed`.
  void expectTilesGive(const Buffer& whole, int tilePixels, int allowed, const PagePixels& page = PagePixels(kScale));

  // The design's PDF pages are tried (drawn in a child) before they are
  // drawn: under ThreadSanitizer on a loaded machine a trial takes many
  // times its usual moments, and the page must not be taken for one that
  // draws for ever. Set before the design is made.
  struct GenerousTrials {
    platform::ChildLimits saved = platform::PDFDocument::drawingLimits();
    GenerousTrials() { platform::PDFDocument::setDrawingLimits({240, saved.memoryBytes}); }
    ~GenerousTrials() { platform::PDFDocument::setDrawingLimits(saved); }
  } trials;
  PathHub hub;
  std::unique_ptr<PVDesign> design = design_drawing::makeDesign(7);
  PVSelectionList selection;
  FakePlacementView view;
  PVSimplePlacementManager placement{&view};
};

TEST_F(DrawingThreadsTest, TilesDrawnOnSeveralThreadsGiveThePixelsOfOneDrawing)
{
  for (const double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "magnification " << scale);
    const PagePixels page(scale);
    const Buffer whole = drawnOnOneThread(placement, page, Pictures::AsCanvas);
    // Tiles of odd sizes put tile edges through every kind of graphic.
    for (const int tilePixels : {45, 128})
      expectTilesGive(whole, tilePixels, 0, page);
  }
}

TEST_F(DrawingThreadsTest, TilesDrawnOnSeveralThreadsGiveTheSelectionsOutlinesOfOneDrawing)
{
  std::vector<std::shared_ptr<PVGraphic>> chosen;
  for (const auto& layer : design->graphicsLayers())
    for (std::size_t i = 0; i < layer->graphics().size(); i += 2)
      chosen.push_back(layer->graphics()[i]);
  selection.setOwningDesign(design.get());
  selection.clearListAndAddAllGraphicsInArray(chosen);
  view.selection = &selection;
  const Buffer whole = drawnOnOneThread(placement, PagePixels(kScale), Pictures::AsCanvas);
  // An outline crossing a tile's edge is stroked there under a clip, and
  // cairo rounds some of the edge's antialiased pixels a level apart.
  expectTilesGive(whole, 45, 1);
}

void DrawingThreadsTest::expectTilesGive(const Buffer& whole, int tilePixels, int allowed, const PagePixels& page)
{
  Buffer tiled(whole.size(), 0);
  const platform::TileTarget target{tiled.data(), page.width, page.height, page.rowBytes, page.scale, {}};
  const platform::ScopedWorkerThreads threads(4);
  const PVSettingsHub::DrawingValuesScope settings(hub.hub());
  // The tiles, not the drawing before them, draw the PDF pages they share.
  platform::KeptPDFPages::forgetAll();
  const std::size_t keptBefore = platform::KeptPDFPages::keptCount();
  const bool drawn = platform::drawTiles(
      target, platform::tilesCovering({0, 0, page.width, page.height}, tilePixels), kMarginPixels,
      [&](platform::GraphicsContext& context, const Rect& tile, const Rect& scratch) {
        drawDesign(context, placement, tile, scratch, Pictures::AsCanvas);
      });
  ASSERT_TRUE(drawn);
  EXPECT_LE(largestDifference(tiled, whole), allowed) << "tiles of " << tilePixels << " pixels";
  // One drawing for each placement of a page, however many tiles met it.
  EXPECT_EQ(platform::KeptPDFPages::keptCount() - keptBefore, std::size_t{3});
}

TEST_F(DrawingThreadsTest, WholeDrawingsOnSeveralThreadsAtOnceGiveThePixelsOfOneDrawing)
{
  const Buffer alone = drawnOnOneThread(placement);
  constexpr int kThreads = 4;
  std::vector<Buffer> drawn(kThreads);
  {
    const PVSettingsHub::DrawingValuesScope settings(hub.hub());
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] { drawn[static_cast<std::size_t>(t)] = drawnOnOneThread(placement); });
  }
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(differingPixels(drawn[static_cast<std::size_t>(t)], alone), 0) << "thread " << t;
}

// A CMYK image is drawn a few channels at a time, and the colours it meets
// are converted once for every image being drawn: images drawn side by
// side must each give the samples of one image drawn alone.
TEST_F(DrawingThreadsTest, CMYKImagesOnSeveralThreadsAtOnceGiveTheSamplesOfOneImage)
{
  const PVSettingsHub::DrawingValuesScope settings(hub.hub());
  auto drawnInCMYK = [&] {
    const Rect page({0, 0}, design_drawing::kPage);
    const std::optional<platform::Image> image = platform::Image::withPixelSize(
        page.size, platform::ColorSpace::genericCMYK(), platform::RenderingIntent::Default, false,
        [&](platform::GraphicsContext& context) { drawDesign(context, placement, page, page); });
    if (!image)
      return Buffer();
    const platform::Bitmap& bitmap = *image->firstBitmap();
    return Buffer(bitmap.row(0), bitmap.row(0) + bitmap.bytesPerRow() * static_cast<std::size_t>(bitmap.pixelsHigh()));
  };
  // Side by side first, so that they convert the colours between them.
  constexpr int kThreads = 4;
  std::vector<Buffer> drawn(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] { drawn[static_cast<std::size_t>(t)] = drawnInCMYK(); });
  }
  const Buffer alone = drawnInCMYK();
  ASSERT_FALSE(alone.empty());
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(drawn[static_cast<std::size_t>(t)].size(), alone.size());
    EXPECT_EQ(differingPixels(drawn[static_cast<std::size_t>(t)], alone), 0) << "thread " << t;
  }
}

TEST(WorkerPoolTest, RunsEveryTaskOnceWhateverTheThreadCount)
{
  for (const int threads : {1, 3, 8}) {
    const platform::ScopedWorkerThreads pool(threads);
    std::vector<int> runs(50, 0);
    platform::WorkerPool::forEach(static_cast<int>(runs.size()), [&](int i) {
      ++runs[static_cast<std::size_t>(i)];
      // A task that starts a job of its own runs it on its own thread.
      platform::WorkerPool::forEach(2, [&](int) {});
    });
    EXPECT_EQ(runs, std::vector<int>(50, 1)) << threads << " threads";
  }
}

}  // namespace
