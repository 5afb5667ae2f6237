// The snapping arithmetic of tool events: the 45-degree constraint, the
// grid and the projections back onto the constraint line, finite even
// where a line has no direction.

#include "canvas/engine/ToolEventSnapping.h"

#include "support/PointExpectations.h"

#include <limits>

namespace {

using platform::Point;

constexpr double kTolerance = 1e-9;

TEST(ToolEventSnappingTest, TheConstraintAppliesOnlyStrictlyBeyondFiveScreenPixels)
{
  struct Case {
    Point point;
    double pixel;
    bool applies;
  };
  for (const Case& c : {Case{{5, 0}, 1, false}, Case{{3, 4}, 1, false}, Case{{5.001, 0}, 1, true},
                        Case{{10, 0}, 2, false}, Case{{10.01, 0}, 2, true}, Case{{2.6, 0}, 0.5, true}}) {
    EXPECT_EQ(isBeyondDragConstrainDistance({0, 0}, c.point, c.pixel), c.applies)
        << c.point.x << ", " << c.point.y << " at " << c.pixel;
  }
}

TEST(ToolEventSnappingTest, TheNearestRayWinsUnlessTheStoredOneMustStay)
{
  struct Case {
    Point point;
    std::int64_t stored;
    bool mayChange;
    Point expected;
    std::int64_t multiple;
  };
  const Point start{100, 100};
  for (const Case& c : {Case{{110, 103}, 0, true, {110, 100}, 0},     // (10, 3) pixels: onto the horizontal ray
                        Case{{103, 110}, 0, true, {100, 110}, 2},     // on to (3, 10): the vertical ray, mid-drag
                        Case{{103, 110}, 0, false, {103, 100}, 0},    // a tool that keeps its ray: still horizontal
                        Case{{110, 110}, 0, false, {110, 100}, 0},    // exactly diagonal, but the stored ray stays
                        Case{{90, 101}, 0, true, {90, 100}, 4},       // left: the ray at 180 degrees
                        Case{{107, 93}, 0, true, {107, 93}, -1},      // down and right on the diagonal
                        Case{{104, 102}, 2, true, {103, 103}, 1}}) {  // nearer 45 than 0 degrees
    const DragConstraint constrained = constrainToDragConstrainRay(start, c.point, c.stored, c.mayChange);
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    expectNear(constrained.point, c.expected, kTolerance);
    EXPECT_EQ(constrained.angleMultiple, c.multiple);
  }
}

TEST(ToolEventSnappingTest, ProjectionOntoTheConstraintLineIsPerpendicularAndUnboundedAndFiniteWithoutALine)
{
  expectNear(projectPointOnDragConstrainLine({5, 7}, {0, 0}, {10, 0}), {5, 0}, kTolerance);
  expectNear(projectPointOnDragConstrainLine({-5, 3}, {0, 0}, {10, 0}), {-5, 0}, kTolerance);  // beyond the ends
  expectNear(projectPointOnDragConstrainLine({0, 4}, {0, 0}, {2, 2}), {2, 2}, kTolerance);
  // A mouse-up on the start point: no line, the point stays.
  expectNear(projectPointOnDragConstrainLine({3, 4}, {1, 1}, {1, 1}), {3, 4}, kTolerance);
  const double huge = std::numeric_limits<double>::max();
  const Point far = projectPointOnDragConstrainLine({3, 4}, {-huge, 0}, {huge, 0});
  EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
}

TEST(ToolEventSnappingTest, GridPointsRoundToTheSpacingAndComeBackOntoTheConstraintLine)
{
  expectNear(snapPointToGrid({23.4, -16}, 10, 0.1), {20, -20}, kTolerance);
  expectNear(snapPointToGrid({25, 35}, 10, 0.1), {20, 40}, kTolerance);  // halves to even
  expectNear(snapPointToGrid({23.4, 1}, 0, std::numeric_limits<double>::infinity()), {23.4, 1}, kTolerance);

  struct Case {
    Point constrained;
    std::int64_t multiple;
    Point expected;
  };
  const Point start{0, 0};
  for (const Case& c :
       {Case{{23.4, 23.4}, 1, {20, 20}},    // equal corrections: y stays, x follows the diagonal
                                            // Off the diagonal (the ray of an earlier gesture is still stored):
        Case{{21, 28.9}, 1, {20, 27.9}},    // x needs the smaller correction and stays
        Case{{26, 26.5}, 1, {29.5, 30}},    // y needs the smaller correction and stays
        Case{{-23.4, 23.4}, 3, {-20, 20}},  // the falling diagonal
        Case{{33, 0}, 0, {30, 0}},          // horizontal: projected onto the line
        Case{{0, 17}, 1, {0, 20}}}) {       // a diagonal rule with no slope: the grid point stays
    SCOPED_TRACE(testing::Message() << c.constrained.x << ", " << c.constrained.y);
    const Point grid = snapPointToGrid(c.constrained, 10, 0.1);
    const Point onLine = bringGridPointOntoDragConstrainLine(grid, start, c.constrained, c.multiple);
    EXPECT_TRUE(std::isfinite(onLine.x) && std::isfinite(onLine.y));
    expectNear(onLine, c.expected, kTolerance);
  }
  // A mouse-up on the start point, which did not lie on the grid: no line.
  expectNear(bringGridPointOntoDragConstrainLine({0, 0}, {4, 4}, {4, 4}, 0), {0, 0}, kTolerance);
  expectNear(bringGridPointOntoDragConstrainLine({0, 0}, {4, 4}, {4, 4}, 1), {0, 0}, kTolerance);
}

TEST(ToolEventSnappingTest, PathSnappingLooksTenScreenPixelsOrTwiceTheWidestLineAway)
{
  EXPECT_EQ(pathSnapTolerance(1, 8), 16);  // magnification 1, 8-point lines
  EXPECT_EQ(pathSnapTolerance(1, 2), 10);
  EXPECT_EQ(pathSnapTolerance(0.25, 1), 2.5);  // zoomed in four times
}

}  // namespace
