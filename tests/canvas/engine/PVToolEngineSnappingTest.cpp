// The tool engine's event record: the Shift constraint, grid, path and
// interesting-point snapping and their precedence, the pressure of moves,
// the cursor readout's updates, and the readout beside the pointer.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/view/PVReadoutSprite.h"

#include "platform/runtime/NotificationCenter.h"

#include <cmath>
#include <functional>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::gui::EventSubtype;
using platform::gui::EventType;
using platform::gui::ShiftKeyMask;

// Each test sends events to the engine and then reads record(), which keeps a point for each
// stage: the Shift constraint, the grid, the path, the interesting points and the final
// snappedPoint. A plain move is enough to see snapping, but the constraint needs a press first, as
// its rays start there.
class PVToolEngineSnappingTest : public ToolEngineTest {
protected:
  void expectPoint(Point actual, Point expected, const std::string& what)
  {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
  }
  void useGrid(double spacing)
  {
    grid.setHorizontalSpacing(spacing);
    // With one subdivision the snap step is the spacing itself: useGrid(10) takes 23.4 to 20.
    grid.setSnapSubdivisions(1);
    grid.setSnapToGrid(true);
  }
  // A horizontal line at y = 100 stroked 20 wide.
  void addWideLine()
  {
    // The stroke covers y 90 to 110, but a path snap goes to the centre line at 100.
    design.creationLayer()->addGraphic(
        PVPathGraphic::make(strokedLine({{20, 100}, {250, 100}}, platform::Color::deviceRGB(0, 0, 1), 20)));
    canvas->display();
  }
};

TEST_F(PVToolEngineSnappingTest, TheConstraintStartsBeyondFivePixelsAndOnlyToolsThatAllowItChangeRaysMidDrag)
{
  struct Case {
    std::uint64_t tool;
    Point second;
  };
  // Both tools take the horizontal ray at {110, 103}. At {103, 110} tool 10 changes to the nearer
  // vertical ray, giving {100, 110}, while tool 9 keeps the horizontal one, giving {103, 100}.
  for (const Case& c : {Case{10, {100, 110}}, Case{9, {103, 100}}}) {
    engine->setTool(c.tool);
    engine->setConstrainDrag(true);
    down({100, 100});
    dragTo({105, 100});
    EXPECT_FALSE(record().isDragConstrained) << c.tool;
    expectPoint(record().dragConstrainedPoint, {105, 100}, "at exactly five pixels");
    dragTo({110, 103});
    EXPECT_TRUE(record().isDragConstrained) << c.tool;
    expectPoint(record().dragConstrainedPoint, {110, 100}, "onto the horizontal ray");
    dragTo({103, 110});
    expectPoint(record().dragConstrainedPoint, c.second, "tool " + std::to_string(c.tool));
    up({103, 110});
  }
}

TEST_F(PVToolEngineSnappingTest, ShiftMidDragRedrawsAtOnceForToolsThatAllowItAndItsReleaseRestoresTheSwitches)
{
  struct Case {
    std::uint64_t tool;
    Point afterShift;
  };
  for (const Case& c : {Case{10, {110, 100}}, Case{9, {110, 103}}}) {
    engine->setTool(c.tool);
    down({100, 100});
    dragTo({110, 103});
    modifiers(ShiftKeyMask);
    EXPECT_TRUE(engine->constrainDrag());
    // The key change itself sends the tool an event, after those of the press and the drag, with
    // no pointer movement. Tool 9 gets one too, but its point stays unconstrained although the
    // switch is on.
    ASSERT_EQ(tool().events.size(), 3u) << c.tool;
    expectPoint(tool().events.back().dragConstrainedPoint, c.afterShift, "tool " + std::to_string(c.tool));
    EXPECT_EQ(document.context->addSelectMode(), c.tool == 10);
    modifiers(0);
    EXPECT_FALSE(engine->constrainDrag());
    EXPECT_FALSE(document.context->addSelectMode());
    ASSERT_EQ(tool().events.size(), 4u);
    expectPoint(tool().events.back().dragConstrainedPoint, {110, 103}, "after the release");
    up({110, 103});
  }
}

TEST_F(PVToolEngineSnappingTest, TheGridPointIsBroughtBackOntoTheDiagonal)
{
  useGrid(10);
  engine->setConstrainDrag(true);
  down({0, 0});
  // Each axis goes to 20, and {20, 20} already lies on the diagonal from the origin, so bringing
  // it back onto the ray leaves it there.
  dragTo({23.4, 23.4});
  expectPoint(record().gridSnappedPoint, {20, 20}, "grid on the diagonal");
  expectPoint(record().snappedPoint, {20, 20}, "final");
  EXPECT_TRUE(record().isGridSnapped);
}

TEST_F(PVToolEngineSnappingTest, PathSnappingReachesTwiceTheWidestLineWhenThatExceedsTenPixels)
{
  addWideLine();
  engine->setSnapToPath(true);
  // The pointer is 14 from the centre line. A width of 8 gives a reach of 16, so it snaps; a width
  // of 2 gives only 4, so the reach is ten pixels and 14 is too far.
  for (auto [maxLineWidth, snaps] : {std::pair{8.0, true}, std::pair{2.0, false}}) {
    document.context->setMaxLineWidth(maxLineWidth);
    auto move = event(EventType::MouseMoved, {120, 114});
    engine->mouseMoved(move);
    EXPECT_EQ(record().isPathSnapped, snaps) << maxLineWidth;
    expectPoint(record().snappedPoint, snaps ? Point{120, 100} : Point{120, 114},
                "max line width " + std::to_string(maxLineWidth));
  }
}

TEST_F(PVToolEngineSnappingTest, AnInterestingPointBeatsAPathPointWhichBeatsTheGrid)
{
  addWideLine();
  useGrid(50);
  engine->setSnapToPath(true);
  engine->setSnapToPoint(true);
  // The pointer at {121, 103} is about 1.4 from the second point and 3.2 from the first, yet the
  // first wins: the order of addition decides, not the distance.
  engine->addInterestingPoint({118, 104});
  engine->addInterestingPoint({122, 104});

  auto move = event(EventType::MouseMoved, {121, 103});
  engine->mouseMoved(move);
  expectPoint(record().gridSnappedPoint, {100, 100}, "grid");
  expectPoint(record().pathSnappedPoint, {121, 100}, "path");
  expectPoint(record().pointSnappedPoint, {118, 104}, "the point added first");
  expectPoint(record().snappedPoint, {118, 104}, "final");

  engine->setSnapToPoint(false);
  engine->mouseMoved(move);
  expectPoint(record().snappedPoint, {121, 100}, "without points");
  engine->setSnapToPath(false);
  engine->mouseMoved(move);
  expectPoint(record().snappedPoint, {100, 100}, "grid only");
}

TEST_F(PVToolEngineSnappingTest, SnapPointsFollowEachDesignChangeAndTheToolsOwnPointsComeAfterThem)
{
  addWideLine();
  engine->setSnapToPoint(true);
  // This reference keeps the line alive while the second edit has it out of the layer, so the
  // third can add the same object back.
  std::shared_ptr<PVGraphic> line = design.creationLayer()->graphics().front();
  auto snapsAt = [&](Point at) {
    auto move = event(EventType::MouseMoved, at);
    engine->mouseMoved(move);
    return record().isPointSnapped;
  };
  ASSERT_TRUE(snapsAt({21, 101}));

  struct Edit {
    const char* what;
    std::function<void()> change;
    std::size_t points;
    Point snaps;
    Point missed;
  };
  // The edits build on each other and must stay in this order: the line put back is still the
  // moved one, so its end is at {20, 130} and the old place near {20, 100} must not snap.
  const Edit edits[] = {
      {"moved down", [&] { line->xformMe(platform::AffineTransform::translation(0, 30), kXformMove); }, 4,
       {21, 131}, {21, 101}},
      {"removed", [&] { design.creationLayer()->removeGraphic(*line); }, 0, {}, {21, 131}},
      {"put back", [&] { design.creationLayer()->addGraphic(line); }, 4, {21, 131}, {21, 101}},
  };
  for (const Edit& edit : edits) {
    edit.change();
    design.creationLayer()->setBboxDirty();
    // What the canvas does after every design change.
    engine->resetInterestingPoints();
    if (edit.points > 0) {
      EXPECT_TRUE(snapsAt(edit.snaps)) << edit.what;
    }
    EXPECT_FALSE(snapsAt(edit.missed)) << edit.what;
    EXPECT_EQ(engine->interestingPoints().size(), edit.points) << edit.what;
  }

  // A point a tool adds right after a change joins the design's points.
  engine->resetInterestingPoints();
  // No move comes between the reset and this call, so the design's four points have to get into
  // the list ahead of the tool's without an event to prompt them.
  engine->addInterestingPoint({24, 134});
  ASSERT_EQ(engine->interestingPoints().size(), 5u);
  expectPoint(engine->interestingPoints().front()->point(), {20, 130}, "the design's first");
  expectPoint(engine->interestingPoints().back()->point(), {24, 134}, "the tool's, last");
}

TEST_F(PVToolEngineSnappingTest, MovesHaveNoPressureEvenFromAPen)
{
  auto move = event(EventType::MouseMoved, {50, 50});
  move.subtype = EventSubtype::TabletPoint;
  // The move carries a pressure of 0.7 but is recorded with 0; the drag after the press keeps its
  // 0.7.
  move.pressure = 0.7;
  engine->mouseMoved(move);
  EXPECT_EQ(record().pressure, 0);
  down({50, 50});
  auto drag = event(EventType::LeftMouseDragged, {60, 50});
  drag.pressure = 0.7;
  engine->mouseDragged(drag);
  EXPECT_EQ(record().pressure, 0.7);
}

TEST_F(PVToolEngineSnappingTest, AMouseUpOnTheStartPointGivesFinitePoints)
{
  useGrid(10);
  engine->setSnapToPoint(true);
  engine->addInterestingPoint({30, 30});
  engine->setConstrainDrag(true);
  // The gesture before leaves a diagonal as the constraint's ray.
  down({0, 0});
  dragTo({40, 40});
  up({40, 40});

  // Press and release coincide, so the drag has no direction, and dividing by its length would
  // give NaN. The start is both a grid point and the interesting point, so each stage has to give
  // {30, 30}.
  down({30, 30});
  up({30, 30});
  for (Point p : {record().dragConstrainedPoint, record().gridSnappedPoint, record().pathSnappedPoint,
                  record().pointSnappedPoint, record().snappedPoint}) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    expectPoint(p, {30, 30}, "on the start point");
  }
}

TEST_F(PVToolEngineSnappingTest, TheOpenCursorReadoutHearsEveryEventWithTheDragSoFar)
{
  std::vector<platform::Notification> heard;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto observer = center.addObserver(PVCursorUpdate, nullptr, [&](const platform::Notification& n) {
    heard.push_back(n);
  });
  down({10, 10});
  // Nothing is posted until PVBeginCursorReadout opens the readout. After PVEndCursorReadout the
  // release goes unheard, which keeps the count at 2.
  EXPECT_TRUE(heard.empty());
  up({10, 10});
  center.post(PVBeginCursorReadout, nullptr);

  down({10, 10});
  dragTo({30, 40});
  ASSERT_EQ(heard.size(), 2u);
  const platform::Notification& last = heard.back();
  EXPECT_EQ(last.object, static_cast<const PVActiveCanvas*>(canvas));
  EXPECT_EQ(std::any_cast<double>(last.userInfo.at("cursorXPosition")), 30);
  EXPECT_EQ(std::any_cast<double>(last.userInfo.at("mouseDownYPosition")), 10);
  // The deltas run from the press to the pointer: 30 - 10 and 40 - 10.
  EXPECT_EQ(std::any_cast<double>(last.userInfo.at("mouseDragXDelta")), 20);
  EXPECT_EQ(std::any_cast<double>(last.userInfo.at("mouseDragYDelta")), 30);
  center.post(PVEndCursorReadout, nullptr);
  up({30, 40});
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PVToolEngineSnappingTest, TheReadoutShowsAndHidesOnlyOnAChangeBesideThePointer)
{
  engine->hideReadoutSprite();
  ASSERT_NE(engine->readoutSprite(), nullptr);
  EXPECT_FALSE(engine->readoutSprite()->isFading());

  engine->readoutSpriteSetText("1.00 in");
  engine->readoutSpriteSetLocation({50, 60});
  engine->showReadoutSprite();
  EXPECT_TRUE(engine->readoutSpriteVisible());
  const Point pointer = canvas->convertPointToView({50, 60}, nullptr);
  // The frame is in window coordinates, so the canvas point is converted first; the sprite then
  // sits 8 further along on each axis.
  EXPECT_EQ(engine->readoutSprite()->frameInWindow().origin, (Point{pointer.x + 8, pointer.y + 8}));

  engine->hideReadoutSprite();
  // Hiding starts a fade, and readoutSpriteVisible() turns false at once, while the sprite is
  // still fading.
  EXPECT_TRUE(engine->readoutSprite()->isFading());
  EXPECT_FALSE(engine->readoutSpriteVisible());
}

}  // namespace
}  // namespace pellmark::testing
