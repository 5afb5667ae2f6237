// The view and measuring tools of the engine's table: box zoom (3), drag
// scroll (1), distance (16), angle (17), net pick (7) and move and
// pick (10). Each gesture is driven through
// the engine on a shown canvas; after it the canvas must show what a full
// redraw shows, and the view tools leave nothing on the overlay.

#include "canvas/ToolGestureFixtures.h"

#include "canvas/tools/PVBoxZoomTool.h"
#include "canvas/tools/PVCombinedMoveAndPickTool.h"
#include "canvas/tools/PVDragScrollTool.h"
#include "canvas/tools/PVMeasureAngleTool.h"
#include "canvas/tools/PVMeasureDistanceTool.h"
#include "canvas/tools/PVNetPickTool.h"
#include "canvas/view/PVReadoutSprite.h"
#include "canvas/view/PVReadoutSpriteView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "graphics/kinds/PVTextGroupGraphic.h"
#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::AlternateKeyMask;
using platform::gui::EventType;

// Puts one blue rectangle on the creation layer and shows it before a test starts, so a zoom or
// scroll has content whose redraw can be compared. View changes go to a history of their own,
// apart from the document's undo steps, and the view tests read that one.
class ViewToolTest : public ToolGestureTest {
protected:
  void SetUp() override
  {
    ToolGestureTest::SetUp();
    design.creationLayer()->addGraphic(
        PVPathGraphic::make(filledRect({60, 40, 80, 50}, platform::Color::deviceRGB(0, 0, 1))));
    canvas->display();
  }

  platform::UndoManager& viewHistory() { return *canvas->viewUndoManager(); }

  // The view history holds one step, which goes back to `before`.
  void expectOneViewStepBackTo(const Rect& before)
  {
    // A gesture that recorded nothing fails here, and one that recorded two steps fails at the
    // last check, because a step would still be left to undo. The bounds between them show that
    // the step holds the whole change.
    ASSERT_TRUE(viewHistory().undo());
    expectRect(canvas->bounds(), before);
    EXPECT_FALSE(viewHistory().canUndo());
  }
};

// Calls the static function alone, without engine or canvas. The box only ever grows here, along
// one side: 40 × 20 in a square view becomes 40 high about its centre y of 30, so its lower edge
// drops from 20 to 10. The 10 × 40 box grows to 40 wide about x = 15, which gives an edge of -5; a
// negative origin is a valid result.
TEST(PVBoxZoomToolGeometry, ABoxIsWidenedAboutItsCentreToTheViewsProportions)
{
  struct Case {
    Rect box, bounds, expected;
  };
  const Case cases[] = {
      // Twice as wide as tall in a square view: a square of the box's width.
      {{10, 20, 40, 20}, {0, 0, 100, 100}, {10, 10, 40, 40}},
      // Taller than the view's proportions: the height stays.
      {{10, 20, 10, 40}, {0, 0, 100, 100}, {-5, 20, 40, 40}},
      // Already in proportion: unchanged.
      {{0, 0, 30, 20}, {0, 0, 300, 200}, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    const Rect r = PVBoxZoomTool::widenedToProportions(c.box, c.bounds);
    EXPECT_DOUBLE_EQ(r.minX(), c.expected.minX());
    EXPECT_DOUBLE_EQ(r.minY(), c.expected.minY());
    EXPECT_DOUBLE_EQ(r.size.width, c.expected.size.width);
    EXPECT_DOUBLE_EQ(r.size.height, c.expected.size.height);
  }
}

TEST_F(ViewToolTest, ABoxDragZoomsToTheBoxInTheViewsProportionsAsOneViewStep)
{
  engine->setTool(PVToolRegistry::kBoxZoomTool);
  ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kBoxZoomTool);
  const Rect before = canvas->bounds();
  down({50, 50});
  dragTo({150, 70});
  // Looked at before the mouse-up, since the box is drawn only during the drag and
  // expectCleanAfterGesture wants it gone afterwards.
  EXPECT_TRUE(overlayHasMarks());
  up({150, 70});
  // 100 × 20 in a 3 : 2 view: the width stays, the height grows about the
  // box's centre.
  const double height = before.size.height * 100 / before.size.width;
  // The box's centre is at y = 60. In the 3 : 2 view the height becomes 100 × 2 / 3, about 66.7,
  // so the new bounds start near y = 26.7 rather than at the pointer's 50.
  expectRect(canvas->bounds(), Rect(50, 60 - height / 2, 100, height));
  expectCleanAfterGesture();
  expectOneViewStepBackTo(before);
}

// One short side is enough to cancel: the first box is 4 × 50, the second 80 × 4.9. Such a drag is
// not taken for a click either, which would have stepped the zoom in.
TEST_F(ViewToolTest, ABoxUnderFiveUnitsOnEitherSideZoomsNothing)
{
  engine->setTool(PVToolRegistry::kBoxZoomTool);
  const Rect before = canvas->bounds();
  for (Point end : {Point{104, 150}, Point{180, 104.9}}) {
    down({100, 100});
    dragTo(end);
    up(end);
    expectRect(canvas->bounds(), before);
    expectCleanAfterGesture();
  }
  // A cancelled zoom must not leave an empty step behind, which unchanged bounds alone would not
  // reveal.
  EXPECT_FALSE(viewHistory().canUndo());
}

// The scale applies to the bounds, not to the drawing: bounds at 0.8 of their size show less of
// the page and so magnify it by 1.25. The two scales are reciprocal, so a step out takes back a
// step in about the same point.
TEST_F(ViewToolTest, AClickStepsInAndOptionStepsOutAboutThePointerEvenAfterADrag)
{
  struct Case {
    bool option;
    Point downAt, upAt;
    double scale;
  };
  const Case cases[] = {
      {false, {100, 80}, {100, 80}, 0.8},
      {true, {100, 80}, {100, 80}, 1.25},
      // Zooming out draws no box and zooms about the mouse-up.
      {true, {40, 40}, {140, 120}, 1.25},
  };
  for (const Case& c : cases) {
    engine->setTool(PVToolRegistry::kBoxZoomTool);
    auto& zoom = static_cast<PVBoxZoomTool&>(*engine->currentTool());
    // Selecting the tool leaves it zooming in, and a change of modifier keys alone switches it,
    // before any mouse event. The round ends by sending modifiers(0), so the next one starts from
    // the same state.
    EXPECT_EQ(zoom.toolState(), PVBoxZoomTool::kZoomIn);
    const std::uint32_t flags = c.option ? std::uint32_t{AlternateKeyMask} : 0u;
    modifiers(flags);
    EXPECT_EQ(zoom.toolState(), c.option ? int{PVBoxZoomTool::kZoomOut} : int{PVBoxZoomTool::kZoomIn});
    const Rect before = canvas->bounds();
    down(c.downAt, flags);
    // A click sends no drag event at all. In the third case the pointer travels 100 × 80, enough
    // for a box, yet with Option down nothing may be drawn.
    if (c.downAt != c.upAt) {
      dragTo(c.upAt, flags);
      EXPECT_FALSE(overlayHasMarks());
    }
    up(c.upAt, flags);
    // The fixed point is the mouse-up: in the third case the bounds grow about (140, 120), not
    // about (40, 40), where the button went down.
    expectRect(canvas->bounds(), scaledAbout(before, c.scale, c.upAt));
    expectCleanAfterGesture();
    modifiers(0);
    expectOneViewStepBackTo(before);
  }
}

TEST_F(ViewToolTest, DragScrollKeepsTheContentUnderThePointerAndUndoesInOneViewStep)
{
  // Registered before setTool, so that the engine's lookup of this tool number finds the real
  // scroll tool. The local object keeps the registration for the length of the test.
  PVScopedToolRegistration realScroll(PVToolRegistry::kDragScrollTool,
                                      [] { return std::make_unique<PVDragScrollTool>(); });
  engine->setTool(PVToolRegistry::kDragScrollTool);
  ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kDragScrollTool);
  const Rect before = canvas->bounds();
  const Point grabbed{100, 70};
  // The gesture is sent in window coordinates, because the canvas's own coordinates shift under
  // the pointer with each scroll. A fixed canvas point would mean a different place on screen
  // after the first step.
  const Point start = canvas->convertPointToView(grabbed, nullptr);
  atWindow(EventType::LeftMouseDown, start);
  // The offsets are counted from the start and do not add up. After each one the pointer,
  // converted back through the bounds of that moment, must be over (100, 70) again; a scroll that
  // accumulated an error would drift away from it.
  for (Point step : {Point{10, 5}, Point{30, -20}, Point{-15, 40}}) {
    const Point at{start.x + step.x, start.y + step.y};
    atWindow(EventType::LeftMouseDragged, at);
    const Point under = canvas->convertPointFromView(at, nullptr);
    EXPECT_NEAR(under.x, grabbed.x, 1e-9);
    EXPECT_NEAR(under.y, grabbed.y, 1e-9);
  }
  // The canvas has already scrolled three times, but the step is recorded at the mouse-up, so one
  // undo covers the whole drag.
  EXPECT_FALSE(viewHistory().canUndo());
  atWindow(EventType::LeftMouseUp, {start.x - 15, start.y + 40});
  expectCleanAfterGesture();
  EXPECT_EQ(engine->currentTool()->toolCursor().shape(), Qt::OpenHandCursor);
  expectOneViewStepBackTo(before);
}

class MeasureToolTest : public ViewToolTest {
protected:
  void SetUp() override
  {
    ViewToolTest::SetUp();
    // Fixes the unit before a tool is selected, since the expected readouts are in points, such as
    // "10.0 pt".
    installed.defaults().setInteger("Units", 2);
  }

  // Every value posted under `name` by this canvas, in order.
  platform::ObserverToken record(const char* name, const char* key, std::vector<double>& into)
  {
    return platform::NotificationCenter::defaultCenter().addObserver(
        name, static_cast<const PVActiveCanvas*>(canvas), [key, &into](const platform::Notification& n) {
          // A notification without a double under the key adds nothing. `into` is held by
          // reference and must outlive the observer, so the tests declare the vector before the
          // token, which is then destroyed first.
          if (const double* value = n.userInfoValue<double>(key))
            into.push_back(*value);
        });
  }

  std::string readoutText() { return engine->readoutSprite()->spriteView()->text(); }

  // Switching to another tool takes the readout and the construction away.
  void expectSwitchingAwayCleansUp()
  {
    // Any other tool would do for the switch; box zoom is handy because it has nothing to draw
    // until a drag begins.
    engine->setTool(PVToolRegistry::kBoxZoomTool);
    EXPECT_FALSE(engine->readoutSpriteVisible());
    EXPECT_FALSE(overlayHasMarks());
  }
};

TEST_F(MeasureToolTest, DistanceReadsAndPostsTheLengthInPointsAndStaysShownUntilTheToolEnds)
{
  std::vector<double> posted;
  auto token = record(PVMeasuredDistanceChanged, PVMeasuredDistanceKey, posted);
  engine->setTool(PVToolRegistry::kMeasureDistanceTool);
  // Selecting the tool posts a single 0 before any click, so the observer has to be in place
  // before setTool.
  ASSERT_EQ(posted, std::vector<double>{0});
  down({50, 50});
  EXPECT_TRUE(engine->readoutSpriteVisible());
  EXPECT_EQ(readoutText(), "Distance: 0.0 pt");
  // The offsets from (50, 50) are 3-4-5 triangles: (6, 8) reads 10 and (3, 4) reads 5. The
  // mouse-up is at a point that no drag visited, so the final 5 shows that the release measures
  // again instead of keeping the last drag's 10.
  dragTo({56, 58});
  EXPECT_EQ(readoutText(), "Distance: 10.0 pt");
  up({53, 54});
  EXPECT_EQ(readoutText(), "Distance: 5.0 pt");
  EXPECT_DOUBLE_EQ(posted.back(), 5);
  EXPECT_TRUE(engine->readoutSpriteVisible());
  EXPECT_TRUE(overlayHasMarks());
  // The line lives on the overlay alone. It is still showing here, and the canvas beneath must be
  // the same as after a full redraw.
  expectCanvasMatchesRedraw();
  expectSwitchingAwayCleansUp();
}

// The first arm runs from (60, 50) to the vertex (50, 50); the second
// ends at `third`.
TEST_F(MeasureToolTest, TheAngleIsSignedInTheNotificationAndUnsignedInTheReadout)
{
  struct Case {
    Point third;
    double angle;
  };
  // Seen from the vertex the first arm points along (10, 0). Turning from it to (0, 10) is a
  // quarter turn towards positive y and counts as +π/2; turning to (0, -10) counts as -π/2.
  const Case cases[] = {{{50, 60}, std::numbers::pi / 2}, {{50, 40}, -std::numbers::pi / 2}};
  for (const Case& c : cases) {
    std::vector<double> posted;
    auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
    engine->setTool(PVToolRegistry::kMeasureAngleTool);
    auto& tool = static_cast<PVMeasureAngleTool&>(*engine->currentTool());
    down({60, 50});
    dragTo({52, 50});
    // The release fixes the vertex, not the last drag: it moves the end from (52, 50) to (50, 50).
    // No angle exists with one arm, so the tool waits for the second and keeps the readout hidden.
    up({50, 50});
    EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kSecondArm);
    EXPECT_FALSE(engine->readoutSpriteVisible());
    down({50, 50});
    // The drag ends 3 units beside the final point. Had the release kept that position, the first
    // case would give about 73.3 degrees instead of 90.
    dragTo({c.third.x + 3, c.third.y});
    EXPECT_TRUE(engine->readoutSpriteVisible());
    up(c.third);
    EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kIdle);
    EXPECT_NEAR(posted.back(), c.angle, 1e-12);
    // Both cases read 90.00 degrees: the readout drops the sign that the notification, in radians,
    // carries.
    EXPECT_EQ(readoutText(), "Angle: 90.00\u00B0");
    expectCanvasMatchesRedraw();
    expectSwitchingAwayCleansUp();
  }
}

TEST_F(MeasureToolTest, ASecondArmDragNearTheVertexDrawsNothing)
{
  engine->setTool(PVToolRegistry::kMeasureAngleTool);
  down({60, 50});
  dragTo({50, 50});
  up({50, 50});
  // Taken once the first arm is finished, as the picture that drags near the vertex must leave
  // untouched.
  const QImage firstArm = canvas->overlayWindow()->retainedImage();
  std::vector<double> posted;
  // Recording starts only now, so nothing posted by selecting the tool or by the first arm is
  // counted.
  auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
  down({50, 50});
  // The points are at most 4 units from the vertex on each axis. (54, 54) is about 5.7 away in a
  // straight line, so closeness is judged per axis.
  for (Point near : {Point{54, 54}, Point{46, 53}, Point{50, 46}})
    dragTo(near);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(canvas->overlayWindow()->retainedImage(), firstArm);
  dragTo({50, 60});
  // Ten units away the arm is long enough again. The single value also shows that the three near
  // drags were not saved up and posted late.
  EXPECT_EQ(posted.size(), 1u);
}

// A click puts the arm's start and the vertex both at (60, 50), so the first arm has no direction
// to measure from. The second arm, (20, 40), has a slope of about 63 degrees by itself, yet the
// result must be exactly 0; a NaN from dividing by the zero length would fail the comparison.
TEST_F(MeasureToolTest, AClickForTheFirstArmMakesAZeroArmAndAnAngleOfZero)
{
  std::vector<double> posted;
  auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
  engine->setTool(PVToolRegistry::kMeasureAngleTool);
  down({60, 50});
  up({60, 50});
  auto& tool = static_cast<PVMeasureAngleTool&>(*engine->currentTool());
  EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kSecondArm);
  down({60, 50});
  dragTo({80, 90});
  up({80, 90});
  EXPECT_EQ(posted.back(), 0);
  EXPECT_EQ(readoutText(), "Angle: 0.00\u00B0");
}

// Two filled squares, `a` at (40, 40) and `b` at (160, 40), 40 wide, on
// the creation layer; the command layer's deselection and move are stood
// in for by real ones with their own undo steps.
class SelectionToolTest : public ToolGestureTest {
protected:
  void SetUp() override
  {
    ToolGestureTest::SetUp();
    a = square({40, 40}, platform::Color::deviceRGB(1, 0, 0));
    b = square({160, 40}, platform::Color::deviceRGB(0, 1, 0));
    // The tools' requests to deselect and to move arrive in these two functions, so the undo names
    // and positions checked later come from them together with the tool's own steps.
    commands.lastActions->onDeselectAll = [this] { deselectAllWithUndo(); };
    commands.lastActions->onMoveSelectedObjects = [this](Point v) { moveSelectionWithUndo(v); };
    canvas->display();
  }

  // What the command layer's move does: the selection moved by −v as one
  // "Move Objects" step, old and new places redrawn.
  void moveSelectionWithUndo(Point v)
  {
    // A copy of the list, so the loop and the undo closures do not depend on later changes of the
    // selection.
    const std::vector<std::shared_ptr<PVGraphic>> moving = selection->graphics();
    if (moving.empty())
      return;
    auto area = PVDamageArea::damageArea();
    // The group is given the area while it is still empty. The area is shared and filled in the
    // loop, so by the time of an undo it covers both places of each graphic.
    undoer.beginUndoGroupingWithUndoDamageArea(area);
    undoer.setActionName("Move Objects");
    // The vector points from the new place back to the old one: (-23, -11) moves the graphics by
    // +23 and +11.
    const auto forward = platform::AffineTransform::translation(-v.x, -v.y);
    const auto backward = platform::AffineTransform::translation(v.x, v.y);
    for (const auto& graphic : moving) {
      // The box is added before and after the transform. With only one of them, either the old
      // picture would stay on screen or the new one would not be drawn.
      area->addDamageRect(graphic->totalBbox());
      graphic->xformMe(forward, 0);
      area->addDamageRect(graphic->totalBbox());
      // The closures own the graphic, so it lives as long as the step does. The first undoes the
      // move, the second repeats it.
      undoer.recordUndo([graphic, backward] { graphic->xformMe(backward, 0); },
                        [graphic, forward] { graphic->xformMe(forward, 0); });
    }
    // The graphics moved without the list taking part, so its stored bounding box has to be marked
    // as out of date.
    selection->setBboxDirty();
    undoer.endUndoGroupingWithRedoDamageArea(area);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
  }

  std::shared_ptr<PVPathGraphic> square(Point origin, const platform::Color& fill, PVDesignLayer* layer = nullptr)
  {
    auto graphic = PVPathGraphic::make(filledRect({origin.x, origin.y, 40, 40}, fill));
    (layer ? layer : design.creationLayer().get())->addGraphic(graphic);
    return graphic;
  }

  // What the command layer's deselection does: one "Selection Change"
  // step and the old selection redrawn.
  void deselectAllWithUndo()
  {
    // With nothing selected no step is recorded, so tests that count undo steps must start from a
    // known selection.
    if (selection->graphics().empty())
      return;
    const std::vector<std::shared_ptr<PVGraphic>> previous = selection->graphics();
    auto area = PVDamageArea::damageArea();
    for (const auto& graphic : previous)
      area->addDamageRect(graphic->bbox());
    // The closures keep this plain pointer, so the list must outlive the undo history. The earlier
    // selection is held as a copy, because clearing would empty the list it came from.
    PVSelectionList* list = selection.get();
    undoer.beginUndoGroupingWithUndoDamageArea(area);
    undoer.setActionName("Selection Change");
    undoer.recordUndo([list, previous] { list->clearListAndAddAllGraphicsInArray(previous); },
                      [list] { list->clearList(); });
    selection->clearList();
    undoer.endUndoGroupingWithRedoDamageArea(area);
    postDesignChanged(&design, PVDesignChangeGraphicsChanged, area);
  }

  // A closed net through `corners`, started at the first.
  void net(const std::vector<Point>& corners)
  {
    // Needs at least one corner. The drag returns to the first corner before the release, so the
    // outline is closed while it is still being drawn.
    down(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i)
      dragTo(corners[i]);
    dragTo(corners.front());
    EXPECT_TRUE(overlayHasMarks());
    up(corners.front());
    expectCleanAfterGesture();
  }

  // The corners run around the square in order; swapping two neighbours would make the outline
  // cross itself.
  static std::vector<Point> squareNet(Point centre, double half)
  {
    return {{centre.x - half, centre.y - half},
            {centre.x + half, centre.y - half},
            {centre.x + half, centre.y + half},
            {centre.x - half, centre.y + half}};
  }

  // Sorted by address, as are the expected lists, so comparisons ignore the order in which
  // graphics were selected.
  std::vector<PVGraphic*> selected() const
  {
    std::vector<PVGraphic*> out;
    for (const auto& graphic : selection->graphics())
      out.push_back(graphic.get());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<PVGraphic*> sorted(std::vector<PVGraphic*> graphics)
  {
    std::sort(graphics.begin(), graphics.end());
    return graphics;
  }

  std::shared_ptr<PVPathGraphic> a, b;
  // The real selection tool, over the recording one of the engine tests.
  PVScopedToolRegistration realMoveAndPick{PVToolRegistry::kMoveAndPickTool,
                                           [] { return std::make_unique<PVCombinedMoveAndPickTool>(); }};
};

class NetPickToolTest : public SelectionToolTest {
protected:
  void SetUp() override
  {
    SelectionToolTest::SetUp();
    engine->setTool(PVToolRegistry::kNetPickTool);
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kNetPickTool);
  }
};

TEST_F(SelectionToolTest, ClicksAndDragsInsideTheThresholdSelectWithEitherSelectionTool)
{
  struct Case {
    const char* what;
    bool aSelectedBefore;
    Point at;
    bool aSelectedAfter;
  };
  const Case cases[] = {
      {"an unselected graphic is selected", false, {60, 60}, true},
      {"a selected graphic is deselected", true, {60, 60}, false},
      {"empty canvas deselects all", true, {120, 150}, false},
  };
  for (std::uint64_t type : {PVToolRegistry::kNetPickTool, PVToolRegistry::kMoveAndPickTool})
    for (const Case& c : cases) {
      engine->setTool(type);
      ASSERT_EQ(engine->currentToolType(), type);
      // Changes the list directly, without an undo step, so that one case's result does not carry
      // over into the next.
      selection->clearList();
      if (c.aSelectedBefore)
        selection->addGraphic(a);
      canvas->display();
      down(c.at);
      // 4.9 on both axes is nearly 7 units diagonally and still counts as a click, so the
      // threshold applies to each axis separately.
      dragTo({c.at.x + 4.9, c.at.y - 4.9});
      EXPECT_FALSE(overlayHasMarks()) << c.what;
      up({c.at.x + 4.9, c.at.y - 4.9});
      EXPECT_EQ(a->isSelected(), c.aSelectedAfter) << c.what;
      EXPECT_EQ(a->bbox(), Rect(40, 40, 40, 40)) << c.what;
      EXPECT_EQ(document.undo->undoActionName(), "Selection Change") << c.what;
      EXPECT_TRUE(commands.lastActions->moves.empty());
      expectCleanAfterGesture();
    }
}

TEST_F(NetPickToolTest, ANetCatchesAGraphicByItsRepresentativePointOnly)
{
  const Point p = a->pointOnGraphic();
  // The nets below are built around this corner. If the representative point lay elsewhere, the
  // first net could catch it and the test would prove nothing.
  ASSERT_TRUE((p.x == 40 || p.x == 80) && (p.y == 40 || p.y == 80)) << "the test expects a corner";
  // Most of the square, but not its corner.
  net({{44, 44}, {76, 44}, {76, 76}, {44, 76}});
  // The net covers 32 × 32 of the 40 × 40 square, about two thirds of it, and still does not catch
  // it.
  EXPECT_TRUE(selected().empty());
  // A small net about the corner only.
  net(squareNet(p, 6));
  EXPECT_EQ(selected(), sorted({a.get()}));
}

// The net first deselects `a`, then records its own empty pick. The first undo takes back the
// empty pick and changes nothing visible; only the second brings `a` back.
TEST_F(NetPickToolTest, ANetThatCatchesNothingLeavesTheSelectionEmptyAfterTwoSteps)
{
  selection->addGraphic(a);
  canvas->display();
  net(squareNet({120, 140}, 20));
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(document.undo->undoActionName(), "Selection Change");
  ASSERT_TRUE(document.undo->undo());
  EXPECT_TRUE(selected().empty());
  ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(selected(), sorted({a.get()}));
}

TEST_F(NetPickToolTest, AddSelectKeepsTheSelectionAndNeverCatchesHiddenLockedOrUnshownGuideGraphics)
{
  document.context->setAddSelectMode(true);
  design.addLayer();
  design.addLayer();
  const auto& layers = design.graphicsLayers();
  ASSERT_GE(layers.size(), 3u);
  PVDesignLayer* hidden = layers[layers.size() - 2].get();
  PVDesignLayer* lockedLayer = layers[layers.size() - 1].get();
  auto onHidden = square({50, 100}, platform::Color::deviceRGB(0, 0, 1), hidden);
  auto onLocked = square({60, 110}, platform::Color::deviceRGB(0, 0, 1), lockedLayer);
  auto lockedOne = square({45, 45}, platform::Color::deviceRGB(0, 0, 1));
  lockedOne->setLocked(true);
  auto guide = square({55, 55}, platform::Color::deviceRGB(0, 0, 1));
  guide->setIsGuideline(true);
  hidden->setVisible(false);
  lockedLayer->setLocked(true);
  selection->addGraphic(b);
  canvas->display();
  // This outline encloses each of the squares except `b`, which starts at x = 160. What it fails
  // to catch is therefore ruled out by a flag of the graphic or its layer, not by position.
  const std::vector<Point> aroundAll = {{20, 20}, {140, 20}, {140, 180}, {20, 180}};
  net(aroundAll);
  EXPECT_EQ(selected(), sorted({a.get(), b.get()}));
  canvas->setGuidelinesVisible(true);
  // The same net again: `a` is already selected and must be neither dropped nor listed twice,
  // while the guide now joins.
  net(aroundAll);
  EXPECT_EQ(selected(), sorted({a.get(), b.get(), guide.get()}));
  EXPECT_EQ(document.undo->undoActionName(), "Selection Change");
}

TEST_F(NetPickToolTest, ANetStartedOnASelectedGraphicNeverMovesIt)
{
  selection->addGraphic(a);
  canvas->display();
  // Starts inside the selected `a`, leaves to the left, circles it at 25 to 95 and returns along
  // the same line. The net thus holds all four corners and picks `a` again, where the move tool
  // would have dragged it.
  net({{60, 60}, {25, 60}, {25, 25}, {95, 25}, {95, 95}, {25, 95}, {25, 60}});
  EXPECT_EQ(a->bbox(), Rect(40, 40, 40, 40));
  EXPECT_EQ(selected(), sorted({a.get()}));
}

class MoveAndPickToolTest : public SelectionToolTest {
protected:
  void SetUp() override
  {
    SelectionToolTest::SetUp();
    engine->setTool(PVToolRegistry::kMoveAndPickTool);
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kMoveAndPickTool);
  }

  // The cast holds only while the move tool is current, so it must not be used after a gesture
  // that hands over to another tool.
  int state() const { return static_cast<PVCombinedMoveAndPickTool&>(*engine->currentTool()).toolState(); }

  void marquee(Point from, Point to)
  {
    down(from);
    dragTo(to);
    EXPECT_TRUE(overlayHasMarks());
    up(to);
    expectCleanAfterGesture();
  }

  // Selects `a` by a click, then drags it from its middle by `by`.
  void moveA(Point by)
  {
    down({60, 60});
    up({60, 60});
    down({60, 60});
    // Two drag events, so that a tool adding up offsets from the start would overshoot: half the
    // way plus the whole way.
    dragTo({60 + by.x / 2, 60 + by.y / 2});
    dragTo({60 + by.x, 60 + by.y});
    EXPECT_EQ(state(), PVCombinedMoveAndPickTool::kMoving);
    EXPECT_TRUE(overlayHasMarks());
    EXPECT_TRUE(engine->readoutSpriteVisible());
    up({60 + by.x, 60 + by.y});
    EXPECT_FALSE(engine->readoutSpriteVisible());
    expectCleanAfterGesture();
  }
};

TEST_F(MoveAndPickToolTest, DragsBackInsideTheThresholdAreNotDrawnAndALockedGraphicStartsAMarquee)
{
  a->setLocked(true);
  canvas->display();
  down({60, 60});
  // The locked square is under the pointer, but it cannot be moved, so the drag is treated as if
  // it began on empty canvas.
  dragTo({100, 100});
  EXPECT_EQ(state(), PVCombinedMoveAndPickTool::kMarquee);
  const QImage drawn = canvas->overlayWindow()->retainedImage();
  // Only (3, -4) from the start. The overlay keeps the marquee of the last larger drag, and the
  // release there selects nothing.
  dragTo({63, 56});
  EXPECT_EQ(canvas->overlayWindow()->retainedImage(), drawn);
  up({63, 56});
  EXPECT_EQ(a->bbox(), Rect(40, 40, 40, 40));
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(commands.lastActions->moves.empty());
}

TEST_F(MoveAndPickToolTest, AMarqueeTakesWhollyInsideGraphicsOfVisibleUnlockedLayersAndGuidesOnlyWhenShown)
{
  design.addLayer();
  design.addLayer();
  const auto& layers = design.graphicsLayers();
  PVDesignLayer* hidden = layers[layers.size() - 2].get();
  PVDesignLayer* lockedLayer = layers[layers.size() - 1].get();
  square({50, 100}, platform::Color::deviceRGB(0, 0, 1), hidden);
  square({60, 110}, platform::Color::deviceRGB(0, 0, 1), lockedLayer);
  auto partly = square({110, 100}, platform::Color::deviceRGB(0, 0, 1));
  auto guide = square({45, 130}, platform::Color::deviceRGB(0, 0, 1));
  guide->setIsGuideline(true);
  hidden->setVisible(false);
  lockedLayer->setLocked(true);
  canvas->display();
  // `partly` spans x from 110 to 150 and crosses the edge at 130. The hidden, locked and guide
  // squares fit wholly inside, so position does not explain their absence.
  const Point from{30, 30}, to{130, 185};
  marquee(from, to);
  EXPECT_EQ(selected(), sorted({a.get()}));
  canvas->setGuidelinesVisible(true);
  selection->clearList();
  selection->addGraphic(b);
  document.context->setAddSelectMode(true);
  marquee(from, to);
  EXPECT_EQ(selected(), sorted({a.get(), b.get(), guide.get()}));
  document.context->setAddSelectMode(false);
  // An empty marquee deselects all in one step.
  marquee({100, 150}, {105, 170});
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(document.undo->undoActionName(), "Selection Change");
  // A single undo restores all three graphics, unlike an empty net, which takes two.
  ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(selected(), sorted({a.get(), b.get(), guide.get()}));
}

TEST_F(MoveAndPickToolTest, AMoveIsOneUndoableStepByTheDragOrItsGridSnappedVector)
{
  std::vector<Rect> announced;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      PVSelectionScaledOrMovedByDrag, static_cast<const PVActiveCanvas*>(canvas),
      [&announced](const platform::Notification& n) {
        if (const Rect* r = n.userInfoValue<Rect>(PVTransformedSelectionRectKey))
          announced.push_back(*r);
      });
  moveA({23, 11});
  ASSERT_EQ(commands.lastActions->moves.size(), 1u);
  EXPECT_EQ(commands.lastActions->moves.back(), Point(-23, -11));
  EXPECT_EQ(a->bbox(), Rect(63, 51, 40, 40));
  ASSERT_FALSE(announced.empty());
  // Announcements may come during the drag as well; the last must give the place where the move
  // ended.
  EXPECT_EQ(announced.back().origin, Point(63, 51));
  EXPECT_EQ(document.undo->undoActionName(), "Move Objects");
  ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(a->bbox(), Rect(40, 40, 40, 40));
  EXPECT_FALSE(b->isSelected());

  grid.setSnapToGrid(true);
  // The expected vector comes from the grid itself, for the square's starting place. The check
  // after it makes sure that snapping changes this vector; otherwise the second move would pass
  // without any snapping.
  const Point snapped = grid.snappedMoveVectorForRect(Rect(40, 40, 40, 40), Point(-23, -11));
  ASSERT_NE(snapped, Point(-23, -11));
  moveA({23, 11});
  EXPECT_EQ(commands.lastActions->moves.back(), snapped);
  EXPECT_EQ(a->bbox().origin, Point(40 - snapped.x, 40 - snapped.y));
}

TEST_F(MoveAndPickToolTest, WithGuidesOnTheCommitTakesTheLastCorrectionAndIgnoresTheGrid)
{
  grid.setSnapToGrid(true);
  engine->setAlignmentGuides(true);
  // The bottom of `a` comes 1.5 units above that of `b`: within the 2.5
  // pixel tolerance, so the commit lands it level with `b`.
  moveA({23, 1.5});
  ASSERT_EQ(commands.lastActions->moves.size(), 1u);
  // x keeps the full 23 units of the drag, while y gives up its 1.5 to the guide.
  EXPECT_EQ(a->bbox(), Rect(63, 40, 40, 40));
  EXPECT_EQ(document.undo->undoActionName(), "Move Objects");
}

TEST_F(MoveAndPickToolTest, ADoubleClickOnTextHandsTheTextToolASingleClick)
{
  platform::TextAttributes attributes;
  attributes.font = platform::Font::named("DejaVuSans", 24);
  const Point origin{100, 120};
  auto text = PVTextGroupGraphic::make(platform::AttributedString("II", attributes), {}, origin, origin, 0,
                                       {Rect{{origin.x, origin.y - 10}, {60, 30}}});
  text->addGraphic(PVPathGraphic::make(filledRect({origin.x + 2, origin.y, 4, 18}, platform::Color::black())));
  design.creationLayer()->addGraphic(text);
  // The point lies in the text's 60 × 30 box but beside the filled bar, which ends at x = 106, so
  // the pick must go by the box.
  ASSERT_TRUE(design.doTextPickAtPoint({110, 125}));
  canvas->display();
  auto e = event(EventType::LeftMouseDown, {110, 125});
  e.clickCount = 2;
  engine->mouseDown(e);
  ASSERT_EQ(engine->currentToolType(), PVToolEngine::kTextTool);
  // The text tool here is a recording one, which the cast relies on. It must hold just one event:
  // the double-click passed on at the same point with its count lowered to 1.
  const auto& textTool = static_cast<RecordingTool&>(*engine->currentTool());
  ASSERT_EQ(textTool.events.size(), 1u);
  ASSERT_TRUE(textTool.events[0].systemEvent);
  EXPECT_EQ(textTool.events[0].systemEvent->clickCount, 1);
  EXPECT_EQ(textTool.events[0].point, Point(110, 125));
  auto release = event(EventType::LeftMouseUp, {110, 125});
  engine->mouseUp(release);
}

}  // namespace
}  // namespace pellmark::testing
