// The shear tool on a shown canvas: the live shear and the one step its
// release records (the constraint, undo and redo back to the press), the
// factor's limit and the folded angle, moving and snapping the centre, the
// axis following the orientation, the canvas left alone under the preview,
// a shear cut short by the tool's end, and locked graphics.

#include "tools/paths/PathToolFixtures.h"

#include "tools/PVShearTool.h"
#include "tools/ShearTools.h"

#include "canvas/tools/PVMeasuredAngle.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignLayer.h"

#include <cmath>
#include <numbers>

using platform::AffineTransform;
using platform::Point;
using namespace pellmark::testing;

namespace {

constexpr double kShearDegree = std::numbers::pi / 180;
// The selected rectangle spans (100, 100) to (160, 140): its centre, where
// the shear centre starts, is (130, 120).
constexpr Point kShearCenter{130, 120};

class ShearToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    for (auto& [type, factory] : shearToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    commands.lastActions->onXformSelectedObjects = [this](const RecordingActions::XformCall& call) {
      transformWithUndo(call);
    };
    angleObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PVMeasuredAngleeChanged, nullptr, [this](const platform::Notification& n) {
          const double* angle = n.userInfoValue<double>(PVMeasuredAngleKey);
          angles.push_back(angle ? *angle : std::nan(""));
        });
    rectangle = addPath(pathOf({M(100, 100), L(160, 100), L(160, 140), L(100, 140), Z()}));
    useTool(22);
  }
  void TearDown() override
  {
    angleObserver.reset();
    PathToolTest::TearDown();
  }

  // What the command layer's transform does: the immediate transform on
  // the unlocked selection, undo and redo through the backward and forward
  // ones, as one step.
  void transformWithUndo(const RecordingActions::XformCall& call)
  {
    std::vector<std::shared_ptr<PVGraphic>> moving;
    for (const auto& graphic : selection->graphics())
      if (!graphic->lockedOrLayerIsLocked())
        moving.push_back(graphic);
    if (moving.empty())
      return;
    auto area = PVDamageArea::damageArea();
    undoer.beginUndoGroupingWithUndoDamageArea(area);
    undoer.setActionName(call.actionName);
    for (const auto& graphic : moving) {
      graphic->xformMe(call.immediate, call.xformType);
      const AffineTransform forward = call.forward;
      const AffineTransform backward = call.backward;
      const int type = call.xformType;
      undoer.recordUndo([graphic, backward, type] { graphic->xformMe(backward, type); },
                        [graphic, forward, type] { graphic->xformMe(forward, type); });
    }
    selection->setBboxDirty();
    undoer.endUndoGroupingWithRedoDamageArea(area);
  }

  PVShearTool& shearTool() const { return *static_cast<PVShearTool*>(tool()); }
  RecordingActions& actions() const { return *commands.lastActions; }

  // The rectangle's path as a horizontal shear of `k` about the first
  // centre leaves it.
  static platform::BezierPath shearedRectangle(double k)
  {
    const auto at = [k](double x, double y) { return Point{x + k * (y - kShearCenter.y), y}; };
    const Point a = at(100, 100), b = at(160, 100), c = at(160, 140), d = at(100, 140);
    return pathOf({M(a.x, a.y), L(b.x, b.y), L(c.x, c.y), L(d.x, d.y), Z()});
  }
  // Where the pointer pressed at `press` goes to shear by `degrees`.
  static Point pointerFor(double degrees, Point press)
  {
    return {press.x + (press.y - kShearCenter.y) * std::tan(degrees * kShearDegree), press.y};
  }

  std::shared_ptr<PVPathGraphic> rectangle;
  std::vector<double> angles;
  platform::ObserverToken angleObserver;
};

TEST_F(ShearToolTest, ReleaseRecordsTheConstrainedShearAsOneStepThatUndoAndRedoReplay)
{
  context().setConstrainAngle(true);
  context().setConstrainAngleIncrement(15 * kShearDegree);
  const platform::BezierPath atPress = pathOfGraphic(rectangle);
  const platform::Rect boxAtPress = selection->totalBbox();
  const Point pressAt{130, 170};
  press(pressAt);
  for (double degrees : {20.0, -30.0, 60.0, 10.0, 40.0})
    drag(pointerFor(degrees, pressAt));
  // Live, the selection follows the pointer exactly.
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), shearedRectangle(std::tan(40 * kShearDegree))));
  EXPECT_EQ(steps(), 0u);
  release(pointerFor(40, pressAt));

  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), shearedRectangle(1)));
  ASSERT_EQ(actions().xforms.size(), 1u);
  EXPECT_EQ(actions().xforms[0].actionName, "Shear Objects");
  EXPECT_EQ(actions().xforms[0].xformType, kXformShear);
  EXPECT_EQ(actions().xforms[0].additionalDamageRect, boxAtPress);
  EXPECT_EQ(steps(), 1u);
  ASSERT_FALSE(angles.empty());
  EXPECT_NEAR(angles.back(), 45 * kShearDegree, 1e-12);

  document.undo->undo();
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), atPress));
  // Undo redraws the marker and shows no angle.
  EXPECT_EQ(angles.back(), 0);
  document.undo->redo();
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), shearedRectangle(1)));
}

TEST_F(ShearToolTest, FactorStopsAtItsLimitAndAnglesBeyondARightAngleFold)
{
  struct Case {
    const char* name;
    Point press;
    Point pointer;
    double factor;  // of the live shear
    double shown;   // degrees, as posted
  };
  const Case cases[] = {
      {"on the axis, moved right", {60, 120}, {80, 120}, 57, 90},
      {"on the axis, moved left", {60, 120}, {40, 120}, -57, 90},
      {"on the axis, not moved", {60, 120}, {60, 120}, 0, 0},
      // 30 below the centre, 30 right: α = atan2(30, −30) = 135°.
      {"below the axis", {130, 90}, {160, 90}, -1, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::BezierPath atPress = pathOfGraphic(rectangle);
    press(c.press);
    drag(c.pointer);
    EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), shearedRectangle(c.factor), 1e-6));
    ASSERT_FALSE(angles.empty());
    EXPECT_NEAR(std::fabs(angles.back()), c.shown * kShearDegree, 1e-9);
    // Back to the press before the release records nothing.
    drag(c.press);
    EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), atPress));
    release(c.press);
  }
}

TEST_F(ShearToolTest, MarkerDragMovesTheCentreByThePointerAndTheReleaseSnapsIt)
{
  useGrid(20);
  press(kShearCenter);
  EXPECT_EQ(shearTool().toolState(), PVShearTool::kMovingCenter);
  drag({kShearCenter.x + 7.25, kShearCenter.y - 3.5});
  drag({kShearCenter.x + 13.5, kShearCenter.y + 31.25});
  EXPECT_EQ(shearTool().shearCenter(), (Point{143.5, 151.25}));
  up({143.5, 151.25});
  const Point snapped = shearTool().shearCenter();
  EXPECT_NEAR(std::remainder(snapped.x, 20), 0, 1e-9);
  EXPECT_NEAR(std::remainder(snapped.y, 20), 0, 1e-9);
  EXPECT_NEAR(snapped.x, 143.5, 10);
  EXPECT_NEAR(snapped.y, 151.25, 10);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(actions().xforms.empty());
}

TEST_F(ShearToolTest, CentreStartsInTheMiddleOfWhatTheSelectionCoversStrokeAndArrowheadIncluded)
{
  selection->clearList();
  ASSERT_EQ(arrowheads->loadSystemArrowheadsFromText("1\nTriangle 3 m 1.5 0 l -3 2.25 l -3 -2.25\n"), 1);
  PVPathGraphic::Attributes a;
  a.path = pathOf({M(100, 300), L(220, 300)});
  a.strokeColor = platform::Color::deviceRGB(0, 0, 0);
  a.lineWidth = 12;
  a.endArrowName = "Triangle";
  auto arrow = PVPathGraphic::make(a);
  design.creationLayer()->addGraphic(arrow);
  selection->addGraphic(arrow);
  // The arrowhead reaches past the line's end only: the covered box's
  // middle lies right of the line's middle, and the thick stroke below it.
  const platform::Rect covered = selection->bbox();
  ASSERT_GT(covered.maxX() - 220, 100 - covered.minX());
  useTool(22);
  EXPECT_EQ(shearTool().shearCenter(), (Point{covered.midX(), covered.midY()}));
  EXPECT_NE(shearTool().shearCenter().x, 160);
}

TEST_F(ShearToolTest, AxisFollowsTheOrientationAtOnceWithoutChangingTheDefaultLineWidth)
{
  const double defaultWidth = platform::BezierPath::defaultLineWidth();
  // Far from the marker along each axis.
  const Point alongHorizontal{kShearCenter.x + 150, kShearCenter.y};
  const Point alongVertical{kShearCenter.x, kShearCenter.y + 120};
  EXPECT_GT(inkNear(overlay(), alongHorizontal, 1), 0);
  EXPECT_EQ(inkNear(overlay(), alongVertical, 1), 0);
  context().setOrientation(0);
  EXPECT_EQ(inkNear(overlay(), alongHorizontal, 1), 0);
  EXPECT_GT(inkNear(overlay(), alongVertical, 1), 0);
  EXPECT_EQ(platform::BezierPath::defaultLineWidth(), defaultWidth);

  // The next shear runs vertically: y' = y + k (x − 130).
  press({180, 120});
  release({180, 170});
  const double k = 1;  // atan2(50, 50)
  EXPECT_NEAR(pathOfGraphic(rectangle).element(1).points[0].y, 100 + k * 30, 1e-9);
}

TEST_F(ShearToolTest, CanvasKeepsItsPixelsUnderTheTranslucentPreview)
{
  // Whatever the window still had to draw is drawn first.
  window->displayIfNeeded();
  const QImage atPress = screen();
  press({130, 170});
  drag(pointerFor(30, {130, 170}));
  window->displayIfNeeded();
  EXPECT_EQ(differingPixels(screen(), atPress), 0);
  // The sheared upper-right corner shows on the overlay, where the
  // rectangle itself never was.
  const Point corner{160 + 20 * std::tan(30 * kShearDegree), 140};
  EXPECT_GT(inkNear(overlay(), corner, 2), 0);
  release(pointerFor(30, {130, 170}));
}

TEST_F(ShearToolTest, EndingMidShearPutsTheSelectionBackAndRecordsNothing)
{
  const platform::BezierPath atPress = pathOfGraphic(rectangle);
  press({130, 170});
  drag(pointerFor(35, {130, 170}));
  EXPECT_TRUE(shearTool().holdsSelectionEdits());
  useTool(2);
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), atPress));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(actions().xforms.empty());
}

TEST_F(ShearToolTest, LockedGraphicsStayAndNoSelectionRecordsNothing)
{
  rectangle->setLocked(true);
  const platform::BezierPath atPress = pathOfGraphic(rectangle);
  press({130, 170});
  drag(pointerFor(30, {130, 170}));
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), atPress));
  release(pointerFor(30, {130, 170}));
  EXPECT_TRUE(sameElements(pathOfGraphic(rectangle), atPress));
  EXPECT_EQ(steps(), 0u);

  selection->clearList();
  angles.clear();
  press({130, 170});
  drag(pointerFor(30, {130, 170}));
  release(pointerFor(30, {130, 170}));
  EXPECT_EQ(steps(), 0u);
  ASSERT_FALSE(angles.empty());
  EXPECT_NEAR(angles.back(), 30 * kShearDegree, 1e-9);
}

}  // namespace
