// The view and measuring tools of the engine's table: box zoom (3), drag
// scroll (1), distance (16) and angle (17). Each gesture is driven through
// the engine on a shown canvas; after it the canvas must show what a full
// redraw shows, and the view tools leave nothing on the overlay.

#include "ToolEngineFixtures.h"

#include "canvas/PVBoxZoomTool.h"
#include "canvas/PVDragScrollTool.h"
#include "canvas/PVMeasureAngleTool.h"
#include "canvas/PVMeasureDistanceTool.h"
#include "canvas/PVReadoutSprite.h"
#include "canvas/PVReadoutSpriteView.h"
#include "canvas/PVOverlayWindow.h"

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

// Adds a graphic and view helpers to the engine fixture. Several helpers repeat names of the base
// and hide them; since they are not virtual, calls made in this file use these, while code in the
// base keeps its own.
class ViewToolTest : public ToolEngineTest {
protected:
  void SetUp() override
  {
    ToolEngineTest::SetUp();
    // Without something drawn, an image moved to the wrong place would look the same as a correct
    // one.
    design.creationLayer()->addGraphic(
        PVPathGraphic::make(filledRect({60, 40, 80, 50}, platform::Color::deviceRGB(0, 0, 1))));
    canvas->display();
  }

  // Bounds change with zoom and scroll, but converted to window coordinates they cover the same
  // part of the window, so pictures before and after a gesture can be compared.
  QImage shown() { return window->imageFromRect(canvas->convertRectToView(canvas->bounds(), nullptr)); }

  // The canvas as the gesture left it equals the canvas drawn anew, and no
  // temporary graphic is left on the overlay.
  void expectCleanAfterGesture()
  {
    expectCanvasMatchesRedraw();
    EXPECT_FALSE(overlayHasMarks());
  }

  void expectCanvasMatchesRedraw()
  {
    const QImage repaired = shown();
    // Repaints in full between the two pictures; the first one holds what the gesture itself left.
    canvas->display();
    const QImage redrawn = shown();
    ASSERT_EQ(repaired.size(), redrawn.size());
    int worst = 0;
    for (int y = 0; y < repaired.height(); ++y)
      for (int x = 0; x < repaired.width(); ++x) {
        const QRgb p = repaired.pixel(x, y);
        const QRgb q = redrawn.pixel(x, y);
        worst = std::max(
            {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      }
    EXPECT_LE(worst, 1);
  }

  bool overlayHasMarks()
  {
    const QImage image = canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0)
          return true;
    return false;
  }

  // Pointer events at a window position (the view's scroll does not move
  // the pointer).
  void atWindow(EventType type, Point windowPoint)
  {
    // The event is built for a dummy point to fill in its other fields, then its location is
    // replaced. A canvas point would be converted through the current scroll, and a drag that
    // scrolls would then shift its own pointer.
    auto e = event(type, {0, 0});
    e.location = windowPoint;
    if (type == EventType::LeftMouseDown)
      engine->mouseDown(e);
    else if (type == EventType::LeftMouseDragged)
      engine->mouseDragged(e);
    else
      engine->mouseUp(e);
  }

  static void expectRect(const Rect& actual, const Rect& expected)
  {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
  }

  static Rect scaledAbout(const Rect& r, double scale, Point centre)
  {
    // The result is centred on the given point; the point does not merely stay where it was in the
    // view. For (0, 0, 300, 200), scale 0.8 and centre (100, 80) this gives 240 × 160 at (-20, 0).
    const double w = r.size.width * scale;
    const double h = r.size.height * scale;
    return Rect(centre.x - w / 2, centre.y - h / 2, w, h);
  }

  // The canvas's own history for zooming and scrolling, reached separately from the document's
  // undo manager.
  platform::UndoManager& viewHistory() { return *canvas->viewUndoManager(); }

  // The view history holds one step, which goes back to `before`.
  void expectOneViewStepBackTo(const Rect& before)
  {
    // Uses the step up and restores the bounds, so checks on the new bounds must come before it.
    // That nothing is left to undo afterwards proves there was exactly one step.
    ASSERT_TRUE(viewHistory().undo());
    expectRect(canvas->bounds(), before);
    EXPECT_FALSE(viewHistory().canUndo());
  }
};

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
    // Needs no canvas: the box and the view's bounds are enough. In the first case the centre is
    // (30, 30) and the height grows from 20 to 40, so the top-left y moves from 20 to 10.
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
  EXPECT_TRUE(overlayHasMarks());
  up({150, 70});
  // 100 × 20 in a 3 : 2 view: the width stays, the height grows about the
  // box's centre.
  const double height = before.size.height * 100 / before.size.width;
  // With bounds 300 wide and 200 high, the height is 200 × 100 / 300, about 66.7, and y starts at
  // 60 - 33.3, about 26.7.
  expectRect(canvas->bounds(), Rect(50, 60 - height / 2, 100, height));
  expectCleanAfterGesture();
  expectOneViewStepBackTo(before);
}

TEST_F(ViewToolTest, ABoxUnderFiveUnitsOnEitherSideZoomsNothing)
{
  engine->setTool(PVToolRegistry::kBoxZoomTool);
  const Rect before = canvas->bounds();
  // The boxes are 4 × 50 and 80 × 4.9, so one short side is enough to stop the zoom even when the
  // other is long.
  for (Point end : {Point{104, 150}, Point{180, 104.9}}) {
    down({100, 100});
    dragTo(end);
    up(end);
    expectRect(canvas->bounds(), before);
    expectCleanAfterGesture();
  }
  EXPECT_FALSE(viewHistory().canUndo());
}

TEST_F(ViewToolTest, AClickStepsInAndOptionStepsOutAboutThePointerEvenAfterADrag)
{
  struct Case {
    bool option;
    Point downAt, upAt;
    double scale;
  };
  // The scale applies to the bounds: 0.8 shows less of the design and so enlarges it, and 1.25 is
  // its inverse.
  const Case cases[] = {
      {false, {100, 80}, {100, 80}, 0.8},
      {true, {100, 80}, {100, 80}, 1.25},
      // Zooming out draws no box and zooms about the mouse-up.
      {true, {40, 40}, {140, 120}, 1.25},
  };
  for (const Case& c : cases) {
    engine->setTool(PVToolRegistry::kBoxZoomTool);
    auto& zoom = static_cast<PVBoxZoomTool&>(*engine->currentTool());
    EXPECT_EQ(zoom.toolState(), PVBoxZoomTool::kZoomIn);
    const std::uint32_t flags = c.option ? std::uint32_t{AlternateKeyMask} : 0u;
    // Option is sent as a modifier change before the press, since the tool switches between its
    // states on that event, ahead of a click.
    modifiers(flags);
    EXPECT_EQ(zoom.toolState(), c.option ? int{PVBoxZoomTool::kZoomOut} : int{PVBoxZoomTool::kZoomIn});
    const Rect before = canvas->bounds();
    down(c.downAt, flags);
    if (c.downAt != c.upAt) {
      dragTo(c.upAt, flags);
      EXPECT_FALSE(overlayHasMarks());
    }
    up(c.upAt, flags);
    // The centre is the mouse-up point, which differs from the mouse-down only in the last case.
    expectRect(canvas->bounds(), scaledAbout(before, c.scale, c.upAt));
    expectCleanAfterGesture();
    // Releases option so the next round finds the tool zooming in again; the undo below gives it
    // the starting bounds.
    modifiers(0);
    expectOneViewStepBackTo(before);
  }
}

TEST_F(ViewToolTest, DragScrollKeepsTheContentUnderThePointerAndUndoesInOneViewStep)
{
  // The fixture has a recording tool under this type. The real one takes its place while this
  // object lives, so it must be made before setTool.
  PVScopedToolRegistration realScroll(PVToolRegistry::kDragScrollTool,
                                      [] { return std::make_unique<PVDragScrollTool>(); });
  engine->setTool(PVToolRegistry::kDragScrollTool);
  ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kDragScrollTool);
  const Rect before = canvas->bounds();
  const Point grabbed{100, 70};
  // Fixed in window coordinates once, before scrolling starts. The steps below are offsets from
  // this point, not from one another.
  const Point start = canvas->convertPointToView(grabbed, nullptr);
  atWindow(EventType::LeftMouseDown, start);
  for (Point step : {Point{10, 5}, Point{30, -20}, Point{-15, 40}}) {
    const Point at{start.x + step.x, start.y + step.y};
    atWindow(EventType::LeftMouseDragged, at);
    // Converted after the drag, with the scrolled bounds: the same design point as at the start
    // must lie under the moved pointer.
    const Point under = canvas->convertPointFromView(at, nullptr);
    EXPECT_NEAR(under.x, grabbed.x, 1e-9);
    EXPECT_NEAR(under.y, grabbed.y, 1e-9);
  }
  // The drag alone records nothing; the step appears with the mouse-up.
  EXPECT_FALSE(viewHistory().canUndo());
  // Released at the last drag position, so the mouse-up adds no scroll of its own.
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
    // The readouts below are expected in points, so the units are set before a measuring tool
    // starts.
    installed.defaults().setInteger("Units", 2);
  }

  // Every value posted under `name` by this canvas, in order.
  platform::ObserverToken record(const char* name, const char* key, std::vector<double>& into)
  {
    // The sender is matched by address, so the canvas is converted to the base it posts as. The
    // callback writes into the caller's vector, which must outlive the returned token.
    // Notifications without the key are skipped.
    return platform::NotificationCenter::defaultCenter().addObserver(
        name, static_cast<const PVActiveCanvas*>(canvas), [key, &into](const platform::Notification& n) {
          if (const double* value = n.userInfoValue<double>(key))
            into.push_back(*value);
        });
  }

  std::string readoutText() { return engine->readoutSprite()->spriteView()->text(); }

  // Switching to another tool takes the readout and the construction away.
  void expectSwitchingAwayCleansUp()
  {
    // Box zoom serves as the other tool because it draws nothing until a drag, so marks seen here
    // come from the measuring tool.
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
  // Choosing the tool already posts a length of 0, which is why the observer is added first.
  ASSERT_EQ(posted, std::vector<double>{0});
  down({50, 50});
  EXPECT_TRUE(engine->readoutSpriteVisible());
  EXPECT_EQ(readoutText(), "Distance: 0.0 pt");
  // The offsets are 6 and 8, so the length is 10. The mouse-up below is at offsets 3 and 4, which
  // gives 5 and shows that the release is measured too.
  dragTo({56, 58});
  EXPECT_EQ(readoutText(), "Distance: 10.0 pt");
  up({53, 54});
  EXPECT_EQ(readoutText(), "Distance: 5.0 pt");
  EXPECT_DOUBLE_EQ(posted.back(), 5);
  EXPECT_TRUE(engine->readoutSpriteVisible());
  EXPECT_TRUE(overlayHasMarks());
  // Only the canvas is compared: the construction is meant to stay on the overlay until the tool
  // changes.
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
  // The first arm points along +x from the vertex. An end at (50, 60) lies on the +y side and
  // gives a quarter turn; (50, 40) gives the same turn with a minus sign.
  const Case cases[] = {{{50, 60}, std::numbers::pi / 2}, {{50, 40}, -std::numbers::pi / 2}};
  for (const Case& c : cases) {
    std::vector<double> posted;
    auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
    engine->setTool(PVToolRegistry::kMeasureAngleTool);
    auto& tool = static_cast<PVMeasureAngleTool&>(*engine->currentTool());
    down({60, 50});
    dragTo({52, 50});
    // Ends the first arm away from the last drag point, so the vertex is taken from the mouse-up.
    // The tool then waits for the second arm without a readout.
    up({50, 50});
    EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kSecondArm);
    EXPECT_FALSE(engine->readoutSpriteVisible());
    down({50, 50});
    // Three units beside the final end, so a right angle can only come from the mouse-up that
    // follows.
    dragTo({c.third.x + 3, c.third.y});
    EXPECT_TRUE(engine->readoutSpriteVisible());
    up(c.third);
    EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kIdle);
    EXPECT_NEAR(posted.back(), c.angle, 1e-12);
    // The same text is expected for both signs.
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
  // Taken with the first arm finished, as the picture the overlay must keep while the pointer is
  // near the vertex.
  const QImage firstArm = canvas->overlayWindow()->retainedImage();
  std::vector<double> posted;
  // Added only now, so postings made during the first arm are not counted.
  auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
  down({50, 50});
  // Each point is at most 4 units from the vertex along either axis, though (54, 54) is about 5.7
  // away in a straight line.
  for (Point near : {Point{54, 54}, Point{46, 53}, Point{50, 46}})
    dragTo(near);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(canvas->overlayWindow()->retainedImage(), firstArm);
  // Ten units from the vertex along y is far enough, and this one drag posts one angle.
  dragTo({50, 60});
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MeasureToolTest, AClickForTheFirstArmMakesAZeroArmAndAnAngleOfZero)
{
  std::vector<double> posted;
  auto token = record(PVMeasuredAngleeChanged, PVMeasuredAngleKey, posted);
  engine->setTool(PVToolRegistry::kMeasureAngleTool);
  down({60, 50});
  // Released where it was pressed, which still completes the first arm and moves on to the second.
  up({60, 50});
  auto& tool = static_cast<PVMeasureAngleTool&>(*engine->currentTool());
  EXPECT_EQ(tool.toolState(), PVMeasureAngleTool::kSecondArm);
  down({60, 50});
  dragTo({80, 90});
  up({80, 90});
  // An arm of no length has no direction, so the angle is exactly 0 wherever the second arm ends.
  EXPECT_EQ(posted.back(), 0);
  EXPECT_EQ(readoutText(), "Angle: 0.00\u00B0");
}

}  // namespace
}  // namespace pellmark::testing
