// Palette bars docked into a document window: their rows, the window's
// sheets, and when they dock and leave as windows become main, are
// miniaturized and close.

#include "canvas/window/PVDocumentBarDocking.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVWindowDelegate.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "platform/gui/windows/View.h"
#include "platform/system/UserDefaults.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;

// Sets the type and the location only; the other fields keep the defaults of Event. The tests give
// locations in window coordinates, so with content 300 high a y of 310 falls in the title area.
platform::gui::Event eventAt(platform::gui::EventType type, Point location)
{
  platform::gui::Event e;
  e.type = type;
  e.location = location;
  return e;
}

// A bar that docks through its mother window's host, as the application's
// bars do, and records where undocking put it.
class FakeBar : public PVDockableBar {
public:
  FakeBar(double minimumWidth, std::uint64_t side = 0)
      : window_(Rect(0, 0, 100, 32)), minimum_(minimumWidth), side_(side)
  {
  }

  platform::gui::Window& barWindow() override { return window_; }
  bool shouldDock() const override { return wantsToDock; }
  // Docked counts as visible, although the bar's own window is hidden while its content lies in
  // the document window.
  bool isVisible() const override { return docked_ || window_.isVisible(); }
  bool isDocked() const override { return docked_; }
  std::uint64_t dockingSidePreference() const override { return side_; }
  void setDockingSidePreference(std::uint64_t side) override { side_ = side; }
  double minimumDockedWidth() const override { return minimum_; }
  platform::gui::Window* motherWindow() const override { return mother_; }
  void setMotherWindow(platform::gui::Window* window) override { mother_ = window; }
  // Finds the host through the mother window's delegate, so setMotherWindow has to come first.
  // With no mother window, or a delegate that is not a docking host, it returns false. The host's
  // answer becomes the docked state, so a refusal leaves the bar floating. A bar already docked
  // returns true without asking again.
  bool dock() override
  {
    if (docked_)
      return true;
    auto* host = mother_ ? dynamic_cast<PVDockingHost*>(mother_->delegate()) : nullptr;
    docked_ = host && host->dockWindow(*this);
    return docked_;
  }
  // Does nothing unless docked, so undockedTo gets one entry for each real undock and the tests
  // can count them.
  void undockWhere(UndockPlace where, Point at) override
  {
    if (!docked_)
      return;
    // The mother window must still be set at this point; cleared earlier, the host would not be
    // found and would keep the bar in its list.
    if (auto* host = mother_ ? dynamic_cast<PVDockingHost*>(mother_->delegate()) : nullptr)
      host->undockWindow(*this);
    docked_ = false;
    // As the application's bars do: an undock is stored as "does not dock".
    shouldDockDefault = false;
    undockedTo.push_back({where, at});
    // Only AtPoint moves the window. For the other places the point is recorded but has no effect.
    if (where == UndockPlace::AtPoint)
      window_.setFrameOrigin(at);
  }
  void setShouldDockDefault(bool flag) override { shouldDockDefault = flag; }

  struct Undock {
    UndockPlace where;
    Point at;
  };
  std::vector<Undock> undockedTo;
  bool wantsToDock = true;
  // Starts false and goes back to false at each undock, so a true value seen after an undock shows
  // that setShouldDockDefault was called once the bar had left.
  bool shouldDockDefault = false;

private:
  platform::gui::PVBorderlessKeyWindow window_;
  double minimum_;
  std::uint64_t side_;
  // Not owned. It has to be set to null before the document window is destroyed.
  platform::gui::Window* mother_ = nullptr;
  bool docked_ = false;
};

// Gives each test an empty list of dockable bars and puts the former list back afterwards. The
// list and the count of visible documents are shared by the whole process, so changes left behind
// would reach later tests. Bars are owned by the fixture and documents are locals of the test
// body, so a bar outlives the document it is docked in.
class WindowDelegateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    savedBars = dockableToolBars();
    dockableToolBars().clear();
  }
  void TearDown() override
  {
    dockableToolBars() = savedBars;
    // The count lives in the shared settings hub, and closing tests depend on it to tell the last
    // document from the others.
    setVisibleDocuments(0);
  }

  // The docking object refers to the delegate and the window, and the delegate to the window.
  // Members are destroyed in reverse order of declaration, so a document that simply goes out of
  // scope is taken down in the same order as by closeDown.
  struct Document {
    std::unique_ptr<PVDocumentWindow> window;
    std::unique_ptr<PVWindowDelegate> delegate;
    std::unique_ptr<PVDocumentBarDocking> docking;

    // Before its bars go: the host hands back what is docked.
    void closeDown()
    {
      docking.reset();
      delegate.reset();
      window.reset();
    }
  };
  static Document makeDocument(double width, double height = 300)
  {
    Document d;
    d.window = std::make_unique<PVDocumentWindow>(Rect(100, 100, width, height));
    d.delegate = std::make_unique<PVWindowDelegate>(*d.window);
    d.docking = std::make_unique<PVDocumentBarDocking>(*d.window, *d.delegate);
    return d;
  }

  // Orders the bar's window front because a bar that is not visible is left out when a window
  // docks its bars. The reference stays good as more bars are added, since the vector moves only
  // the pointers. The shared list holds plain pointers, so a test that clears bars must clear that
  // list too.
  FakeBar& addBar(double minimumWidth, std::uint64_t side = 0)
  {
    bars.push_back(std::make_unique<FakeBar>(minimumWidth, side));
    bars.back()->barWindow().orderFront();
    dockableToolBars().push_back(bars.back().get());
    return *bars.back();
  }

  // The hub offers only single steps up and down, so the count is walked to n from wherever it
  // stands.
  static void setVisibleDocuments(std::int64_t n)
  {
    PVSettingsHub& hub = PVSettingsHub::shared();
    while (hub.numVisibleDocuments() < n)
      hub.incrementNumVisibleDocuments();
    while (hub.numVisibleDocuments() > n)
      hub.decrementNumVisibleDocuments();
  }

  // Only the origin is converted from screen to window coordinates; the size is the same in both.
  static Rect frameInWindow(FakeBar& bar, platform::gui::Window& window)
  {
    const Rect f = bar.barWindow().frame();
    return Rect(window.convertScreenToBase(f.origin), f.size);
  }

  std::vector<std::unique_ptr<FakeBar>> bars;
  std::vector<PVDockableBar*> savedBars;
};

TEST_F(WindowDelegateTest, RowsOfBars)
{
  struct Case {
    std::string name;
    double windowWidth;
    std::vector<double> widths;
    double height;
    std::vector<Rect> frames;  // window coordinates, content 300 high
  };
  // Rows are 32 high and stacked down from the top of the content, so the first lies at 300 - 32 =
  // 268 and the second at 236. In a window 400 wide, 150 + 100 fits and the last bar takes the
  // remaining 250. At 200 it does not fit, so each bar gets a row of its own, 200 wide. At 120
  // even the first bar is too wide: it goes to the second row, cut to 120, and the height still
  // counts both rows.
  const std::vector<Case> cases = {
      {"two that fit share a row, the second stretched",
       400,
       {150, 100},
       32,
       {Rect(0, 268, 150, 32), Rect(150, 268, 250, 32)}},
      {"a window narrower than the first bar leaves the first row empty", 120, {150}, 64, {Rect(0, 236, 150 - 30, 32)}},
      {"the second bar starts a new row, the first fills its own",
       200,
       {150, 100},
       64,
       {Rect(0, 268, 200, 32), Rect(0, 236, 200, 32)}},
      {"no bars", 400, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = makeDocument(c.windowWidth);
    std::vector<FakeBar*> made;
    for (double w : c.widths) {
      made.push_back(&addBar(w));
      made.back()->setMotherWindow(d.window.get());
      ASSERT_TRUE(made.back()->dock());
    }
    d.delegate->layoutDockedWindows();
    EXPECT_EQ(d.delegate->dockedBarsHeight(), c.height);
    for (std::size_t i = 0; i < made.size(); ++i) {
      // The content lies in the row; the bar's hidden window over it.
      platform::gui::View* content = made[i]->barWindow().contentView();
      EXPECT_EQ(content->window(), d.window.get()) << i;
      EXPECT_EQ(content->frame(), (Rect(c.frames[i].origin, {c.frames[i].size.width, 32}))) << i;
      EXPECT_FALSE(made[i]->barWindow().isVisible()) << i;
      EXPECT_TRUE(made[i]->isVisible()) << i;
      const Rect f = frameInWindow(*made[i], *d.window);
      EXPECT_EQ(f.origin.x, c.frames[i].origin.x) << i;
      EXPECT_EQ(f.origin.y, c.frames[i].origin.y) << i;
      EXPECT_EQ(f.size.width, c.frames[i].size.width) << i;
    }
    // The document goes before its bars, because the host still holds pointers to those docked in
    // it.
    d.closeDown();
    dockableToolBars().clear();
    bars.clear();
  }
}

// Docked, a bar's content is part of the document window: it moves with
// it, and undocking, or the window's host going, gives it back.
TEST_F(WindowDelegateTest, ADockedBarsContentLiesInTheWindowUntilItUndocks)
{
  Document d = makeDocument(400);
  d.window->orderFront();
  FakeBar& bar = addBar(150);
  platform::gui::View* content = bar.barWindow().contentView();
  bar.setMotherWindow(d.window.get());
  ASSERT_TRUE(bar.dock());
  d.delegate->layoutDockedWindows();
  EXPECT_EQ(content->window(), d.window.get());
  EXPECT_EQ(content->superview(), d.window->contentView());
  EXPECT_TRUE(content->isVisible());

  // The hidden bar window follows its row, so that a drag out of the row
  // starts from there.
  d.window->setFrameOrigin(Point{160, 140});
  // The window moved on the screen but the bar's place inside it is unchanged, so the hidden
  // window must have moved by the same amount.
  EXPECT_EQ(frameInWindow(bar, *d.window).origin, (Point{0, 268}));

  bar.undockWhere(PVDockableBar::UndockPlace::AtPoint, Point{300, 300});
  EXPECT_EQ(content->window(), &bar.barWindow());
  EXPECT_EQ(bar.barWindow().contentView(), content);
  EXPECT_TRUE(bar.barWindow().isVisible());
  EXPECT_TRUE(d.delegate->dockedWindows().empty());

  // Docks again without a new setMotherWindow call, as undocking leaves the mother window set.
  ASSERT_TRUE(bar.dock());
  EXPECT_EQ(content->window(), d.window.get());
  // Only the host goes here, with the bar still docked; the document window stays.
  d.delegate.reset();
  EXPECT_EQ(content->window(), &bar.barWindow()) << "not deleted with the window's views";
}

// While a sheet is up, Qt's own controls in a docked row take no click.
TEST_F(WindowDelegateTest, ASheetMakesTheDockedRowsIgnoreTheMouse)
{
  Document d = makeDocument(400);
  d.window->orderFront();
  FakeBar& bar = addBar(150);
  bar.setMotherWindow(d.window.get());
  ASSERT_TRUE(bar.dock());
  platform::gui::View* content = bar.barWindow().contentView();
  platform::gui::Window sheet(Rect(0, 0, 200, 100), platform::gui::WindowKind::Document);
  // The bar is docked before the sheet opens, so this covers rows already in place; docking during
  // a sheet is refused.
  d.window->beginSheet(sheet);
  EXPECT_TRUE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
  d.window->endSheet(sheet);
  EXPECT_FALSE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WindowDelegateTest, ATwoBarPreferenceForTheSecondPlaceSwapsThem)
{
  struct Case {
    std::vector<std::uint64_t> sides;
    std::vector<int> order;
  };
  // Each order lists indexes into the bars as they were added. A side of 1 on the first of two
  // bars swaps them. When both ask for the second place, the order of adding stands, and with
  // three bars the preference is not applied at all.
  const std::vector<Case> cases = {{{1, 0}, {1, 0}}, {{0, 1}, {0, 1}}, {{1, 1}, {0, 1}}, {{1, 0, 0}, {0, 1, 2}}};
  for (const Case& c : cases) {
    Document d = makeDocument(1000);
    std::vector<FakeBar*> made;
    for (std::uint64_t side : c.sides) {
      made.push_back(&addBar(100, side));
      made.back()->setMotherWindow(d.window.get());
      made.back()->dock();
    }
    d.delegate->layoutDockedWindows();
    // Stops on a wrong count, since the loop below indexes the docked list by the expected order.
    ASSERT_EQ(d.delegate->dockedWindows().size(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i)
      EXPECT_EQ(d.delegate->dockedWindows()[i], made[c.order[i]]) << c.sides.size() << " bars, place " << i;
    EXPECT_EQ(d.delegate->firstDockedWindow(), made[c.order[0]]);
    d.closeDown();
    dockableToolBars().clear();
    bars.clear();
  }
}

TEST_F(WindowDelegateTest, ASheetRefusesDockingUntilItEnds)
{
  Document d = makeDocument(400);
  d.window->orderFront();
  FakeBar& bar = addBar(100);
  bar.setMotherWindow(d.window.get());
  platform::gui::Window sheet(Rect(0, 0, 200, 100), platform::gui::WindowKind::Document);
  d.window->beginSheet(sheet);
  EXPECT_FALSE(d.delegate->dockingAllowed());
  // Asks the host directly rather than through the bar, so the refusal is seen to be the host's
  // own.
  EXPECT_FALSE(d.delegate->dockWindow(bar));
  EXPECT_TRUE(d.delegate->dockedWindows().empty());
  d.window->endSheet(sheet);
  EXPECT_TRUE(d.delegate->dockingAllowed());
  EXPECT_TRUE(bar.dock());
  EXPECT_EQ(d.delegate->firstDockedWindow(), &bar);
}

TEST_F(WindowDelegateTest, BarsFollowTheMainWindowAndWaitForATitleBarDrag)
{
  Document first = makeDocument(400);
  Document second = makeDocument(400);
  FakeBar& view = addBar(150);
  FakeBar& tools = addBar(100);
  FakeBar& hidden = addBar(100);
  // A hidden bar is given the main window as its mother but is not docked there.
  hidden.barWindow().orderOut();

  int firstLayouts = 0;
  int secondLayouts = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each observer is tied to one window, so the two counters tell which document was asked to lay
  // itself out again.
  auto t1 = center.addObserver(kPVWindowNeedsLayout, static_cast<const platform::gui::Window*>(first.window.get()),
                               [&](const platform::Notification&) { ++firstLayouts; });
  auto t2 = center.addObserver(kPVWindowNeedsLayout, static_cast<const platform::gui::Window*>(second.window.get()),
                               [&](const platform::Notification&) { ++secondLayouts; });

  // No mouse button is down, so the bars dock at once. Two bars dock but the layout is asked for
  // once, not once for each bar.
  first.docking->windowBecameMain();
  EXPECT_EQ(first.delegate->dockedWindows().size(), 2u);
  EXPECT_EQ(hidden.motherWindow(), first.window.get());
  EXPECT_FALSE(hidden.isDocked());
  EXPECT_EQ(firstLayouts, 1);

  // The second window becomes main by a click in its title area, which
  // then drags it: nothing moves until the window has moved.
  platform::gui::Event down = eventAt(platform::gui::EventType::LeftMouseDown, Point{50, 310});
  // The press has to arrive before the window becomes main, because that is how the docking knows
  // to wait.
  second.window->sendEvent(down);
  second.docking->windowBecameMain();
  EXPECT_TRUE(second.docking->needsDelayedToolbarDocking());
  platform::gui::Event drag = eventAt(platform::gui::EventType::LeftMouseDragged, Point{80, 320});
  second.window->sendEvent(drag);
  platform::gui::Event up = eventAt(platform::gui::EventType::LeftMouseUp, Point{80, 320});
  second.window->sendEvent(up);
  // After a drag, the mouse-up alone does not bring the bars over; they stay with the first window
  // until windowDidMove.
  EXPECT_EQ(view.motherWindow(), first.window.get());
  second.docking->windowDidMove();
  EXPECT_EQ(second.delegate->dockedWindows().size(), 2u);
  EXPECT_TRUE(first.delegate->dockedWindows().empty());
  // The first window is told once more because it lost its bars, the second once because it gained
  // them.
  EXPECT_EQ(firstLayouts, 2);
  EXPECT_EQ(secondLayouts, 1);

  // Back to the first by a title-bar click without a drag: they dock at the
  // mouse-up.
  first.window->sendEvent(down);
  first.docking->windowBecameMain();
  // Between the press and the release the bars still belong to the second window.
  EXPECT_EQ(tools.motherWindow(), second.window.get());
  first.window->sendEvent(up);
  EXPECT_FALSE(first.docking->needsDelayedToolbarDocking());
  EXPECT_EQ(first.delegate->dockedWindows().size(), 2u);
  ASSERT_EQ(view.undockedTo.size(), 2u);  // out of the first, then of the second
  EXPECT_EQ(view.undockedTo[1].where, PVDockableBar::UndockPlace::OffScreen);
}

TEST_F(WindowDelegateTest, ADocumentGoneWithoutClosingLetsGoOfItsBars)
{
  Document first = makeDocument(400);
  FakeBar& docked = addBar(150);
  FakeBar& hidden = addBar(100);
  hidden.barWindow().orderOut();
  first.docking->windowBecameMain();
  ASSERT_TRUE(docked.isDocked());
  ASSERT_EQ(hidden.motherWindow(), first.window.get());

  // The document goes away without its window being closed first.
  first.closeDown();
  EXPECT_FALSE(docked.isDocked());
  // The bar's undock has just set this to false, so the host must set it back to true after
  // undocking.
  EXPECT_TRUE(docked.shouldDockDefault) << "a bar let go still docks at the next launch";
  EXPECT_EQ(docked.motherWindow(), nullptr);
  // This bar was never docked, so going through the docked bars alone would miss it and leave it
  // pointing at a destroyed window.
  EXPECT_EQ(hidden.motherWindow(), nullptr);
  EXPECT_EQ(docked.barWindow().contentView()->window(), &docked.barWindow());

  Document second = makeDocument(400);
  second.docking->windowBecameMain();
  EXPECT_TRUE(docked.isDocked());
  EXPECT_EQ(docked.motherWindow(), second.window.get());
  // One and not two: the hidden bar is still hidden.
  EXPECT_EQ(second.delegate->dockedWindows().size(), 1u);
}

TEST_F(WindowDelegateTest, ClosingUndocksOffScreenOrToWaitingPlaces)
{
  constexpr const char* kMarkerKey = "WindowDelegateTest marker";
  // Both passes run the same steps and differ only in the count of visible documents before the
  // close: 2 leaves one open, 1 leaves none.
  for (const bool last : {false, true}) {
    SCOPED_TRACE(last ? "the last document" : "one of two");
    Document d = makeDocument(400);
    FakeBar& view = addBar(150);
    FakeBar& tools = addBar(100);
    int toolEnds = 0;
    d.docking->setWillCloseHandler([&] { ++toolEnds; });
    setVisibleDocuments(last ? 1 : 2);
    d.docking->dockToolBars();
    ASSERT_EQ(d.delegate->dockedWindows().size(), 2u);
    // A change not yet on disk: the last close writes the defaults out.
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    ASSERT_FALSE(defaults.settingsFile().empty());
    const std::string marker = last ? "marker written at the last close" : "marker still pending";
    defaults.setString(kMarkerKey, marker);

    d.docking->windowWillClose();
    // Read as bytes: settings objects of one process share what they hold.
    std::ifstream file(defaults.settingsFile());
    const std::string onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The marker is expected in the file only after the last close. Its text differs between the
    // passes, so one pass cannot find what the other wrote.
    EXPECT_EQ(onDisk.find(marker) != std::string::npos, last);
    defaults.removeObjectForKey(kMarkerKey);
    // Writes the removal out as well, so that the marker does not stay behind in the settings
    // file.
    defaults.synchronize();
    EXPECT_EQ(toolEnds, 1);
    EXPECT_EQ(PVSettingsHub::shared().numVisibleDocuments(), last ? 0 : 1);
    ASSERT_EQ(view.undockedTo.size(), 1u);
    ASSERT_EQ(tools.undockedTo.size(), 1u);
    if (last) {
      // With no document left, the bars float at waiting places: the first at (300, 300), the next
      // 150 further right at 450. With another document still open they go off screen instead.
      EXPECT_EQ(view.undockedTo[0].where, PVDockableBar::UndockPlace::AtPoint);
      EXPECT_EQ(view.undockedTo[0].at, (Point{300, 300}));
      EXPECT_EQ(tools.undockedTo[0].at, (Point{450, 300}));
    } else {
      EXPECT_EQ(view.undockedTo[0].where, PVDockableBar::UndockPlace::OffScreen);
      EXPECT_EQ(tools.undockedTo[0].where, PVDockableBar::UndockPlace::OffScreen);
    }
    // The window went, not the user's wish: the bars still want to dock.
    EXPECT_TRUE(view.shouldDockDefault);
    EXPECT_TRUE(tools.shouldDockDefault);
    // The window is still alive here, yet the close has already cut the bars loose from it.
    EXPECT_EQ(view.motherWindow(), nullptr);
    EXPECT_EQ(tools.motherWindow(), nullptr);
    d.closeDown();
    dockableToolBars().clear();
    bars.clear();
  }
}

// A bar wider than the step between waiting places pushes the next one past
// its right edge: floating side by side, neither covers the other.
TEST_F(WindowDelegateTest, AfterTheLastCloseAWideBarLeavesRoomForTheNext)
{
  Document d = makeDocument(600);
  FakeBar& view = addBar(400);
  FakeBar& tools = addBar(100);
  // Makes this the last document, so that closing sends the bars to waiting places and not off
  // screen.
  setVisibleDocuments(1);
  d.docking->dockToolBars();
  // Both bars fit in one row, 400 + 100 within 600, so the first keeps its 400 and its hidden
  // window takes that width.
  d.delegate->layoutDockedWindows();
  d.docking->windowWillClose();
  ASSERT_EQ(tools.undockedTo.size(), 1u);
  const Rect viewFrame = view.barWindow().frame();
  EXPECT_EQ(viewFrame.origin, (Point{300, 300}));
  // The first bar ends at 300 + 400 = 700, so the next starts at 710. The usual place at 450 would
  // lie under it.
  EXPECT_EQ(tools.undockedTo[0].at, (Point{viewFrame.maxX() + 10, 300}));
  EXPECT_FALSE(platform::intersectsRect(viewFrame, tools.barWindow().frame()));
  d.closeDown();
}

// The window controller's question before closing (unsaved changes) still
// decides, and it is the delegate again once the host goes.
TEST_F(WindowDelegateTest, ClosingIsStillAskedOfTheDelegateItReplaced)
{
  // Stands in for the window controller: it refuses each close and counts how often it was asked.
  struct Refusing : platform::gui::WindowDelegate {
    bool windowShouldClose(platform::gui::Window&) override
    {
      ++asked;
      return false;
    }
    int asked = 0;
  } controller;
  PVDocumentWindow window(Rect(100, 100, 400, 300));
  // Set before the host is made, because the host takes over the delegate it finds and puts that
  // one back when it goes.
  window.setDelegate(&controller);
  window.orderFront();
  {
    PVWindowDelegate host(window);
    EXPECT_EQ(window.delegate(), &host);
    window.performClose();
    // Asked exactly once, through the host, and its refusal keeps the window open.
    EXPECT_EQ(controller.asked, 1);
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(window.delegate(), &controller);
}

}  // namespace
