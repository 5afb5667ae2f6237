// The pen building a path: every press, drag and release by state and
// segment kind, the smooth join, undo and redo of single points, closing and
// finishing, the commit with its change count, early ends and the drawing
// over the cached canvas.

#include "tools/PenToolFixtures.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVDesign.h"

#include "geometry/VectorFunctions.h"

#include <QTemporaryDir>

namespace pellmark::testing {
namespace {

using platform::Point;
using State = PVBezierPathTool::State;

// Feeds one pen tool a long row of pointer events and checks its state after each, then the shape
// of the two paths that come out. The rows share the tool, the open path and the undo history, so
// a row is right only after the ones above it: a row moved, added or dropped shifts the counts
// expected below it. A row sets the next segment kind, sends its event, and compares state,
// pending handles, element count and history. The coordinates at the end are what the drags and
// edits in the table add up to.
enum class Act { Down, Drag, Up, DirectDrag, DirectUp };

struct Row {
  const char* name;
  Act act;
  Point at;
  int segmentType;  // written as "next segment type" before the event
  State state;
  // Goes 0, 1, 2 as the two handles of a curve are pressed, and back to 0 on the press that joins
  // the curve to the path, when the element count rises by one instead.
  std::int64_t pending;
  int elements;
  // A press or drag leaves this as it was, and a release that places or edits something adds one.
  // Finishing replaces the path's steps by a single one: 13 falls to 1 for the first path, and 3
  // to 2 for the second, which began with 1 on the history.
  std::size_t steps;
  const char* stepName;  // the newest step, "" for any
};

TEST_F(PenToolTest, EveryPressDragAndReleaseByStateAndSegmentKind)
{
  // The number that opens a row's name stands for the state the event arrives in, while the state
  // column holds the one it leaves. So "3 press on C1" starts in PlacingCurveEnd and ends in
  // MovingPendingSecondHandle.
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
    // The direct kinds call the tool's own method, for a drag or release that has no press before
    // it.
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
    // Must come before the event, because the tool chooses by it: the release of the first point
    // leads to PlacingFirstHandle with 1 and to PlacingLineEnd with 0.
    nextSegment(r.segmentType);
    run(r);
    EXPECT_EQ(pen()->toolState(), r.state);
    EXPECT_EQ(pen()->drawCurrentInteriorCP(), r.pending);
    EXPECT_EQ(elements(), r.elements);
    EXPECT_EQ(history().undoStepCount(), r.steps);
    // An empty name has a zero first character, so such a row checks the step count alone.
    if (*r.stepName) {
      EXPECT_EQ(history().undoActionName(), r.stepName);
    }
  }
  // Fatal, since both entries are indexed below. One path was finished by a click on its last
  // vertex, the other by a click on its first point.
  ASSERT_EQ(created().size(), 2u);
  // The first path as the gestures and edits left it.
  const platform::BezierPath& first = *created()[0]->getPath();
  // The starting point, a curve, a line and a curve.
  ASSERT_EQ(first.elementCount(), 4);
  EXPECT_EQ(getEndControlPointAtIndex(first, 0), Point(102, 101));
  // The arguments are the handle's number, then the element's. This handle was pressed at (150,
  // 150), dragged to (160, 150) and later edited to (165, 150).
  EXPECT_EQ(getControlPointNumber(first, 0, 1), Point(165, 150));
  EXPECT_EQ(getControlPointNumber(first, 1, 1), Point(215, 200));
  // The curve joined at (250, 100), its drag ended at (260, 100), and the vertex edit made during
  // the second curve took it to (262, 102).
  EXPECT_EQ(getEndControlPointAtIndex(first, 1), Point(262, 102));
  EXPECT_EQ(getEndControlPointAtIndex(first, 2), Point(310, 110));
  EXPECT_EQ(getControlPointNumber(first, 0, 3), Point(352, 152));
  // A grabbed handle goes to the pointer itself. It stood at (400, 150) and was pressed at (401,
  // 150); keeping that offset through the drag to (405, 155) would have left it at (404, 155).
  EXPECT_EQ(getControlPointNumber(first, 1, 3), Point(405, 155));
  EXPECT_EQ(getEndControlPointAtIndex(first, 3), Point(450, 100));
  // The finishing click on the first point added no element: the start and one line remain.
  EXPECT_EQ(created()[1]->getPath()->elementCount(), 2);
}

}  // namespace
}  // namespace pellmark::testing
