// A full display drawn in tiles on several threads shows the pixels that
// one thread drawing the whole canvas shows: on the benchmarks' scene of
// mixed paths, gradients and groups, with a layer of every other kind of
// drawing (text, images, placed PDF and EPS pictures, brushes, shadows,
// blend modes) above it.

#include "BenchScene.h"
#include "model/DesignDrawingFixtures.h"

#include "canvas/CanvasFixtures.h"
#include "canvas/view/OverlayDrawing.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"

#include "support/TestFonts.h"

#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <span>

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
    design_drawing::addPlacedPictures(blended);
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

  struct View {
    const char* name;
    platform::Point origin;
    double magnification;
  };

  // Each view shown on one thread and in tiles on several.
  void expectTilesShowWhatOneThreadShows(std::span<const View> views)
  {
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

  // Every `step`th graphic of every layer.
  void selectEvery(std::size_t step)
  {
    std::vector<std::shared_ptr<PVGraphic>> chosen;
    for (const auto& layer : design.graphicsLayers())
      for (std::size_t i = 0; i < layer->graphics().size(); i += step)
        chosen.push_back(layer->graphics()[i]);
    selection->clearListAndAddAllGraphicsInArray(chosen);
  }

  // Moves the selected graphics by (dx, dy), naming them as the graphics
  // changed, as the commands post such an edit.
  void moveSelection(double dx, double dy)
  {
    auto area = PVDamageArea::damageArea();
    const auto damage = [&] {
      for (const auto& graphic : selection->graphics())
        area->addDamageRectOfGraphic(graphic->totalBbox(), graphic);
    };
    damage();
    selection->xformMe(platform::AffineTransform::translation(dx, dy), kXformMove);
    damage();
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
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
  // The whole page, where tiles cut through many small graphics, and the
  // corner holding the layers of every kind of drawing, magnified, with
  // nothing shadowed crossing the canvas's edge (one thread's drawing is
  // clipped there, tiles are not).
  const View views[] = {{"whole page", {0, 0}, 0.3}, {"corner", {-10, -10}, 1.5}};
  expectTilesShowWhatOneThreadShows(views);
}

// The selection's outlines are drawn in the tiles too, cut at their edges,
// and each tile keeps its part of what lies below the selection for the
// repairs that follow.
TEST_F(PVGraphicViewTilesTest, ASelectionOnSeveralThreadsShowsWhatOneThreadShows)
{
  selectEvery(3);
  const View views[] = {{"whole page", {0, 0}, 0.3}, {"corner", {-10, -10}, 1.5}};
  expectTilesShowWhatOneThreadShows(views);

  canvas->setBoundsByOrigin({0, 0}, 0.3);
  const platform::ScopedWorkerThreads pool(4);
  canvas->display();
  // A small repair puts back what the tiles kept; one over the whole
  // selection goes on in tiles from what it put back.
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"one selected graphic moved", [&] {
         const auto graphic = selection->graphics()[selection->graphics().size() / 2];
         auto area = PVDamageArea::damageArea();
         area->addDamageRectOfGraphic(graphic->totalBbox(), graphic);
         graphic->xformMe(platform::AffineTransform::translation(6, -4), kXformMove);
         selection->setBboxDirty();
         area->addDamageRectOfGraphic(graphic->totalBbox(), graphic);
         postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
       }},
      {"the whole selection moved", [&] { moveSelection(-9, 7); }},
  };
  for (const Edit& edit : edits) {
    edit.run();
    loop.runUntilIdle();
    const QImage repaired = shown();
    EXPECT_LE(largestDifference(repaired, displayedOn(1)), 2) << edit.name;
    canvas->display();
  }
}

// A change of selection alone draws only the outlines, over the pixels kept
// below them, in tiles of its own size: selecting and deselecting on two
// threads shows what one thread shows.
TEST_F(PVGraphicViewTilesTest, AChangeOfSelectionOnTwoThreadsShowsWhatOneThreadShows)
{
  canvas->setBoundsByOrigin({0, 0}, 0.3);
  const platform::ScopedWorkerThreads pool(2);
  canvas->display();
  // Posted as the selecting tools post it: the outlines of the graphics
  // let go and of those chosen, and nothing of the drawing.
  const auto changeSelection = [&](const std::function<void()>& change) {
    auto area = PVDamageArea::damageArea();
    const auto damage = [&] {
      for (const auto& graphic : selection->graphics())
        area->addDamageRectOfHighlights(graphic->bbox());
    };
    damage();
    change();
    damage();
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
  };
  const std::function<void()> changes[] = {[&] { selectEvery(2); }, [&] { selectEvery(5); },
                                           [&] { selection->clearList(); }};
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const std::uint64_t spreadBefore = platform::WorkerPool::spreadJobCount();
    changeSelection(changes[i]);
    loop.runUntilIdle();
    EXPECT_GT(platform::WorkerPool::spreadJobCount(), spreadBefore) << "change " << i << ": drawn on one thread";
    const QImage repaired = shown();
    EXPECT_LE(largestDifference(repaired, displayedOn(1)), 2) << "change " << i;
    canvas->display();
  }
}

// The translucent preview of a scaled selection, drawn on the overlay in
// tiles, each its own layer: the same pixels as one layer on one thread.
TEST_F(PVGraphicViewTilesTest, TheTranslucentSelectionOnSeveralThreadsShowsWhatOneThreadShows)
{
  selectEvery(2);
  canvas->createOverlayWindowOverWindow(*window);
  canvas->setBoundsByOrigin({0, 0}, 0.3);
  canvas->display();
  PVFlippableView* overlay = canvas->overlayWindow()->contentFlippableView();
  const auto previewOn = [&](int threads) {
    const platform::ScopedWorkerThreads pool(threads);
    clearOverlayView(overlay);
    {
      OverlayFocus focus(overlay);
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      EXPECT_TRUE(focus.ok() && context);
      if (context)
        drawSelectionTranslucent(*context, *selection, canvas->bounds(), overlay);
    }
    return canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  const QImage alone = previewOn(1);
  const std::uint64_t spreadBefore = platform::WorkerPool::spreadJobCount();
  const QImage tiled = previewOn(4);
  EXPECT_GT(platform::WorkerPool::spreadJobCount(), spreadBefore) << "drawn on one thread";
  EXPECT_LE(largestDifference(tiled, alone), 2);
  QImage empty(alone.size(), alone.format());
  empty.fill(Qt::transparent);
  EXPECT_GT(largestDifference(alone, empty), 0) << "nothing drawn";
  EXPECT_EQ(previewOn(1), alone) << "the tiles left nothing behind";
}

}  // namespace
}  // namespace pellmark::testing
