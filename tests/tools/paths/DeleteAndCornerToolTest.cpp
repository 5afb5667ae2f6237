// The delete control point tool's merge of the segments around a deleted
// vertex, one fixture per kind of join, and the corner tool's clicks and
// drags on vertices and handles.

#include "tools/paths/PathToolFixtures.h"

#include "canvas/engine/PVCursors.h"

using platform::BezierPath;
using platform::Point;
using namespace pellmark::testing;

namespace {

// Vertices and handles of the fixtures, far enough apart that a click hits
// one of them only.
constexpr Point A{50, 50};
constexpr Point B{150, 50};
constexpr Point Cc{150, 150};
// Handles of the curves used in the tests, in drawing order: a1 and a2 from A to B, b1 and b2 from
// B to Cc, c1 and c2 from Cc back to A.
constexpr Point a1{70, 20}, a2{130, 20};
constexpr Point b1{190, 80}, b2{190, 120};
constexpr Point c1{120, 190}, c2{40, 120};

BezierPath::Element m(Point p)
{
  return M(p.x, p.y);
}
BezierPath::Element l(Point p)
{
  return L(p.x, p.y);
}

}  // namespace

class DeleteControlPointToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    useTool(32);
  }
};

TEST_F(DeleteControlPointToolTest, EachKindOfJoinMergesAsItsRuleSays)
{
  struct Row {
    // Names the segment that ends at the deleted vertex, then the one that leaves it, with "none"
    // where the path has no such segment.
    const char* rule;
    BezierPath before;
    Point click;
    BezierPath after;
  };
  // A line has no handles, so when it merges with a curve the missing handle is put on the vertex
  // at that end: deleting B from a line A to B and a curve to Cc gives C(A, b2, Cc). If a closed
  // path returns to its start with a drawn segment, deleting the start also moves the end of that
  // segment: m(A), l(B), l(Cc), l(A) becomes m(B), l(Cc), l(B).
  const Row rows[] = {
      {"none / none: a lone move keeps its path", pathOf({m(A), m(B), l(Cc)}), A, pathOf({m(A), m(B), l(Cc)})},
      {"none / curve: the next vertex starts", pathOf({m(A), C(a1, a2, B), l(Cc)}), A, pathOf({m(B), l(Cc)})},
      {"closing / line", pathOf({m(A), l(B), l(Cc), Z()}), A, pathOf({m(B), l(Cc), Z()})},
      {"closing / curve: the start moves onto the last vertex", pathOf({m(A), C(a1, a2, B), l(Cc), Z()}), A,
       pathOf({m(Cc), C(Cc, a2, B), l(Cc), Z()})},
      {"curve / none: the last segment goes", pathOf({m(A), l(B), C(b1, b2, Cc)}), Cc, pathOf({m(A), l(B)})},
      {"line / line", pathOf({m(A), l(B), l(Cc)}), B, pathOf({m(A), l(Cc)})},
      {"line / line at the start", pathOf({m(A), l(B), l(Cc), l(A), Z()}), A, pathOf({m(B), l(Cc), l(B), Z()})},
      {"curve / curve: the outer handles stay", pathOf({m(A), C(a1, a2, B), C(b1, b2, Cc)}), B,
       pathOf({m(A), C(a1, b2, Cc)})},
      {"curve / curve at the start", pathOf({m(A), C(a1, a2, B), C(b1, b2, Cc), C(c1, c2, A), Z()}), A,
       pathOf({m(B), C(b1, b2, Cc), C(c1, a2, B), Z()})},
      {"line / curve", pathOf({m(A), l(B), C(b1, b2, Cc)}), B, pathOf({m(A), C(A, b2, Cc)})},
      {"line / curve at the start", pathOf({m(A), C(a1, a2, B), l(Cc), l(A), Z()}), A,
       pathOf({m(Cc), C(Cc, a2, B), l(Cc), Z()})},
      {"curve / line", pathOf({m(A), C(a1, a2, B), l(Cc)}), B, pathOf({m(A), C(a1, Cc, Cc)})},
      {"curve / line at the start", pathOf({m(A), l(B), l(Cc), C(c1, c2, A), Z()}), A,
       pathOf({m(B), l(Cc), C(c1, B, B), Z()})},
      {"line / closing", pathOf({m(A), l(B), l(Cc), Z()}), Cc, pathOf({m(A), l(B), Z()})},
      {"curve / closing: the vertex moves onto the start", pathOf({m(A), l(B), C(b1, b2, Cc), Z()}), Cc,
       pathOf({m(A), l(B), C(b1, A, A), Z()})},
  };
  // Runs on across the rows, because the undo stack is not emptied between them.
  std::size_t expectedSteps = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    // Paths of earlier rows stay in the layer and share these vertices; if still selected, they
    // would be edited by this row's click and add steps of their own.
    selection->clearList();
    auto graphic = addPath(row.before);
    // About 3.6 units off the vertex, so the click has to find it by nearness and not by an exact
    // match.
    click({row.click.x + 2, row.click.y - 3});
    EXPECT_TRUE(sameElements(pathOfGraphic(graphic), row.after));
    // The first row counts too: a click on its lone move leaves the path unchanged but is still
    // recorded.
    EXPECT_EQ(steps(), ++expectedSteps);
    EXPECT_EQ(lastStepName(), "Delete Control Point");
    document.undo->undo();
    EXPECT_TRUE(sameElements(pathOfGraphic(graphic), row.before));
    // Leaves the row's step done again, so the running count holds for the next row.
    document.undo->redo();
  }
}

TEST_F(DeleteControlPointToolTest, APathOfOneSegmentStaysAsItIsInOneStep)
{
  auto line = addPath(pathOf({m(A), l(B)}));
  click(B);
  EXPECT_TRUE(sameElements(pathOfGraphic(line), pathOf({m(A), l(B)})));
  // The vertex was hit, so a step is recorded even though the elements stay equal; a release that
  // hits no vertex records none.
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(lastStepName(), "Delete Control Point");
}

TEST_F(DeleteControlPointToolTest, OneReleaseOverTwoPathsDeletesFromEachAsTwoSteps)
{
  auto first = addPath(pathOf({m(A), l(B), l(Cc)}));
  // Shares the vertex B with the first path and no other point, so one click reaches both.
  auto second = addPath(pathOf({M(100, 100), l(B), L(250, 50)}));
  click(B);
  EXPECT_TRUE(sameElements(pathOfGraphic(first), pathOf({m(A), l(Cc)})));
  EXPECT_TRUE(sameElements(pathOfGraphic(second), pathOf({M(100, 100), L(250, 50)})));
  EXPECT_EQ(steps(), 2u);
  EXPECT_EQ(heard.size(), 2u);
  // Takes back the later of the two steps, so the second path has its vertex again while the first
  // stays merged.
  document.undo->undo();
  EXPECT_TRUE(sameElements(pathOfGraphic(second), pathOf({M(100, 100), l(B), L(250, 50)})));
  EXPECT_TRUE(sameElements(pathOfGraphic(first), pathOf({m(A), l(Cc)})));
}

TEST_F(DeleteControlPointToolTest, PressAndDragDoNothingAndAReleaseAwayFromEveryVertexRecordsNothing)
{
  auto line = addPath(pathOf({m(A), l(B), l(Cc)}));
  press(B);
  drag({200, 200});
  EXPECT_TRUE(sameElements(pathOfGraphic(line), pathOf({m(A), l(B), l(Cc)})));
  // Close to the line from A to B but about 50 units from either vertex: being near a segment is
  // not enough to delete anything.
  release({100, 52});
  EXPECT_TRUE(sameElements(pathOfGraphic(line), pathOf({m(A), l(B), l(Cc)})));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(heard.empty());
  EXPECT_GT(inkNear(overlay(), B), 0);
}

// --- The corner tool ---------------------------------------------------------------------------

class CornerToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    useTool(33);
  }
};

TEST_F(CornerToolTest, AClickOnASmoothVertexCollapsesItsHandlesAndOnACornerRecordsNothing)
{
  auto smooth = addPath(pathOf({m(A), C(a1, a2, B), C(b1, b2, Cc)}));
  click(B);
  // The two handles that belong to B, a2 and b1, move onto it; a1 and b2 belong to the
  // neighbouring vertices and stay.
  EXPECT_TRUE(sameElements(pathOfGraphic(smooth), pathOf({m(A), C(a1, B, B), C(B, b2, Cc)})));
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(lastStepName(), "Edit Corner");
  EXPECT_TRUE(smooth->isSelected());

  selection->clearList();
  auto corner = addPath(pathOf({m(A), l(B), l(Cc)}));
  click(B);
  EXPECT_TRUE(sameElements(pathOfGraphic(corner), pathOf({m(A), l(B), l(Cc)})));
  // Still the step of the smooth vertex: with no handles to collapse, the click adds none.
  EXPECT_EQ(steps(), 1u);
}

TEST_F(CornerToolTest, ADragFromAVertexPullsOutMirroredHandlesOrTheOneHandleOfAnEnd)
{
  const Point d{180, 10};
  // The pulled handle reflected through B: (2 * 150 - 180, 2 * 50 - 10) = (120, 90).
  const Point mirrored{2 * B.x - d.x, 2 * B.y - d.y};
  struct Row {
    const char* where;
    Point press;
    BezierPath after;
  };
  // The dragged vertex turns the lines beside it into curves, whose far handles sit on their far
  // ends. An end vertex has one segment and so gets one handle, placed at the pointer itself and
  // not mirrored.
  for (const Row& row : {
           Row{"between two lines", B, pathOf({m(A), C(A, mirrored, B), C(d, Cc, Cc)})},
           Row{"at the last vertex", Cc, pathOf({m(A), l(B), C(B, d, Cc)})},
           Row{"at the first vertex", A, pathOf({m(A), C(d, B, B), l(Cc)})},
       }) {
    SCOPED_TRACE(row.where);
    selection->clearList();
    auto graphic = addPath(pathOf({m(A), l(B), l(Cc)}));
    dragGesture(row.press, d);
    EXPECT_TRUE(sameElements(pathOfGraphic(graphic), row.after));
    EXPECT_EQ(lastStepName(), "Edit Corner");
  }
}

TEST_F(CornerToolTest, AStraightClosingSegmentBecomesACurveAndThePathStaysClosed)
{
  auto square = addPath(pathOf({m(A), l(B), l(Cc), Z()}));
  const Point d{60, 0};
  dragGesture(A, d);
  // The closing side has no handles of its own, so it is written out as a curve from Cc to A,
  // ahead of a closing element that stays. Its handle at A is the mirror of d: (2 * 50 - 60, 2 *
  // 50 - 0) = (40, 100).
  EXPECT_TRUE(sameElements(pathOfGraphic(square),
                           pathOf({m(A), C(d, B, B), l(Cc), C(Cc, {2 * A.x - d.x, 2 * A.y - d.y}, A), Z()})));
  EXPECT_TRUE(square->isClosed());
}

TEST_F(CornerToolTest, AHandleDragMovesThatHandleAloneAndAClickOnAHandleRecordsNothing)
{
  auto smooth = addPath(pathOf({m(A), C(a1, a2, B), C(b1, b2, Cc)}));
  dragGesture(a2, {110, 0});
  // The opposite handle b1 stays put, although both belong to the vertex B: this tool does not
  // keep the join smooth.
  EXPECT_TRUE(sameElements(pathOfGraphic(smooth), pathOf({m(A), C(a1, {110, 0}, B), C(b1, b2, Cc)})));
  EXPECT_EQ(steps(), 1u);
  // Right after that edit, a click on a handle changes nothing.
  click(b1);
  // The place to which the drag above moved the handle, no longer a2.
  click({110, 0});
  EXPECT_EQ(steps(), 1u);
  EXPECT_TRUE(sameElements(pathOfGraphic(smooth), pathOf({m(A), C(a1, {110, 0}, B), C(b1, b2, Cc)})));
  EXPECT_TRUE(tool()->toolCursor().isSameAs(PVCursors::cornerCursor()));
}
