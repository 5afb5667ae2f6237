// Cursors, tracking rectangles, saved frames, sheets, key and main windows.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/windows/Cursor.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/UserDefaults.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::Cursor;
using platform::gui::EventType;
using platform::gui::Window;
using platform::gui::WindowKind;

// Asks for one crosshair rectangle over its whole bounds when its cursor rectangles are set up, so
// a test can tell the view's own cursor from those pushed over it.
class CursorView : public RecordingView {
public:
  using RecordingView::RecordingView;
  void resetCursorRects() override { addCursorRect(bounds(), Cursor::crosshairCursor()); }
};

using WindowBehaviourTest = WindowTest;

TEST_F(WindowBehaviourTest, PushedCursorsPopBackToTheViewsCursor)
{
  // The fixture's inner view covers x 50 to 250 in the window, so a frame starting at 260 keeps
  // clear of it and the pointer at (300, 80) lies over this view alone.
  auto* crosshairs = new CursorView(Rect(260, 40, 100, 100));
  content->addSubview(crosshairs);
  window->invalidateCursorRectsForView(crosshairs);
  driver->move(Point{300, 80});
  EXPECT_EQ(Cursor::current().shape(), Qt::CrossCursor);

  Cursor::IBeamCursor().push();
  Cursor::closedHandCursor().push();
  EXPECT_EQ(Cursor::current().shape(), Qt::ClosedHandCursor);
  Cursor::pop();
  EXPECT_EQ(Cursor::current().shape(), Qt::IBeamCursor);
  Cursor::pop();
  EXPECT_EQ(Cursor::current().shape(), Qt::CrossCursor);
  // Qt keeps a stack of override cursors of its own, which would hide the cursor of whatever view
  // the pointer enters. Two pushes and two pops must leave nothing on it.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Cursor::pop();  // unbalanced: nothing happens
  EXPECT_EQ(Cursor::current().shape(), Qt::CrossCursor);
}

TEST_F(WindowBehaviourTest, HotSpotsAreRoundedToWholeImagePoints)
{
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  // The fraction is rounded to the nearest point: 14.4 becomes 14, while 8 stays as it is.
  EXPECT_EQ(Cursor(image, Point{14.4, 8}).hotSpot(), (Point{14, 8}));
  // A 16-point image has columns 0 to 15, so x 40 comes back to 15, and y -3 comes up to 0.
  EXPECT_EQ(Cursor(image, Point{40, -3}).hotSpot(), (Point{15, 0}));  // kept inside the image
  QImage sharp(32, 32, QImage::Format_ARGB32_Premultiplied);
  sharp.fill(Qt::black);
  // The hot spot counts points and not pixels: 32 pixels at ratio 2 are 16 points, so 14.4 still
  // gives 14 and not a value near 29.
  sharp.setDevicePixelRatio(2);  // 16 points across
  EXPECT_EQ(Cursor(sharp, Point{14.4, 8}).hotSpot(), (Point{14, 8}));

  // From a TIFF resource.
  imagefixtures::TIFFLayout layout;
  layout.width = 16;
  layout.height = 16;
  // Three samples for each of the 16 by 16 pixels, 768 in all, each the same value; only the
  // image's size matters to the hot spot.
  layout.samples.assign(16 * 16 * 3, 0x80);
  const imagefixtures::Bytes tiff = imagefixtures::writeTIFF(layout);
  const std::string path = ::testing::TempDir() + "gui-cursor.tiff";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the cursor is read from it below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()),
                                              static_cast<std::streamsize>(tiff.size()));
  const auto fromFile = Cursor::fromImageFile(path, Point{14.4, 8});
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->hotSpot(), (Point{14, 8}));
  EXPECT_FALSE(Cursor::fromImageFile(path + ".missing", Point{}).has_value());
  std::remove(path.c_str());
}

TEST_F(WindowBehaviourTest, ATrackingRectangleReportsOneEnteredAndOneExited)
{
  // Only the address counts: the crossing events must carry this same pointer back, whatever it
  // points to.
  int userData = 0;
  const int tag = view->addTrackingRect(view->bounds(), view, &userData, false);
  EXPECT_NE(tag, 0);
  // The view covers x 50 to 250 and y 40 to 140 in the window. The pointer starts outside at (10,
  // 10), goes in at (100, 80), moves within at (110, 85), leaves, then moves once more outside.
  // Neither the move within nor the last one may report a second crossing.
  driver->move(Point{10, 10});
  driver->move(Point{100, 80});
  driver->move(Point{110, 85});
  driver->move(Point{10, 10});
  driver->move(Point{12, 10});
  std::vector<platform::gui::Event> crossings;
  // The view records other kinds of events too, so the crossings are picked out before they are
  // counted.
  for (const auto& e : view->events)
    if (e.type == EventType::MouseEntered || e.type == EventType::MouseExited)
      crossings.push_back(e);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_EQ(crossings[0].type, EventType::MouseEntered);
  EXPECT_EQ(crossings[1].type, EventType::MouseExited);
  EXPECT_EQ(crossings[0].trackingNumber, tag);
  EXPECT_EQ(crossings[0].userData, &userData);

  view->removeTrackingRect(tag);
  // What was recorded so far is dropped, so that anything found after the next move into the
  // former rectangle can only come from that move.
  view->events.clear();
  driver->move(Point{100, 80});
  EXPECT_TRUE(view->events.empty());
}

TEST_F(WindowBehaviourTest, ASavedFrameStringRoundTrips)
{
  // A frame well inside the screen: one past its edge is moved back in when
  // restored (at twice the scale the fixture's window is wider than the
  // screen), which is not what this case is about.
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  window->setFrame(Rect(visible.minX() + 20, visible.minY() + 20, visible.width() / 2, visible.height() / 2), false);
  const std::string saved = window->stringWithSavedFrame();
  const Rect frame = window->frame();
  int numbers = 0;
  long long value = 0;
  // Extraction stops at the first text that is not a whole number, so this also checks that the
  // string holds integers: "20.5 30" would read 20, fail at the point and count one. The eight are
  // the frame's four and four more behind them, as in the strings the tests below write by hand.
  for (std::istringstream in(saved); in >> value;)
    ++numbers;
  EXPECT_EQ(numbers, 8) << saved;

  // Both the origin and the size change here, so the restore below cannot pass by bringing back
  // only one of them.
  window->setFrame(Rect(frame.minX() + 30, frame.minY() - 20, frame.width() - 50, frame.height() - 40), false);
  EXPECT_NE(window->frame(), frame);
  ASSERT_TRUE(window->setFrameFromString(saved));
  EXPECT_EQ(window->frame(), frame);
  // Saving again after the restore must give the same text, so that repeated saving and restoring
  // does not make the frame drift.
  EXPECT_EQ(window->stringWithSavedFrame(), saved);
}

TEST_F(WindowBehaviourTest, ARewrittenFrameKeepsTheTopEdge)
{
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  if (visible.maxY() < 700 || visible.maxX() < 600)
    GTEST_SKIP() << "the screen is too small in points for a frame up to y 700";
  window->setFrame(Rect(100, 400, 400, 300), false);
  ASSERT_EQ(window->frame(), Rect(100, 400, 400, 300));
  // The window keeps only its top 120 points, as a collapsed palette does.
  ASSERT_TRUE(window->setFrameFromString("100 580 400 120 0 0 800 600"));
  // The top was 400 + 300 = 700 and is now 580 + 120 = 700: the bottom edge rises by 180 points
  // and the top stays where it was.
  EXPECT_EQ(window->frame().maxY(), 700);
  EXPECT_EQ(window->frame(), Rect(100, 580, 400, 120));
}

TEST_F(WindowBehaviourTest, ADamagedSavedFrameIsIgnored)
{
  const Rect frame = window->frame();
  // In turn: nothing at all, too few numbers, no numbers, a zero width, a negative height, one
  // number too many, an x that does not fit in 32 bits, and one number too few.
  for (const char* damaged : {"", "1 2 3", "a b c d e f g h", "10 10 0 100 0 0 800 600",
                              "10 10 100 -5 0 0 800 600", "10 10 100 100 0 0 800 600 9",
                              "99999999999 10 100 100 0 0 800 600", "10 10 100 100 0 0 800"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(window->setFrameFromString(damaged));
    // A refused string must leave the frame wholly alone; a width or an origin taken over before
    // the bad number was met would show here.
    EXPECT_EQ(window->frame(), frame);
  }
}

TEST_F(WindowBehaviourTest, AFrameOffEveryScreenIsMovedOntoTheMainScreen)
{
  // The string is well formed, so it is accepted even though the place is out of reach. Only the
  // origin is corrected: the size of 300 by 200 is kept, as the last check asks.
  ASSERT_TRUE(window->setFrameFromString("5000 -4000 300 200 0 0 800 600"));
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  EXPECT_TRUE(platform::containsRect(visible, window->frame()))
      << platform::stringFromRect(window->frame()) << " on " << platform::stringFromRect(visible);
  EXPECT_EQ(window->frame().size, (platform::Size{300, 200}));
}

// A window marked edited before it has a title shows the mark once titled,
// without Qt's complaint about a missing placeholder.
TEST_F(WindowBehaviourTest, AnEditedMarkNeedsNoTitleFirst)
{
  // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
  // anything. A static list is something it can still reach.
  static std::vector<std::string> warnings;
  // The static list outlives the test, so a repeated run in the same process would otherwise start
  // with the warnings of the run before.
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
  // Made only after the handler is in place, so that complaints from the constructor are caught as
  // well.
  Window untitled(Rect(100, 100, 200, 100), WindowKind::Document);
  untitled.setDocumentEdited(true);
  untitled.setTitle("Drawing");
  untitled.setDocumentEdited(true);
  // The earlier handler goes back before the checks, so that later messages no longer end up in
  // this list.
  qInstallMessageHandler(previous);
  // The streamed part is evaluated only when the check fails, that is when the list has an entry;
  // front() on an empty vector would be undefined.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_TRUE(untitled.isDocumentEdited());
  EXPECT_EQ(untitled.title(), "Drawing");
}

// A title bar above the screen's top, or a bottom edge below it, could not
// be reached: the restored frame comes wholly inside.
TEST_F(WindowBehaviourTest, ARestoredFramePartlyOffItsScreenComesInside)
{
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  // Each frame crosses one edge and is otherwise placed within the screen. The first has its
  // bottom 180 points below the top edge and is 200 high, so 20 points stick out above; the second
  // reaches 20 points below, the third 40 points to the left.
  const struct {
    const char* name;
    Rect saved;
  } cases[] = {
      {"above the top", Rect(visible.minX() + 20, visible.maxY() - 180, 300, 200)},
      {"below the bottom", Rect(visible.minX() + 20, visible.minY() - 20, 300, 200)},
      {"past the left", Rect(visible.minX() - 40, visible.minY() + 50, 300, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream saved;
    saved << c.saved.minX() << ' ' << c.saved.minY() << " 300 200 0 0 800 600";
    ASSERT_TRUE(window->setFrameFromString(saved.str()));
    EXPECT_TRUE(platform::containsRect(visible, window->frame()))
        << platform::stringFromRect(window->frame()) << " on " << platform::stringFromRect(visible);
    EXPECT_EQ(window->frame().size, (platform::Size{300, 200}));
  }
}

TEST_F(WindowBehaviourTest, CenteringPutsTheWindowMidwayAcrossAndHighUp)
{
  window->center();
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  const Rect f = window->frame();
  // One point of slack allows for halves: centring an odd width on an even one ends between two
  // whole points.
  EXPECT_NEAR(f.midX(), visible.midX(), 1);
  // Window coordinates run upward, so this asks for a middle at or above the screen's, without
  // fixing how far above.
  EXPECT_GE(f.midY(), visible.midY() - 1);
}

TEST_F(WindowBehaviourTest, TheFrameIsAutosavedUnderItsName)
{
  window->setFrameAutosaveName("GuiTestFrame");
  // The name is set first, so this move is one that has to be stored under it.
  window->setFrameOrigin(Point{60, 70});
  const auto stored =
      platform::UserDefaults::standardUserDefaults().stringForKey(std::string("NSWindow Frame ") + "GuiTestFrame");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, window->stringWithSavedFrame());
  // The defaults are shared by the whole process, so the entry is taken out again lest a later
  // window of this name find it.
  platform::UserDefaults::standardUserDefaults().removeObjectForKey("NSWindow Frame GuiTestFrame");
}

TEST_F(WindowBehaviourTest, AFrameSavedWhenSettledIsWrittenLastAsItStoodAndNeverLost)
{
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  auto& loop = platform::RunLoop::main();
  const std::string key = "NSWindow Frame GuiTestSettled";
  const double settle = Window::kFrameSettleSeconds;
  // Returns the main run loop to its real clock by whatever path the test ends. The loop is
  // shared, and later tests that wait on timers need time to pass by itself.
  struct RealClockAgain {
    ~RealClockAgain() { platform::RunLoop::main().useMonotonicClock(); }
  } realClockAgain;
  struct Case {
    const char* name;
    // Takes the owning pointer by reference, so that one case can destroy the panel itself.
    std::function<void(std::unique_ptr<Window>&)> write;
  };
  // Each case is one event that must write a frame still waiting to be saved. Only the first lets
  // the settling time run out; the others must write at once.
  const Case cases[] = {
      {"the frame holds still", [&](auto&) { loop.advanceBy(settle); }},
      {"the quit writes what waits", [](auto&) { Window::saveFramesNotYetSaved(); }},
      {"the window goes", [](auto& w) { w.reset(); }},
      {"the setting is switched off", [](auto& w) { w->setSavesFrameWhenSettled(false); }},
      {"the content is lent", [&](auto& w) { w->lendContentView(*content); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = std::make_unique<Window>(Rect(40, 300, 200, 150), WindowKind::UtilityPanel);
    panel->setContentView(new RecordingView(Rect(0, 0, 200, 150)));
    panel->setFrameAutosaveName("GuiTestSettled");
    panel->setSavesFrameWhenSettled(true);
    WindowDriver::showAndWait(*panel);
    // Showing the panel may or may not have stored something; whichever it was is what must still
    // be there while the frame keeps changing.
    const auto shown = defaults.stringForKey(key);
    panel->setFrame(Rect(60, 280, 220, 170), false);
    loop.runUntilIdle();
    loop.advanceBy(settle * 0.75);
    panel->setFrame(Rect(60, 250, 220, 200), false);
    // By now 1.5 settling times have passed since the first resize but only 0.75 since the second.
    // A wait that the second resize did not start afresh would have written at 1.0.
    loop.advanceBy(settle * 0.75);
    EXPECT_EQ(defaults.stringForKey(key), shown) << "not written at each resize, nor while it still moves";
    // Read before the write, since in one case the panel is gone afterwards and can no longer be
    // asked.
    const std::string last = panel->stringWithSavedFrame();
    c.write(panel);
    EXPECT_EQ(defaults.stringForKey(key), last);
    defaults.removeObjectForKey(key);
    if (panel)
      panel->takeBackContentView();
    panel.reset();
    // Twice the settling time goes by after the entry was removed, so a save still pending from
    // this case, or one left by the destroyed panel, would bring the entry back.
    loop.advanceBy(settle * 2);
    EXPECT_FALSE(defaults.stringForKey(key).has_value()) << "nothing waits any more";
  }
}

// Panels are first placed where they cover no other; one that grows
// afterwards (its content laid out anew) keeps the corner it has, over
// another panel or past the screen's edge: the program never moves a
// panel the user may have put there.
TEST_F(WindowBehaviourTest, APanelThatGrowsKeepsItsTopLeftCorner)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  Window first(Rect(0, 0, 200, 150), WindowKind::UtilityPanel);
  Window second(Rect(0, 0, 200, 150), WindowKind::UtilityPanel);
  for (Window* panel : {&first, &second}) {
    panel->setContentView(new RecordingView(Rect(0, 0, 200, 150)));
    panel->orderFront();
  }
  // A panel just shown is looked at until the window system has framed it,
  // and kept inside the screen then; the growths below come after that, as
  // a user's do.
  for (Window* panel : {&first, &second})
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->surface()->findChildren<QTimer*>().isEmpty(); }, 30000));
  // Qt's geometry runs downward from the top of the screen, so here topLeft() is the corner that
  // must hold still, while frame() measures upward from the bottom.
  const auto frameOf = [](const Window& w) { return w.surface()->frameGeometry(); };
  const QRect placed = frameOf(second);
  // Without a gap between the two at the start, growing over the second panel would show nothing.
  ASSERT_FALSE(frameOf(first).intersects(placed));

  struct Case {
    const char* name;
    double height;  // the first panel's new height, its top edge kept
  };
  // The second height is 40 points more than the whole available area, so the panel cannot fit on
  // the screen wherever its top is.
  const Case cases[] = {{"over the second panel", 280}, {"past the screen's bottom", area.height() + 40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect before = frameOf(first);
    const Rect f = first.frame();
    // To keep the top edge, the bottom goes down by what the height gains: with the top at 500, a
    // height of 150 starts at y 350 and one of 280 at y 220.
    first.setFrame(Rect(f.minX(), f.maxY() - c.height, f.width(), c.height), false);
    QCoreApplication::processEvents();
    const QRect grown = frameOf(first);
    EXPECT_EQ(grown.height(), static_cast<int>(c.height));
    EXPECT_EQ(grown.topLeft(), before.topLeft());
    // The neighbour must not be pushed aside to make room either.
    EXPECT_EQ(frameOf(second), placed);
  }
}

// A panel shown but not framed yet may stand where the window manager put
// it for a while; the place it was given and goes back to is still taken,
// so a panel opened meanwhile is placed elsewhere.
TEST_F(WindowBehaviourTest, APanelOpenedWhileAnotherAwaitsItsFrameIsNotPlacedWhereTheOtherGoes)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // An eighth of the screen each way leaves room for both panels side by side on a screen of any
  // size, so an overlap cannot be blamed on lack of space.
  const Rect size(0, 0, area.width() / 8, area.height() / 8);
  Window first(size, WindowKind::UtilityPanel);
  first.setContentView(new RecordingView(size));
  first.orderFront();
  // Read before the move below, after which the surface no longer tells where the panel was first
  // put.
  const QRect given = first.surface()->frameGeometry();
  // Where a window manager may first map a new window: the top-left corner.
  first.surface()->move(area.topLeft());
  Window second(size, WindowKind::UtilityPanel);
  second.setContentView(new RecordingView(size));
  second.orderFront();
  EXPECT_FALSE(second.surface()->frameGeometry().intersects(given))
      << "placed where the first panel goes once framed: " << given.x() << "," << given.y();
}

// A panel whose content grows before the window manager has framed it (a
// table caught up, a title measured) has not been seen where it was placed:
// it is placed again at its new size, inside the screen and clear of the
// panel placed before it, rather than reaching past the screen's edge or
// over its neighbour.
TEST_F(WindowBehaviourTest, APanelThatGrowsBeforeItIsFramedIsPlacedAgainAtItsNewSize)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const Rect size(0, 0, area.width() / 8, area.height() / 8);
  Window first(size, WindowKind::UtilityPanel);
  Window second(size, WindowKind::UtilityPanel);
  for (Window* panel : {&first, &second}) {
    panel->setContentView(new RecordingView(size));
    panel->orderFront();
  }
  // Three eighths of the screen's width still fits beside the first panel's one eighth, so a place
  // that meets both checks below exists.
  const Size wider{size.width() * 3, size.height()};
  // No events are processed between showing the panel and this call, so the growth comes before
  // any framing by the window manager.
  second.setContentSize(wider);
  const QRect placed = second.surface()->frameGeometry();
  // Placing the panel again must not make it fit by cutting the new width.
  EXPECT_EQ(second.contentSize().width, wider.width);
  EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width();
  EXPECT_FALSE(placed.intersects(first.surface()->frameGeometry()));
}

TEST_F(WindowBehaviourTest, AWindowWhoseContentIsLentKeepsTheFrameSavedBeforeItWasLent)
{
  // A bar docked into this window: its own window follows the row it lies
  // in, which is no place to reopen it at.
  Window bar(Rect(40, 40, 120, 30), WindowKind::Borderless);
  bar.setContentView(new RecordingView(Rect(0, 0, 120, 30)));
  bar.setFrameAutosaveName("GuiTestBar");
  // Showing the bar stores its frame under the autosave name; the checks below need that entry to
  // compare with.
  WindowDriver::showAndWait(bar);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const auto floating = defaults.stringForKey("NSWindow Frame GuiTestBar");
  ASSERT_TRUE(floating.has_value());

  bar.lendContentView(*content);
  bar.setFrame(Rect(0, 500, 970, 30), false);
  EXPECT_EQ(defaults.stringForKey("NSWindow Frame GuiTestBar"), floating);

  bar.takeBackContentView();
  // A frame unlike the two before it, so a match with the stored string proves that saving has
  // started again.
  bar.setFrame(Rect(50, 60, 120, 30), false);
  EXPECT_EQ(defaults.stringForKey("NSWindow Frame GuiTestBar"), bar.stringWithSavedFrame());
  defaults.removeObjectForKey("NSWindow Frame GuiTestBar");
}

TEST_F(WindowBehaviourTest, ASheetBlocksItsWindowOnly)
{
  Window other(Rect(520, 100, 200, 150), WindowKind::Document);
  auto* otherContent = new RecordingView(Rect(0, 0, 200, 150));
  otherContent->firstMouse = true;  // the click that activates it counts
  other.setContentView(otherContent);
  other.orderFront();
  Window sheet(Rect(0, 0, 150, 80), WindowKind::Borderless);

  window->beginSheet(sheet);
  EXPECT_EQ(window->attachedSheet(), &sheet);
  driver->click(Point{100, 80});
  // The click at (100, 80) falls within the inner view, which would have recorded it had the sheet
  // not held it back.
  EXPECT_TRUE(view->events.empty());
  WindowDriver(other).click(Point{50, 50});
  EXPECT_EQ(otherContent->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));

  window->endSheet(sheet);
  // The click on the other window may have taken the key status away. The window gets it back
  // first, so that the next click is not swallowed as a merely activating one.
  window->makeKeyAndOrderFront();
  driver->click(Point{100, 80});
  EXPECT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
}

TEST_F(WindowBehaviourTest, AnActivatingClickIsSwallowedUnlessTheViewAcceptsIt)
{
  Window other(Rect(520, 100, 200, 150), WindowKind::Document);
  other.makeKeyAndOrderFront();
  ASSERT_FALSE(window->isKeyWindow());
  driver->click(Point{100, 80});
  // The first click is spent on activation: the view hears nothing of it, yet the window becomes
  // both key and main.
  EXPECT_TRUE(view->events.empty());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isMainWindow());

  other.makeKeyAndOrderFront();
  // The same click once more on an inactive window; only the view's answer differs, so that alone
  // decides whether the press and release come through.
  view->firstMouse = true;
  driver->click(Point{100, 80});
  EXPECT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
}

TEST_F(WindowBehaviourTest, KeyAndMainAreTrackedApartAndNotified)
{
  std::vector<std::string> heard;
  // The empty name stands for notifications of every name, while the second argument limits them
  // to those sent by this window.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "", window.get(), [&](const platform::Notification& n) { heard.push_back(n.name); });
  window->makeMainWindow();
  Window panel(Rect(520, 100, 200, 150), WindowKind::UtilityPanel);
  panel.makeKeyAndOrderFront();
  EXPECT_EQ(guiTestApplication().keyWindow(), &panel);
  EXPECT_EQ(guiTestApplication().mainWindow(), window.get());
  EXPECT_FALSE(panel.canBecomeMainWindow());
  // The panel takes the key status but cannot become main, so the window gives up exactly one of
  // its two roles.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "NSWindowDidResignKeyNotification"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "NSWindowDidResignMainNotification"), 0);

  // Actions reach the main window's chain behind the panel's.
  const auto chain = guiTestApplication().responderChain();
  EXPECT_NE(std::find(chain.begin(), chain.end(), &panel), chain.end());
  EXPECT_NE(std::find(chain.begin(), chain.end(), window.get()), chain.end());
}

// Closing the front document leaves the one behind it main and key at once,
// not when the window manager next moves the focus; a panel that has the
// keys keeps them.
TEST_F(WindowBehaviourTest, ClosingTheMainWindowMakesTheOneMainBeforeItMainAtOnce)
{
  Window front(Rect(140, 100, 300, 200), WindowKind::Document);
  Window panel(Rect(520, 100, 200, 150), WindowKind::UtilityPanel);
  for (const bool panelHasKeys : {false, true}) {
    SCOPED_TRACE(panelHasKeys ? "a panel has the keys" : "the front window has the keys");
    window->makeKeyAndOrderFront();
    // The order in which the two are brought up decides which one was main before the front
    // window. On the second pass this also shows the front window again after it was closed.
    front.makeKeyAndOrderFront();
    if (panelHasKeys)
      panel.makeKeyAndOrderFront();
    std::vector<std::string> heard;
    // Observed only from here on, so the window's becoming main at the start of the pass is not
    // counted and the one notice must come from the close.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "NSWindowDidBecomeMainNotification", window.get(),
        [&](const platform::Notification& n) { heard.push_back(n.name); });
    front.close();
    EXPECT_EQ(guiTestApplication().mainWindow(), window.get());
    EXPECT_EQ(guiTestApplication().keyWindow(), panelHasKeys ? &panel : window.get());
    EXPECT_EQ(heard.size(), 1u);
    panel.orderOut();
  }
}

// A panel shown and hidden within one stretch of work (a progress panel) may
// hear of its activation only afterwards: hidden, it takes no keys.
TEST_F(WindowBehaviourTest, AnActivationHeardAfterOrderOutLeavesTheKeyWhereItIs)
{
  window->makeKeyAndOrderFront();
  Window panel(Rect(520, 100, 200, 150), WindowKind::UtilityPanel);
  panel.orderFront();
  // Goes to Qt directly instead of through the window class, so the activation event may still be
  // on its way when the panel is hidden on the next line.
  panel.surface()->activateWindow();
  panel.orderOut();
  // Gives a late activation time to arrive; checked straight away, the window would still be key
  // without having proved anything.
  QTest::qWait(50);
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(WindowBehaviourTest, AModalSessionHoldsIdleNotificationsWhileTimersFire)
{
  int posted = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "GuiTestModal", nullptr, [&](const platform::Notification&) { ++posted; });
  Window dialog(Rect(200, 200, 200, 100), WindowKind::Document);
  // A value no count can have: should the inner timer never run, the check for 0 below fails
  // instead of passing by chance.
  int postedWhileModal = -1;
  // Scheduled beforehand, because runModalForWindow does not return until the session is stopped.
  // The first timer queues the notification inside the session; the second, 20 ms later, notes how
  // many were delivered and ends it.
  platform::RunLoop::main().performAfterDelay(0.01, [&] {
    platform::NotificationQueue::defaultQueue().enqueueWhenIdle(platform::Notification{"GuiTestModal", this, {}});
    platform::RunLoop::main().performAfterDelay(0.02, [&] {
      postedWhileModal = posted;
      guiTestApplication().stopModalWithCode(7);
    });
  });
  EXPECT_EQ(guiTestApplication().runModalForWindow(dialog), 7);
  EXPECT_EQ(postedWhileModal, 0);
  EXPECT_FALSE(guiTestApplication().isRunningModal());
  // The notification was held back and not dropped: once the session is over, an idle loop
  // delivers it, and just once.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(posted, 1);
}

TEST_F(WindowBehaviourTest, APanelBecomesKeyOnlyWhenAFieldNeedsKeys)
{
  Window panel(Rect(520, 100, 200, 150), WindowKind::UtilityPanel);
  panel.setBecomesKeyOnlyIfNeeded(true);
  // Covers the left 100 of the panel's 150-point-high content and wants no keys, so the click at
  // (50, 50) must reach it without making the panel key.
  auto* button = new RecordingView(Rect(0, 0, 100, 150));
  panel.contentView()->addSubview(button);
  panel.orderFront();
  WindowDriver(panel).click(Point{50, 50});
  EXPECT_EQ(button->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
  EXPECT_TRUE(window->isKeyWindow());

  auto* field = new QLineEdit(panel.surface());
  field->setGeometry(110, 10, 80, 20);
  field->show();
  field->setFocus();
  panel.surface()->activateWindow();
  // The window system grants activation in its own time, so the key status is asked for only after
  // the panel is seen to be active.
  EXPECT_TRUE(QTest::qWaitForWindowActive(panel.surface()));
  EXPECT_TRUE(panel.isKeyWindow());
}

TEST_F(WindowBehaviourTest, QtsOwnWidgetsKeepTheirClicks)
{
  auto* button = new QPushButton(QStringLiteral("OK"), window->surface());
  button->setGeometry(10, 10, 60, 24);  // Qt's coordinates: window y 266 to 290
  button->show();
  int clicked = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
  // In Qt's downward coordinates this is y 300 - 280 = 20, inside the button's 10 to 34, and x 30
  // lies within its 10 to 70.
  driver->click(Point{30, 280});
  EXPECT_EQ(clicked, 1);
  EXPECT_TRUE(content->events.empty());
  // Below the button and left of the inner view, which starts at x 50, so the content view itself
  // receives this click.
  driver->click(Point{30, 200});
  EXPECT_EQ(content->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
}

// Sees each event before the views do, as a document window does to post
// its mouse-up notice before any tool acts on the release.
class WatchingWindow : public Window {
public:
  using Window::Window;
  std::vector<EventType> seen;
  void sendEvent(platform::gui::Event& e) override
  {
    // Noted before the base class passes the event on; the base call is what delivers it, and
    // without it no view would get anything.
    seen.push_back(e.type);
    Window::sendEvent(e);
  }
};

TEST_F(WindowBehaviourTest, SendEventIsTheDispatchPointSubclassesSee)
{
  WatchingWindow watching(Rect(520, 100, 200, 150), WindowKind::Document);
  auto* target = new RecordingView(Rect(0, 0, 200, 150));
  watching.setContentView(target);
  watching.makeKeyAndOrderFront();
  WindowDriver(watching).click(Point{50, 50});
  EXPECT_EQ(watching.seen, (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
  // Both lists must agree, so the window sees just what its view receives, in the same order.
  EXPECT_EQ(target->types(), watching.seen);
}

TEST_F(WindowBehaviourTest, ResizeMoveAndCloseAreNotified)
{
  std::vector<std::string> heard;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "", window.get(), [&](const platform::Notification& n) { heard.push_back(n.name); });
  window->setContentSize(platform::Size{380, 280});
  EXPECT_EQ(content->frame(), Rect(0, 0, 380, 280));
  window->setFrameOrigin(Point{40, 50});
  window->close();
  EXPECT_FALSE(window->isVisible());
  // Exactly one of each: the resize must not also be reported again by the move, and closing the
  // key window both announces the close and gives up the keys.
  for (const char* name : {"NSWindowDidResizeNotification", "NSWindowDidMoveNotification",
                           "NSWindowWillCloseNotification", "NSWindowDidResignKeyNotification"})
    EXPECT_EQ(std::count(heard.begin(), heard.end(), name), 1) << name;
}

TEST_F(WindowBehaviourTest, PanelsHideWhileTheApplicationIsInactive)
{
  Window panel(Rect(520, 100, 200, 150), WindowKind::UtilityPanel);
  panel.orderFront();
  // The button is held down with no release sent, so the application goes inactive in the middle
  // of a press.
  driver->press(Point{100, 80});
  QEvent deactivate(QEvent::ApplicationDeactivate);
  // Sent and not posted: the event is handled before the call returns, so the checks need no
  // waiting.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(window->isVisible());
  // The driver never released the button, so the mouse-up comes from the deactivation. Without it
  // the view would be left believing the press goes on.
  EXPECT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));

  QEvent activate(QEvent::ApplicationActivate);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &activate);
  EXPECT_TRUE(panel.isVisible());
}

TEST_F(WindowBehaviourTest, TitleAndEditedMark)
{
  window->setTitle("Drawing 1");
  window->setDocumentEdited(true);
  // The title comes back as it was set, with no trace of the edited mark in it.
  EXPECT_EQ(window->title(), "Drawing 1");
  EXPECT_TRUE(window->isDocumentEdited());
  window->setDocumentEdited(false);
  EXPECT_FALSE(window->isDocumentEdited());
}

}  // namespace
}  // namespace pellmark::testing
