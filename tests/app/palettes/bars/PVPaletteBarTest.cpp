// The dockable palette bars: the docking region, drops that dock, drags
// that undock, hiding and showing a docked bar, the stored choice.
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "app/PaletteFakes.h"
#include "canvas/window/PVWindowDelegate.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "support/gui/WindowDriver.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::Event;
using platform::gui::EventType;

// Moves palette bars with synthetic mouse events and follows their passage between floating and
// docked, together with the stored choice and the layout requests sent for the document window.
// makeMother() supplies a window whose docking row has a known height on the screen, and
// dropOnRow() carries a bar there through press, drags and release. Most tests use a fake docking
// host; one lays the bar out in a real window delegate. A bar needs a mother window to dock, given
// either by an active canvas or by setMotherWindow(). User defaults persist between tests, so
// SetUp() clears them.
class PaletteBarTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    // The two loops build four keys, such as "PVViewPalette shouldDock"; the space belongs to the
    // key. A choice left by an earlier test would otherwise decide whether a new bar starts
    // docked.
    for (const char* bar : {"PVViewPalette", "PVToolButtonBar"})
      for (const char* word : {" shouldDock", " dockingSidePreference"})
        defaults().removeObjectForKey(std::string(bar) + word);
    // Records which window each layout request names. The pointers are compared by identity and
    // not followed.
    layouts = platform::NotificationCenter::defaultCenter().addObserver(
        kPVWindowNeedsLayout, nullptr, [this](const auto& n) { layoutPosts.push_back(n.object); });
  }

  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

  // A document window at (0, 100) whose docking row's top lies at
  // y = 100 + 346 + 32 on the screen.
  void makeMother(double width = 700)
  {
    mother = std::make_unique<platform::gui::Window>(Rect(0, 100, width, 400), platform::gui::WindowKind::Document);
    mother->setDelegate(&host);
    mother->setFrameOrigin({0, 100});
    // With the window at y = 100, the row's top is 346 + 100 + 32 = 478 on the screen.
    host.position = {0, 346};
    canvas.documentWindow = mother.get();
  }
  // Computed from the host's current position each time, so a test can move the row by changing
  // host.position.
  double rowTop() const { return host.position.y + mother->frame().minY() + 32; }

  static void send(PVDockableBorderlessKeyWindow& w, EventType type, Point screen)
  {
    Event e;
    e.type = type;
    e.window = &w;
    // Converted at the moment of sending, because a drag moves the window and the same screen
    // point then has other window coordinates.
    e.location = w.convertScreenToBase(screen);
    if (type == EventType::LeftMouseDown)
      w.mouseDown(e);
    else if (type == EventType::LeftMouseDragged)
      w.mouseDragged(e);
    else
      w.mouseUp(e);
  }
  // Presses the bar's background and drags it so that its top edge ends
  // `aboveRow` points above the docking row's top (the docked layout shows
  // while the bar hovers there), then lets go.
  void dropOnRow(PVPaletteBarController& bar, double aboveRow, double x = 60)
  {
    PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
    Rect f = w.frame();
    Point m{f.minX() + 10, f.minY() + 10};
    send(w, EventType::LeftMouseDown, m);
    // The first drag brings the bar near the row, where it may take its docked layout and change
    // height. The exact distance is therefore left to a second drag.
    m = {x, rowTop() - 10};
    send(w, EventType::LeftMouseDragged, m);
    // Read again after the possible change of layout. If the top now lies 12 points above the row
    // and `aboveRow` is 36, the pointer moves up by the remaining 24.
    f = w.frame();
    m.y += rowTop() + aboveRow - f.maxY();
    send(w, EventType::LeftMouseDragged, m);
    send(w, EventType::LeftMouseUp, m);
  }
  void floatAt(PVPaletteBarController& bar, Point origin)
  {
    // Shown first and placed afterwards, so that the given origin stands over any placement made
    // on showing.
    bar.orderFront();
    bar.paletteBarPanel()->setFrameOrigin(origin);
  }

  FakeCanvas canvas;
  // Declared before `mother`, so it is destroyed after it: the window holds a pointer to this host
  // as its delegate.
  FakeDockingHost host;
  std::unique_ptr<platform::gui::Window> mother;
  platform::ObserverToken layouts;
  std::vector<const void*> layoutPosts;
};

TEST_F(PaletteBarTest, TheDockingRegionReachesThirtySixPointsFromTheRowTop)
{
  makeMother();
  PVViewPalette bar;
  ASSERT_NE(bar.paletteBarPanel(), nullptr);
  PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
  w.setMotherWindow(mother.get());
  EXPECT_EQ(w.motherWindowDelegate(), &host);
  const double h = w.frame().height();
  const double width = w.frame().width();
  const Rect m = mother->frame();
  struct Case {
    double topFromRow, x;
    bool inside;
  };
  // Vertically within reach of the row's top; horizontally overlapping the
  // mother with 5 points to spare.
  const Case cases[] = {{36, 100, true},
                        {37, 100, false},
                        {-36, 100, true},
                        {-37, 100, false},
                        {0, m.minX() - width - 4, true},
                        {0, m.minX() - width - 5, false},
                        {0, m.maxX() + 4, true},
                        {0, m.maxX() + 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.topFromRow) + " at " + std::to_string(c.x));
    // Origins are bottom-left corners, so the height is subtracted to put the bar's top edge at
    // the wanted distance.
    w.setFrameOrigin({c.x, rowTop() + c.topFromRow - h});
    EXPECT_EQ(w.inDockingRegion(), c.inside);
  }
}

TEST_F(PaletteBarTest, ADropOnTheRowDocksAndStoresTheChoiceAndOneBesideItDoesNot)
{
  makeMother();
  for (double aboveRow : {36.0, 37.0}) {
    SCOPED_TRACE(aboveRow);
    PVViewPalette bar;
    // A new bar wants to dock by default, so it is told to float before it is shown and starts
    // both rounds undocked.
    bar.paletteBarPanel()->setShouldDock(false);
    floatAt(bar, {300, 250});
    bar.paletteBarPanel()->setMotherWindow(mother.get());
    // Cleared just before the drop, so the requests examined below come from the drop alone.
    layoutPosts.clear();
    dropOnRow(bar, aboveRow);
    const bool docks = aboveRow == 36;
    EXPECT_EQ(bar.paletteBarPanel()->isDocked(), docks);
    EXPECT_EQ(bar.paletteBarPanel()->shouldDock(), docks);
    EXPECT_EQ(bar.usingDockedView(), docks);
    EXPECT_EQ(host.docked.size(), docks ? 1u : 0u);
    if (docks) {
      EXPECT_TRUE(defaults().boolForKey("PVViewPalette shouldDock"));
      EXPECT_FALSE(bar.paletteBarPanel()->isFloatingLevel());
      EXPECT_EQ(layoutPosts, std::vector<const void*>{mother.get()});
    } else {
      EXPECT_TRUE(layoutPosts.empty()) << "a drop that changes nothing lays nothing out";
    }
    // The bar is destroyed at the end of this round while the host lives on, so its list is
    // emptied first.
    host.docked.clear();
  }
}

TEST_F(PaletteBarTest, ASecondBarDroppedInFrontOfTheFirstDocksFirstWhenBothFit)
{
  for (double motherWidth : {1300.0, 900.0}) {
    SCOPED_TRACE(motherWidth);
    host.docked.clear();
    makeMother(motherWidth);
    canvas.becomeActive();
    PVViewPalette first;
    PVToolButtonBar second;
    first.orderFront();
    ASSERT_TRUE(first.paletteBarPanel()->isDocked());
    second.paletteBarPanel()->setShouldDock(false);
    floatAt(second, {300, 200});
    second.paletteBarPanel()->setMotherWindow(mother.get());
    // The two assertions keep the window widths meaningful: 1300 must hold both bars and 900 must
    // not. If the bars' contents change size, these fail before the order is judged.
    const double bothWidths = first.minimumDockedWidth() + second.minimumDockedWidth();
    ASSERT_LT(900, bothWidths);
    ASSERT_LE(bothWidths, 1300);
    dropOnRow(second, 0, 20);  // left of the first bar's docked width
    ASSERT_TRUE(second.paletteBarPanel()->isDocked());
    const bool bothFit = motherWidth == 1300;
    // Preference 0 comes first in the row. When both fit, the dropped bar takes 0 and pushes the
    // first to 1; when they do not, the first keeps 0 and the newcomer gets 1, even though it was
    // dropped to the left.
    EXPECT_EQ(second.paletteBarPanel()->dockingSidePreference(), bothFit ? 0u : 1u);
    EXPECT_EQ(first.paletteBarPanel()->dockingSidePreference(), bothFit ? 1u : 0u);
    EXPECT_EQ(defaults().integerForKey("PVToolButtonBar dockingSidePreference"), bothFit ? 0 : 1);
    // Deactivated before the next round replaces the window that the canvas points to.
    canvas.resignActive();
  }
}

TEST_F(PaletteBarTest, DraggingADockedBarOnePointUndocksItTrimmedAndAReleaseAwayStoresNo)
{
  makeMother();
  canvas.becomeActive();
  PVViewPalette bar;
  bar.orderFront();
  PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
  ASSERT_TRUE(w.isDocked());
  // The fake host lays nothing out, so the docked frame is set by hand. Its width of 1000 is well
  // beyond what the bar needs, which makes the trimming visible.
  w.setFrame(Rect(30, 400, 1000, 32));  // where the row shows it
  send(w, EventType::LeftMouseDown, {40, 410});
  send(w, EventType::LeftMouseDragged, {41, 410});
  EXPECT_FALSE(w.isDocked());
  EXPECT_FALSE(w.shouldDock());
  EXPECT_EQ(w.frame().width(), bar.minimumDockedWidth()) << "trimmed to its docked width";
  // The left edge moves from 30 to 31, exactly the pointer's one point: trimming takes width from
  // the right and does not shift the bar.
  EXPECT_EQ(w.frame().minX(), 31);
  EXPECT_TRUE(host.docked.empty());
  send(w, EventType::LeftMouseDragged, {200, 200});
  // Undocking and dragging may have asked for layouts already; the single request expected below
  // has to come from the release.
  layoutPosts.clear();
  send(w, EventType::LeftMouseUp, {200, 200});
  EXPECT_FALSE(defaults().boolForKey("PVViewPalette shouldDock"));
  EXPECT_FALSE(bar.usingDockedView());
  EXPECT_EQ(layoutPosts, std::vector<const void*>{mother.get()});
}

// In a real document window the docked bar is part of the window: its
// content lies in the row, and pressing the row's background and dragging
// undocks the bar from there, the drag going on through the window that
// took the press.
TEST_F(PaletteBarTest, ADockedBarLiesInItsRowAndADragThereUndocksIt)
{
  makeMother();
  mother->orderFront();
  canvas.becomeActive();
  PVViewPalette bar;
  PVWindowDelegate rows(*mother);  // goes first, handing back the row
  bar.orderFront();
  PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
  ASSERT_TRUE(w.isDocked());
  // Laying out the row is what moves the bar's content view into the document window; until then
  // docking is just a state.
  rows.layoutDockedWindows();
  platform::gui::View* content = w.contentView();
  EXPECT_EQ(content->window(), mother.get());
  EXPECT_FALSE(w.platform::gui::Window::isVisible()) << "its own window is hidden";
  EXPECT_TRUE(bar.isVisible());

  const double rowY = mother->contentHeight() - 16;
  // The row is 32 points high, so 16 below the top is its middle, and 20 points past the bar's
  // minimum docked width lies beyond its controls, on the background. The assertion keeps the
  // point inside the window.
  const Point press{bar.minimumDockedWidth() + 20, rowY};
  ASSERT_LT(press.x, mother->contentSize().width);
  // Taken before the drag, as the reference for where the undocked bar has to appear.
  const Point rowOrigin = mother->convertBaseToScreen({0, mother->contentHeight() - 32});
  // Events go through the document window's sendEvent, unlike in send(), because the docked
  // content lives there and the press must find it. Later drags stay with that window even after
  // the content has left.
  auto at = [&](EventType type, Point p) {
    Event e;
    e.type = type;
    e.location = p;
    e.window = mother.get();
    mother->sendEvent(e);
  };
  at(EventType::LeftMouseDown, press);
  at(EventType::LeftMouseDragged, {press.x + 1, press.y});
  EXPECT_FALSE(w.isDocked());
  EXPECT_TRUE(rows.dockedWindows().empty());
  EXPECT_EQ(content->window(), &w);
  EXPECT_TRUE(w.platform::gui::Window::isVisible());
  EXPECT_EQ(w.frame().minX(), rowOrigin.x + 1) << "it leaves from its row";
  // Away from the row it takes its floating layout under the pointer.
  const Point away{press.x + 41, press.y - 200};
  at(EventType::LeftMouseDragged, away);
  EXPECT_FALSE(bar.usingDockedView());
  // The pointer pressed far to the right in the row, so a narrower floating bar that kept its left
  // edge could end short of it. Both edges are compared to show that the bar was brought under the
  // pointer.
  const double pointerX = mother->convertBaseToScreen(away).x;
  EXPECT_LT(w.frame().minX(), pointerX);
  EXPECT_GT(w.frame().maxX(), pointerX);
  at(EventType::LeftMouseUp, away);
  EXPECT_FALSE(w.isDocked());
  EXPECT_TRUE(bar.isVisible());

  // Dropped on the row again, it docks there and the document window, not
  // the hidden bar, has the keyboard.
  rows.layoutDockedWindows();
  // dropOnRow() finds its target through the fake host, so the host is given the real row's
  // position before the helper is used.
  host.position = rows.currentDockingPosition();
  dropOnRow(bar, 20);
  ASSERT_TRUE(w.isDocked());
  EXPECT_EQ(content->window(), mother.get());
  EXPECT_TRUE(mother->isKeyWindow());
}

TEST_F(PaletteBarTest, HidingADockedBarUndocksItOffScreenAndShowingItWithACanvasDocksItAgain)
{
  makeMother();
  canvas.becomeActive();
  PVToolButtonBar bar;
  bar.orderFront();
  ASSERT_TRUE(bar.paletteBarPanel()->isDocked());
  EXPECT_TRUE(defaults().boolForKey("PVToolButtonBar shouldDock"));
  // Docking asked for a layout as well, so the list is emptied to isolate the one caused by
  // hiding.
  layoutPosts.clear();
  bar.orderOut();
  EXPECT_FALSE(bar.isVisible());
  EXPECT_FALSE(bar.paletteBarPanel()->isDocked());
  EXPECT_LT(bar.paletteBarPanel()->frame().maxX(), 0) << "off screen";
  EXPECT_FALSE(defaults().boolForKey("PVToolButtonBar shouldDock"));
  EXPECT_EQ(layoutPosts, std::vector<const void*>{mother.get()});
  // Showing docks the bar again although hiding has just stored "no": with an active canvas, the
  // stored value does not keep the bar afloat.
  bar.orderFront();
  EXPECT_TRUE(bar.paletteBarPanel()->isDocked());
  EXPECT_TRUE(defaults().boolForKey("PVToolButtonBar shouldDock"));
}

TEST_F(PaletteBarTest, WithoutACanvasOrWhileDockingIsRefusedABarFloatsWhereItIs)
{
  PVViewPalette bar;
  // The bar would like to dock by default, but no canvas is active and so it has no mother window
  // to dock in.
  floatAt(bar, {200, 150});
  EXPECT_TRUE(bar.isVisible());
  EXPECT_FALSE(bar.paletteBarPanel()->isDocked());
  EXPECT_EQ(bar.paletteBarPanel()->frame().origin, (Point{200, 150}));

  makeMother();
  // The bar is dropped exactly on the row, so the host's refusal is the one thing that keeps it
  // from docking.
  host.allowed = false;  // a sheet is shown
  bar.paletteBarPanel()->setMotherWindow(mother.get());
  dropOnRow(bar, 0);
  EXPECT_FALSE(bar.paletteBarPanel()->isDocked());
  EXPECT_TRUE(bar.isVisible());
  // A loose bound, since the bar may change height when it returns to its floating layout. It
  // rules out a jump back to y = 150.
  EXPECT_GT(bar.paletteBarPanel()->frame().maxY(), rowTop() - 36) << "left where it was dropped";
}

TEST_F(PaletteBarTest, PressingTheBarBetweenItsControlsDragsIt)
{
  PVToolButtonBar bar;
  floatAt(bar, {100, 300});
  PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
  WindowDriver::showAndWait(w);
  WindowDriver driver(w);
  // Sent through the driver and not through send(), which would call the window's own handlers
  // whatever view lay under the point. Moving from (2, 10) to (42, 30) adds 40 and 20 to the
  // origin, giving (140, 320).
  driver.press({2, 10});  // left of the first button
  driver.drag({42, 30});
  driver.release({42, 30});
  EXPECT_EQ(w.frame().origin, (Point{140, 320}));
}

TEST_F(PaletteBarTest, DamagedStoredChoicesReadAsFloatingFirst)
{
  {
    PVViewPalette bar;
    EXPECT_TRUE(bar.paletteBarPanel()->shouldDock()) << "registered yes";
  }
  defaults().setString("PVViewPalette shouldDock", "garbage");
  defaults().setInteger("PVViewPalette dockingSidePreference", 7);
  PVViewPalette bar;
  EXPECT_FALSE(bar.paletteBarPanel()->shouldDock());
  EXPECT_TRUE(bar.paletteBarPanel()->isFloatingLevel());
  // The out-of-range 7 reads as 0, while the valid 1 stored below is kept by the next bar.
  EXPECT_EQ(bar.paletteBarPanel()->dockingSidePreference(), 0u);
  defaults().setInteger("PVViewPalette dockingSidePreference", 1);
  PVViewPalette second;
  EXPECT_EQ(second.paletteBarPanel()->dockingSidePreference(), 1u);
  defaults().removeObjectForKey("PVViewPalette shouldDock");
  defaults().removeObjectForKey("PVViewPalette dockingSidePreference");
}

TEST_F(PaletteBarTest, NoDragLiftsABarAboveTheVisibleFrame)
{
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  PVViewPalette bar;
  floatAt(bar, {100, visible.maxY() - 80});
  PVDockableBorderlessKeyWindow& w = *bar.paletteBarPanel();
  send(w, EventType::LeftMouseDown, {110, visible.maxY() - 70});
  // The pointer holds the bar 10 points above its bottom edge, so at 40 above the visible top an
  // unlimited bar would lie wholly outside. The third position shows that pulling further changes
  // nothing.
  for (double y : {visible.maxY() - 50, visible.maxY() + 40, visible.maxY() + 400}) {
    send(w, EventType::LeftMouseDragged, {110, y});
    EXPECT_LE(w.frame().maxY(), visible.maxY()) << y;
  }
  // Equality shows that the bar rests against the limit and was not thrown back below it.
  EXPECT_EQ(w.frame().maxY(), visible.maxY());
  send(w, EventType::LeftMouseUp, {110, visible.maxY()});
}

}  // namespace
}  // namespace pellmark::testing
