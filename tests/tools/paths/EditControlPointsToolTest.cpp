// The edit control points tool: vertices with their handles and the snap
// at the release, handles with and without "keep join angle", straight
// segments moved parallel, curves bent through the grabbed point, and the
// bending's fallbacks on degenerate curves.

#include "tools/paths/PathToolFixtures.h"

#include "tools/paths/PVEditControlPointsTool.h"

#include "canvas/engine/PVCursors.h"

#include "geometry/PathHitTesting.h"

#include <limits>

using platform::BezierPath;
using platform::Point;
using namespace pellmark::testing;

namespace {

// The point of a cubic curve at t, from the four weights that add up to 1; t = 0 gives p0 and t =
// 1 gives p3. The tests use it to check the tool's results by a separate calculation.
Point bezierAt(Point p0, Point p1, Point p2, Point p3, double t)
{
  const double s = 1 - t;
  const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Point plus(Point p, Point v)
{
  return {p.x + v.x, p.y + v.y};
}

}  // namespace

class EditControlPointsToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    useTool(29);
  }
  // The context is handed the address of info, which is why info is a member and lasts through the
  // whole test.
  void keepJoinAngle(bool on)
  {
    info[PVToolInfoKeepJoinAngle] = on;
    context().setToolInfo(&info);
  }
  PVToolInfo info;
};

TEST_F(EditControlPointsToolTest, HoveringShowsWhatAPressWouldGrab)
{
  addPath(pathOf({M(50, 50), C({50, 150}, {150, 150}, {150, 50}), L(250, 50)}));
  struct Row {
    Point at;
    platform::gui::Cursor cursor;
  };
  // Makes sure the cursor carries an image of its own, so a plain arrow cannot pass for it in the
  // rows below.
  ASSERT_EQ(PVCursors::grabbedCurveCursor().shape(), Qt::BitmapCursor);
  // The points lie near the vertex (150, 50), near the handle (50, 150), near the line at (200,
  // 50), and well away from the path. Vertices and handles share one cursor.
  for (const Row& row :
       {Row{{151, 52}, PVCursors::grabbedCornerCursor()}, Row{{52, 148}, PVCursors::grabbedCornerCursor()},
        Row{{200, 53}, PVCursors::grabbedCurveCursor()}, Row{{200, 120}, platform::gui::Cursor::arrowCursor()}}) {
    SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.y);
    hover(row.at);
    EXPECT_TRUE(canvas->currentCursor().isSameAs(row.cursor));
  }
}

TEST_F(EditControlPointsToolTest, AVertexFollowsThePointerWithItsHandlesAndLandsOnTheSnappedPoint)
{
  auto path = addPath(pathOf({M(50, 50), C({80, 50}, {120, 80}, {150, 80}), C({180, 80}, {200, 60}, {230, 50})}));
  // The pointer ends at (173, 117), which the grid of 10 turns into (170, 120), a move of (20,
  // 40). The vertex's own handles take the same snapped move: (120, 80) goes to (140, 120) and
  // (180, 80) to (200, 120).
  useGrid(10);
  down({150, 80});
  dragTo({173, 117});
  // While dragging, the working path follows the pointer itself.
  up({173, 117});
  // (23, 37) raw; the release puts the vertex on the grid at (170, 120).
  EXPECT_TRUE(sameElements(
      pathOfGraphic(path),
      pathOf({M(50, 50), C({80, 50}, {140, 120}, {170, 120}), C({200, 120}, {200, 60}, {230, 50})}), 1e-6));
  EXPECT_EQ(lastStepName(), "Edit Control Point");
}

TEST_F(EditControlPointsToolTest, TheStartOfAClosedPathMovesWithTheLastVertexLyingOnIt)
{
  auto path = addPath(
      pathOf({M(50, 50), C({70, 20}, {130, 20}, {150, 50}), L(150, 150), C({120, 190}, {40, 120}, {50, 50}), Z()}));
  // A move of (10, -10) for four points: the start, its outgoing handle (70, 20), the last vertex
  // and its incoming handle (40, 120). If the last vertex stayed behind, the closing element would
  // draw an extra side from it to the new start.
  dragGesture({50, 50}, {60, 40});
  EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(60, 40), C({80, 10}, {130, 20}, {150, 50}), L(150, 150),
                                                        C({120, 190}, {50, 110}, {60, 40}), Z()})));
}

TEST_F(EditControlPointsToolTest, KeepJoinAngleTurnsTheOppositeHandleByTheSameAngle)
{
  // A smooth vertex at (150, 50): its incoming handle 30 to the left, its
  // outgoing one 40 to the right. The incoming one is turned a quarter
  // clockwise, to straight up.
  const BezierPath before = pathOf({M(50, 50), C({70, 50}, {120, 50}, {150, 50}), C({190, 50}, {230, 80}, {250, 80})});
  struct Row {
    const char* option;
    // Three states, as the absent option is tested by giving the context no tool info.
    std::optional<bool> keep;
    Point outgoing;
  };
  // The incoming handle goes from (-30, 0) to (0, 30) relative to the vertex. The same quarter
  // turn takes the outgoing one from (40, 0) to (0, -40), which is (150, 10): it keeps its own
  // length of 40 and does not take over the other's.
  for (const Row& row : {Row{"on", true, {150, 10}}, Row{"off", false, {190, 50}},
                         Row{"absent reads as off", std::nullopt, {190, 50}}}) {
    SCOPED_TRACE(row.option);
    if (row.keep)
      keepJoinAngle(*row.keep);
    else
      context().setToolInfo(nullptr);
    selection->clearList();
    auto path = addPath(before);
    press({120, 50});
    // On the way the handle is at (-10, 10) from the vertex, halfway through the turn and shorter.
    // The final angle must not depend on this stop.
    drag({140, 60});
    drag({150, 80});
    release({150, 80});
    EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(50, 50), C({70, 50}, {150, 80}, {150, 50}),
                                                          C(row.outgoing, {230, 80}, {250, 80})})));
  }
}

TEST_F(EditControlPointsToolTest, AStraightSegmentMovesParallelAndTheNeighbouringCurvesKeepTheirHandles)
{
  auto path = addPath(
      pathOf({M(50, 50), C({60, 100}, {100, 110}, {120, 100}), L(220, 100), C({240, 90}, {260, 60}, {280, 50})}));
  // The move (10, 30) is applied to both ends of the line. The handles (100, 110) and (240, 90)
  // stay where they are, unlike in a drag of the vertex itself, which takes its handles along.
  dragGesture({170, 100}, {180, 130});
  EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(50, 50), C({60, 100}, {100, 110}, {130, 130}), L(230, 130),
                                                        C({240, 90}, {260, 60}, {280, 50})})));
}

TEST_F(EditControlPointsToolTest, TheClosingSegmentOfTheSecondSubpathMovesThatSubpathsStart)
{
  auto path = addPath(pathOf({M(50, 50), L(150, 50), L(150, 100), Z(), M(200, 50), L(300, 50), L(300, 150), Z()}));
  // The grabbed point is the middle of the side from (300, 150) back to (200, 50), which only the
  // second closing element draws. Its far end is the latest move before it, so that move goes to
  // (210, 40) and the first element of the path stays.
  dragGesture({250, 100}, {260, 90});
  EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(50, 50), L(150, 50), L(150, 100), Z(), M(210, 40), L(300, 50),
                                                        L(310, 140), Z()})));
}

TEST_F(EditControlPointsToolTest, BendingPutsTheGrabbedPointOfTheCurveOnThePointer)
{
  const Point p0{50, 50}, c0{60, 180}, c1{240, 150}, p3{250, 50};
  const BezierPath original = pathOf({M(p0.x, p0.y), C(c0, c1, p3)});
  auto path = addPath(original);
  for (double t : {0.3, 0.55, 0.8}) {
    SCOPED_TRACE(t);
    // Puts back the unbent curve, so each t is tested on the same shape.
    path->setPath(original);
    const Point grabbed = bezierAt(p0, c0, c1, p3, t);
    int segment = 0;
    Point nearest;
    double tNearest = 0;
    // The search may find a parameter slightly off t, so the bent curve is later evaluated at
    // tNearest, and the pointer is set off from the point found there.
    ASSERT_TRUE(nearestPointOnPathTo(original, grabbed, 5, false, 0, segment, nearest, tNearest));
    const Point pointer = plus(nearest, {7, -12});
    press(grabbed);
    drag(pointer);
    release(pointer);
    const auto bent = pathOfGraphic(path).element(1);
    const Point onCurve = bezierAt(p0, bent.points[0], bent.points[1], bent.points[2], tNearest);
    EXPECT_NEAR(onCurve.x, pointer.x, 1e-9);
    EXPECT_NEAR(onCurve.y, pointer.y, 1e-9);
    // Both handles only lengthened or shortened along their own lines.
    EXPECT_NEAR(bent.points[0].x, p0.x + (c0.x - p0.x) * (bent.points[0].y - p0.y) / (c0.y - p0.y), 1e-9);
    // A cross product, which is zero while the handle stays on its line through p3. It multiplies
    // two lengths, hence the looser tolerance.
    EXPECT_NEAR((bent.points[1].x - p3.x) * (c1.y - p3.y), (bent.points[1].y - p3.y) * (c1.x - p3.x), 1e-6);
  }
}

TEST_F(EditControlPointsToolTest, ParallelHandlesShareTheBendByWhereTheCurveIsGrabbed)
{
  // Both handles point straight up: no exact solution.
  const Point p0{50, 50}, c0{50, 150}, c1{250, 150}, p3{250, 50};
  // Sliding either handle along its line changes y alone, so the two handle lengths cannot be
  // solved for from the pointer's x and y.
  const BezierPath original = pathOf({M(p0.x, p0.y), C(c0, c1, p3)});
  struct Row {
    double t;
    bool firstMoves;
    bool secondMoves;
  };
  for (const Row& row : {Row{0.05, true, false}, Row{0.95, false, true}}) {
    SCOPED_TRACE(row.t);
    selection->clearList();
    auto path = addPath(original);
    const Point grabbed = bezierAt(p0, c0, c1, p3, row.t);
    // The drag is straight down, along the handles. Near the start the first handle takes the bend
    // alone, near the end the second does.
    dragGesture(grabbed, plus(grabbed, {0, 4}));
    const auto bent = pathOfGraphic(path).element(1);
    EXPECT_EQ(bent.points[0] != c0, row.firstMoves);
    EXPECT_EQ(bent.points[1] != c1, row.secondMoves);
    EXPECT_EQ(bent.points[2], p3);
    EXPECT_EQ(bent.points[0].x, c0.x);
    EXPECT_EQ(bent.points[1].x, c1.x);
  }
}

TEST_F(EditControlPointsToolTest, ACurveWithItsHandlesOnItsEndsCannotBeBent)
{
  const BezierPath flat = pathOf({M(50, 50), C({50, 50}, {250, 50}, {250, 50})});
  auto path = addPath(flat);
  // The handles have zero length, so there is no line along which to slide them, and a drag of 40
  // units from the middle changes nothing.
  dragGesture({150, 50}, {150, 90});
  EXPECT_TRUE(sameElements(pathOfGraphic(path), flat));
}

TEST_F(EditControlPointsToolTest, DegenerateCurvesBendToFiniteHandlesOnly)
{
  // Near the top of the range of a double: its square overflows to infinity, and a difference of
  // two infinities is not a number.
  const double huge = 1e300;
  struct Row {
    const char* curve;
    Point p0, c0, c1, p3;
    double t;
    Point d;
  };
  // Among the small values, 1e-160 squared is about 1e-320, still just above zero, while 1e-300
  // squared underflows to zero, so a denominator built from such products can be tiny or vanish.
  const Row rows[] = {
      {"all four points on one", {10, 10}, {10, 10}, {10, 10}, {10, 10}, 0.5, {5, 5}},
      {"handles on the ends, near the start", {0, 0}, {0, 0}, {100, 0}, {100, 0}, 0.05, {3, 4}},
      {"parallel handles in the middle", {0, 0}, {0, 100}, {100, 100}, {100, 0}, 0.5, {0, 10}},
      {"opposite handles cancelling in the middle", {0, 0}, {10, -10}, {100, 0}, {110, -10}, 0.5, {1, 2}},
      {"a denominator barely off zero", {0, 0}, {1e-160, 0}, {0, 0}, {1e-160, 0}, 0.5, {1, 1}},
      {"the very ends", {0, 0}, {30, 40}, {70, 40}, {100, 0}, 0, {5, 5}},
      {"the very end", {0, 0}, {30, 40}, {70, 40}, {100, 0}, 1, {5, 5}},
      {"a huge pointer move", {0, 0}, {0, 1e-3}, {100, 1e-3}, {100, 0}, 0.5, {huge, -huge}},
      {"a tiny denominator and a huge move", {0, 0}, {1e-300, 0}, {100, 0}, {100, 0}, 0.5, {huge, huge}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.curve);
    // Called directly with a parameter and a move, so that the extreme rows need no pointer
    // events. The results are checked for being finite, not for their place.
    const auto handles = PVEditControlPointsTool::bentHandles(row.p0, row.c0, row.c1, row.p3, row.t, row.d);
    for (const Point& p : handles) {
      EXPECT_TRUE(std::isfinite(p.x));
      EXPECT_TRUE(std::isfinite(p.y));
    }
  }

  // Through the tool: a curve whose handles sit on its ends, dragged far.
  auto path = addPath(pathOf({M(50, 50), C({50, 50}, {150, 50.001}, {150, 50.001})}));
  dragGesture({100, 50}, {100, 4000});
  EXPECT_TRUE(allFinite(pathOfGraphic(path)));
}

TEST_F(EditControlPointsToolTest, AClickOnAVertexAHandleOrASegmentRecordsNothing)
{
  auto path = addPath(pathOf({M(50, 50), C({50, 150}, {150, 150}, {150, 50}), L(250, 50)}));
  // A vertex, a handle and a line in turn. A press and release without a move must not leave an
  // empty step or announce a change.
  for (Point at : {Point{150, 50}, Point{50, 150}, Point{200, 50}})
    click(at);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(path->isSelected());
  EXPECT_TRUE(heard.empty());
}

TEST_F(EditControlPointsToolTest, ALoneMoveWithNoSegmentIsNotMovableAndItsPressTakesNothing)
{
  // The first move is followed at once by another, so no segment starts or ends at (50, 50).
  const BezierPath stray = pathOf({M(50, 50), M(100, 100), L(200, 100)});
  auto path = addPath(stray);
  dragGesture({50, 50}, {80, 20});
  EXPECT_TRUE(sameElements(pathOfGraphic(path), stray));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(path->isSelected());
  // The rest of the path still edits as usual.
  dragGesture({200, 100}, {210, 120});
  // The drag moved the end of the line by (10, 20) and left the stray move where it was.
  EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(50, 50), M(100, 100), L(210, 120)})));
}
