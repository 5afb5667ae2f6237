// The line and arc tools: the Shift constraint and snapping of the line,
// the stroke switch both keep on, the arc's three steps, its sweep the long
// way round and its angle constraint.

#include "tools/creation/CreationToolFixtures.h"

#include "tools/creation/PVArcTool.h"

#include "canvas/tools/PVMeasuredAngle.h"

#include <optional>

using platform::Point;
using platform::Rect;
using namespace pellmark::testing;

namespace {

// Runs the line and arc tools through the engine and compares the previews, the posted angles and
// the finished paths. A line is one drag from press to release. An arc takes a press for the
// centre, a release for the radius and starting direction, mouse moves for the sweep and a click
// to finish, so its tests must send events in that order. The arc fixture records each posted
// angle in a shared list, which shows what the tool measured before and after the commit.
void expectNear(Point actual, Point expected, double tolerance)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

class LineToolTest : public CreationToolTest {};

TEST_F(LineToolTest, ShiftGivesFortyFiveDegreeStepsInTheBandAndTheLineAndOnlyTheLineEndsOnTheGrid)
{
  context().setStrokeColor(platform::Color::deviceRGB(0, 0, 1));
  context().setMaxLineWidth(2);
  useGrid(10);
  useTool(5);
  engine->setConstrainDrag(true);
  down({100, 100});
  dragTo({130, 112});
  // The offset (63, 4) is under 4 degrees from horizontal, so the constraint drops the 4 and y
  // stays at 100. The band reaches x = 163 while the created line snaps back to 160, so blue at
  // 162 tells the two apart.
  dragTo({163, 104});
  // The band runs along the horizontal ray to the raw 163, short of 170.
  const QImage band = screen();
  EXPECT_EQ(pixelAt(band, {162, 100}), QColor(0, 0, 255));
  EXPECT_EQ(pixelAt(band, {162, 104}), QColor(Qt::white));
  EXPECT_EQ(pixelAt(band, {166, 100}), QColor(Qt::white));
  up({163, 104});
  std::shared_ptr<PVPathGraphic> line = lastPath();
  ASSERT_TRUE(line);
  const platform::BezierPath* path = line->getPath();
  ASSERT_EQ(path->elementCount(), 2);
  expectNear(path->element(0).points[0], {100, 100}, 1e-6);
  expectNear(path->element(1).points[0], {160, 100}, 1e-6);
  EXPECT_EQ(document.undo->undoActionName(), "Create Line");

  engine->setConstrainDrag(true);
  down({100, 100});
  // The offset (40, 37) is at about 43 degrees, nearest to the 45 degree ray.
  dragTo({140, 137});
  up({140, 137});
  line = lastPath();
  const Point end = line->getPath()->element(1).points[0];
  // Had the second line not been made, the first one's end (160, 100) would be read here and fail,
  // as 60 is not 0.
  EXPECT_NEAR(end.x - 100, end.y - 100, 1e-6);  // on the diagonal
}

TEST_F(LineToolTest, StrokingIsOnWhileTheToolIsCurrentAndTheLineTakesCapArrowheadsAndARoundJoin)
{
  context().setIsStroked(false);
  context().setLineCapStyle(2);
  context().setLineJoinStyle(0);
  context().setEndArrowName("Arrow");
  useTool(5);
  EXPECT_TRUE(context().isStroked());
  gesture({20, 20}, {120, 60});
  std::shared_ptr<PVPathGraphic> line = lastPath();
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->isClosed());
  EXPECT_EQ(line->lineCapStyle(), 2u);
  // The context asks for join style 0, but the line tool sets 1 itself.
  EXPECT_EQ(line->lineJoinStyle(), 1u);
  EXPECT_EQ(line->endArrowName(), std::optional<std::string>("Arrow"));
  // The context has a red fill switched on, yet the line must not take it.
  EXPECT_FALSE(line->fillColor());
  useTool(2);
  // Leaving the tool gives back the stroke setting that was there before it began, here off.
  EXPECT_FALSE(context().isStroked());
}

// The limit is inclusive here: 0.0009 makes nothing, while exactly 0.001 makes a line.
TEST_F(LineToolTest, ALineShorterThanAThousandthIsNotMade)
{
  for (double length : {0.0, 0.0009, 0.001}) {
    SCOPED_TRACE(length);
    useTool(5);
    const std::size_t before = created().size();
    // Starting at x = 0 keeps the length exact; a start at 50 would lose digits in the subtraction
    // and blur the limit.
    direct(&PVTool::mouseDown, {0, 50});
    direct(&PVTool::mouseUp, {length, 50});
    EXPECT_EQ(created().size(), before + (length >= 0.001 ? 1 : 0));
  }
}

class ArcToolTest : public CreationToolTest {
protected:
  void SetUp() override
  {
    CreationToolTest::SetUp();
    // Registered before the tool is chosen, because the tool posts an angle as it begins and a
    // test counts that post.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        PVMeasuredAngleeChanged, nullptr, [this](const platform::Notification& n) {
          const double* angle = n.userInfoValue<double>(PVMeasuredAngleKey);
          // A notification without a value is recorded as NaN, which equals nothing and so fails
          // any comparison instead of passing as 0.
          angles.push_back(angle ? *angle : std::nan(""));
        });
    useTool(13);
  }
  // Centre (100, 100), first point (150, 100).
  void startArc()
  {
    down({100, 100});
    dragTo({130, 100});
    // Leaves a radius of 50, a starting direction of 0 degrees and the tool waiting for the sweep.
    up({150, 100});
  }
  void click(Point at)
  {
    down(at);
    up(at);
  }

  std::vector<double> angles;
  platform::ObserverToken observer;
};

TEST_F(ArcToolTest, AQuarterSweepEitherWayPostsItsAngleAndCreatesTheQuarterArc)
{
  struct Case {
    Point to;
    double angle;
    Rect bounds;
  };
  for (const Case& c : {Case{{100, 150}, std::numbers::pi / 2, {100, 100, 50, 50}},
                        Case{{100, 50}, -std::numbers::pi / 2, {100, 50, 50, 50}}}) {
    SCOPED_TRACE(c.angle);
    angles.clear();
    startArc();
    // Exactly one entry also shows that dragging and releasing the radius post no angle.
    EXPECT_EQ(angles, std::vector<double>{0.0});  // the centre press
    moveTo({140, 130});
    moveTo(c.to);
    ASSERT_FALSE(angles.empty());
    EXPECT_NEAR(angles.back(), c.angle, 1e-4);
    // The sweep was settled by the last move, so a click far from the circle must not alter the
    // arc.
    click({10, 10});  // where the click lands does not count
    std::shared_ptr<PVPathGraphic> arc = lastPath();
    ASSERT_TRUE(arc);
    const Rect b = arc->getPath()->bounds();
    EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-3);
    EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-3);
    EXPECT_NEAR(b.width(), c.bounds.width(), 1e-3);
    EXPECT_NEAR(b.height(), c.bounds.height(), 1e-3);
    EXPECT_EQ(document.undo->undoActionName(), "Create Arc");
  }
  EXPECT_EQ(created().size(), 2u);
}

TEST_F(ArcToolTest, SweepingPastTheOppositePointGoesOnTheLongWay)
{
  startArc();
  moveTo({100, 150});
  moveTo({60, 130});
  moveTo({52, 110});
  // The moves pass through about 90, 143, 168 and 192 degrees. Taken alone, the last point would
  // read as -168, so the tool has to carry the sweep on from the previous position.
  moveTo({52, 90});
  ASSERT_FALSE(angles.empty());
  EXPECT_GT(angles.back(), std::numbers::pi);
  click({52, 90});
  std::shared_ptr<PVPathGraphic> arc = lastPath();
  ASSERT_TRUE(arc);
  const Rect b = arc->getPath()->bounds();
  // Round past the left and on below the centre line; curves stand for the
  // circle within a few hundredths.
  EXPECT_NEAR(b.minX(), 50, 0.02);
  // At 192 degrees the arc ends near y = 89.8; the short way round would not have reached the top
  // at 150.
  EXPECT_LT(b.minY(), 90);
  EXPECT_NEAR(b.maxY(), 150, 0.02);
}

TEST_F(ArcToolTest, TheAngleConstraintRoundsTheCreatedArcButNotThePreview)
{
  context().setConstrainAngle(true);
  context().setConstrainAngleIncrement(15 * std::numbers::pi / 180);
  struct Case {
    double sweep;
    double created;
  };
  // With steps of 15 degrees the turning point between 30 and 45 is 37.5, so 37 rounds down and 38
  // rounds up.
  for (const Case& c : {Case{37, 30}, Case{38, 45}}) {
    SCOPED_TRACE(c.sweep);
    startArc();
    const double a = c.sweep * std::numbers::pi / 180;
    moveTo({100 + 50 * std::cos(a), 100 + 50 * std::sin(a)});
    EXPECT_NEAR(angles.back(), a, 1e-6);
    click({0, 0});
    // The click posts the angle once more, now rounded, so that listeners show the arc that was
    // created.
    EXPECT_NEAR(angles.back(), c.created * std::numbers::pi / 180, 1e-6);
    std::shared_ptr<PVPathGraphic> arc = lastPath();
    ASSERT_TRUE(arc);
    const double e = c.created * std::numbers::pi / 180;
    expectNear(arc->getPath()->currentPoint(), {100 + 50 * std::cos(e), 100 + 50 * std::sin(e)}, 1e-6);
  }
}

TEST_F(ArcToolTest, AClickBeforeAnySweepOrAToolSwitchMidSweepCreatesNothingAndLeavesNoGuides)
{
  // An arc before leaves its end angle behind; the next must not reuse it.
  startArc();
  moveTo({100, 150});
  click({100, 150});
  ASSERT_EQ(created().size(), 1u);
  document.undo->undo();
  // Has to follow the undo, which needs the recorded step. It empties the history so that the
  // final canUndo check speaks for the later gestures alone.
  document.undo->removeAllActions();
  const QImage before = screen();
  startArc();
  // No move came between release and click, so there is no sweep; the 90 degrees of the earlier
  // arc must not be used in its place.
  click({150, 100});
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(static_cast<PVArcTool*>(tool())->toolState(), PVArcTool::WaitingForCenter);
  EXPECT_EQ(differingPixels(before, screen()), 0);

  startArc();
  moveTo({100, 150});
  // Confirms that guides are on screen before the switch is expected to remove them.
  EXPECT_GT(differingPixels(before, screen()), 0);
  useTool(2);
  EXPECT_EQ(differingPixels(before, screen()), 0);
  EXPECT_TRUE(created().empty());
  EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(ArcToolTest, TheAngleIsResetWhenTheToolBeginsAndAtEachCentreAndARadiusReleaseAtTheCentreWaits)
{
  EXPECT_EQ(angles, std::vector<double>{0.0});
  down({100, 100});
  EXPECT_EQ(angles, (std::vector<double>{0.0, 0.0}));
  up({100, 100});
  // A release on the centre gives no radius, so the tool stays in this step; a further drag and
  // release finish it without a second press.
  EXPECT_EQ(static_cast<PVArcTool*>(tool())->toolState(), PVArcTool::DraggingRadius);
  dragTo({150, 100});
  up({150, 100});
  EXPECT_EQ(static_cast<PVArcTool*>(tool())->toolState(), PVArcTool::Sweeping);
}
