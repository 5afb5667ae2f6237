// The pen's edits while it builds: what a press grabs, how vertices and
// handles move (with snapping, with "keep join angle"), how grabbing an end
// finishes or closes the path, and that undo and redo of an edit give back
// exactly the positions before and after it.

#include "tools/pen/PenToolFixtures.h"

#include "geometry/VectorFunctions.h"

#include <tuple>

namespace pellmark::testing {
namespace {

using platform::Point;
using State = PVBezierPathTool::State;

Point plus(Point a, Point b)
{
  return {a.x + b.x, a.y + b.y};
}

// Allows 1e-9 per coordinate, for positions that went through an addition or a rotation. Where a
// test expects the exact stored value, it compares with EXPECT_EQ instead.
void expectNear(Point got, Point expected)
{
  EXPECT_NEAR(got.x, expected.x, 1e-9);
  EXPECT_NEAR(got.y, expected.y, 1e-9);
}

// Adds to the fixture a half-built curve, undo and redo, a fresh start for table cases and a
// snapping grid. The fixture starts with smooth join and keep join angle on, and the expected
// handle positions depend on both.
class PenToolEditTest : public PenToolTest {
public:
  // A curve from (100, 100) to the vertex (200, 100), its second handle at
  // (180, 160), then the next curve started with C0 at `c0` (pending).
  void curveThenPendingC0(Point c0)
  {
    nextSegment(1);
    click({100, 100});
    curve({120, 150}, {180, 160}, {200, 100});
    // Pressed away from the vertex and dragged into place: a press near the
    // vertex would grab it.
    press({c0.x + 30, c0.y}, c0);
  }
  void undo()
  {
    // The undo runs in a run loop event of its own, as the gestures do, so it is not mixed with
    // the step before it. A failing ASSERT here leaves this helper but not the calling test, which
    // goes on and reports its own mismatches.
    platform::EventScope scope;
    ASSERT_TRUE(history().undo());
  }
  void redo()
  {
    platform::EventScope scope;
    ASSERT_TRUE(history().redo());
  }
  void restart()
  {
    // Type 31 is the pen, as in the fixture's SetUp. Going through another tool first makes the
    // pen start afresh, so the next table case does not continue this one's path. pen() looks the
    // tool up again at each call, so the switch leaves no stale pointer behind.
    chooseTool(2);
    chooseTool(31);
  }
  void useGrid(double spacing, bool on)
  {
    // With one subdivision the snap points lie a full spacing apart. At spacing 10 the tests
    // expect (203, 97) to go to (200, 100).
    PVGrid& grid = *document->grid();
    grid.setHorizontalSpacing(spacing);
    grid.setSnapSubdivisions(1);
    grid.setSnapToGrid(on);
  }
};

TEST_F(PenToolEditTest, APressNearThePendingFirstHandleGrabsItBeforeTheVertexItLiesBy)
{
  struct Case {
    const char* name;
    Point press;
    State grabbed;
  };
  // C0 lies 4 pixels right of the vertex (200, 100).
  const Case cases[] = {
      {"2 pixels from C0, 2 from the vertex", {202, 100}, State::MovingPendingFirstHandle},
      {"3 pixels from C0, 1 from the vertex", {201, 100}, State::MovingVertex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    curveThenPendingC0({204, 100});
    ASSERT_EQ(pen()->toolState(), State::PlacingSecondHandle);
    down(c.press);
    // Checked between press and release, because the Moving states last only while the button is
    // down.
    EXPECT_EQ(pen()->toolState(), c.grabbed);
    up(c.press);
    restart();
  }
}

TEST_F(PenToolEditTest, DraggingTheLastVertexCarriesItsHandleThePendingHandleAndTheSegmentEnd)
{
  curveThenPendingC0({240, 110});
  // Both positions are read before the drag, since the drag changes them. C0 is (240, 110) here,
  // so moving the vertex by (10, 20) must put it at (250, 130).
  const Point handle = point(1, 1);
  const Point c0 = pen()->interiorCP0();
  press({200, 100}, {210, 120});
  const Point by{10, 20};
  EXPECT_EQ(endOf(1), Point(210, 120));
  expectNear(point(1, 1), plus(handle, by));
  expectNear(pen()->interiorCP0(), plus(c0, by));
  EXPECT_EQ(pen()->previousSegmentEnd(), Point(210, 120));
  EXPECT_EQ(pen()->toolState(), State::PlacingSecondHandle);
  // These two clicks place the second handle and the end of the pending curve. That writes the
  // pending C0 into element 2, which shows that the moved handle is what the path receives and not
  // just what the pen reports.
  click({300, 200});
  click({350, 100});
  ASSERT_EQ(elements(), 3);
  EXPECT_EQ(endOf(1), Point(210, 120)) << "the next curve starts where the vertex went";
  expectNear(point(2, 0), plus(c0, by));
}

TEST_F(PenToolEditTest, AVertexGrabbedOffCentreKeepsItsOffsetUnlessSnappingPutsItOnTheSnappedPoint)
{
  struct Case {
    const char* name;
    bool snapping;
    Point whileDragged;
    Point released;
  };
  // The press is 4 to the right of the vertex, so a drag to (234, 121) puts the vertex at (230,
  // 121). Snapping acts at the release: (234, 121) snaps to (230, 120) and the vertex lands
  // exactly there. Subtracting the offset as well would give (226, 120).
  const Case cases[] = {
      {"no snapping", false, {230, 121}, {230, 121}},
      {"grid snapping", true, {230, 121}, {230, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useGrid(10, false);
    nextSegment(0);
    click({100, 100});
    click({200, 100});
    click({300, 150});
    useGrid(10, c.snapping);
    down({204, 100});  // 4 pixels right of the vertex
    ASSERT_EQ(pen()->toolState(), State::MovingVertex);
    dragTo({234, 121});
    EXPECT_EQ(endOf(1), c.whileDragged);
    up({234, 121});
    EXPECT_EQ(endOf(1), c.released);
    useGrid(10, false);
    restart();
  }
}

TEST_F(PenToolEditTest, AClickOnAnInnerVertexWithSnappingMovesItOntoTheSnappedClickAsOneStep)
{
  // The grid is off while the path is built so that the inner vertex can stand off the grid at
  // (203, 97). Turned on before the last click, it gives that click somewhere to move the vertex,
  // although the mouse never drags.
  useGrid(10, false);
  nextSegment(0);
  click({100, 100});
  click({203, 97});
  click({300, 150});
  const std::size_t steps = history().undoStepCount();
  useGrid(10, true);
  click({203, 97});
  EXPECT_EQ(endOf(1), Point(200, 100));
  EXPECT_EQ(history().undoStepCount(), steps + 1);
  EXPECT_EQ(history().undoActionName(), "Edit Control Point");
  EXPECT_EQ(pen()->toolState(), State::SegmentDone);
  useGrid(10, false);
}

TEST_F(PenToolEditTest, AClickOnAnEndVertexFinishesThePathButNotOnItsOnlyPoint)
{
  struct Case {
    const char* name;
    bool withSegments;
    Point clicked;
    bool finishes;
  };
  const Case cases[] = {
      {"the first point", true, {100, 100}, true},
      {"the last point", true, {300, 150}, true},
      {"the only point", false, {100, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Paths finished by earlier cases stay in the document, so the count is compared with its
    // value at the start of the case, not with zero.
    const std::size_t made = created().size();
    nextSegment(0);
    click({100, 100});
    if (c.withSegments) {
      click({200, 100});
      click({300, 150});
    }
    const State before = pen()->toolState();
    const std::size_t steps = history().undoStepCount();
    click(c.clicked);
    if (c.finishes) {
      EXPECT_EQ(pen()->toolState(), State::NoPath);
      ASSERT_EQ(created().size(), made + 1);
      // Three elements are the start and two lines, so the finishing click added no vertex of its
      // own.
      EXPECT_EQ(created().back()->getPath()->elementCount(), 3) << "finished unchanged";
    } else {
      EXPECT_EQ(pen()->toolState(), before);
      EXPECT_EQ(created().size(), made);
      // The click on the only point finishes nothing and leaves the state as it was, yet it still
      // records one undo step.
      EXPECT_EQ(history().undoStepCount(), steps + 1);
    }
    restart();
  }
}

TEST_F(PenToolEditTest, InClosedModeDraggingOneEndOntoTheOtherClosesThePathAtTheTarget)
{
  struct Case {
    const char* name;
    bool closed;
    Point grabbed;
    Point dropped;
    bool closes;
    Point firstAfter;
    Point lastAfter;
  };
  const Point a{100, 100};
  const Point c{200, 200};
  // The drops land 2 right and 1 below or above the target by number, (202, 201) for (200, 200),
  // so a closed path with both ends exactly on the target shows that the drop point itself was not
  // used.
  const Case cases[] = {
      {"the first point onto the last", true, a, {202, 201}, true, c, c},
      {"the last point onto the first", true, c, {102, 101}, true, a, a},
      {"open mode: an ordinary move", false, a, {202, 201}, false, {202, 201}, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    context().setClosed(k.closed);
    const std::size_t made = created().size();
    nextSegment(0);
    click(a);
    click({200, 100});
    click(c);
    press(k.grabbed, k.dropped);
    if (k.closes) {
      EXPECT_EQ(pen()->toolState(), State::NoPath);
      ASSERT_EQ(created().size(), made + 1);
      // The pen is back in NoPath, so the finished path is read from the created graphic; path()
      // would dereference the pen's current path.
      const platform::BezierPath& p = *created().back()->getPath();
      EXPECT_TRUE(created().back()->isClosed());
      EXPECT_EQ(getEndControlPointAtIndex(p, 0), k.firstAfter);
      EXPECT_EQ(getEndControlPointAtIndex(p, 2), k.lastAfter);
    } else {
      EXPECT_EQ(pen()->toolState(), State::SegmentDone);
      EXPECT_EQ(created().size(), made);
      EXPECT_EQ(endOf(0), k.firstAfter);
      EXPECT_EQ(endOf(2), k.lastAfter);
    }
    restart();
  }
}

TEST_F(PenToolEditTest, KeepJoinAngleTurnsTheOppositeHandleByTheSameAngle)
{
  // Two curves joined at (200, 100); the second's first handle at (230, 60)
  // is turned a quarter turn to (240, 130).
  const Point v{200, 100};
  struct Case {
    const char* name;
    bool keep;
    bool lineBefore;
  };
  // From the vertex, the dragged handle goes from (30, -40) to (40, 30): a quarter turn at the
  // unchanged length of 50. The opposite handle must make the same turn and keep its own length.
  const Case cases[] = {
      {"kept: the opposite handle turns", true, false},
      {"not kept: it stays", false, false},
      {"a line on the other side: nothing turns", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    option(PVToolInfoKeepJoinAngle, c.keep);
    nextSegment(c.lineBefore ? 0 : 1);
    click({100, 100});
    if (c.lineBefore)
      line(v);
    else
      curve({120, 150}, {180, 160}, v);
    curve({230, 60}, {280, 60}, {300, 100});
    // A copy, because path() returns a reference to the path that the press is about to change.
    const platform::BezierPath before = path();
    // A line has no handle to read, so that case gets a placeholder, which its branch below does
    // not use.
    const Point opposite = c.lineBefore ? Point{} : point(1, 1);
    press({230, 60}, {240, 130});
    EXPECT_EQ(point(2, 0), Point(240, 130));
    if (c.lineBefore) {
      EXPECT_EQ(endOf(1), v);
      EXPECT_EQ(endOf(0), Point(100, 100));
    } else if (c.keep) {
      expectNear(point(1, 1), rotatePointAbout(opposite, v, 1, 0));
      EXPECT_NEAR(distanceBetweenPoints(point(1, 1), v), distanceBetweenPoints(opposite, v), 1e-9);
    } else {
      EXPECT_EQ(point(1, 1), opposite);
    }
    // One undo must bring back both handles, since the turn of the opposite one belongs to the
    // same gesture.
    undo();
    EXPECT_EQ(path(), before);
    restart();
  }
}

TEST_F(PenToolEditTest, TheLastCurvesSecondHandleTurnsThePendingFirstHandle)
{
  curveThenPendingC0({240, 100});
  const Point v{200, 100};
  const Point handle = point(1, 1);  // mirrored opposite C0
  const Point c0 = pen()->interiorCP0();
  // A quarter turn of the handle about the vertex.
  const Point turned = rotatePointAbout(handle, v, 1, 0);
  // The reverse of dragging C0: the handle already in the path is dragged, and the pending one,
  // held by the pen, follows. C0 goes from (240, 100) to (200, 140).
  press(handle, turned);
  expectNear(pen()->interiorCP0(), rotatePointAbout(c0, v, 1, 0));
  EXPECT_EQ(pen()->toolState(), State::PlacingSecondHandle);
  undo();
  EXPECT_EQ(pen()->interiorCP0(), c0);
  expectNear(point(1, 1), handle);
}

TEST_F(PenToolEditTest, DraggingThePendingHandleOfAOneCurvePathTurnsTheCurveAndOneUndoRestoresBoth)
{
  curveThenPendingC0({240, 100});
  ASSERT_EQ(elements(), 2);
  const Point v{200, 100};
  const Point handle = point(1, 1);
  const std::size_t steps = history().undoStepCount();
  press({240, 100}, {200, 140});
  EXPECT_EQ(pen()->interiorCP0(), Point(200, 140));
  expectNear(point(1, 1), rotatePointAbout(handle, v, 1, 0));
  // The gesture changes a point held by the pen and a point in the path, but both must go into a
  // single step.
  EXPECT_EQ(history().undoStepCount(), steps + 1);
  undo();
  EXPECT_EQ(pen()->interiorCP0(), Point(240, 100));
  EXPECT_EQ(point(1, 1), handle);
  EXPECT_EQ(pen()->toolState(), State::PlacingSecondHandle);
  EXPECT_EQ(pen()->drawCurrentInteriorCP(), 1);
}

TEST_F(PenToolEditTest, UndoOfAnEditLeavesTheBuildingStateAlone)
{
  curveThenPendingC0({240, 110});
  click({280, 40});
  ASSERT_EQ(pen()->toolState(), State::PlacingCurveEnd);
  press({200, 100}, {190, 90});
  undo();
  EXPECT_EQ(pen()->toolState(), State::PlacingCurveEnd);
  // The value goes with the state: 1 while the second handle is awaited, 2 while the curve's end
  // is. An undo that reset either would make the next click place the wrong point.
  EXPECT_EQ(pen()->drawCurrentInteriorCP(), 2);
  EXPECT_EQ(endOf(1), Point(200, 100));
  click({320, 100});
  EXPECT_EQ(elements(), 3) << "the press places the curve being built";
}

TEST_F(PenToolEditTest, ClosingOntoALineKeepsTheFirstCurvesHandleWhereItWas)
{
  // A curve, then a line, then a curve started: dragging the line's end
  // onto the first point closes there; a line has no handle to smooth
  // against, so the first curve's handle stays.
  context().setClosed(true);
  nextSegment(1);
  click({100, 100});
  curve({100, 160}, {200, 160}, {200, 100});
  line({200, 40});
  nextSegment(1);
  press({260, 40}, {270, 40});
  ASSERT_EQ(pen()->toolState(), State::PlacingSecondHandle);
  // Read before the closing drag, while the pen still has a path. The check at the end calls
  // getControlPointNumber directly, which takes the control point number before the element index,
  // the other way round from point().
  const Point handle = point(1, 0);
  press({200, 40}, {101, 101});
  ASSERT_EQ(created().size(), 1u);
  const platform::BezierPath& made = *created().back()->getPath();
  EXPECT_EQ(getEndControlPointAtIndex(made, 2), Point(100, 100));
  EXPECT_EQ(getControlPointNumber(made, 0, 1), handle);
}

TEST_F(PenToolEditTest, APressAfterAnEditWhoseReleaseNeverCameGoesOnBuilding)
{
  nextSegment(0);
  click({100, 100});
  click({200, 100});
  down({200, 100});  // grabs the last point; the release is lost
  ASSERT_EQ(pen()->toolState(), State::MovingVertex);
  // The new press must drop the unfinished move and place a point. The three elements are the
  // start, (200, 100) and (300, 150).
  click({300, 150});
  EXPECT_EQ(pen()->toolState(), State::SegmentDone);
  EXPECT_EQ(elements(), 3);
}

// What undo and redo must give back, all of it.
using Snapshot = std::tuple<platform::BezierPath, Point, Point, Point, Point>;

TEST_F(PenToolEditTest, UndoAndRedoOfEditsGiveExactlyThePositionsBeforeAndAfter)
{
  // Returns copies, so later edits cannot alter a snapshot. The four points are held by the pen
  // outside the path, so comparing paths alone would miss them.
  const auto snapshot = [this] {
    return Snapshot{path(), pen()->interiorCP0(), pen()->interiorCP1(), pen()->previousSegmentEnd(),
                    pen()->firstPoint()};
  };
  curveThenPendingC0({240, 100});
  click({280, 40});
  ASSERT_EQ(pen()->toolState(), State::PlacingCurveEnd);

  struct Edit {
    const char* name;
    std::function<void()> gesture;
  };
  // The edits run in order on one path, each starting from what the previous redo left. Most
  // presses are slightly off their target, so that restoring the press point would show: the first
  // must undo to (200, 100), not (203, 101).
  const Edit edits[] = {
      {"the last vertex grabbed 3 pixels off, no snapping",
       [this] {
         down({203, 101});
         dragTo({223, 131});
         up({223, 131});
       }},
      {"a handle dragged with the Shift constraint",
       [this] {
         // The constraint is set on the engine rather than through event flags, and would stay on
         // for the later edits if not cleared after the release.
         engine->setConstrainDrag(true);
         down({120, 150});
         dragTo({150, 163});
         up({150, 163});
         engine->setConstrainDrag(false);
         // Left on the 45° line through its vertex, not at the release.
         const Point h = point(1, 0);
         // Measured from the vertex (100, 100), equal x and y mean the 45° line. The unconstrained
         // release would give 50 and 63.
         EXPECT_NEAR(h.x - 100, h.y - 100, 1e-9);
         EXPECT_NE(h, Point(150, 163));
       }},
      {"the pending second handle grabbed 2 pixels off",
       [this] {
         down({282, 41});
         dragTo({300, 60});
         up({300, 60});
       }},
      {"the pending first handle turning the curve",
       [this] {
         // Read from the pen because the first edit carried this handle along with the last
         // vertex, so it is no longer at (240, 100).
         const Point c0 = pen()->interiorCP0();
         down({c0.x + 1, c0.y - 2});
         dragTo({260, 150});
         up({260, 150});
       }},
      {"the first point grabbed 2 pixels off",
       [this] {
         down({102, 98});
         dragTo({90, 80});
         up({90, 80});
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    const Snapshot before = snapshot();
    e.gesture();
    const Snapshot after = snapshot();
    // Without a real change, the undo and redo comparisons below would hold even if neither did
    // anything.
    EXPECT_NE(after, before);
    undo();
    EXPECT_EQ(snapshot(), before);
    redo();
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(pen()->toolState(), State::PlacingCurveEnd);
  }
}

}  // namespace
}  // namespace pellmark::testing
