// Zoom and scroll: whole-pixel scrolling by moving what is on screen, the
// view undo history and the run of scroll steps that makes one undo step.
// These cases run again at twice the device pixels.

#include "canvas/CanvasFixtures.h"

#include "canvas/view/PVGraphicScrollView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/view/PVRulerView.h"

#include "graphics/kinds/PVPathGraphic.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// Checks the canvas's zooming and scrolling by comparing its bounds and pixels before and after
// each move. A case starts from a canvas already drawn full of coloured shapes, moves the view,
// and where pixels matter sets the image on screen against a complete redraw. That image has to be
// taken before the redraw, which would paint over anything the move left stale. The cases about
// runs of scroll steps depend on a manual clock, so the order of steps and clock advances decides
// when a run ends.
class PVGraphicViewScrollTest : public CanvasTest {
protected:
  void SetUp() override
  {
    // The base fixture is set up first, before its loop, layer and canvas are used below.
    CanvasTest::SetUp();
    // Time passes only when a test advances it, which makes the pauses between scroll steps exact.
    loop.useManualClock();
    // Shapes across the whole view, so that any seam would show.
    for (double x = -40; x < 260; x += 23)
      for (double y = -40; y < 190; y += 19)
        layer(0).addGraphic(PVPathGraphic::make(
            filledRect({x, y, 13.3, 9.7}, rgb(std::fmod(x / 300 + 0.2, 1), 0.4, std::fmod(y / 200 + 0.3, 1)))));
    // Scrolling moves pixels already shown, so the shapes must be on screen before a test begins.
    canvas->display();
  }

  // Notification objects are compared as untyped addresses, so the pointer is converted to the
  // PVActiveCanvas base before its type is dropped.
  const void* canvasIdentity() const { return static_cast<const PVActiveCanvas*>(canvas); }

  // Bounds are reached through repeated products with factors such as 0.72, so they are compared
  // within a tiny tolerance rather than exactly.
  static void expectBounds(const Rect& actual, const Rect& expected)
  {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
  }
};

TEST_F(PVGraphicViewScrollTest, SetUpScalesTheBoundsToTheScreenResolution)
{
  // 72 units to an inch of a 100-dpi screen.
  expectBounds(canvas->bounds(), Rect(0, 0, 216, 144));
  EXPECT_DOUBLE_EQ(canvas->magnification(), 1);
  // At magnification 1 one window point covers 0.72 units: 216 units lie across 300 points.
  EXPECT_DOUBLE_EQ(canvas->oneScreenPixel(), 0.72);
  EXPECT_DOUBLE_EQ(canvas->scale(), 0.72);
}

TEST_F(PVGraphicViewScrollTest, ScrollingMovesWholeWindowPixelsAtLeastAsFarAsAskedAndLeavesNoSeam)
{
  struct Case {
    Point offset;
    Point moved;  // in window points
  };
  // An offset is divided by 0.72 and rounded away from zero to whole window points. {30.3, -12.7}
  // comes to 42.08 and -17.64 points, so the view moves by 43 and -18. An offset of exactly 0.72
  // must stay one point and not be pushed to two by rounding error.
  const Case cases[] = {
      {{0.1, 0}, {1, 0}},       {{-0.1, 0}, {-1, 0}},   {{0, 0.1}, {0, 1}},
      {{0, -0.1}, {0, -1}},     {{0.72, 0}, {1, 0}},    {{30.3, -12.7}, {43, -18}},
      {{-50, 40}, {-70, 56}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::stringFromPoint(c.offset));
    const Rect before = canvas->bounds();
    NotificationCounter posted(PVGraphicViewBoundsChanged, canvasIdentity());
    canvas->scrollByOffset(c.offset, 0, {});
    // The expected origin comes from the rounded move, not from the offset asked for: 43 points
    // are 30.96 units where 30.3 were asked.
    expectBounds(canvas->bounds(), offsetRect(before, c.moved.x * 0.72, c.moved.y * 0.72));
    EXPECT_EQ(posted.count, 1);
    // The uncovered strips are drawn within the scroll itself, so nothing is left waiting for a
    // later display.
    EXPECT_FALSE(canvas->needsDisplay());
    const QImage scrolled = shown();
    EXPECT_LE(maxChannelDifference(scrolled, fullRedraw()), 1);
  }
}

TEST_F(PVGraphicViewScrollTest, ScrollingMovesThePixelsOnScreenRatherThanDrawingThemAgain)
{
  // A mark no drawing makes travels with the design.
  stain({100.8, 72, 1.44, 1.44});
  for (Point offset : {Point{0.1, 0}, Point{-20, 13}, Point{3, -7}}) {
    // The stain survives only if its pixels are copied; a redraw of that area would wipe it out.
    // The point tested stays the same in design units while its place on screen changes.
    canvas->scrollByOffset(offset, 0, {});
    EXPECT_TRUE(stained({101.2, 72.4})) << platform::stringFromPoint(offset);
  }
}

// Only the part of the canvas its superview shows is moved by a scroll, so
// the strips the scroll uncovers lie at that part's edges. With rulers the
// canvas fills the space beside them; a canvas that reaches past its
// superview is repaired where it shows all the same.
TEST_F(PVGraphicViewScrollTest, ScrollsOfACanvasBesideRulersOrReachingPastItsSuperviewLeaveNoStaleStrip)
{
  const auto scrollsLeaveWhatAFullRedrawShows = [&] {
    for (Point offset : {Point{7.2, -5.04}, Point{-13.1, 8.3}, Point{30.3, 12.7}}) {
      SCOPED_TRACE(platform::stringFromPoint(offset));
      canvas->scrollByOffset(offset, 0, {});
      // The visible part is read after the scroll, since its position in canvas coordinates moves
      // with the bounds.
      const Rect shownPart = canvas->visibleRect();
      const QImage scrolled = shown(shownPart);
      canvas->display();
      std::string where;
      EXPECT_LE(maxChannelDifference(scrolled, shown(shownPart), &where), 1) << where;
    }
  };
  {
    SCOPED_TRACE("rulers");
    // Each call switches the rulers over, so the matching call at the end of this block hides them
    // again before the next case.
    canvas->setShowRuler(nullptr);
    canvas->windowResized();  // as the document lays its window out
    window->displayIfNeeded();
    EXPECT_EQ(canvas->frame(), Rect(Point{}, canvas->scrollView()->contentSize()));
    expectBounds(canvas->visibleRect(), canvas->bounds());
    scrollsLeaveWhatAFullRedrawShows();
    canvas->setShowRuler(nullptr);
  }
  {
    SCOPED_TRACE("reaching past its superview");
    canvas->setFrame(Rect(20, 20, 420, kCanvasHeight));
    canvas->windowResized();
    canvas->display();
    // Guards the premise of the case: more than 10 units of the canvas's width must be hidden by
    // the superview, or the scrolls would only repeat the ordinary situation.
    ASSERT_LT(canvas->visibleRect().width(), canvas->bounds().width() - 10);
    scrollsLeaveWhatAFullRedrawShows();
  }
}

// The strips a scroll draws at once are all the canvas needs; the rulers,
// told of the new origin, still draw at the end of the event.
TEST_F(PVGraphicViewScrollTest, RulersShowTheNewOriginAfterAScrollThatMovedPixels)
{
  canvas->setShowRuler(nullptr);
  canvas->display();
  window->displayIfNeeded();
  for (PVRulerView* ruler : {canvas->scrollView()->verticalRulerView(), canvas->scrollView()->horizontalRulerView()}) {
    // The ruler's area is converted to window coordinates at each call, and the image is taken
    // from the window, so it holds what is really on screen.
    const auto pixels = [&] { return window->imageFromRect(ruler->convertRectToView(ruler->bounds(), nullptr)); };
    const QImage before = pixels();
    const Rect b = canvas->bounds();
    // 21.6 units are exactly 30 window points, so this origin can be reached by moving whole
    // pixels.
    canvas->setBoundsUsingPixelCopy(Rect(Point{b.minX() + 21.6, b.minY() + 21.6}, b.size));
    window->displayIfNeeded();  // the end of the event
    const QImage scrolled = pixels();
    EXPECT_TRUE(scrolled != before);
    // A complete redraw of the ruler must change nothing, which shows that the earlier display had
    // left no part of it at the old origin.
    ruler->display();
    EXPECT_TRUE(scrolled == pixels());
  }
}

TEST_F(PVGraphicViewScrollTest, AScreenfulOrMoreRedrawsAllAndPostsNothing)
{
  // The offsets equal the full width, equal the full height, or exceed the width alone; one
  // direction is enough to leave no pixels worth moving. The bounds then move by exactly the
  // offset, without rounding: the 3 units of the last case are about 4.17 points and stay so.
  for (Point offset : {Point{216, 0}, Point{0, -144}, Point{500, 3}}) {
    const Rect before = canvas->bounds();
    NotificationCounter posted(PVGraphicViewBoundsChanged, canvasIdentity());
    canvas->scrollByOffset(offset, 0, {});
    expectBounds(canvas->bounds(), offsetRect(before, offset.x, offset.y));
    EXPECT_EQ(posted.count, 0);
    const QImage scrolled = shown();
    EXPECT_LE(maxChannelDifference(scrolled, fullRedraw()), 1);
  }
}

TEST_F(PVGraphicViewScrollTest, ASizeOnlyPixelCopyChangeMovesOnlyTheOverlaysBounds)
{
  canvas->createOverlayWindowOverWindow(*window);
  const Rect before = canvas->bounds();
  // The origin is unchanged and only the size doubles, so there is no distance to move pixels by.
  const Rect larger(before.origin, Size{before.width() * 2, before.height() * 2});
  NotificationCounter posted(PVGraphicViewBoundsChanged, canvasIdentity());
  canvas->setBoundsUsingPixelCopy(larger);
  expectBounds(canvas->bounds(), before);
  expectBounds(canvas->overlayWindow()->contentView()->bounds(), larger);
  EXPECT_EQ(posted.count, 0);
}

TEST_F(PVGraphicViewScrollTest, ARunOfScrollStepsIsOneViewUndoStep)
{
  const Rect first = canvas->bounds();
  for (int step = 0; step < 5; ++step) {
    // The argument 2 makes the step part of a run. Steps follow 0.3 s apart, and each has to put
    // off the end of the run, or it would close during the loop.
    canvas->scrollByOffset({7.2, -3.6}, 2, {});
    EXPECT_TRUE(canvas->coalescingBoundsChanges());
    loop.advanceBy(0.3);
  }
  const Rect last = canvas->bounds();
  NotificationCounter posted(PVGraphicViewBoundsChanged, canvasIdentity());
  // Nothing is recorded while the run is open, and the counter begins here so that it sees only
  // what the end of the run posts.
  EXPECT_EQ(canvas->viewUndoManager()->undoStepCount(), 0u);
  loop.advanceBy(0.5);
  EXPECT_FALSE(canvas->coalescingBoundsChanges());
  EXPECT_EQ(posted.count, 1);
  ASSERT_EQ(canvas->viewUndoManager()->undoStepCount(), 1u);

  ASSERT_TRUE(canvas->viewUndoManager()->undo());
  // One undo goes back past all five steps to the bounds from before the first of them.
  expectBounds(canvas->bounds(), first);
  ASSERT_TRUE(canvas->viewUndoManager()->redo());
  expectBounds(canvas->bounds(), last);
}

TEST_F(PVGraphicViewScrollTest, StepsWithUndoOfTheirOwnNeitherEndNorExtendARun)
{
  canvas->scrollByOffset({7.2, 0}, 2, {});
  loop.advanceBy(0.3);
  canvas->scrollByOffset({7.2, 0}, 0, {});
  // The origin passed here is read after the previous scroll has taken effect.
  canvas->scrollByOffset({7.2, 0}, 1, canvas->bounds().origin);
  EXPECT_TRUE(canvas->coalescingBoundsChanges());
  // Had either of the two later steps extended the run, only 0.15 s would have passed since then
  // and it would still be open.
  loop.advanceBy(0.15);  // 0.45 s after the run's step
  EXPECT_FALSE(canvas->coalescingBoundsChanges());
}

TEST_F(PVGraphicViewScrollTest, ACanvasFreedDuringARunIsNeverCalledBack)
{
  auto* other = new PVGraphicView(Rect(0, 0, 50, 50), loop);
  content->addSubview(other);
  other->scrollByOffset({1, 1}, 2, {});
  // The one scheduled call is the pending end of the run; deleting the view must cancel it, as it
  // would otherwise reach a freed object.
  EXPECT_EQ(loop.scheduledCount(), 1u);
  delete other;
  EXPECT_EQ(loop.scheduledCount(), 0u);
  loop.advanceBy(1);
}

TEST_F(PVGraphicViewScrollTest, ZoomingInAndOutKeepsTheCentreAndTheBounds)
{
  const Rect before = canvas->bounds();
  canvas->zoomViewByFactor(2, false);
  EXPECT_DOUBLE_EQ(canvas->magnification(), 2);
  EXPECT_NEAR(canvas->bounds().midX(), before.midX(), 1e-9);
  EXPECT_NEAR(canvas->bounds().midY(), before.midY(), 1e-9);
  // Factors multiply, so 2 and then 0.5 give back magnification 1, and the fixed centre brings the
  // origin back too.
  canvas->zoomViewByFactor(0.5, false);
  expectBounds(canvas->bounds(), before);
  EXPECT_DOUBLE_EQ(canvas->magnification(), 1);
}

TEST_F(PVGraphicViewScrollTest, AViewRestoredAtMagnificationTwoShowsFrameTimesPointThreeSix)
{
  NotificationCounter posted(PVGraphicViewBoundsChanged, canvasIdentity());
  canvas->setBoundsByOrigin({10, 20}, 2);
  // The factor is 0.72 / 2, so the 300 by 200 point frame shows 108 by 72 units.
  expectBounds(canvas->bounds(), Rect(10, 20, kCanvasWidth * 0.36, kCanvasHeight * 0.36));
  EXPECT_DOUBLE_EQ(canvas->magnification(), 2);
  EXPECT_DOUBLE_EQ(canvas->recipMagnification(), 0.5);
  EXPECT_DOUBLE_EQ(canvas->oneScreenPixel(), 0.36);
  EXPECT_EQ(posted.count, 0);
  // A magnification read from a damaged file changes nothing.
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
    canvas->setBoundsByOrigin({0, 0}, bad);
  EXPECT_DOUBLE_EQ(canvas->magnification(), 2);
}

TEST_F(PVGraphicViewScrollTest, AnUndoableZoomUndoneAndRedoneAlternatesIndefinitely)
{
  const Rect before = canvas->bounds();
  canvas->zoomViewByFactor(1.25, true);
  loop.runUntilIdle();
  const Rect zoomed = canvas->bounds();
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(canvas->viewUndoManager()->undo());
    expectBounds(canvas->bounds(), before);
    ASSERT_TRUE(canvas->viewUndoManager()->redo());
    expectBounds(canvas->bounds(), zoomed);
  }
  // Undo and redo move the same step back and forth; ten rounds must not add new ones.
  EXPECT_EQ(canvas->viewUndoManager()->undoStepCount(), 1u);
}

TEST_F(PVGraphicViewScrollTest, TheOverlayStaysOverTheSameDesignPointsThroughZoomAndScroll)
{
  canvas->createOverlayWindowOverWindow(*window);
  canvas->zoomViewByFactor(1.5, false);
  canvas->scrollByOffset({13.1, -7.7}, 0, {});
  canvas->scrollByOffset({-40, 22}, 1, {});
  platform::gui::View* overlay = canvas->overlayWindow()->contentView();
  for (Point p : {Point{10, 10}, Point{100, 60}}) {
    const Point onCanvas = canvas->convertPointToView(p, nullptr);
    // The overlay's own window starts at the canvas's corner.
    const Point onOverlay = overlay->convertPointToView(p, nullptr);
    // Adding the canvas's corner turns a position in the overlay's window into one in the main
    // window, so both conversions can be compared.
    const Point corner = canvas->convertPointToView(canvas->bounds().origin, nullptr);
    EXPECT_NEAR(onOverlay.x + corner.x, onCanvas.x, 1e-6);
    EXPECT_NEAR(onOverlay.y + corner.y, onCanvas.y, 1e-6);
  }
}

}  // namespace
}  // namespace pellmark::testing
