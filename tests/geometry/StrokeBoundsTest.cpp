#include "geometry/StrokeBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::BezierPath;
using platform::LineCap;
using platform::LineJoin;
using platform::Point;
using platform::Rect;

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.maxX(), expected.maxX(), tolerance);
  EXPECT_NEAR(actual.maxY(), expected.maxY(), tolerance);
}

BezierPath polyline(const std::vector<Point>& points, LineCap cap, LineJoin join)
{
  BezierPath path;
  path.appendPolygon(points);
  path.setLineCapStyle(cap);
  path.setLineJoinStyle(join);
  return path;
}

// Exact boxes where the outline is known by hand: the sides, each cap, a
// mitre tip within the limit and the bevel past it, a dash that stops
// short of a corner.
TEST(StrokeBounds, ExactBoxesOfKnownOutlines)
{
  struct Case {
    const char* name;
    BezierPath path;
    double width;
    Rect expected;
  };
  const double tip = 10 + 1 / std::sin(std::atan2(1, 1));  // a right-angle mitre, 2 wide
  BezierPath dashed = polyline({{0, 0}, {10, 0}, {10, 10}}, LineCap::Butt, LineJoin::Miter);
  dashed.setLineDash({4, 20}, 0);  // on along the first four units only
  BezierPath lowLimit = polyline({{0, 0}, {10, 10}, {20, 0}}, LineCap::Butt, LineJoin::Miter);
  lowLimit.setMiterLimit(1.2);
  BezierPath closedSquare = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, LineCap::Round, LineJoin::Miter);
  closedSquare.closePath();
  const Case cases[] = {
      {"butt ends", polyline({{0, 0}, {10, 0}}, LineCap::Butt, LineJoin::Miter), 2, {0, -1, 10, 2}},
      {"square ends", polyline({{0, 0}, {10, 0}}, LineCap::Square, LineJoin::Miter), 2, {-1, -1, 12, 2}},
      {"round ends", polyline({{0, 0}, {10, 0}}, LineCap::Round, LineJoin::Miter), 2, {-1, -1, 12, 2}},
      {"a mitre within the limit", polyline({{0, 0}, {10, 10}, {20, 0}}, LineCap::Butt, LineJoin::Miter), 2,
       {-std::sqrt(0.5), -std::sqrt(0.5), 20 + 2 * std::sqrt(0.5), tip + std::sqrt(0.5)}},
      {"a mitre past the limit", lowLimit, 2,
       {-std::sqrt(0.5), -std::sqrt(0.5), 20 + 2 * std::sqrt(0.5), 10 + 2 * std::sqrt(0.5)}},
      {"a round join", polyline({{0, 0}, {10, 10}, {20, 0}}, LineCap::Butt, LineJoin::Round), 2,
       {-std::sqrt(0.5), -std::sqrt(0.5), 20 + 2 * std::sqrt(0.5), 11 + std::sqrt(0.5)}},
      {"a dash short of the corner", dashed, 2, {0, -1, 4, 2}},
      {"a closed square mitres every corner", closedSquare, 2, {-1, -1, 12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Rect> box = strokeBounds(c.path, c.width);
    ASSERT_TRUE(box.has_value());
    expectRectNear(*box, c.expected, 1e-9);
  }
}

TEST(StrokeBounds, HairlinesAndBareMovesHaveNoOutline)
{
  const BezierPath line = polyline({{0, 0}, {10, 0}}, LineCap::Butt, LineJoin::Miter);
  EXPECT_FALSE(strokeBounds(line, 0).has_value());  // one device pixel: only drawing knows
  EXPECT_FALSE(strokeBounds(line, std::nan("")).has_value());

  BezierPath bareMove;
  bareMove.moveTo({3, 4});
  const std::optional<Rect> nothing = strokeBounds(bareMove, 5);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_EQ(nothing->size.width, 0);
  EXPECT_EQ(nothing->size.height, 0);

  // A line of no length still shows its round caps as a dot.
  BezierPath dot = polyline({{3, 4}, {3, 4}}, LineCap::Round, LineJoin::Miter);
  expectRectNear(*strokeBounds(dot, 2), {2, 3, 2, 2}, 1e-9);
}

// A curve is followed by dozens of chords, most of which add nothing to the
// box; those at its outermost reach, its ends and its joins must still
// count, whatever the join. The box may be larger than the ink by the
// chords' stray (a few tenths here), never smaller.
TEST(StrokeBounds, CurvesCutIntoManyChordsReachAsFarAsTheirInk)
{
  struct Case {
    const char* name;
    BezierPath path;
    Rect ink;
  };
  std::vector<Case> cases;
  for (const LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
    BezierPath circle = BezierPath::withOvalInRect({-40, -40, 80, 80});
    circle.setLineJoinStyle(join);
    cases.push_back({"a circle", circle, {-43, -43, 86, 86}});
  }
  for (const LineCap cap : {LineCap::Butt, LineCap::Round}) {
    BezierPath quarter;
    quarter.appendArc({0, 0}, 40, 0, 90);
    quarter.setLineCapStyle(cap);
    const double capReach = cap == LineCap::Round ? 3 : 0;
    cases.push_back({"a quarter circle, its ends outermost", quarter,
                     {-capReach, -capReach, 43 + capReach, 43 + capReach}});
  }
  // A half circle closed by a straight side: its mitred corners lie where
  // the chords end.
  BezierPath half;
  half.appendArc({0, 0}, 40, -90, 90);
  half.closePath();
  cases.push_back({"a half circle closed by its diameter", half, {-3, -43, 46, 86}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Rect> box = strokeBounds(c.path, 6);
    ASSERT_TRUE(box.has_value());
    constexpr double kStray = 0.5;
    EXPECT_LE(box->minX(), c.ink.minX() + 1e-9);
    EXPECT_LE(box->minY(), c.ink.minY() + 1e-9);
    EXPECT_GE(box->maxX(), c.ink.maxX() - 1e-9);
    EXPECT_GE(box->maxY(), c.ink.maxY() - 1e-9);
    expectRectNear(*box, c.ink, kStray);
  }
}

// A stored pattern of tiny dashes must not be walked dash by dash: the box
// is taken as if a dash could end anywhere, which for square caps on a
// straight line is the line's box with a cap at each end.
TEST(StrokeBounds, TinyDashesAreBoundedWithoutWalkingThem)
{
  BezierPath line = polyline({{0, 0}, {1e6, 0}}, LineCap::Square, LineJoin::Miter);
  line.setLineDash({1e-9, 1e-9}, 0);
  const std::optional<Rect> box = strokeBounds(line, 2);
  ASSERT_TRUE(box.has_value());
  expectRectNear(*box, {-1, -1, 1e6 + 2, 2}, 1e-6);
}

}  // namespace

// Boxes are worked out one after another on the same thread: a path's box
// owes nothing to the paths measured before it, however many subpaths or
// chords those had.
TEST(StrokeBounds, ABoxDoesNotDependOnThePathsMeasuredBefore)
{
  BezierPath oval = BezierPath::withOvalInRect({0, 0, 40, 20});
  BezierPath openLine = polyline({{5, 5}, {30, 5}}, LineCap::Round, LineJoin::Miter);
  BezierPath many;
  for (int i = 0; i < 40; ++i)
    many.appendOvalInRect({100.0 * i, 0, 5000, 3000});
  std::vector<Point> zigzag;
  for (int i = 0; i < 6000; ++i)
    zigzag.push_back({0.5 * i, 10.0 * (i % 2)});
  many.appendPolygon(zigzag);
  std::vector<BezierPath> paths{oval, openLine, many};
  std::vector<Rect> alone;
  for (const BezierPath& path : paths)
    alone.push_back(*strokeBounds(path, 3));
  for (const std::vector<int>& order : {std::vector<int>{2, 0, 1}, {1, 2, 1, 0}, {0, 2, 0}}) {
    for (const int i : order) {
      SCOPED_TRACE(i);
      EXPECT_EQ(*strokeBounds(paths[static_cast<std::size_t>(i)], 3), alone[static_cast<std::size_t>(i)]);
    }
  }
}
