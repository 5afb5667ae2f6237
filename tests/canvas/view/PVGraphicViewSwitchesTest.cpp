// The canvas as the active view, its place in the responder chain, the
// events it hands on, and the menu items and switches it answers.

#include "canvas/CanvasFixtures.h"

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasCommandMaker.h"
#include "canvas/interfaces/PVCanvasDropHandler.h"

#include "model/PVRepeatPlacementManager.h"
#include "model/PVSimplePlacementManager.h"

#include "graphics/display/PVDisplayListView.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "platform/gui/menus/MenuItem.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::MenuItem;
using platform::gui::MenuItemState;

using PVGraphicViewSwitchesTest = CanvasTest;

// Exercises the canvas from outside: it is made active or inactive, sent events and menu choices,
// and then checked through its own state, the calls a recording engine has logged, and counted
// notifications. Becoming active attaches the engine and puts it next in the responder chain, and
// resigning gives it back, so cases about engine switches or tools activate the canvas first. The
// engine's log is usually cleared after activation so that only the calls under test remain. This
// helper gives the address by which observers name the canvas.
const void* identity(const PVGraphicView* canvas)
{
  return static_cast<const PVActiveCanvas*>(canvas);
}

TEST_F(PVGraphicViewSwitchesTest, TheCanvasHasOneIdentityWhicheverOfItsTypesIsNamed)
{
  // Both conversions must give one address, since observers are matched by an untyped pointer that
  // cannot be adjusted between base classes.
  EXPECT_EQ(identity(canvas), static_cast<const void*>(canvas));
  // Observers name the canvas as they know it: as itself (the palettes'
  // canvas), or as the canvas a tool's owner turns out to be.
  const PVToolOwner* owner = canvas;
  const void* asItself = canvas;
  // The owner is a different base of the same object, so a dynamic_cast is needed to cross to
  // PVActiveCanvas.
  const void* asToolOwnersCanvas = dynamic_cast<const PVActiveCanvas*>(owner);
  NotificationCounter heardAsItself(PVGraphicViewBoundsChanged, asItself);
  NotificationCounter heardAsOwnersCanvas(PVGraphicViewBoundsChanged, asToolOwnersCanvas);
  const void* carried = nullptr;
  // With nullptr as the object this observer hears the notification from any sender, and so can
  // read which address it really carries.
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      PVGraphicViewBoundsChanged, nullptr, [&](const platform::Notification& n) { carried = n.object; });
  canvas->zoomViewByFactor(2, false);
  EXPECT_GT(heardAsItself.count, 0);
  EXPECT_EQ(heardAsOwnersCanvas.count, heardAsItself.count);
  EXPECT_EQ(carried, asItself);
}

TEST_F(PVGraphicViewSwitchesTest, BecomingActiveTakesTheEngineAndSelectsMoveAndPickWhenItHasNoTool)
{
  // The engine is given its cursor before activation, so that the canvas can be seen to take it
  // over on becoming active.
  engine.toolCursor = platform::gui::Cursor::crosshairCursor();
  engine.snapsToPoint = true;
  NotificationCounter became(kPVViewBecameActiveView, identity(canvas));
  canvas->setIsMaster(true);
  // The whole log is compared, so the order counts as well: the engine has its owner before a tool
  // is selected.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"setOwningView", "setTool 10", "resetInterestingPoints"}));
  EXPECT_EQ(engine.owningView, canvas);
  EXPECT_EQ(canvas->toolEngine(), &engine);
  EXPECT_EQ(canvas->nextResponder(), &engine);
  EXPECT_EQ(became.count, 1);
  EXPECT_TRUE(canvas->currentCursor().isSameAs(platform::gui::Cursor::crosshairCursor()));
  EXPECT_TRUE(canvas->isMaster());
  EXPECT_EQ(PVDisplayListView::activeView(), &canvas->displayListView()) << "its guidelines show";

  // An engine that has a tool keeps it.
  engine.calls.clear();
  // Activating a canvas that is already active is allowed, and must not replace the tool chosen
  // the first time.
  canvas->setIsMaster(true);
  EXPECT_EQ(engine.count("setTool 10"), 0);
}

TEST_F(PVGraphicViewSwitchesTest, BecomingInactiveTwiceGivesTheEngineBackOnce)
{
  canvas->setIsMaster(true);
  engine.calls.clear();
  NotificationCounter willResign(PVViewWillResignActiveView, identity(canvas));
  NotificationCounter resigned(kPVViewResignedActiveView, identity(canvas));
  canvas->setIsMaster(false);
  // The second call finds the canvas already inactive and must do nothing: no second notification
  // and no second popTool, which could take away a tool belonging to whichever canvas is active
  // next.
  canvas->setIsMaster(false);
  EXPECT_EQ(willResign.count, 1);
  EXPECT_EQ(resigned.count, 1);
  EXPECT_EQ(engine.calls, std::vector<std::string>{"popTool"});
  EXPECT_EQ(canvas->toolEngine(), nullptr);
  EXPECT_FALSE(canvas->isMaster());
  EXPECT_EQ(PVDisplayListView::activeView(), nullptr);
}

TEST_F(PVGraphicViewSwitchesTest, MouseDownsTravelTheChainAndRightMouseDownsGoStraightToTheEngine)
{
  const Point inside = canvas->convertPointToView({50, 50}, nullptr);
  driver->press(inside, Qt::RightButton);
  driver->release(inside, Qt::RightButton);
  // Without an engine the right mouse-down is dropped instead of being passed to anyone who logs
  // it.
  EXPECT_EQ(engine.calls, std::vector<std::string>{}) << "an inactive canvas has no engine";

  canvas->setIsMaster(true);
  engine.calls.clear();
  driver->press(inside, Qt::RightButton);
  driver->release(inside, Qt::RightButton);
  EXPECT_EQ(engine.calls, std::vector<std::string>{"rightMouseDown"});

  // The first left mouse-down also places the overlay over the canvas.
  canvas->createOverlayWindowOverWindow(*window);
  engine.calls.clear();
  driver->press(inside);
  driver->release(inside);
  // Placing the overlay on this first press must not swallow the event; the engine still gets it
  // exactly once.
  EXPECT_EQ(engine.calls, std::vector<std::string>{"mouseDown"});
  EXPECT_TRUE(canvas->overlayViewInPlace());
}

TEST_F(PVGraphicViewSwitchesTest, ThePointerEnteringTheCanvasOfTheMainWindowAnnouncesItAgain)
{
  window->makeMainWindow();
  canvas->setTrackingRectsOn(true);
  // Zero stands for no tracking rectangle, as the check after switching them off confirms.
  ASSERT_NE(canvas->boundsTrackingRect(), 0);
  NotificationCounter became(kPVViewBecameActiveView, identity(canvas));
  const Point outside{5, 5};
  const Point inside = canvas->convertPointToView({50, 50}, nullptr);
  // Each pass moves out before it moves in, so that each makes a fresh entry. The counter spans
  // both passes, and the single notification comes from the one with the canvas on screen.
  for (bool onScreen : {false, true}) {
    canvas->setOnScreen(onScreen);
    driver->move(outside);
    driver->move(inside);
  }
  EXPECT_EQ(became.count, 1) << "only while the canvas draws to its window";
  canvas->setTrackingRectsOn(false);
  EXPECT_EQ(canvas->boundsTrackingRect(), 0);
  driver->move(outside);
  driver->move(inside);
  EXPECT_EQ(became.count, 1);
}

TEST_F(PVGraphicViewSwitchesTest, LosingKeyStatusPopsThePushedToolOfTheActiveCanvasOnly)
{
  platform::gui::Window other(Rect(0, 0, 50, 50), platform::gui::WindowKind::Document);
  auto& center = platform::NotificationCenter::defaultCenter();
  // This first notice reaches a canvas that is inactive and has no engine. The log is cleared only
  // after activation, so the counts below concern the active canvas alone.
  center.post(platform::gui::kWindowDidResignKeyNotification, window);
  canvas->setIsMaster(true);
  engine.calls.clear();
  // The canvas must look at which window lost key status, not merely that one did.
  center.post(platform::gui::kWindowDidResignKeyNotification, &other);
  EXPECT_EQ(engine.count("popTool"), 0);
  center.post(platform::gui::kWindowDidResignKeyNotification, window);
  EXPECT_EQ(engine.count("popTool"), 1);
}

TEST_F(PVGraphicViewSwitchesTest, ChoosingASwitchThatShowsOnTurnsItOffAndAnyOtherChoiceTurnsItOn)
{
  struct Case {
    int tag;
    const char* action;
    // A function rather than a stored value, because it is asked again after each choice.
    std::function<bool()> isOn;
  };
  const Case cases[] = {
      {kPVSnapToGridTag, "setSnapToGrid:", [this] { return grid.snapToGrid(); }},
      {kPVSnapToPointTag, "setSnapToPoint:", [this] { return engine.snapsToPoint; }},
      {kPVSnapToPathTag, "setSnapToPath:", [this] { return engine.snapsToPath; }},
      {kPVAlignmentGuidesTag, "setAlignmentGuides:", [this] { return engine.showsGuides; }},
  };
  canvas->setIsMaster(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    MenuItem item("switch", c.action);
    item.setTag(c.tag);
    ASSERT_TRUE(canvas->validateMenuItem(item));
    EXPECT_EQ(item.state(), MenuItemState::Off);
    // The choice acts on the state the item shows. Validation marked it Off, so this turns the
    // switch on; the next validation marks it On, and the same action then turns it off. Without
    // the validation in between, the item would still show Off and the second choice would not
    // turn anything off.
    ASSERT_TRUE(canvas->performAction(c.action, &item));
    EXPECT_TRUE(c.isOn());
    ASSERT_TRUE(canvas->validateMenuItem(item));
    EXPECT_EQ(item.state(), MenuItemState::On);
    ASSERT_TRUE(canvas->performAction(c.action, &item));
    EXPECT_FALSE(c.isOn());
  }

  // Without an engine the engine's switches read off and stay as they are.
  canvas->setIsMaster(false);
  // The engine's own value is on, yet the item must read Off, because an inactive canvas has no
  // engine to ask.
  engine.snapsToPoint = true;
  MenuItem item("switch", "setSnapToPoint:");
  item.setTag(kPVSnapToPointTag);
  canvas->validateMenuItem(item);
  EXPECT_EQ(item.state(), MenuItemState::Off);
  canvas->performAction("setSnapToPoint:", &item);
  EXPECT_TRUE(engine.snapsToPoint);
}

TEST_F(PVGraphicViewSwitchesTest, RulersShownTheFirstTimeMakeTheScrollViewThatHidingAndShowingReuse)
{
  canvas->setIsMaster(true);
  // The view is moved away from its defaults so that a reset by the rulers would show. The zoom
  // gives the origin (54, 36), and the scroll rounds to 28 and -14 points of 0.36 units, giving
  // (64.08, 30.96).
  canvas->zoomViewByFactor(2, false);
  canvas->scrollByOffset({10, -5}, 0, {});
  const Rect kept = canvas->bounds();
  NotificationCounter layouts(PVWindowNeedsLayout, window);
  MenuItem item("", "setShowRuler:");
  item.setTag(kPVShowRulersTag);

  ASSERT_TRUE(canvas->performAction("setShowRuler:", &item));
  // The scroll view is made at the first showing. The canvas then lies in its content view, and
  // not directly in the window's content.
  PVGraphicScrollView* made = canvas->scrollView();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(canvas->hasRulers());
  EXPECT_EQ(canvas->superview(), made->contentView());
  EXPECT_TRUE(canvas->overlayViewInPlace());
  EXPECT_EQ(engine.count("setLastRulerPoint"), 1);
  canvas->validateMenuItem(item);
  EXPECT_EQ(item.title(), "Hide Rulers");

  canvas->performAction("setShowRuler:", &item);
  EXPECT_FALSE(canvas->hasRulers());
  EXPECT_EQ(canvas->superview(), content);
  canvas->performAction("setShowRuler:", &item);
  // The same pointer shows that the scroll view was kept while the rulers were hidden, not made
  // anew.
  EXPECT_EQ(canvas->scrollView(), made);
  EXPECT_EQ(canvas->superview(), made->contentView());
  EXPECT_EQ(canvas->bounds(), kept);
  // Show, hide and show again: each change asks the window for one new layout.
  EXPECT_EQ(layouts.count, 3);

  // The rulers follow the canvas's scrolling.
  canvas->scrollByOffset({100, 50}, 0, {});
  // The offset has the opposite sign to the canvas's origin: the zero mark lies before the ruler's
  // start once the view has moved to positive coordinates.
  EXPECT_DOUBLE_EQ(made->horizontalRulerView()->originOffset(), -canvas->bounds().minX());
  EXPECT_DOUBLE_EQ(made->verticalRulerView()->originOffset(), -canvas->bounds().minY());
}

TEST_F(PVGraphicViewSwitchesTest, RulerAndPageBoundsItemsAreTitledForWhatChoosingThemDoes)
{
  MenuItem rulers("", "setShowRuler:");
  rulers.setTag(kPVShowRulersTag);
  MenuItem page("", "toggleShowPageBounds:");
  page.setTag(kPVShowPageBoundsTag);
  // Titles are set by validation and not by the action, so each change of state needs another
  // validation before the title is read.
  canvas->validateMenuItem(rulers);
  canvas->validateMenuItem(page);
  EXPECT_EQ(rulers.title(), "Show Rulers");
  EXPECT_EQ(page.title(), "Show Page Bounds");
  canvas->performAction("toggleShowPageBounds:", &page);
  canvas->validateMenuItem(page);
  EXPECT_EQ(page.title(), "Hide Page Bounds");
  EXPECT_TRUE(canvas->showPageBounds());
  // Tags the canvas does not know are enabled and left alone.
  MenuItem other("Other", "other:");
  other.setTag(77);
  EXPECT_TRUE(canvas->validateMenuItem(other));
  EXPECT_EQ(other.title(), "Other");
}

TEST_F(PVGraphicViewSwitchesTest, OnlyTheColorwayShownIsMarkedAndEachItemShowsItsSwatches)
{
  // Colorways 0 to 3 are used below, so the table must have at least four.
  ASSERT_GE(hub.table->numColorways(), 4);
  // A colorway graphic puts its colour into the table.
  layer(0).addGraphic(PVPathGraphic::make(filledRect({10, 10, 20, 20}, rgb(1, 0, 0))));
  canvas->setColorway(3);
  std::vector<std::unique_ptr<MenuItem>> items;
  // A colorway's tag is its number added to kPVFirstColorwayTag, so the item at index 3 stands for
  // colorway 3.
  for (int tag = kPVFirstColorwayTag; tag < kPVFirstColorwayTag + 4; ++tag) {
    items.push_back(std::make_unique<MenuItem>("Colorway", "setNewColorway:"));
    items.back()->setTag(tag);
    ASSERT_TRUE(canvas->validateMenuItem(*items.back()));
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i]->state(), i == 3 ? MenuItemState::On : MenuItemState::Off) << i;
    EXPECT_FALSE(items[i]->image().isNull()) << i;
  }
  canvas->performAction("setNewColorway:", items[1].get());
  EXPECT_EQ(canvas->currentColorway(), 1);
  // The choice has to reach the shared colour table too, as the canvas's own number alone would
  // not change the colours looked up there.
  EXPECT_EQ(hub.table->currentColorway(), 1);
}

TEST_F(PVGraphicViewSwitchesTest, EveryColorwayChoiceIsAnnouncedWithTheOneShownBefore)
{
  std::vector<std::int64_t> previous;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      PVColorwayNumberChanged, identity(canvas), [&](const platform::Notification& n) {
        const auto* value = n.userInfoValue<std::int64_t>(PVPreviousColorwayKey);
        // -1 stands for a notification without the previous number, so a missing value shows up in
        // the list instead of being skipped.
        previous.push_back(value ? *value : -1);
      });
  canvas->setColorway(3);
  canvas->setColorway(3);
  canvas->setColorwayAsNSNumber(2.0);
  // The choices 3, 3 and 2 start from colorway 0, so the numbers shown before are 0, 3 and 3. The
  // middle entry shows that choosing the current colorway again is announced as well.
  EXPECT_EQ(previous, (std::vector<std::int64_t>{0, 3, 3}));
}

TEST_F(PVGraphicViewSwitchesTest, RepeatModeTakesTheDesignsFirstRepeatTypeAndItsPlacement)
{
  // The repeat type is taken from index 0, so the design must have a repeat there.
  ASSERT_TRUE(design.repeat(0));
  canvas->setInRepeatOnOff(true);
  EXPECT_EQ(canvas->currentInRepeatType(), design.repeat(0)->inRepeatType());
  EXPECT_NE(dynamic_cast<PVRepeatPlacementManager*>(canvas->placementManager()), nullptr);
  canvas->setInRepeatOnOff(false);
  // Type 0 means that no repeat is in use, and the placement manager has to change back along with
  // it.
  EXPECT_EQ(canvas->currentInRepeatType(), 0);
  EXPECT_NE(dynamic_cast<PVSimplePlacementManager*>(canvas->placementManager()), nullptr);
}

TEST_F(PVGraphicViewSwitchesTest, TheMagnifierGetsThePixelsOfARectangle)
{
  stain({7.2, 7.2, 20, 20});
  // The rectangle lies wholly inside the stain, which reaches from 7.2 to 27.2. As no drawing
  // makes that colour, finding it proves that the pixels come from the screen and not from a new
  // drawing.
  const QImage image = canvas->imageFromRect({7.2, 7.2, 7.2, 7.2});  // ten window points
  const double scale = window->backingScaleFactor();
  // The image is measured in device pixels: 10 points give 10 pixels at scale 1 and 20 at scale 2.
  EXPECT_EQ(image.width(), static_cast<int>(10 * scale));
  EXPECT_EQ(image.height(), static_cast<int>(10 * scale));
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 255));
}

TEST_F(PVGraphicViewSwitchesTest, ACollapsedFrameLeavesEveryScaleFinite)
{
  // A frame without width or height invites division by zero wherever a scale is taken from frame
  // and bounds, and a zero or infinite scale would then spread through zooming and scrolling.
  auto* collapsed = new PVGraphicView(Rect(0, 0, 0, 0), loop);
  content->addSubview(collapsed);
  collapsed->setupWithOwningDocument(&document);
  collapsed->zoomViewByFactor(2, false);
  collapsed->scrollByOffset({1, 1}, 0, {});
  for (double value : {collapsed->magnification(), collapsed->recipMagnification(), collapsed->oneScreenPixel()}) {
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_GT(value, 0);
  }
  // Deleted here, while the loop and the document it was set up with still exist.
  delete collapsed;
}

// Command objects that record what the canvas hands them.
class RecordingActions : public PVCanvasActions {
public:
  // Only the address is kept, for comparison; the list stays owned by the test's shared pointer.
  void setSelectionList(PVSelectionList* list) override { selection = list; }
  void setToolContext(PVToolContext*) override { ++toolContextsSet; }
  PVSelectionList* selection = nullptr;
  int toolContextsSet = 0;
};

// Accepts whatever is dragged in as a copy and counts the drops, so that the answers can be told
// from those of a canvas without a handler.
class RecordingDropHandler : public PVCanvasDropHandler {
public:
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo&) override
  {
    return platform::gui::kDragOperationCopy;
  }
  // The comma counts the drop first and then returns true, so each drop is reported as accepted.
  bool performDragOperation(platform::gui::DraggingInfo&) override { return ++drops, true; }
  int drops = 0;
};

// Makes one recording object of each kind and hands over its ownership, so the objects outlive the
// maker's installation.
class RecordingMaker : public PVCanvasCommandMaker {
public:
  std::unique_ptr<platform::gui::Responder> makeActionHandler(PVGraphicView&) override
  {
    return std::make_unique<platform::gui::Responder>();
  }
  std::unique_ptr<PVCanvasActions> makeActions(PVGraphicView&) override { return std::make_unique<RecordingActions>(); }
  std::unique_ptr<PVCanvasDropHandler> makeDropHandler(PVGraphicView&) override
  {
    return std::make_unique<RecordingDropHandler>();
  }
};

TEST_F(PVGraphicViewSwitchesTest, TheCommandObjectsJoinTheChainAndTakeTheDrops)
{
  platform::gui::DraggingInfo info;
  EXPECT_EQ(canvas->draggingEntered(info), platform::gui::kDragOperationNone) << "no drop handler yet";
  EXPECT_FALSE(canvas->performDragOperation(info));

  RecordingMaker maker;
  // The maker must be installed before the set-up that asks it for the command objects. It is
  // removed straight afterwards because it is a local object, and a pointer left behind would
  // dangle and affect later tests.
  PVCanvasCommandMaker::install(&maker);
  canvas->setupWithOwningDocument(&document);
  PVCanvasCommandMaker::install(nullptr);
  canvas->setSelectionList(selection);
  // The cast holds because the maker installed above creates no other kind of actions.
  auto* actions = static_cast<RecordingActions*>(canvas->actions());
  ASSERT_NE(actions, nullptr);
  // The canvas passes its selection on to the command object when it is set, so the two work on
  // the same list.
  EXPECT_EQ(actions->selection, selection.get());

  canvas->setIsMaster(true);
  EXPECT_EQ(actions->toolContextsSet, 1);
  // Canvas, engine, command responder, then the view the canvas lies in.
  EXPECT_EQ(canvas->nextResponder(), &engine);
  EXPECT_EQ(engine.nextResponder(), canvas->actionHandler());
  // The engine is inserted between the canvas and the command responder, and the chain must still
  // end in the superview, or unhandled events would go no further.
  EXPECT_EQ(canvas->actionHandler()->nextResponder(), content);

  EXPECT_EQ(canvas->draggingEntered(info), platform::gui::kDragOperationCopy);
  EXPECT_TRUE(canvas->performDragOperation(info));
  EXPECT_EQ(static_cast<RecordingDropHandler*>(canvas->dropHandler())->drops, 1);
  EXPECT_EQ(canvas->draggingSourceOperationMaskForLocal(false), platform::gui::kDragOperationEvery);
}

}  // namespace
}  // namespace pellmark::testing
