// Moving pixels, the one-rectangle cache and the overlay above a view.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/windows/OverlayWindow.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

using RetainedImageTest = WindowTest;

std::set<std::pair<int, int>> shifted(const std::set<std::pair<int, int>>& pixels, int dx)
{
  std::set<std::pair<int, int>> moved;
  for (auto [x, y] : pixels)
    moved.emplace(x + dx, y);
  return moved;
}

TEST_F(RetainedImageTest, ScrollRectMovesWholeDevicePixelsThroughTheBoundsScale)
{
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  const auto before = driver->pixelsNotOf(Qt::white);
  window->flushWindow();
  window->takePaintPasses();

  view->scrollRect(view->bounds(), Size{3, 0});
  if (scale != std::round(scale)) {
    // Whole points are no whole pixels: the view draws again instead.
    EXPECT_EQ(driver->pixelsNotOf(Qt::white), before);
    EXPECT_TRUE(view->needsDisplay());
    return;
  }
  // Three view points at two window points each: 6 device pixels, 12 at
  // twice the pixels. The source stays; the moved copy lies beside it.
  auto after = driver->pixelsNotOf(Qt::white);
  const auto moved = shifted(before, px(6));
  for (const auto& p : moved)
    EXPECT_TRUE(after.count(p)) << p.first << "," << p.second;
  EXPECT_TRUE(driver->pixelIs(px(76), px(238), Qt::red));
  EXPECT_FALSE(view->needsDisplay());

  window->flushWindow();
  const std::vector<QRect> passes = window->takePaintPasses();
  ASSERT_EQ(passes.size(), 1u);
  // What moved is the view's area less the strip scrolled in from outside.
  EXPECT_EQ(passes[0], QRect(px(56), px(160), px(194), px(100)));
}

TEST_F(RetainedImageTest, ScrollingByPartOfADevicePixelDrawsAgainInstead)
{
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  const auto before = driver->pixelsNotOf(Qt::white);
  view->scrollRect(view->bounds(), Size{0.25 / scale, 0});  // half a device pixel
  EXPECT_EQ(driver->pixelsNotOf(Qt::white), before);
  EXPECT_TRUE(view->needsDisplay());
}

TEST_F(RetainedImageTest, RestoringTheCacheGivesItsBytesBackAndFlushesOnlyWhatWasDrawn)
{
  fill(*view, Rect(0, 0, 100, 50), Qt::green);
  const Rect area = view->convertRectToView(view->bounds(), nullptr);
  window->cacheImageInRect(area);
  const QImage cached = window->imageFromRect(area);
  window->flushWindow();
  window->takePaintPasses();

  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  window->flushWindow();
  window->takePaintPasses();
  window->restoreCachedImage();
  EXPECT_EQ(window->imageFromRect(area), cached);
  window->flushWindow();
  const std::vector<QRect> passes = window->takePaintPasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0], QRect(px(70), px(238), px(2), px(2)));

  // Again from the same cache, then without one: nothing to do.
  fill(*view, Rect(20, 20, 1, 1), Qt::red);
  window->restoreCachedImage();
  EXPECT_EQ(window->imageFromRect(area), cached);
  window->discardCachedImage();
  window->restoreCachedImage();
  EXPECT_FALSE(window->hasCachedImage());
}

TEST_F(RetainedImageTest, OverlayDrawingLeavesTheWindowImageAloneAndClicksReachTheViewBelow)
{
  platform::gui::OverlayWindow overlay(*view);
  window->retainedImage();
  const auto windowBefore = driver->pixelsNotOf(Qt::white);
  platform::gui::View* top = overlay.contentView();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->bounds(), view->bounds());
  EXPECT_EQ(overlay.retainedImage().size(), QSize(px(200), px(100)));

  fill(*top, Rect(10, 10, 1, 1), Qt::red);
  overlay.flushWindow();
  const QImage image = overlay.retainedImage();
  EXPECT_EQ(image.pixelColor(px(20), px(78)), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(px(30), px(78)).alpha(), 0);
  EXPECT_EQ(driver->pixelsNotOf(Qt::white), windowBefore);

  driver->click(Point{100, 80});
  EXPECT_EQ(view->types(),
            (std::vector{platform::gui::EventType::LeftMouseDown, platform::gui::EventType::LeftMouseUp}));

  overlay.flippableView()->setFlipped(true);
  EXPECT_EQ(top->convertPointToView(Point{10, 10}, nullptr), (Point{20, 80}));
}

TEST_F(RetainedImageTest, PixelsReadBackFromARectangle)
{
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  const QImage read = window->imageFromRect(Rect(70, 60, 2, 2));
  ASSERT_EQ(read.size(), QSize(px(2), px(2)));
  EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(read.pixelColor(px(2) - 1, px(2) - 1), QColor(Qt::red));
}

// Whatever the drawing paints over its scratch, only the area asked for,
// and only where the view shows, reaches the retained image and the screen.
TEST_F(RetainedImageTest, DrawingAsideCopiesBackOnlyTheAreaTheViewShows)
{
  struct Case {
    const char* name;
    Rect area;   // the view's bounds coordinates
    Rect shown;  // the part of it in view
  };
  const Case cases[] = {
      {"inside the view", Rect(10, 10, 20, 10), Rect(10, 10, 20, 10)},
      {"reaching past the view's corner", Rect(90, 40, 30, 30), Rect(90, 40, 10, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(*view, view->bounds(), Qt::white);
    settle();
    window->takePaintPasses();
    Rect scratch;
    ASSERT_TRUE(window->drawAside(*view, c.area, 8, [&](const Rect& given) {
      scratch = given;
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(1, 0, 0));
      context->fillRect(given);
    }));
    // Eight device pixels around the part shown, at two window points a
    // unit.
    EXPECT_NEAR(scratch.minX(), c.shown.minX() - 4 / scale, 1e-9);
    EXPECT_NEAR(scratch.maxY(), c.shown.maxY() + 4 / scale, 1e-9);
    // The view lies at (50, 40) in a window 300 points high; rows run down.
    const QRect part(px(50 + 2 * c.shown.minX()), px(300 - 40 - 2 * c.shown.maxY()), px(2 * c.shown.width()),
                     px(2 * c.shown.height()));
    EXPECT_EQ(driver->pixelsNotOf(Qt::white), block(part.left(), part.right() + 1, part.top(), part.bottom() + 1));
    window->flushWindow();
    EXPECT_EQ(window->takePaintPasses(), std::vector<QRect>{part});
  }
}

TEST_F(RetainedImageTest, AViewEdgeInsideADevicePixelIsLeftToDrawingInPlace)
{
  // A quarter point off whole pixels at every backing scale.
  auto* shifted = new RecordingView(Rect(50.25, 160, 100, 50));
  content->addSubview(shifted);
  settle();
  const auto before = driver->pixelsNotOf(Qt::white);
  bool drew = false;
  EXPECT_FALSE(window->drawAside(*shifted, Rect(10, 10, 10, 10), 8, [&](const Rect&) { drew = true; }));
  EXPECT_FALSE(drew);
  EXPECT_EQ(driver->pixelsNotOf(Qt::white), before);
}

TEST_F(RetainedImageTest, AFlatColourSetInPlaceIsWhatDrawingItPaints)
{
  const std::pair<const char*, platform::Color> colours[] = {
      {"panel grey", platform::Color::calibratedWhite(0.94)},
      {"device RGB", platform::Color::deviceRGB(0.2, 0.4, 0.6)},
      {"calibrated RGB", platform::Color::calibratedRGB(1, 0.5, 0)},
  };
  const Rect drawn(10, 10, 40, 20);  // window coordinates
  const Rect set(60, 10, 40, 20);
  for (const auto& [name, c] : colours) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(content->lockFocus());
    platform::GraphicsContext::current()->setFillColor(c);
    platform::GraphicsContext::current()->fillRect(drawn);
    content->unlockFocus();
    const std::optional<std::uint32_t> pixel = platform::gui::Window::devicePixelOf(c);
    ASSERT_TRUE(pixel);
    ASSERT_TRUE(window->fillPixels(*pixel, set));
    EXPECT_EQ(window->imageFromRect(set), window->imageFromRect(drawn));
  }
  EXPECT_FALSE(platform::gui::Window::devicePixelOf(platform::Color::deviceRGB(1, 0, 0, 0.5)));

  // Refused, with nothing set: a rectangle cutting device pixels, and
  // filling while a view is focused.
  fill(*content, content->bounds(), Qt::white);
  const std::uint32_t red = *platform::gui::Window::devicePixelOf(platform::Color::deviceRGB(1, 0, 0));
  EXPECT_FALSE(window->fillPixels(red, Rect(10.3, 10, 5, 5)));
  ASSERT_TRUE(view->lockFocus());
  EXPECT_FALSE(window->fillPixels(red, Rect(10, 10, 5, 5)));
  view->unlockFocus();
  EXPECT_TRUE(driver->pixelsNotOf(Qt::white).empty());
}

// Pixels kept while a window shrinks (an example hidden at the top of a
// panel) come back as they were when it grows again: those the smaller
// image held are copied, those it left in its store are trusted only while
// nothing drew over them and the store stayed.
TEST_F(RetainedImageTest, KeptPixelsComeBackAfterTheWindowShrinksAndGrowsAgain)
{
  // The content paints what a larger window uncovers: nothing blanks it first.
  content->preservesContent = true;
  const Rect kept(20, 200, 60, 60);  // its top 30 points leave a 230-point window
  const double height = content->bounds().height();
  struct Case {
    const char* name;
    std::function<void()> whileSmaller;
    std::function<void()> grownAgain;
    bool putBack;
  };
  const Case cases[] = {
      {"nothing drawn", [] {}, [] {}, true},
      {"the part still shown drawn over", [&] { fill(*content, Rect(20, 200, 60, 20), Qt::yellow); }, [] {}, true},
      {"drawn beside it once grown", [] {}, [&] { fill(*content, Rect(90, 240, 20, 10), Qt::yellow); }, true},
      {"the part left in the store drawn over once grown", [] {},
       [&] { fill(*content, Rect(20, 240, 60, 10), Qt::yellow); }, false},
      {"blanked as the window grew", [&] { content->opaque = false; }, [] {}, false},
      // A store as tall as the first, made anew: growing back takes no
      // other, and the content paints what that uncovers.
      {"a wider store made meanwhile",
       [&] {
         window->setKeepsLargestBackingStore(true);
         window->setContentSize(Size{520, 230});
         window->retainedImage();
       },
       [] {}, false},
      {"a taller store made meanwhile",
       [&] {
         window->setContentSize(Size{400, 3 * height});
         window->retainedImage();
         window->setContentSize(Size{400, 230});
       },
       [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content->opaque = true;
    window->setKeepsLargestBackingStore(false);
    window->setContentSize(Size{400, height});
    fill(*content, content->bounds(), Qt::white);
    fill(*content, kept, Qt::red);
    fill(*content, Rect(30, 240, 20, 16), Qt::blue);  // in the part left in the store
    fill(*content, Rect(40, 204, 20, 16), Qt::green);
    const QImage before = window->imageFromRect(kept);
    auto pixels = std::make_shared<platform::gui::KeptPixels>();
    ASSERT_TRUE(window->keepPixels(kept, pixels));
    // Smaller, and made ready to draw as the next pass does.
    window->setContentSize(Size{400, 230});
    window->retainedImage();
    EXPECT_EQ(pixels->copied.height(), px(30));
    c.whileSmaller();
    window->setContentSize(Size{400, height});
    window->retainedImage();
    c.grownAgain();
    EXPECT_EQ(window->putBackKeptPixels(*pixels, kept, kept), c.putBack);
    if (c.putBack) {
      EXPECT_EQ(window->imageFromRect(kept), before);
    }
  }

  // Kept and drawn over with the window as it was: every row is copied.
  fill(*content, kept, Qt::red);
  const QImage before = window->imageFromRect(kept);
  auto pixels = std::make_shared<platform::gui::KeptPixels>();
  ASSERT_TRUE(window->keepPixels(kept, pixels));
  fill(*content, kept, Qt::yellow);
  EXPECT_FALSE(window->putBackKeptPixels(*pixels, Rect(20, 202, 60, 60), kept));  // not where they lay
  ASSERT_TRUE(window->putBackKeptPixels(*pixels, kept, kept));
  EXPECT_EQ(window->imageFromRect(kept), before);
}

}  // namespace
}  // namespace pellmark::testing
