// A full display drawn in tiles on several threads shows the pixels that
// one thread drawing the whole canvas shows: on the benchmarks' scene of
// mixed paths, gradients and groups, with a layer of every other kind of
// drawing (text, images, brushes, shadows, blend modes) above it.

#include "BenchScene.h"
#include "model/DesignDrawingFixtures.h"

#include "canvas/CanvasFixtures.h"

#include "support/TestFonts.h"

#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace pellmark::testing {
namespace {

const platform::Rect kCanvasFrame{10, 10, 700, 500};

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return 256;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

class PVGraphicViewTilesTest : public ShownCanvasTest {
protected:
  void SetUp() override
  {
    showCanvas({720, 520}, kCanvasFrame);
    testfonts::registerTestFonts();
    bench_scene::fillDesign(design, 1000);
    std::mt19937 random(5);
    design.addLayer();
    design_drawing::addPaths(*design.graphicsLayers().back(), random);
    design_drawing::addGroups(*design.graphicsLayers().back());
    design.addLayer();
    PVDesignLayer& blended = *design.graphicsLayers().back();
    blended.setLayerAlpha(0.6);
    blended.setLayerBlendMode(static_cast<int>(platform::BlendMode::Multiply));
    design_drawing::addImagesAndBrushes(blended);
    document.designPtr = &design;
    document.imageArea = content;
    document.page = platform::Rect({0, 0}, bench_scene::kA3);
    selection->setOwningDesign(&design);
    attachCanvas({.document = &document, .selection = selection, .grid = &grid, .colorways = hub.table});
    canvas->setShowPageBounds(true);
  }

  void TearDown() override { closeWindow(); }

  QImage displayedOn(int threads)
  {
    const platform::ScopedWorkerThreads pool(threads);
    canvas->display();
    return shown();
  }

  PathHub hub;
  FakeDesignDocument colorInfo;
  PVDesign design{&colorInfo};
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  PVGrid grid;
  FakeCanvasDocument document;
};

TEST_F(PVGraphicViewTilesTest, AFullDisplayOnSeveralThreadsShowsWhatOneThreadShows)
{
  struct View {
    const char* name;
    platform::Point origin;
    double magnification;
  };
  // The whole page, where tiles cut through many small graphics, and the
  // corner holding the layers of every kind of drawing, magnified, with
  // nothing shadowed crossing the canvas's edge (one thread's drawing is
  // clipped there, tiles are not).
  const View views[] = {{"whole page", {0, 0}, 0.3}, {"corner", {-10, -10}, 1.5}};
  for (const View& view : views) {
    canvas->setBoundsByOrigin(view.origin, view.magnification);
    const QImage alone = displayedOn(1);
    const std::uint64_t spreadBefore = platform::WorkerPool::spreadJobCount();
    const QImage tiled = displayedOn(4);
    EXPECT_GT(platform::WorkerPool::spreadJobCount(), spreadBefore) << view.name << ": drawn on one thread";
    // cairo's gradients step their colour along each row from where the
    // row's drawing starts, which a tile's edge moves: a gradient's pixel
    // may round a level or two apart. Anything missing, doubled or
    // misplaced differs by far more.
    EXPECT_LE(largestDifference(tiled, alone), 2) << view.name;
  }
}

}  // namespace
}  // namespace pellmark::testing
