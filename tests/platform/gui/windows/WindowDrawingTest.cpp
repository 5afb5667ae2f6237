// Where views draw in the retained image, and what a flush copies.

#include "platform/gui/GuiFixtures.h"
#include "platform/gui/windows/Application.h"
#include "platform/runtime/NotificationCenter.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

// An unset or empty QT_SCALE_FACTOR counts as 1. The retained image is measured in device pixels,
// so 400 by 300 points become 600 by 450 pixels at a factor of 1.5.
TEST_F(WindowTest, BackingScaleIsTheForcedScaleFactor)
{
  const QByteArray forced = qgetenv("QT_SCALE_FACTOR");
  EXPECT_EQ(scale, forced.isEmpty() ? 1.0 : forced.toDouble());
  EXPECT_EQ(window->retainedImage().size(), QSize(px(400), px(300)));
}

// One view unit spans two window points from the frame's origin at (50, 40), so (10, 10) lands on
// (50 + 20, 40 + 20) = (70, 60). In the other direction, content point (10, 10) becomes ((10 - 50)
// / 2, (10 - 40) / 2) = (-20, -15).
TEST_F(WindowTest, ViewPointsConvertToWindowPointsThroughFrameAndBounds)
{
  EXPECT_EQ(view->convertPointToView(Point{10, 10}, nullptr), (Point{70, 60}));
  EXPECT_EQ(view->convertPointFromView(Point{70, 60}, nullptr), (Point{10, 10}));
  EXPECT_EQ(content->convertPointToView(Point{10, 10}, view), (Point{-20, -15}));

  // Flipping measures y down from the frame's top edge at 140, so y 10 becomes 140 - 20 = 120
  // while x stays at 70. Later tests build on both the doubling and this top edge.
  view->flipped = true;
  EXPECT_EQ(view->convertPointToView(Point{10, 10}, nullptr), (Point{70, 120}));
  EXPECT_EQ(view->convertPointFromView(Point{70, 120}, nullptr), (Point{10, 10}));
}

// The one-unit square covers two window points each way, and image rows count down from the top of
// a 300 point window. Not flipped, it spans window y 60 to 62, which is rows 300 - 62 = 238 up to
// 240. Flipped, it spans y 118 to 120, which is rows 180 up to 182.
TEST_F(WindowTest, FillingOneViewPointColoursExactlyItsDevicePixels)
{
  struct Case {
    bool flipped;
    int firstRow;  // at one device pixel per point
  };
  for (const Case c : {Case{false, 238}, Case{true, 180}}) {
    SCOPED_TRACE(c.flipped ? "flipped" : "not flipped");
    view->flipped = c.flipped;
    window->retainedImage();  // the image exists before it is cleared below
    // The whole content turns white first, so that every pixel that is not white afterwards must
    // come from the red fill. Comparing the full set of pixels catches paint that spills outside
    // the square as well as paint that is missing.
    fill(*content, content->bounds(), Qt::white);
    fill(*view, Rect(10, 10, 1, 1), Qt::red);
    EXPECT_EQ(driver->pixelsNotOf(Qt::white), block(px(70), px(72), px(c.firstRow), px(c.firstRow + 2)));
    EXPECT_TRUE(driver->pixelIs(px(70), px(c.firstRow), Qt::red));
  }
}

// Qt counts y down from the top and window coordinates count up from the bottom, so y 20 arrives
// as 300 - 20 = 280. That point lies above the inner view, whose frame ends at y 140, so the
// content view gets the event.
TEST_F(WindowTest, PressAtQtPointArrivesInWindowCoordinates)
{
  driver->pressAtQt(QPointF(10, 20));
  ASSERT_EQ(content->events.size(), 1u);
  EXPECT_EQ(content->events[0].location, (Point{10, 280}));
  EXPECT_TRUE(view->events.empty());
}

// Drawing and copying to the screen are separate steps: the fill changes the retained image at
// once, and no paint pass is recorded because nothing has flushed yet.
TEST_F(WindowTest, LockFocusDrawingReachesTheImageWithoutAPaintPass)
{
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  EXPECT_TRUE(driver->pixelIs(px(70), px(238), Qt::red));
  EXPECT_TRUE(window->takePaintPasses().empty());
}

// A flush copies the area drawn since the last one and then forgets it, which is why the second
// flush below has nothing to paint. The expected rectangle is two points wide and high, again
// because a view unit is two points.
TEST_F(WindowTest, FlushWindowPaintsOnceOverExactlyTheDrawnArea)
{
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  window->flushWindow();
  const std::vector<QRect> passes = window->takePaintPasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0], QRect(px(70), px(238), px(2), px(2)));

  window->flushWindow();  // nothing new drawn
  EXPECT_TRUE(window->takePaintPasses().empty());
}

// Disabling nests: two calls need two matching enables, so the flush after the first enable still
// copies nothing. The area drawn meanwhile is remembered, and the flush after the second enable
// copies it whole.
TEST_F(WindowTest, DisabledFlushingCopiesNothingUntilEnabledAgain)
{
  window->disableFlushWindow();
  window->disableFlushWindow();
  fill(*view, Rect(10, 10, 1, 1), Qt::red);
  window->flushWindow();
  window->enableFlushWindow();
  window->flushWindow();
  EXPECT_TRUE(window->takePaintPasses().empty());

  window->enableFlushWindow();
  window->flushWindow();
  const std::vector<QRect> passes = window->takePaintPasses();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0], QRect(px(70), px(238), px(2), px(2)));
}

// Marking only records what is to be drawn. Two separate rectangles of one view lead to a single
// draw call when the run loop goes idle, and that drawing clears the view's mark.
TEST_F(WindowTest, MarkedViewsDrawWhenTheRunLoopPassEnds)
{
  int drawn = 0;
  view->draw = [&](const Rect&) { ++drawn; };
  view->setNeedsDisplayInRect(Rect(0, 0, 10, 10));
  view->setNeedsDisplayInRect(Rect(20, 20, 10, 10));
  EXPECT_EQ(drawn, 0);
  EXPECT_TRUE(window->viewsNeedDisplay());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(view->needsDisplay());

  view->setNeedsDisplay(true);
  // Clearing the window's flag calls off the drawing even though the view was marked just before,
  // so the count stays at 1.
  window->setViewsNeedDisplay(false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(drawn, 1);
}

TEST_F(WindowTest, AWindowDrawingOncePerLoopTurnDrawsABurstOfEventsOnceAndInFull)
{
  // Four cells, each event recolouring one and marking only it.
  std::vector<QColor> cells(4, Qt::white);
  // Each cell is 25 by 50 view units, so cell 1 covers x 25 to 50, which is window x 100 to 150
  // and y 40 to 140.
  const auto cellRect = [](std::size_t i) { return Rect(25.0 * static_cast<double>(i), 0, 25, 50); };
  int drawn = 0;
  // The draw block ignores the rectangle it is given and repaints all four cells from their
  // current colours, so one late call can show the result of several events.
  view->draw = [&](const Rect&) {
    ++drawn;
    for (std::size_t i = 0; i < cells.size(); ++i)
      fill(*view, cellRect(i), cells[i]);
  };
  window->setDisplaysOncePerLoopTurn(true);
  platform::RunLoop& loop = platform::RunLoop::main();
  // The colour changes and the cell is marked between beginEvent and endEvent, because the end of
  // an event is the moment at which a window without the once-per-turn setting draws.
  const auto recolour = [&](std::size_t i, QColor color) {
    loop.beginEvent();
    cells[i] = color;
    view->setNeedsDisplayInRect(cellRect(i));
    loop.endEvent();
  };
  recolour(0, Qt::red);
  recolour(2, Qt::blue);
  recolour(3, Qt::green);
  EXPECT_EQ(drawn, 0);
  loop.runUntilIdle();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(window->viewsNeedDisplay());
  EXPECT_FALSE(window->takePaintPasses().empty()) << "what was drawn reaches the screen";
  // A full display repaints everything from the current state. If the image does not change by it,
  // the single drawing of the burst had left no cell stale.
  const QImage afterTurn = window->retainedImage();
  window->display();
  EXPECT_EQ(afterTurn, window->retainedImage());

  // Pixels read before the turn show what waits; the turn still flushes it.
  window->takePaintPasses();
  recolour(1, Qt::black);
  // Column 120 and row 200 are window point (120, 100), which lies in cell 1. Reading the pixel
  // brings the image up to date without flushing it, so the paint pass is still owed to the loop
  // turn.
  EXPECT_TRUE(driver->pixelIs(px(120), px(200), Qt::black));
  EXPECT_TRUE(window->takePaintPasses().empty());
  loop.runUntilIdle();
  EXPECT_FALSE(window->takePaintPasses().empty());

  // Switched off, the next event's end draws again; a turn pending when
  // the window goes reaches nothing.
  window->setDisplaysOncePerLoopTurn(false);
  const int before = drawn;
  recolour(1, Qt::white);
  EXPECT_EQ(drawn, before + 1);
  window->setDisplaysOncePerLoopTurn(true);
  recolour(1, Qt::red);
  // The window is destroyed while a drawing is still pending for the turn. The count must then
  // stay at before + 1, which shows that the pending turn did not call into the destroyed view.
  driver.reset();
  window.reset();
  loop.runUntilIdle();
  EXPECT_EQ(drawn, before + 1);
}

// Drawing the content view also draws the views inside it, so the subview's own earlier mark must
// be used up by that drawing and not cause a second one.
TEST_F(WindowTest, ASubviewMarkedBeforeItsSuperviewIsDrawnOnceWithIt)
{
  int drawn = 0;
  view->draw = [&](const Rect&) { ++drawn; };
  view->setNeedsDisplay(true);
  content->setNeedsDisplay(true);
  window->displayIfNeeded();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(window->viewsNeedDisplay());
}

TEST_F(WindowTest, AViewInAHiddenPlainContainerDrawsNothingUntilTheContainerShows)
{
  // A page of a panel: a plain widget holding views, hidden while another
  // page is chosen.
  auto* page = new QWidget(content);
  page->setGeometry(0, 0, 400, 300);
  auto* inside = new RecordingView(platform::Rect(10, 10, 40, 20));
  inside->setParent(page);
  int drawn = 0;
  inside->draw = [&](const Rect&) { ++drawn; };
  page->hide();
  inside->setNeedsDisplay(true);
  window->displayIfNeeded();
  EXPECT_EQ(drawn, 0);

  page->show();
  // The view is marked again after the page is shown, so the test asks only that a fresh mark
  // draws. It does not rely on the mark set while the page was hidden.
  inside->setNeedsDisplay(true);
  window->displayIfNeeded();
  EXPECT_EQ(drawn, 1);
}

// The notification and the shared main window must both be up to date when makeKeyAndOrderFront
// returns. No event loop runs between that call and the checks, so a change made only on a later
// window system event would fail here.
TEST_F(WindowTest, AKeyWindowThatCanBeMainBecomesMainAtOnce)
{
  platform::gui::Window other(platform::Rect(40, 40, 200, 150), platform::gui::WindowKind::Document);
  other.setContentView(new RecordingView(platform::Rect(0, 0, 200, 150)));
  int becameMain = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::gui::kWindowDidBecomeMainNotification, &other, [&](const platform::Notification&) { ++becameMain; });
  other.makeKeyAndOrderFront();
  EXPECT_EQ(becameMain, 1);  // before the window system reports anything
  EXPECT_EQ(platform::gui::Application::shared()->mainWindow(), &other);
  other.orderOut();
}

TEST_F(WindowTest, AViewMovedIntoAWindowOrGivenANewFrameDrawsAtTheEndOfThePass)
{
  // A bar's content, marked while its own (hidden) window held it, then
  // lent to this window before that one drew it.
  platform::gui::Window barWindow(platform::Rect(0, 0, 120, 30), platform::gui::WindowKind::Borderless);
  auto* bar = new RecordingView(platform::Rect(0, 0, 120, 30));
  barWindow.setContentView(bar);
  int drawn = 0;
  bar->draw = [&](const Rect&) { ++drawn; };
  bar->setNeedsDisplay(true);
  // Lending moves the bar into this window's content while its mark is still pending. The mark has
  // to count for the new window, because the window that was marked first will not draw it.
  barWindow.lendContentView(*content);
  ASSERT_EQ(bar->window(), window.get());

  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(bar->needsDisplay());

  // Its row widens: the new part was never drawn.
  bar->setFrame(Rect(0, 0, 300, 30));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(drawn, 2);
  // Setting the frame it already has uncovers nothing, so no mark is made and the count stays at
  // 2.
  bar->setFrame(Rect(0, 0, 300, 30));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(drawn, 2);

  // The bar returns to its own window before that window is destroyed at the end of the scope, so
  // the content view is not left holding a lent view.
  barWindow.takeBackContentView();
}

TEST_F(WindowTest, AFrameChangeMarksOnlyWhatItUncoversWhenThePreservedContentKeepsItsPlace)
{
  struct Case {
    const char* what;
    bool preserves;
    bool flipped;
    Rect newFrame;
    Rect marked;  // bounds coordinates
  };
  // The old frame is (20, 20, 100, 50), with its top at 70. Growing upwards with y up keeps the
  // origin in place, so only bounds y 50 to 70 is new. A flipped view growing downwards keeps its
  // top, which gives the same strip. Growing two ways uncovers an L shape, and the single
  // rectangle around it is the whole bounds. Growing downwards with y up shifts the origin by 20,
  // so the old pixels are in the wrong place and everything is marked.
  const Case cases[] = {
      {"grown upwards, y up", true, false, Rect(20, 20, 100, 70), Rect(0, 50, 100, 20)},
      {"grown downwards, y down", true, true, Rect(20, 0, 100, 70), Rect(0, 50, 100, 20)},
      {"grown to the right and upwards", true, false, Rect(20, 20, 130, 70), Rect(0, 0, 130, 70)},
      {"moved", true, false, Rect(25, 20, 100, 50), Rect(0, 0, 100, 50)},
      {"grown downwards, y up: the content moves", true, false, Rect(20, 0, 100, 70), Rect(0, 0, 100, 70)},
      {"grown, not preserving", false, false, Rect(20, 20, 100, 70), Rect(0, 0, 100, 70)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* grid = new RecordingView(Rect(20, 20, 100, 50));
    grid->preservesContent = c.preserves;
    grid->flipped = c.flipped;
    content->addSubview(grid);
    // Adding the view marks it. Those marks are drawn first, so that the rectangle read after
    // setFrame comes from the frame change alone.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(grid->needsDisplay());
    grid->setFrame(c.newFrame);
    ASSERT_TRUE(grid->rectNeedingDisplay());
    const Rect marked = *grid->rectNeedingDisplay();
    EXPECT_EQ(marked, c.marked) << platform::stringFromRect(marked);
    delete grid;
  }
}

// Image rows count from the top while window points count from the bottom, so in a taller window
// the kept pixels belong further down the image. Going from 300 to 360 points high moves point y 0
// from row 300 to row 360.
TEST_F(WindowTest, ANewSizeKeepsThePixelsOfAPreservingContentWhereTheyLieInTheWindow)
{
  const platform::Size sizes[] = {{400, 360}, {460, 360}, {400, 250}};
  struct Case {
    const char* what;
    bool preserves;
    std::vector<Rect> contentDraws[3];  // the content's bounds, after each size
  };
  // A preserving content draws only the new strip: y 300 to 360 after growing taller, then x 400
  // to 460 after growing wider, and nothing after shrinking. A content that does not preserve
  // draws its whole bounds after each change.
  const Case cases[] = {
      {"preserving", true, {{Rect(0, 300, 400, 60)}, {Rect(400, 0, 60, 360)}, {}}},
      {"not preserving", false, {{Rect(0, 0, 400, 360)}, {Rect(0, 0, 460, 360)}, {Rect(0, 0, 400, 250)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    content->preservesContent = c.preserves;
    std::vector<Rect> drawn;
    content->draw = [&](const Rect& r) {
      drawn.push_back(r);
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(0.5, 0.5, 0.5));
      context->fillRect(r);
    };
    view->draw = [&](const Rect&) {
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(0, 0, 1));
      context->fillRect(Rect(10, 5, 20, 10));
    };
    window->display();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      window->setContentSize(sizes[i]);
      // The full display at the end of the previous round also records a rectangle. Clearing here
      // leaves just what displayIfNeeded draws for the new size.
      drawn.clear();
      window->displayIfNeeded();
      EXPECT_EQ(drawn, c.contentDraws[i]);
      // The image made of kept pixels and the drawn strip must equal one drawn completely afresh.
      // This catches pixels kept in the wrong place, which the list of rectangles alone would not
      // show.
      const QImage kept = window->retainedImage();
      window->display();
      EXPECT_TRUE(kept == window->retainedImage());
    }
    // The next case expects strips measured from 400 by 300, so the size goes back and the image
    // is made complete again before it starts.
    window->setContentSize({400, 300});
    window->display();
  }
}

// The store may stay larger than the window, yet the retained image must report the current size
// and hold no pixel left over from an earlier one. At 60 by 30 the image is 60 by 30 points,
// whatever the store was before.
TEST_F(WindowTest, AWindowKeepingItsLargestStoreDrawsInFullAtEverySize)
{
  window->setKeepsLargestBackingStore(true);
  view->setHidden(true);
  // Shrunk a long way, grown back inside the kept store, then past it in
  // one direction only.
  const platform::Size sizes[] = {{460, 400}, {60, 30}, {300, 380}, {200, 520}, {460, 400}};
  // A different colour for each size makes stale pixels visible: any pixel not drawn again still
  // has the colour of an earlier round and ends up in pixelsNotOf.
  const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
  window->display();
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(i);
    content->draw = [&](const Rect& r) {
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(colors[i].redF(), colors[i].greenF(), colors[i].blueF()));
      context->fillRect(r);
    };
    window->setContentSize(sizes[i]);
    window->displayIfNeeded();
    EXPECT_EQ(window->retainedImage().size(), QSize(px(sizes[i].width), px(sizes[i].height)));
    EXPECT_TRUE(driver->pixelsNotOf(colors[i]).empty());
  }
  // The block refers to the loop counter and to local arrays, so it must not stay on the view
  // after the test has ended.
  content->draw = nullptr;
}

// Qt places a child from its parent's top edge, so a parent that grows upwards has to move its
// children. The row's top lies 30 above the stack's bottom, so its widget offset is the widget's
// height less 30: 20 at height 50, then 50 at height 80. Keeping the widget at its tallest leaves
// that offset alone until the height passes 80.
TEST_F(WindowTest, AViewKeepingItsTallestWidgetLeavesItsSubviewsWidgetsInPlace)
{
  auto* stack = new RecordingView(Rect(20, 20, 100, 50));
  content->addSubview(stack);
  stack->setKeepsTallestWidget(true);
  auto* row = new RecordingView(Rect(0, 10, 100, 20));
  stack->addSubview(row);
  struct Moves : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
      // The comparison adds 1 for a move and 0 for other events, and returning false lets each
      // event go on to the row. The filter is installed after the row has been placed, so the
      // first placing is not counted.
      count += e->type() == QEvent::Move;
      return false;
    }
    int count = 0;
  } moves;
  row->installEventFilter(&moves);
  // Only a frame taller than any before moves them.
  const std::pair<double, int> steps[] = {{80, 1}, {30, 1}, {60, 1}, {100, 2}, {50, 2}};
  for (const auto& [height, movesSoFar] : steps) {
    stack->setFrameSize({100, height});
    EXPECT_EQ(moves.count, movesSoFar) << height;
    // Where the frames put it: window (20, 30)-(120, 50), y up.
    EXPECT_EQ(row->mapTo(window->surface(), QPoint(0, 0)), QPoint(20, 300 - 50)) << height;
    // The point is 40 above the stack's bottom edge, so it hits only while the frame is higher
    // than that. At height 30 the kept widget still reaches up there, but the hit test must go by
    // the frame and answer null.
    EXPECT_EQ(stack->hitTest(Point{30, 60}), height > 40 ? stack : nullptr) << height;
  }
}

// Nothing is marked here: displayRect draws and flushes by itself, in one paint pass. The block
// fills its whole bounds on purpose, so the white around the two by two points shows that the clip
// held.
TEST_F(WindowTest, DisplayDrawsAtOnceClippedToTheAskedRectangle)
{
  view->draw = [&](const Rect&) {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->setFillColor(platform::Color::deviceRGB(0, 0, 1));
    context->fillRect(view->bounds());  // more than asked for; the clip keeps it in
  };
  view->displayRect(Rect(0, 0, 1, 1));
  // View (0, 0)–(1, 1) is window (50, 40)–(52, 42): rows 258 and 259.
  EXPECT_EQ(driver->pixelsNotOf(Qt::white), block(px(50), px(52), px(258), px(260)));
  EXPECT_EQ(window->takePaintPasses().size(), 1u);
}

// Grabbing the surface makes Qt paint it. The red square must appear from the retained image
// although it was not flushed, and the view's draw block must not run, since running it could
// paint over feedback in the middle of a gesture.
TEST_F(WindowTest, QtsOwnPaintingOnlyCopiesTheImageUnflushedFeedbackIncluded)
{
  int drawn = 0;
  view->draw = [&](const Rect&) { ++drawn; };
  fill(*view, Rect(10, 10, 1, 1), Qt::red);  // mid-gesture: drawn, not flushed
  const QImage shown = window->surface()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(px(70), px(238)), QColor(Qt::red));
  EXPECT_EQ(drawn, 0);
}

TEST_F(WindowTest, AViewDrawnWithAnOpaqueViewInsideLeavesTheWholePixelsItCoversToIt)
{
  // The inner view says it is opaque and paints nothing: where the view
  // around it did not paint either, the white from before stays.
  class TrustedOpaque : public RecordingView {
  public:
    using RecordingView::RecordingView;
    bool isOpaque() const override { return true; }
  };
  struct Case {
    const char* what;
    Rect frame;                           // in its superview
    bool inPlainContainer = false;
    bool marked = true;                   // for the pass that draws the content
    std::function<void(platform::gui::View&)> change = nullptr;
    bool leftToIt = true;
  };
  // The first frame covers columns 100 to 150 and rows 300 - 140 = 160 to 200 at one pixel per
  // point. An inner view that is unmarked, hidden or left out might not paint in this pass, so the
  // outer view must paint beneath it. At x 100.3 to 150.3 only columns 101 up to 150 lie wholly
  // inside.
  const Case cases[] = {
      {"shown and marked", Rect(100, 100, 50, 40)},
      {"inside a plain container", Rect(100, 100, 50, 40), true},
      {"not marked: the pass does not reach it for sure", Rect(100, 100, 50, 40), false, false, nullptr, false},
      {"hidden", Rect(100, 100, 50, 40), false, true, [](platform::gui::View& v) { v.hide(); }, false},
      {"left out", Rect(100, 100, 50, 40), false, true, [](platform::gui::View& v) { v.setLeftOut(true); }, false},
      {"on a third of a point", Rect(100.3, 100, 50, 40)},
  };
  const auto paintRed = [](const Rect& r) {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->setFillColor(platform::Color::deviceRGB(1, 0, 0));
    context->fillRect(r);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(*content, content->bounds(), Qt::white);
    view->hide();
    auto* inner = new TrustedOpaque(c.frame);
    auto* container = c.inPlainContainer ? new platform::gui::View(content->bounds()) : nullptr;
    if (container) {
      content->addSubview(container);
      container->addSubview(inner);
    } else {
      content->addSubview(inner);
    }
    if (c.change)
      c.change(*inner);
    window->displayIfNeeded();  // the marks of the moves, drawn with nothing painting
    // The order matters: the marks from adding and changing views are drawn first while the
    // content paints nothing, then everything turns white, and only then does the content get its
    // red block. White left at the end is therefore an area that the content skipped.
    fill(*content, content->bounds(), Qt::white);
    content->draw = paintRed;
    content->setNeedsDisplay(true);
    if (c.marked)
      inner->setNeedsDisplay(true);
    window->displayIfNeeded();

    std::set<std::pair<int, int>> expected;
    if (c.leftToIt) {
      // The device pixels wholly inside the inner view (y runs down there).
      const auto in = [&](double v, bool low) {
        // Low edges round up and high edges round down, so that partly covered pixels are
        // excluded. The small tolerance keeps an edge that should be whole from moving by a pixel
        // through rounding error.
        return static_cast<int>(low ? std::ceil(v * scale - 1e-9) : std::floor(v * scale + 1e-9));
      };
      expected = block(in(c.frame.minX(), true), in(c.frame.maxX(), false), in(300 - c.frame.maxY(), true),
                       in(300 - c.frame.minY(), false));
    }
    EXPECT_EQ(driver->pixelsNotOf(Qt::red), expected);
    // The next case needs its first pass to paint nothing, so the red block is taken off again.
    // Deleting the container also deletes the inner view, which is its child.
    content->draw = nullptr;
    delete (container ? static_cast<QWidget*>(container) : inner);
  }
}

TEST_F(WindowTest, AViewDrawnWithSeveralOpaqueViewsInsideLeavesToThemAllTheWholePixelsTheyCover)
{
  // The inner views say they are opaque and paint nothing: where the view
  // around them did not paint either, the white from before stays. Worked
  // out here pixel by pixel, not from a drawing that could leave the same.
  class TrustedOpaque : public RecordingView {
  public:
    using RecordingView::RecordingView;
    bool isOpaque() const override { return true; }
  };
  // Paints red by drawing, or by setting the window's pixels directly.
  class Backdrop : public RecordingView {
  public:
    using RecordingView::RecordingView;
    bool stamps = false;
    void drawRect(const Rect& r) override
    {
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(1, 0, 0));
      context->fillRect(r);
    }
    // A false result leaves the red to drawRect, which is how the same cases run both drawn and
    // stamped. The size is taken over unchanged and only the origin is transformed, which works
    // because the backdrop is neither scaled nor turned against the window.
    bool stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow, const Rect& r) override
    {
      const auto red = platform::gui::Window::devicePixelOf(platform::Color::deviceRGB(1, 0, 0));
      const Point a = toWindow.transformPoint(r.origin);
      return stamps && red && w.fillPixels(*red, Rect(a.x, a.y, r.width(), r.height()));
    }
  };
  struct Case {
    const char* what;
    std::vector<Rect> frames;  // in the backdrop, which lies at the window's origin
  };
  // At a scale of 1.25 the edge shared at x 74 falls on pixel 92.5. The first cell then ends at
  // column 92 and the second starts at 93, so column 92 lies wholly in neither and is expected to
  // be red.
  const Case cases[] = {
      {"a row of cells side by side", {Rect(40, 40, 34, 34), Rect(74, 40, 34, 34), Rect(108, 40, 34, 34)}},
      {"a grid of cells with gaps", {Rect(10, 10, 20, 20), Rect(40, 10, 20, 20), Rect(10, 40, 20, 20),
                                     Rect(40, 40, 20, 20)}},
      {"overlapping", {Rect(100, 100, 60, 40), Rect(130, 120, 60, 40)}},
      {"one inside another", {Rect(100, 100, 60, 40), Rect(110, 110, 10, 10)}},
      {"one on a third of a point", {Rect(200.3, 50, 50, 40), Rect(20, 200, 30, 30)}},
      {"one reaching past the backdrop", {Rect(380, 280, 50, 50), Rect(0, 0, 10, 10)}},
  };
  const auto in = [&](double v, bool low) {
    return static_cast<int>(low ? std::ceil(v * scale - 1e-9) : std::floor(v * scale + 1e-9));
  };
  for (const bool stamps : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stamps ? ", stamped" : ", drawn"));
      view->hide();
      auto* backdrop = new Backdrop(content->bounds());
      backdrop->stamps = stamps;
      content->addSubview(backdrop);
      std::vector<TrustedOpaque*> inner;
      for (const Rect& frame : c.frames) {
        inner.push_back(new TrustedOpaque(frame));
        backdrop->addSubview(inner.back());
      }
      window->displayIfNeeded();  // the marks of the moves
      fill(*content, content->bounds(), Qt::white);
      backdrop->setNeedsDisplay(true);
      for (TrustedOpaque* v : inner)
        v->setNeedsDisplay(true);
      window->displayIfNeeded();

      std::set<std::pair<int, int>> expected;
      for (const Rect& f : c.frames) {
        // The part beyond the backdrop does not exist in the window: (380, 280, 50, 50) is cut to
        // (380, 280, 20, 20). Collecting the cells in a set lets overlapping ones count their
        // shared pixels once.
        const Rect shown = platform::intersectionRect(f, content->bounds());
        const auto cell = block(in(shown.minX(), true), in(shown.maxX(), false), in(300 - shown.maxY(), true),
                                in(300 - shown.minY(), false));
        expected.insert(cell.begin(), cell.end());
      }
      EXPECT_EQ(driver->pixelsNotOf(Qt::red), expected);
      delete backdrop;
    }
  }
}

TEST_F(WindowTest, AViewDrawnWithAGridOfOpaqueCellsInsideLeavesTheWholePixelsTheGridSaysTheyCover)
{
  // The grid says which part its cells cover, and neither it nor its cells
  // paint: where the backdrop did not paint either, the white from before
  // stays. The grid is looked at only in a pass that draws one of its cells.
  class Grid : public RecordingView {
  public:
    explicit Grid(const Rect& frame) : RecordingView(frame) { setSubviewsCoverOpaquely(true); }
    Rect covered;
    // The grid answers for its cells in its own coordinates. Its word is enough here: it claims
    // 102 by 68 although the test gives it a single cell of 34 by 34.
    Rect areaCoveredBySubviews() const override { return covered; }
  };
  struct Case {
    const char* what;
    Rect covered;  // in the grid, which lies at (50, 60) in the backdrop
    bool cellMarked = true;
    bool gridHidden = false;
    Rect leftWhite;  // in the backdrop; whole points, or nothing
    bool gridMarked = false;
  };
  // The grid sits at (50, 60) in the backdrop, so (0, 34, 102, 68) becomes (50, 94, 102, 68). The
  // claim reaching past the grid is first cut to its 150 by 140 bounds, (0, 100, 150, 40), and
  // then becomes (50, 160, 150, 40). An empty last rectangle means that the backdrop has to paint
  // everywhere.
  const Case cases[] = {
      {"two rows of cells", Rect(0, 34, 102, 68), true, false, Rect(50, 94, 102, 68)},
      {"the grid marked for cells it put in place", Rect(0, 34, 102, 68), false, false, Rect(50, 94, 102, 68), true},
      {"none", Rect(), true, false, Rect()},
      {"no cell marked: the pass does not reach it for sure", Rect(0, 34, 102, 68), false, false, Rect()},
      {"the grid hidden", Rect(0, 34, 102, 68), true, true, Rect()},
      {"reaching past the grid: only the grid's part", Rect(-20, 100, 200, 100), true, false, Rect(50, 160, 150, 40)},
      {"on a third of a point: the whole pixels inside", Rect(0.3, 34, 102, 68), true, false, Rect(50.3, 94, 102, 68)},
  };
  const auto in = [&](double v, bool low) {
    return static_cast<int>(low ? std::ceil(v * scale - 1e-9) : std::floor(v * scale + 1e-9));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->hide();
    auto* backdrop = new RecordingView(content->bounds());
    backdrop->draw = [](const Rect& r) {
      platform::GraphicsContext* context = platform::GraphicsContext::current();
      context->setFillColor(platform::Color::deviceRGB(1, 0, 0));
      context->fillRect(r);
    };
    content->addSubview(backdrop);
    auto* grid = new Grid(Rect(50, 60, 150, 140));
    grid->covered = c.covered;
    backdrop->addSubview(grid);
    auto* cell = new RecordingView(Rect(0, 34, 34, 34));
    grid->addSubview(cell);
    if (c.gridHidden)
      grid->hide();
    window->displayIfNeeded();  // the marks of the moves
    fill(*content, content->bounds(), Qt::white);
    backdrop->setNeedsDisplay(true);
    if (c.cellMarked)
      cell->setNeedsDisplay(true);
    // This marks the grid over the cell's frame and not the cell itself, which must count as a
    // pass that reaches the cells.
    if (c.gridMarked)
      grid->setNeedsDisplayInRect(Rect(0, 34, 34, 34));
    window->displayIfNeeded();

    std::set<std::pair<int, int>> expected;
    if (!platform::isEmptyRect(c.leftWhite))
      expected = block(in(c.leftWhite.minX(), true), in(c.leftWhite.maxX(), false), in(300 - c.leftWhite.maxY(), true),
                       in(300 - c.leftWhite.minY(), false));
    EXPECT_EQ(driver->pixelsNotOf(Qt::red), expected);
    delete backdrop;
  }
}


TEST_F(WindowTest, AGridStampingItsCellsInOneLoopShowsWhatDrawingEachCellShows)
{
  // A cell is blue in its lower left quarter (its own y up) and green
  // elsewhere, drawn, stamped or given row by row: a stamp given a wrong
  // transform or part shows other pixels. The grid leaves its cells to
  // their own drawing, stamps them one by one in one loop, or a device row
  // across each row of cells at a time; all must leave the same image, and
  // a cell the loop stamped whole has no mark left.
  const platform::Color blue = platform::Color::deviceRGB(0, 0, 1);
  const platform::Color green = platform::Color::deviceRGB(0, 1, 0);
  // The three parts cover the cell without overlapping: for 20 by 20 they are (0, 0, 10, 10) in
  // blue, and (10, 0, 10, 20) and (0, 10, 10, 10) in green. Drawing and stamping share this list,
  // so they can differ only in how they place it.
  const auto quarters = [](const Rect& b) {
    return std::vector<std::pair<Rect, bool>>{{Rect(0, 0, b.width() / 2, b.height() / 2), true},
                                              {Rect(b.width() / 2, 0, b.width() / 2, b.height()), false},
                                              {Rect(0, b.height() / 2, b.width() / 2, b.height() / 2), false}};
  };
  class Cell : public RecordingView {
  public:
    using RecordingView::RecordingView;
    bool stamps = true;
    std::function<bool(platform::gui::Window&, const platform::AffineTransform&, const Rect&)> stamp;
    bool stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow, const Rect& r) override
    {
      return stamps && stamp(w, toWindow, r);
    }
    // Its upper half's rows are all green, its lower half's blue then green.
    bool pictureRows(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                     platform::gui::PictureRows& into) override
    {
      const platform::TransformStruct& t = toWindow.transformStruct();
      const auto blue = platform::gui::Window::devicePixelOf(platform::Color::deviceRGB(0, 0, 1));
      const auto green = platform::gui::Window::devicePixelOf(platform::Color::deviceRGB(0, 1, 0));
      const double s = w.imageScale();
      const double wide = bounds().width() * s;
      const double high = bounds().height() * s;
      // Rows are offered only for an unscaled, upright cell whose halves end on whole pixels. At a
      // scale of 1.25 a 20 point cell is 25 pixels wide and its half is 12.5, so it declines.
      if (!stamps || t.m11 != 1 || t.m22 != 1 || !blue || !green || !platform::isWholeNumber(wide / 2) ||
          !platform::isWholeNumber(high / 2))
        return false;
      const auto width = static_cast<std::size_t>(wide);
      into.size = QSize(static_cast<int>(wide), static_cast<int>(high));
      into.scale = s;
      // Only two different rows are stored, one after the other: a green one, then one that is
      // blue up to its middle. At width 20 the buffer has 40 pixels, with blue at 20 to 29.
      into.made.assign(2 * width, *green);
      std::fill(into.made.begin() + static_cast<long>(width), into.made.begin() + static_cast<long>(3 * width / 2),
                *blue);
      into.rows.clear();
      // Rows run from the top down, so the first half points at the green row and the rest at the
      // second. The pointers lead into the buffer, which must not be resized once they are taken.
      for (int row = 0; row < into.size.height(); ++row)
        into.rows.push_back(into.made.data() + (row < into.size.height() / 2 ? 0 : width));
      return true;
    }
  };
  enum class Loop { None, OneByOne, SideBySide };
  class Grid : public RecordingView {
  public:
    using RecordingView::RecordingView;
    Loop loop = Loop::None;
    // The result lists the cells that were not stamped and still need their own drawing. Leaving
    // one out of the list would lose its pixels, so the one-by-one loop collects each cell for
    // which stampSubview returns false.
    std::vector<View*> stampSubviews(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                                     const Rect& area) override
    {
      if (loop == Loop::SideBySide)
        return stampCellsSideBySide(subviews(), w, toWindow, area);
      if (loop == Loop::None)
        return View::stampSubviews(w, toWindow, area);
      std::vector<View*> left;
      for (View* cell : subviewsMeeting(area))
        if (!stampSubview(*cell, w, toWindow, area))
          left.push_back(cell);
      return left;
    }
  };
  enum class Odd { None, Hidden, LeftOut, HoldsAView, WillNotStamp };
  struct Case {
    const char* what;
    bool gridFlipped;
    Rect marked;  // in the grid
    Odd odd;      // of the second cell
  };
  const Case cases[] = {
      {"all of a grid with y up", false, Rect(0, 0, 60, 40), Odd::None},
      {"all of a flipped grid", true, Rect(0, 0, 60, 40), Odd::None},
      {"part of a flipped grid, cutting cells", true, Rect(10, 5, 35, 30), Odd::None},
      {"part of a grid with y up, cutting cells", false, Rect(10, 5, 35, 30), Odd::None},
      {"a hidden cell", true, Rect(0, 0, 60, 40), Odd::Hidden},
      {"a cell left out", true, Rect(0, 0, 60, 40), Odd::LeftOut},
      {"a cell holding a view", false, Rect(0, 0, 60, 40), Odd::HoldsAView},
      {"a cell that would not stamp", true, Rect(0, 0, 60, 40), Odd::WillNotStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QImage> shown;
    for (const Loop loop : {Loop::None, Loop::OneByOne, Loop::SideBySide}) {
      view->hide();
      auto* grid = new Grid(Rect(50, 60, 60, 40));
      grid->flipped = c.gridFlipped;
      grid->loop = loop;
      content->addSubview(grid);
      std::vector<Cell*> cells;
      for (int i = 0; i < 6; ++i) {
        // Six cells fill the 60 by 40 grid in two rows of three. Cell 1, the odd one, lies at (20,
        // 0) and cell 4 at (20, 20).
        auto* cell = new Cell(Rect(20 * (i % 3), 20 * (i / 3), 20, 20));
        cell->draw = [&, cell](const Rect&) {
          platform::GraphicsContext* context = platform::GraphicsContext::current();
          for (const auto& [part, isBlue] : quarters(cell->bounds())) {
            context->setFillColor(isBlue ? blue : green);
            context->fillRect(part);
          }
        };
        // Each part is cut to the asked rectangle before it is transformed. Under a flip the two
        // corners change places vertically, so the smaller coordinate and the absolute difference
        // are used to get a proper rectangle.
        cell->stamp = [&, cell](platform::gui::Window& w, const platform::AffineTransform& toWindow, const Rect& r) {
          for (const auto& [part, isBlue] : quarters(cell->bounds())) {
            const Rect in = platform::intersectionRect(part, r);
            if (platform::isEmptyRect(in))
              continue;
            const Point a = toWindow.transformPoint(in.origin);
            const Point z = toWindow.transformPoint(Point{in.maxX(), in.maxY()});
            const auto pixel = platform::gui::Window::devicePixelOf(isBlue ? blue : green);
            if (!pixel || !w.fillPixels(*pixel, Rect(std::min(a.x, z.x), std::min(a.y, z.y), std::abs(z.x - a.x),
                                                     std::abs(z.y - a.y))))
              return false;
          }
          return true;
        };
        grid->addSubview(cell);
        cells.push_back(cell);
      }
      Cell& odd = *cells[1];
      if (c.odd == Odd::Hidden)
        odd.hide();
      if (c.odd == Odd::LeftOut)
        odd.setLeftOut(true);
      if (c.odd == Odd::WillNotStamp)
        odd.stamps = false;
      if (c.odd == Odd::HoldsAView) {
        auto* inner = new RecordingView(Rect(2, 2, 6, 6));
        inner->draw = [](const Rect& r) {
          platform::GraphicsContext* context = platform::GraphicsContext::current();
          context->setFillColor(platform::Color::deviceRGB(1, 0, 0));
          context->fillRect(r);
        };
        odd.addSubview(inner);
      }
      window->displayIfNeeded();  // the marks of the moves
      // White marks whatever this pass leaves alone, so a stamp that reaches outside the marked
      // part shows up as a difference between the images.
      fill(*content, content->bounds(), Qt::white);
      grid->setNeedsDisplayInRect(c.marked);
      // Cell 4 gets a mark of its own besides the grid's, so that the check below can tell whether
      // stamping clears it.
      cells[4]->setNeedsDisplay(true);
      window->displayIfNeeded();
      shown.push_back(window->retainedImage());
      // The mark is checked only if the whole cell was asked for. The cutting cases end at y 35
      // while cell 4 reaches up to 40, so they skip it.
      if (loop != Loop::None && platform::containsRect(c.marked, cells[4]->frame())) {
        EXPECT_FALSE(cells[4]->needsDisplay());
      }
      delete grid;
    }
    // The first image comes from the cells' own drawing and serves as the reference for both kinds
    // of loop.
    EXPECT_EQ(shown[0], shown[1]) << "one by one";
    EXPECT_EQ(shown[0], shown[2]) << "side by side";
  }
}

}  // namespace
}  // namespace pellmark::testing
