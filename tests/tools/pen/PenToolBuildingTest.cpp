// The pen building a path: every press, drag and release by state and
// segment kind, the smooth join, undo and redo of single points, closing and
// finishing, the commit with its change count, early ends and the drawing
// over the cached canvas.

#include "tools/pen/PenToolFixtures.h"

#include "canvas/engine/PVCursors.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVDesign.h"

#include "geometry/VectorFunctions.h"

#include <QTemporaryDir>

namespace pellmark::testing {
namespace {

using platform::Point;
using State = PVBezierPathTool::State;

// Down, Drag and Up go through the fixture's gesture helpers. The Direct kinds call the tool's
// mouseDragged or mouseUp itself, for a drag or release that no press in the table has begun.
enum class Act { Down, Drag, Up, DirectDrag, DirectUp };

// One event and what must hold right after it. pending is how many handles wait for a curve's end,
// from 0 to 2; elements counts the path's elements, the opening move included; steps is the length
// of the undo history, not of this path alone.
struct Row {
  const char* name;
  Act act;
  Point at;
  int segmentType;  // written as "next segment type" before the event
  State state;
  std::int64_t pending;
  int elements;
  std::size_t steps;
  const char* stepName;  // the newest step, "" for any
};

TEST_F(PenToolTest, ThePenIsACreationAndPathToolThatTurnsStrokingOnForOpenPaths)
{
  EXPECT_EQ(pen()->toolType(), 31u);
  EXPECT_EQ(pen()->toolName(), "Bezier Path Tool");
  EXPECT_TRUE(pen()->toolCursor().isSameAs(PVCursors::penCursor()));
  EXPECT_TRUE(pen()->isCreationTool());
  EXPECT_TRUE(pen()->isPathTool());
  EXPECT_FALSE(pen()->wantsToIgnoreDragConstrain());

  // The pen acts at the moment it is chosen, so the attributes are set while tool 2 is active and
  // the pen is chosen afterwards.
  chooseTool(2);
  context().setIsStroked(false);
  context().setClosed(true);
  chooseTool(31);
  EXPECT_FALSE(context().isStroked()) << "a closed path may go unstroked";
  chooseTool(2);
  context().setClosed(false);
  chooseTool(31);
  EXPECT_TRUE(context().isStroked());
  chooseTool(2);
  EXPECT_TRUE(context().isStroked()) << "and it stays on";

  // Without the options panel's entries the pen builds lines.
  chooseTool(31);
  // With no dictionary the next segment type reads as 0, so the release of the first point goes on
  // to a line's end instead of a curve's handle.
  context().setToolInfo(nullptr);
  click({100, 100});
  EXPECT_EQ(pen()->toolState(), State::PlacingLineEnd);
}

TEST_F(PenToolTest, EveryPressDragAndReleaseByStateAndSegmentKind)
{
  // The rows are one session and must stay in order: each starts from the state the row above
  // left. The number in a name is the state the event meets: 0 NoPath, 1 PlacingFirstHandle, 2
  // PlacingSecondHandle, 3 PlacingCurveEnd, 4 PlacingLineEnd, 5 SegmentDone, 6 PlacingFirstPoint,
  // 7 MovingVertex, 8 MovingFirstHandle, 9 MovingSecondHandle, 10 MovingPendingFirstHandle and 11
  // MovingPendingSecondHandle. The state column holds the one after the event.
  const Row rows[] = {
      // A path that starts with a curve.
      {"0 press: the first point", Act::Down, {100, 100}, 1, State::PlacingFirstPoint, 0, 1, 0, ""},
      {"6 drag: the first point follows", Act::Drag, {102, 101}, 1, State::PlacingFirstPoint, 0, 1, 0, ""},
      {"6 release, curve next", Act::Up, {102, 101}, 1, State::PlacingFirstHandle, 0, 1, 1, "Path Segment"},
      {"1 press: C0", Act::Down, {150, 150}, 1, State::PlacingFirstHandle, 1, 1, 1, "Path Segment"},
      {"1 drag: C0 follows", Act::Drag, {160, 150}, 1, State::PlacingFirstHandle, 1, 1, 1, "Path Segment"},
      {"1 release", Act::Up, {160, 150}, 1, State::PlacingSecondHandle, 1, 1, 2, "Create Control Point"},
      {"2 press: C1", Act::Down, {200, 200}, 1, State::PlacingSecondHandle, 2, 1, 2, "Create Control Point"},
      {"2 drag", Act::Drag, {210, 200}, 1, State::PlacingSecondHandle, 2, 1, 2, "Create Control Point"},
      {"2 release", Act::Up, {210, 200}, 1, State::PlacingCurveEnd, 2, 1, 3, "Create Control Point"},
      {"3 press: the curve joins", Act::Down, {250, 100}, 1, State::PlacingCurveEnd, 0, 2, 3, "Create Control Point"},
      {"3 drag: its end follows", Act::Drag, {260, 100}, 1, State::PlacingCurveEnd, 0, 2, 3, "Create Control Point"},
      {"3 release", Act::Up, {260, 100}, 1, State::SegmentDone, 0, 2, 4, "Path Segment"},
      {"5 drag does nothing", Act::DirectDrag, {270, 120}, 0, State::SegmentDone, 0, 2, 4, "Path Segment"},
      {"5 release does nothing", Act::DirectUp, {270, 120}, 0, State::SegmentDone, 0, 2, 4, "Path Segment"},
      {"5 press, line next", Act::Down, {300, 100}, 0, State::PlacingLineEnd, 0, 3, 4, "Path Segment"},
      {"4 drag: the line's end follows", Act::Drag, {310, 110}, 0, State::PlacingLineEnd, 0, 3, 4, "Path Segment"},
      {"4 release", Act::Up, {310, 110}, 0, State::SegmentDone, 0, 3, 5, "Path Segment"},
      {"5 press, curve next", Act::Down, {350, 150}, 1, State::PlacingFirstHandle, 1, 3, 5, "Path Segment"},
      {"1 release after a line", Act::Up, {350, 150}, 1, State::PlacingSecondHandle, 1, 3, 6, "Create Control Point"},
      {"2 press", Act::Down, {400, 150}, 1, State::PlacingSecondHandle, 2, 3, 6, ""},
      {"2 release", Act::Up, {400, 150}, 1, State::PlacingCurveEnd, 2, 3, 7, "Create Control Point"},
      // Edits interrupt state 3 and come back to it.
      {"3 press on C1", Act::Down, {401, 150}, 1, State::MovingPendingSecondHandle, 2, 3, 7, ""},
      {"11 drag", Act::Drag, {405, 155}, 1, State::MovingPendingSecondHandle, 2, 3, 7, ""},
      {"11 release", Act::Up, {405, 155}, 1, State::PlacingCurveEnd, 2, 3, 8, "Edit Control Point"},
      {"3 press on C0", Act::Down, {350, 151}, 1, State::MovingPendingFirstHandle, 2, 3, 8, ""},
      {"10 drag", Act::Drag, {352, 152}, 1, State::MovingPendingFirstHandle, 2, 3, 8, ""},
      {"10 release", Act::Up, {352, 152}, 1, State::PlacingCurveEnd, 2, 3, 9, "Edit Control Point"},
      {"3 press on an inner vertex", Act::Down, {260, 100}, 1, State::MovingVertex, 2, 3, 9, ""},
      {"7 drag", Act::Drag, {262, 102}, 1, State::MovingVertex, 2, 3, 9, ""},
      {"7 release", Act::Up, {262, 102}, 1, State::PlacingCurveEnd, 2, 3, 10, "Edit Control Point"},
      {"3 press on a first handle", Act::Down, {160, 150}, 1, State::MovingFirstHandle, 2, 3, 10, ""},
      {"8 drag", Act::Drag, {165, 150}, 1, State::MovingFirstHandle, 2, 3, 10, ""},
      {"8 release", Act::Up, {165, 150}, 1, State::PlacingCurveEnd, 2, 3, 11, "Edit Control Point"},
      {"3 press on a second handle", Act::Down, {212, 202}, 1, State::MovingSecondHandle, 2, 3, 11, ""},
      {"9 drag", Act::Drag, {215, 200}, 1, State::MovingSecondHandle, 2, 3, 11, ""},
      {"9 release", Act::Up, {215, 200}, 1, State::PlacingCurveEnd, 2, 3, 12, "Edit Control Point"},
      {"3 press far away", Act::Down, {450, 100}, 1, State::PlacingCurveEnd, 0, 4, 12, ""},
      {"3 release", Act::Up, {450, 100}, 1, State::SegmentDone, 0, 4, 13, "Path Segment"},
      {"click on the last vertex: finished", Act::Down, {450, 100}, 1, State::MovingVertex, 0, 4, 13, ""},
      {"7 release without a drag", Act::Up, {450, 100}, 1, State::NoPath, 0, 0, 1, "Create Path"},
      {"0 drag does nothing", Act::DirectDrag, {470, 120}, 1, State::NoPath, 0, 0, 1, "Create Path"},
      {"0 release does nothing", Act::DirectUp, {470, 120}, 1, State::NoPath, 0, 0, 1, "Create Path"},
      // A path that starts with a line.
      {"0 press, line next", Act::Down, {100, 300}, 0, State::PlacingFirstPoint, 0, 1, 1, "Create Path"},
      {"6 release, line next", Act::Up, {100, 300}, 0, State::PlacingLineEnd, 0, 1, 2, "Path Segment"},
      {"4 press: the line joins", Act::Down, {200, 300}, 0, State::PlacingLineEnd, 0, 2, 2, "Path Segment"},
      {"4 release", Act::Up, {200, 300}, 0, State::SegmentDone, 0, 2, 3, "Path Segment"},
      {"click on the first point: finished", Act::Down, {100, 300}, 0, State::MovingVertex, 0, 2, 3, ""},
      {"7 release", Act::Up, {100, 300}, 0, State::NoPath, 0, 0, 2, "Create Path"},
  };
  const auto run = [this](const Row& r) {
    switch (r.act) {
    case Act::Down:
      down(r.at);
      break;
    case Act::Drag:
      dragTo(r.at);
      break;
    case Act::Up:
      up(r.at);
      break;
    case Act::DirectDrag:
      direct(&PVTool::mouseDragged, r.at);
      break;
    case Act::DirectUp:
      direct(&PVTool::mouseUp, r.at);
      break;
    }
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The kind has to be set before the event, because the tool reads it during some of them: the
    // release of the first point picks between a handle and a line's end by it, and so does a
    // press once a segment is done.
    nextSegment(r.segmentType);
    run(r);
    EXPECT_EQ(pen()->toolState(), r.state);
    // A curve joins the path on the press that places its end, which is when pending falls from 2
    // to 0 and elements grows by one.
    EXPECT_EQ(pen()->drawCurrentInteriorCP(), r.pending);
    EXPECT_EQ(elements(), r.elements);
    // A gesture's step is added on its release, not on the press or drag. The first path gathers
    // 13 of them; the release on its last vertex takes them all back and leaves the one Create
    // Path, so the count falls from 13 to 1.
    EXPECT_EQ(history().undoStepCount(), r.steps);
    if (*r.stepName) {
      EXPECT_EQ(history().undoActionName(), r.stepName);
    }
  }
  ASSERT_EQ(created().size(), 2u);
  // The first path as the gestures and edits left it.
  const platform::BezierPath& first = *created()[0]->getPath();
  // A move, a curve, a line and a curve. No curve directly follows another, so the smooth join
  // turns no handle and the points are just where the gestures and later edits put them.
  ASSERT_EQ(first.elementCount(), 4);
  EXPECT_EQ(getEndControlPointAtIndex(first, 0), Point(102, 101));
  // The second argument picks the handle, 0 for the first and 1 for the second, and the third the
  // element. This one was placed at (160, 150) and moved to (165, 150) in state 8.
  EXPECT_EQ(getControlPointNumber(first, 0, 1), Point(165, 150));
  EXPECT_EQ(getControlPointNumber(first, 1, 1), Point(215, 200));
  EXPECT_EQ(getEndControlPointAtIndex(first, 1), Point(262, 102));
  EXPECT_EQ(getEndControlPointAtIndex(first, 2), Point(310, 110));
  EXPECT_EQ(getControlPointNumber(first, 0, 3), Point(352, 152));
  EXPECT_EQ(getControlPointNumber(first, 1, 3), Point(405, 155));
  EXPECT_EQ(getEndControlPointAtIndex(first, 3), Point(450, 100));
  EXPECT_EQ(created()[1]->getPath()->elementCount(), 2);
}

TEST_F(PenToolTest, ANewCurveTurnsThePreviousCurvesSecondHandleOppositeItsFirst)
{
  struct Case {
    const char* name;
    bool smoothJoin;
    bool equalWings;
    bool afterLine;
    Point expected;  // the previous segment's second handle, or its end for a line
  };
  // The join is at (200, 100); the previous second handle (180, 160) is
  // sqrt(4000) long; the new first handle is dragged to (240, 100), 40 long.
  const double own = std::sqrt(4000.0);
  // The new handle points along +x from the join, so the turned one must point along -x, at y 100.
  // Keeping its own length it ends at 200 - 63.25 = 136.75; with equal wings it takes the new
  // handle's 40 and ends at 160.
  const Case cases[] = {
      {"own length", true, false, false, {200 - own, 100}},
      {"equal wings: the new handle's length", true, true, false, {160, 100}},
      {"smooth join off", false, false, false, {180, 160}},
      {"after a line nothing turns", true, false, true, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    option(PVToolInfoSmoothJoin, c.smoothJoin);
    option(PVToolInfoEqualWings, c.equalWings);
    nextSegment(c.afterLine ? 0 : 1);
    click({100, 100});
    if (c.afterLine)
      line({200, 100});
    else
      curve({120, 150}, {180, 160}, {200, 100});
    nextSegment(1);
    // The press starts the handle at (230, 110) and the drag moves it on. The turned handle is
    // compared before the release, so the join must follow the drag and not wait for its end.
    down({230, 110});
    dragTo({240, 100});
    const Point got = c.afterLine ? endOf(1) : point(1, 1);
    EXPECT_NEAR(got.x, c.expected.x, 1e-9);
    EXPECT_NEAR(got.y, c.expected.y, 1e-9);
    up({240, 100});
    EXPECT_EQ(pen()->toolState(), State::PlacingSecondHandle);
    chooseTool(2);
    chooseTool(31);
  }

  // The path's first curve has no curve before it: its first handle is
  // placed and nothing else moves.
  option(PVToolInfoSmoothJoin, true);
  nextSegment(1);
  click({100, 100});
  press({130, 140}, {140, 150});
  EXPECT_EQ(elements(), 1);
  EXPECT_EQ(endOf(0), Point(100, 100));
  EXPECT_EQ(pen()->interiorCP0(), Point(140, 150));
}

TEST_F(PenToolTest, UndoWhileBuildingTakesBackSinglePointsAndHandles)
{
  const std::int64_t start = document->pvChangeCount();
  const auto undo = [this] {
    platform::EventScope scope;
    return history().undo();
  };
  const auto redo = [this] {
    platform::EventScope scope;
    return history().redo();
  };

  click({100, 100});
  curve({120, 150}, {180, 160}, {200, 100});
  ASSERT_EQ(elements(), 2);
  // One change for the first point and one each for the two handles and the curve's end.
  EXPECT_EQ(document->pvChangeCount(), start + 4);
  ASSERT_TRUE(undo());
  // The curve is gone; its handles wait again for the end.
  EXPECT_EQ(elements(), 1);
  EXPECT_EQ(pen()->toolState(), State::PlacingCurveEnd);
  EXPECT_EQ(pen()->drawCurrentInteriorCP(), 2);
  EXPECT_EQ(pen()->interiorCP0(), Point(120, 150));
  EXPECT_EQ(pen()->interiorCP1(), Point(180, 160));
  EXPECT_EQ(pen()->previousSegmentEnd(), Point(100, 100));
  EXPECT_EQ(document->pvChangeCount(), start + 3);
  // Only the end is placed anew; the curve is built again from the two handles that were kept.
  click({210, 90});
  ASSERT_EQ(elements(), 2);
  EXPECT_EQ(endOf(1), Point(210, 90));
  EXPECT_EQ(point(1, 0), Point(120, 150));
  EXPECT_EQ(pen()->toolState(), State::SegmentDone);
  chooseTool(2);
  chooseTool(31);
  const std::int64_t beforePath = document->pvChangeCount();
  ASSERT_EQ(created().size(), 1u);

  // The first point.
  nextSegment(0);
  click({300, 300});
  EXPECT_EQ(pen()->toolState(), State::PlacingLineEnd);
  ASSERT_TRUE(undo());
  EXPECT_EQ(pen()->toolState(), State::NoPath);
  EXPECT_FALSE(pen()->currentPath());
  EXPECT_EQ(document->pvChangeCount(), beforePath);
  ASSERT_TRUE(redo());
  // Redo does not bring back PlacingLineEnd, the state after the click. The path rests in
  // SegmentDone, so the next press decides the kind afresh and here begins a curve, although the
  // first point was set with lines chosen.
  EXPECT_EQ(pen()->toolState(), State::SegmentDone);
  EXPECT_EQ(elements(), 1);
  EXPECT_EQ(pen()->firstPoint(), Point(300, 300));
  nextSegment(1);
  down({350, 300});
  EXPECT_EQ(pen()->toolState(), State::PlacingFirstHandle) << "the press reads the segment kind";
  up({350, 300});
  // Redone, undone and redone steps are all taken back at the end.
  chooseTool(2);
  // The path had a first point and a pending handle but no segment, so ending the pen dropped it:
  // the one step left is the first path's Create Path.
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(document->pvChangeCount(), beforePath);
  EXPECT_EQ(history().undoStepCount(), 1u);
}

TEST_F(PenToolTest, ClosingACurvedPathLeavesOneCreatePathStepEndingOnTheFirstPointWithSmoothHandles)
{
  context().setClosed(true);
  const std::int64_t start = document->pvChangeCount();
  const Point a{100, 100};
  click(a);
  curve({100, 160}, {200, 160}, {200, 100});
  nextSegment(1);
  click({200, 40});
  click({100, 40});
  // The press puts the curve's end at (130, 70), well away from the first point. The drag takes it
  // to an offset of (3, 2), inside the 5 units allowed at 100 %, and the path closes on the
  // release, not before.
  down({130, 70});
  dragTo({103, 102});
  EXPECT_EQ(pen()->toolState(), State::PlacingCurveEnd);
  up({103, 102});

  EXPECT_EQ(pen()->toolState(), State::NoPath);
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(history().undoStepCount(), 1u);
  EXPECT_EQ(history().undoActionName(), "Create Path");
  EXPECT_EQ(document->pvChangeCount(), start + 1);
  EXPECT_TRUE(created()[0]->isClosed());
  const platform::BezierPath& made = *created()[0]->getPath();
  ASSERT_EQ(made.elementCount(), 4);
  EXPECT_EQ(made.elementAtIndex(3), platform::PathElement::ClosePath);
  EXPECT_EQ(getEndControlPointAtIndex(made, 2), a) << "exactly on the first point";
  // The handles on either side of the first point lie on one line through it.
  const Point before = getControlPointNumber(made, 1, 2);
  const Point after = getControlPointNumber(made, 0, 1);
  const Point u{before.x - a.x, before.y - a.y};
  const Point v{after.x - a.x, after.y - a.y};
  // A cross product of zero puts both handles on one line; the negative dot product below puts
  // them on opposite sides of the point instead of folded onto each other. As clicked, they lie at
  // (0, -60) and (0, 60) from it, which gives 0 and -3600.
  EXPECT_NEAR(u.x * v.y - u.y * v.x, 0, 1e-9);
  EXPECT_LT(u.x * v.x + u.y * v.y, 0);

  {
    platform::EventScope scope;
    ASSERT_TRUE(history().undo());
  }
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(document->pvChangeCount(), start);
  {
    platform::EventScope scope;
    ASSERT_TRUE(history().redo());
  }
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(*created()[0]->getPath(), made);
}

TEST_F(PenToolTest, ASegmentEndClosesWithinHalfTheToleranceAtAnyZoomAndOnlyInClosedMode)
{
  struct Case {
    const char* name;
    bool closed;
    double magnification;
    Point offset;  // of the release from the first point
    bool closes;
  };
  // Half the tolerance is 5 units at 100 % and 2.5 at 200 %, the limit included. It is measured
  // along x and y separately: (5, 5) closes though it lies about 7.07 units away, while (5.01, 0)
  // does not.
  const Case cases[] = {
      {"(5, 5) at 100 %", true, 1, {5, 5}, true},        {"(5.01, 0) at 100 %", true, 1, {5.01, 0}, false},
      {"(-5, -5) at 100 %", true, 1, {-5, -5}, true},    {"(2.5, 2.5) at 200 %", true, 2, {2.5, 2.5}, true},
      {"(2.51, 0) at 200 %", true, 2, {2.51, 0}, false}, {"on the first point in open mode", false, 1, {0, 0}, false},
  };
  const Point a{100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setClosed(c.closed);
    // zoomViewByFactor multiplies the present magnification, so dividing by that turns the case's
    // value into a factor, whatever zoom the last case left.
    canvas->zoomViewByFactor(c.magnification / canvas->magnification(), false);
    EXPECT_DOUBLE_EQ(pen()->closeTol(), 10 / c.magnification);
    const std::size_t made = created().size();
    nextSegment(0);
    direct(&PVTool::mouseDown, a);
    direct(&PVTool::mouseUp, a);
    direct(&PVTool::mouseDown, {200, 100});
    direct(&PVTool::mouseUp, {200, 100});
    // This press already joins the third element at (200, 200); the drag then carries its end near
    // the first point.
    direct(&PVTool::mouseDown, {200, 200});
    const Point end{a.x + c.offset.x, a.y + c.offset.y};
    direct(&PVTool::mouseDragged, end);
    direct(&PVTool::mouseUp, end);
    if (c.closes) {
      EXPECT_EQ(pen()->toolState(), State::NoPath);
      ASSERT_EQ(created().size(), made + 1);
      EXPECT_TRUE(created().back()->isClosed());
      // The closing end is moved exactly onto the first point, even from an offset of 5; in the
      // other branch it stays where it was released.
      EXPECT_EQ(getEndControlPointAtIndex(*created().back()->getPath(), 2), a);
    } else {
      EXPECT_EQ(pen()->toolState(), State::SegmentDone);
      EXPECT_EQ(created().size(), made);
      EXPECT_EQ(elements(), 3);
      EXPECT_EQ(endOf(2), end);
    }
    chooseTool(2);
    chooseTool(31);
    // A path that closed was committed on its release. One still being built is committed only
    // when the pen is left, and its closed flag comes from the context, not from where it ended.
    if (!c.closes) {
      ASSERT_EQ(created().size(), made + 1);
      EXPECT_EQ(created().back()->isClosed(), c.closed) << "finished as the mode says";
    }
  }
}

TEST_F(PenToolTest, TheClosingMarkerShowsOnlyInClosedModeWithinHalfTheTolerance)
{
  struct Case {
    const char* name;
    bool closed;
    Point dragTo;
    bool shown;
  };
  const Point a{200, 200};
  const Case cases[] = {
      {"closed, within", true, {203, 201}, true},
      {"closed, outside", true, {220, 230}, false},
      {"open, within", false, {203, 201}, false},
  };
  // The comparisons below are made with this empty canvas, so each case has to return to it, which
  // the undo loop at its end does.
  const QImage canvasOnly = screen();
  // Left of the first point, where only the marker's circle passes.
  const platform::Rect ring(a.x - 7, a.y - 1.5, 4, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setClosed(c.closed);
    nextSegment(0);
    // The path runs to the right of the first point and its dragged end stops at x 203 or 220, so
    // it keeps clear of the ring's x 193 to 197.
    click(a);
    click({300, 200});
    down({300, 300});
    dragTo(c.dragTo);
    const int marked = differingPixels(canvasOnly, screen(), ring);
    if (c.shown)
      EXPECT_GT(marked, 0);
    else
      EXPECT_EQ(marked, 0);
    up(c.dragTo);
    EXPECT_EQ(differingPixels(canvasOnly, screen(), ring), 0) << "the release clears it";
    chooseTool(2);
    chooseTool(31);
    // Back to a canvas without paths for the next case.
    {
      platform::EventScope scope;
      while (history().canUndo())
        history().undo();
    }
  }
}

TEST_F(PenToolTest, EndingThePenEarlyLeavesNoBuildingStepsAndACorrectChangeCount)
{
  struct Case {
    const char* name;
    std::function<void(PenToolTest&)> build;
    std::size_t paths;  // made by the end
  };
  const Case cases[] = {
      {"a click",
       [](PenToolTest& t) {
         t.click({100, 100});
       },
       0},
      {"a click, then the point clicked again",
       [](PenToolTest& t) {
         t.click({100, 100});
         t.click({100, 100});
       },
       0},
      {"a click, undone and redone",
       [](PenToolTest& t) {
         t.click({100, 100});
         platform::EventScope scope;
         t.history().undo();
         t.history().redo();
       },
       0},
      {"a handle pending",
       [](PenToolTest& t) {
         t.click({100, 100});
         // The two clicks after the first place handles, not a segment, so the path is still a
         // lone point and is dropped.
         t.click({150, 150});
         t.click({200, 150});
       },
       0},
      {"a segment",
       [](PenToolTest& t) {
         t.nextSegment(0);
         t.click({100, 100});
         t.click({200, 100});
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one document, so each is measured against the counts it starts with.
    const std::int64_t count = document->pvChangeCount();
    const std::size_t steps = history().undoStepCount();
    const std::size_t made = created().size();
    nextSegment(1);
    c.build(*this);
    // A path needs a segment to be kept: with one, its building steps become one step and one
    // change; without, nothing is left of them.
    chooseTool(2);
    EXPECT_EQ(created().size(), made + c.paths);
    EXPECT_EQ(history().undoStepCount(), steps + c.paths);
    EXPECT_EQ(document->pvChangeCount(), count + static_cast<std::int64_t>(c.paths));
    chooseTool(31);
  }
}

TEST_F(PenToolTest, ASaveFinishesThePathFirstAndTheNextChangeStillCounts)
{
  QTemporaryDir folder;
  struct Case {
    const char* name;
    bool segment;
    bool inEvent;
  };
  const Case cases[] = {
      {"only the first point, from a menu", false, true},
      {"a segment, from a menu", true, true},
      {"a segment, outside any event", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.filePath(QString("pen%1.pl2").arg(++n)).toStdString();
    nextSegment(0);
    click({100, 100});
    if (c.segment)
      click({200, 150});
    bool written = false;
    {
      // The scope opens only when the case asks for it and closes at the end of this block, before
      // the results are checked; the callback must have set written by then.
      std::optional<platform::EventScope> menu;
      if (c.inEvent)
        menu.emplace();
      document->saveToFile(file, kPellmarkFileType, [&](bool ok) { written = ok; });
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(pen()->toolState(), State::NoPath);
    EXPECT_FALSE(document->isDocumentEdited());
    // The commit made by the save is part of what was saved, so it must not count as a new change.
    EXPECT_EQ(document->pvChangeCount(), 0);

    PVGraphicsDocument saved;
    saved.setFontAvailability([](const std::string&) { return true; });
    ASSERT_TRUE(saved.readFromFile(file, kPellmarkFileType));
    // What the file holds must match the design, the path included; a lone first point is dropped
    // and reaches neither.
    EXPECT_EQ(saved.design().creationLayer()->graphics().size(), created().size());
    EXPECT_EQ(created().size(), c.segment ? 1u : 0u);

    otherChange();
    EXPECT_TRUE(document->isDocumentEdited()) << "the next change is not swallowed";
    EXPECT_EQ(document->pvChangeCount(), 1);
    // Empties the layer for the next case. Undoing a path that was saved moves the change count
    // off zero, so it is reset as well.
    platform::EventScope scope;
    while (history().canUndo())
      history().undo();
    document->updateChangeCount(platform::gui::ChangeKind::Cleared);
  }
}

TEST_F(PenToolTest, ACreationLayerAboutToBeHiddenFinishesThePathAsAnOrdinaryChange)
{
  const std::int64_t start = document->pvChangeCount();
  nextSegment(0);
  click({100, 100});
  click({200, 150});
  {
    platform::EventScope scope;
    // No tool is switched here: the notification alone makes the pen commit, as one step and one
    // change.
    design().postCreationLayerWillBecomeUnwriteableNotification();
  }
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(history().undoStepCount(), 1u);
  EXPECT_EQ(document->pvChangeCount(), start + 1);
  otherChange();
  EXPECT_EQ(document->pvChangeCount(), start + 2) << "nothing was saved: nothing to skip";
}

TEST_F(PenToolTest, WhileBuildingTheWindowShowsTheCachedCanvasAndThePathWithNoResidueLater)
{
  auto box = PVPathGraphic::make(filledRect({150, 150, 200, 120}, platform::Color::deviceRGB(0, 0, 1)));
  design().creationLayer()->addGraphic(box);
  canvas->display();
  const QImage canvasOnly = screen();
  const auto freshCanvas = [this] {
    canvas->display();
    return screen();
  };

  nextSegment(1);
  click({100, 100});
  curve({140, 200}, {260, 220}, {300, 120});
  // The placed points span x 100 to 300 and y 100 to 220; the area adds 10 units on each side.
  const platform::Rect pathArea(90, 90, 220, 140);
  const QImage building = screen();
  EXPECT_GT(differingPixels(canvasOnly, building, pathArea), 0);
  EXPECT_EQ(differingPixels(canvasOnly, building), differingPixels(canvasOnly, building, pathArea))
      << "nothing drawn outside the path and its handles";
  // Taking the path off and drawing it over the cache again must give the same picture, which
  // shows that the window is the cache plus the path and nothing more.
  window->restoreCachedImage();
  EXPECT_EQ(differingPixels(canvasOnly, screen()), 0) << "the cache is the canvas alone";
  pen()->drawCurveAndControlPointsInOwner();
  EXPECT_EQ(differingPixels(building, screen()), 0);

  // Zooming mid-build renews the cache and the tolerance.
  canvas->zoomViewByFactor(2, false);
  // The tolerance shrinks as the zoom grows, so that it stays the same size on the screen: 10 *
  // 1/2 = 5 at 200 %.
  EXPECT_DOUBLE_EQ(pen()->closeTol(), 10 * canvas->recipMagnification());
  EXPECT_DOUBLE_EQ(pen()->closeTol(), 5);
  const QImage zoomedBuilding = screen();
  window->restoreCachedImage();
  const QImage zoomedCache = screen();
  // A full display in mid-build draws the canvas without the path, so it can stand beside the
  // cache; the path is then drawn over it again.
  EXPECT_EQ(differingPixels(zoomedCache, freshCanvas()), 0);
  pen()->drawCurveAndControlPointsInOwner();
  EXPECT_EQ(differingPixels(zoomedBuilding, screen()), 0);

  // The commit leaves the canvas as a full redraw shows it.
  chooseTool(2);
  ASSERT_EQ(created().size(), 2u);
  const QImage committed = screen();
  EXPECT_EQ(differingPixels(committed, freshCanvas()), 0);
}

TEST_F(PenToolTest, PendingHandlesShowAsDotsAndOnlyTheFirstHasAnArmToTheSegmentEnd)
{
  const QImage canvasOnly = screen();
  const auto near = [](Point p) { return platform::Rect(p.x - 1, p.y - 1, 2, 2); };
  const Point a{100, 100};
  const Point c0{200, 100};
  const Point c1{200, 200};
  nextSegment(1);
  click(a);
  click(c0);
  click(c1);
  ASSERT_EQ(pen()->drawCurrentInteriorCP(), 2);
  const QImage shown = screen();
  EXPECT_GT(differingPixels(canvasOnly, shown, near(c0)), 0);
  EXPECT_GT(differingPixels(canvasOnly, shown, near(c1)), 0);
  // (150, 100) is halfway from the first point to C0 and (150, 150) halfway to C1, so a line drawn
  // to either handle would cross its square.
  EXPECT_GT(differingPixels(canvasOnly, shown, near({150, 100})), 0) << "C0's arm";
  EXPECT_EQ(differingPixels(canvasOnly, shown, near({150, 150})), 0) << "C1 has none";
  {
    platform::EventScope scope;
    ASSERT_TRUE(history().undo());
    ASSERT_TRUE(history().undo());
  }
  const QImage undone = screen();
  EXPECT_EQ(differingPixels(canvasOnly, undone, near(c0)), 0);
  EXPECT_EQ(differingPixels(canvasOnly, undone, near(c1)), 0);
  EXPECT_GT(differingPixels(canvasOnly, undone, near(a)), 0) << "the first point stays";
}

TEST_F(PenToolTest, ClosingTheWindowOrTheDocumentMidBuildKeepsNoBuildingSteps)
{
  nextSegment(0);
  click({100, 100});
  click({200, 150});
  click({300, 100});
  // Three clicks have made three building steps and two lines; closing ends the pen, which puts
  // one Create Path in their place.
  document->close();
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(history().undoStepCount(), 1u);
  EXPECT_EQ(history().undoActionName(), "Create Path");
}

TEST_F(PenToolTest, ADocumentGoingMidBuildEndsThePenWhileItsCanvasLives)
{
  nextSegment(1);
  click({100, 100});
  curve({120, 150}, {180, 160}, {200, 100});
  // Leaves a first handle waiting for its curve. It is no element of the path, so it must not show
  // in the finished one.
  click({250, 150});
  const int built = elements();
  ASSERT_GE(built, 2);

  // What outlives the document: its creation layer, and what its history
  // tells as the document goes.
  const PVDesign::LayerPtr layer = design().creationLayer();
  // A path being built is not in the layer yet, so whatever is found there later was put there by
  // the finish.
  ASSERT_TRUE(layer->graphics().empty());
  int stepsRecorded = 0;
  auto steps = history().notificationCenter().addObserver(
      platform::UndoManagerDidCloseUndoGroup, &history(), [&](const platform::Notification& n) {
        // A closed undo group counts only if it carries the step-added entry. The observer starts
        // after the building, so the steps made before are not counted.
        stepsRecorded += n.userInfoValue<bool>(platform::UndoManagerStepAddedKey) != nullptr;
      });
  document.reset();  // under the address checker: nothing reaches a freed canvas

  // The pen ended while its canvas lived: the path half built was finished
  // into the design in one step, its building steps taken back.
  EXPECT_EQ(stepsRecorded, 1);
  ASSERT_EQ(layer->graphics().size(), 1u);
  const auto* finished = dynamic_cast<const PVPathGraphic*>(layer->graphics().front().get());
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->getPath()->elementCount(), built);
}

TEST_F(PenToolTest, ReplaysOnIndexesThePathDoesNotHaveDoNothing)
{
  nextSegment(1);
  click({100, 100});
  curve({120, 150}, {180, 160}, {200, 100});
  const platform::BezierPath before = path();
  const Point p{1, 2};
  // The path has a move at 0 and a curve at 1, so 2 is the first index past its end. Besides far
  // and negative indexes, the calls try that border and the handles of the move.
  pen()->setCP0AtIndex(5, p);
  pen()->setCP1AtIndex(-1, p);
  pen()->setCP0AtIndex(0, p);  // the move has no handles
  pen()->setEndPointAtIndex(2, p);
  pen()->setEndPointAtIndex(-3, p);
  EXPECT_EQ(path(), before);
}


// Each event draws again only the rows of the canvas it changes; the window
// must still show exactly what a drawing of everything shows.
class PenRepaintTest : public PenToolTest {
public:
  // A press at `at`, dragged through `drags` and released at the last.
  void gesture(Point at, std::initializer_list<Point> drags)
  {
    // The last point in drags is where the release falls; with no drags it falls on the press.
    down(at);
    Point end = at;
    for (const Point& p : drags)
      dragTo(end = p);
    up(end);
  }
  // How many pixels of the window differ from a drawing of everything over
  // the cached canvas, which then stays on the screen.
  int pixelsUnlikeADrawingOfEverything()
  {
    // Taken first, as the two calls below replace what the events left on the window.
    const QImage retained = screen();
    window->restoreCachedImage();
    pen()->drawCurveAndControlPointsInOwner();
    return differingPixels(retained, screen());
  }
  // Straight lines first (across and down, then two in one direction,
  // which are stroked as one), then curves that cross the lines and the
  // marks already drawn, and one that reaches out of the canvas's sides.
  void buildAcrossTheCanvas()
  {
    nextSegment(0);
    gesture({120, 120}, {{121, 121}, {120, 120}});
    gesture({220, 120}, {{225, 118}, {220, 120}});
    gesture({220, 200}, {{222, 210}, {220, 200}});
    gesture({260, 200}, {{262, 200}});
    gesture({300, 200}, {{310, 200}, {302, 200}});
    nextSegment(1);
    // Three gestures make a curve: its first handle, its second handle and its end. The three
    // curves end at (130, 300), (240, 140) and (50, 40).
    gesture({330, 260}, {{335, 270}, {340, 280}});
    gesture({260, 330}, {{255, 335}, {250, 340}});
    gesture({150, 300}, {{140, 310}, {130, 300}});
    gesture({100, 250}, {{95, 240}, {90, 230}});
    gesture({300, 60}, {{310, 70}, {320, 80}});
    gesture({221, 160}, {{230, 150}, {240, 140}});
    const platform::Rect shown = canvas->visibleRect();
    // Both handles of this curve lie 200 units left of the visible part, the second also 800 past
    // its maxY, which pulls the curve out over the side before it comes back to its end.
    gesture({shown.minX() - 190, 100}, {{shown.minX() - 195, 110}, {shown.minX() - 200, 100}});
    gesture({shown.minX() - 200, shown.maxY() + 790}, {{shown.minX() - 200, shown.maxY() + 800}});
    gesture({40, 30}, {{45, 35}, {50, 40}});
    // Rows through the part of that curve the side cuts off.
    nextSegment(0);
    gesture({5, 300}, {{6, 310}, {4, 320}});
    nextSegment(1);
  }
};

TEST_F(PenRepaintTest, TheWindowShowsWhatADrawingOfEverythingShowsWhileBuildingEditingAndUndoing)
{
  struct Mode {
    const char* name;
    bool closedAndFilled;
  };
  for (const Mode mode : {Mode{"open", false}, Mode{"closed and filled", true}}) {
    SCOPED_TRACE(mode.name);
    context().setClosed(mode.closedAndFilled);
    context().setIsFilled(mode.closedAndFilled);
    // Half transparent, so a row painted twice without being cleared would come out denser than in
    // a drawing of everything.
    context().setFillColor(platform::Color::deviceRGB(0.2, 0.6, 0.9, 0.5));
    design().creationLayer()->addGraphic(
        PVPathGraphic::make(filledRect({180, 150, 120, 100}, platform::Color::deviceRGB(0, 0, 1))));
    // The blue box has to be on the canvas before the pen starts, since the path is drawn over it
    // and its rows must come back from the cache.
    canvas->display();
    chooseTool(31);

    buildAcrossTheCanvas();
    EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0) << "while building";

    // An earlier vertex, between two lines, dragged away and back near.
    gesture({220, 200}, {{226, 208}, {236, 214}, {231, 211}});
    ASSERT_EQ(endOf(2), (Point{231, 211}));
    // This press is on free space, so it begins a new curve with a pending handle and leaves the
    // edited vertex as it is.
    gesture({400, 150}, {{404, 160}});
    EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0) << "after editing an earlier point";

    {
      platform::EventScope scope;
      // The first undo takes back that pending handle, the second the move of the vertex from
      // (220, 200) to (231, 211).
      ASSERT_TRUE(history().undo());
      ASSERT_TRUE(history().undo());
    }
    gesture({380, 120}, {{385, 118}, {390, 110}});
    gesture({360, 90}, {{350, 95}});
    EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0) << "after undoing building steps and building on";

    chooseTool(2);
  }
}

// A gradient fitted to the path and dashes repaint rows; a shadow and
// arrowheads repaint everything. Each way the window shows what a drawing
// of everything shows.
TEST_F(PenRepaintTest, FittedGradientsAndDashesRepaintRowsAndEveryLookMatchesADrawingOfEverything)
{
  arrowheads->loadSystemArrowheadsFromText(kTestArrowheads);
  const auto gradient = std::make_shared<PVGradientFill>(platform::Color::deviceRGB(1, 0, 0),
                                                         platform::Color::deviceRGB(0, 0, 1), Point{0, 0},
                                                         Point{100, 0}, 0, nullptr, true);
  struct Look {
    const char* name;
    bool rows;
    std::function<void(PVToolContext&)> apply;
  };
  const Look looks[] = {
      {"a fitted gradient", true,
       [&](PVToolContext& c) {
         c.setClosed(true);
         c.setIsFilled(true);
         c.setGradientFill(gradient);
         c.setFillType(PVToolContext::kGradientFill);
       }},
      {"dashes", true,
       [](PVToolContext& c) {
         c.setLineDashName("2 6 6");
         c.setMaxLineWidth(2);
       }},
      {"a shadow", false,
       [](PVToolContext& c) {
         c.setHasShadow(true);
         c.setShadowOffset({6, -9});
         c.setShadowBlurRadius(5);
         c.setMaxLineWidth(3);
       }},
      {"arrowheads", false,
       [](PVToolContext& c) {
         c.setStartArrowName("Square");
         c.setEndArrowName("Triangle");
         c.setMaxLineWidth(4);
       }},
  };
  // The looks share one context, so each starts by clearing what the last one set; arrowheads and
  // dashes are taken off here in addition to what plainContext does.
  auto plainLook = [&] {
    plainContext();
    context().setStartArrowName(std::nullopt);
    context().setEndArrowName(std::nullopt);
    context().setLineDashName(std::nullopt);
  };
  const double s = window->backingScaleFactor();
  // Paint passes are measured in the window's own pixels, so the visible height is converted to
  // the window and multiplied by the backing scale.
  const double canvasHeight = canvas->convertRectToView(canvas->visibleRect(), nullptr).size.height * s;
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    plainLook();
    look.apply(context());
    chooseTool(31);

    buildAcrossTheCanvas();
    EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0) << "while building";

    // A line dragged about near the path's last point, inside its box.
    const Point end = pen()->previousSegmentEnd();
    nextSegment(0);
    window->setRecordsPaintPasses(true);
    down({end.x + 40, end.y + 10});
    // The passes of the press are thrown away, so that only the two drags are measured.
    window->takePaintPasses();
    // The line stays inside the path's box: a box that moved would move the fitted gradient with
    // it and repaint everything.
    dragTo({end.x + 42, end.y + 12});
    dragTo({end.x + 44, end.y + 14});
    const std::vector<QRect> passes = window->takePaintPasses();
    window->setRecordsPaintPasses(false);
    ASSERT_FALSE(passes.empty());
    // A pass must be under half the canvas's height for the looks that repaint rows and at least
    // half for the others.
    for (const QRect& pass : passes)
      EXPECT_EQ(pass.height() < canvasHeight / 2, look.rows) << "rows rather than the whole canvas";
    up({end.x + 44, end.y + 14});
    EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0) << "after the drag";

    chooseTool(2);
  }
  plainLook();
}

TEST_F(PenRepaintTest, AnEventRepaintsOnlyTheRowsItChanges)
{
  nextSegment(1);
  click({200, 80});
  // Back and forth down the canvas.
  for (int row = 0; row < 5; ++row) {
    // The ends lie at y 120, 190, 260, 330 and 400, with x going 400, 200, 400, 200, 400. From the
    // first point at y 80 the path is 320 high.
    const double y = 120 + 70 * row;
    curve({250, y - 50}, {350, y - 20}, {row % 2 == 0 ? 400.0 : 200.0, y});
  }
  const Point end = pen()->previousSegmentEnd();
  nextSegment(0);
  window->setRecordsPaintPasses(true);
  // The line starts at (400, 400) and is dragged to y 414 at most, so it spans about 14 units; the
  // limit of 40 leaves room for its width and marks.
  down({end.x + 40, end.y + 10});
  window->takePaintPasses();
  dragTo({end.x + 42, end.y + 12});
  dragTo({end.x + 44, end.y + 14});
  const std::vector<QRect> passes = window->takePaintPasses();
  ASSERT_FALSE(passes.empty());
  const double s = window->backingScaleFactor();
  for (const QRect& pass : passes)
    EXPECT_LE(pass.height(), 40 * s) << "only the rows about the dragged line, not the path's 320";
  up({end.x + 44, end.y + 14});
  EXPECT_EQ(pixelsUnlikeADrawingOfEverything(), 0);
}

}  // namespace
}  // namespace pellmark::testing
