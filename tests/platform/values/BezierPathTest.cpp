/*
 * Tests paths as lists of moves, lines, curves and closes: how they are built, edited, copied,
 * measured, flattened, reversed and hit by points. Expected values come from hand-worked numbers,
 * from slower reference code in the helpers, or from doing the same work one step at a time. The
 * first part uses fixed shapes and edge cases; the property tests at the end draw random curves
 * from seeded generators and compare bounds, flattening and containment with sampling and a
 * polygon winding count.
 */
#include "platform/values/BezierPath.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;
using platform::Rect;
using platform::WindingRule;

namespace {

// Reduces a path to the kinds of its elements, so a test can state its structure without the
// points.
std::vector<PathElement> kinds(const BezierPath& path)
{
  std::vector<PathElement> out;
  for (const auto& e : path.elements())
    out.push_back(e.kind);
  return out;
}

constexpr PathElement M = PathElement::MoveTo;
constexpr PathElement L = PathElement::LineTo;
constexpr PathElement C = PathElement::CurveTo;
constexpr PathElement Z = PathElement::ClosePath;

// Evaluates a cubic from its four weights, which add up to 1; halfway they are 1/8, 3/8, 3/8 and
// 1/8. The points come in curve order, unlike curveTo, which takes the end point before the two
// handles.
Point cubicPoint(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t)
{
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return Point{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

double distanceToSegment(const Point& p, const Point& a, const Point& b)
{
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // Projects p onto the line and clamps to the segment, so beyond an end the distance to that end
  // counts. A segment of no length would divide by zero; t = 0 then gives the distance to a.
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Vertices of a flattened single-subpath path, in order.
std::vector<Point> polyline(const BezierPath& flat)
{
  // Takes the first point of every element that has one. That is the end of a move or a line, but
  // only a handle of a curve, so the path must be flattened first.
  std::vector<Point> points;
  for (const auto& e : flat.elements())
    if (e.kind != Z)
      points.push_back(e.points[0]);
  return points;
}

// Winding number of a closed polygon about p, counted independently of the
// path code with the classic crossing rule.
int polygonWinding(const std::vector<Point>& poly, const Point& p)
{
  int w = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    // The index wraps, so the last vertex joins the first and the polygon counts as closed.
    const Point& b = poly[(i + 1) % poly.size()];
    // The cross product is positive when p lies to the left of the edge from a to b. The height
    // tests include one end and exclude the other, so a vertex level with p is not counted twice.
    // For a counterclockwise square around p only the rising right edge counts, which gives 1.
    double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0)
      ++w;
    else if (a.y > p.y && b.y <= p.y && cross < 0)
      --w;
  }
  return w;
}

double distanceToPolygon(const std::vector<Point>& poly, const Point& p)
{
  // An empty polygon leaves this at infinity: no outline is near.
  double best = INFINITY;
  for (std::size_t i = 0; i < poly.size(); ++i)
    best = std::min(best, distanceToSegment(p, poly[i], poly[(i + 1) % poly.size()]));
  return best;
}

// The ends are p[0] and p[3], the handles p[1] and p[2].
struct RandomCubic {
  Point p[4];
};

// Draws from the caller's generator, so successive calls give different curves.
RandomCubic randomCubic(std::mt19937_64& rng)
{
  std::uniform_real_distribution<double> coord(-100, 100);
  RandomCubic c;
  for (auto& p : c.p)
    p = Point{coord(rng), coord(rng)};
  return c;
}

void expectFinite(const Rect& r)
{
  EXPECT_TRUE(std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
              std::isfinite(r.height()));
}

}  // namespace

TEST(BezierPath, NewPathsTakeTheProcessDefaults)
{
  BezierPath plain;
  EXPECT_EQ(plain.lineWidth(), 1);
  EXPECT_EQ(plain.lineCapStyle(), platform::LineCap::Butt);
  EXPECT_EQ(plain.lineJoinStyle(), platform::LineJoin::Miter);
  EXPECT_EQ(plain.miterLimit(), 10);
  EXPECT_EQ(plain.flatness(), 0.6);
  EXPECT_EQ(plain.windingRule(), WindingRule::NonZero);

  // The default belongs to the whole process and is read when a path is made. It is set back right
  // after the one path that needs it, as other tests in the same process count on 1.
  BezierPath::setDefaultLineWidth(0);
  BezierPath thin;
  BezierPath::setDefaultLineWidth(1);
  EXPECT_EQ(thin.lineWidth(), 0);
  // A path made earlier keeps the width it was given.
  EXPECT_EQ(plain.lineWidth(), 1);
}

TEST(BezierPath, LineAttributesTravelWithCopies)
{
  BezierPath path = BezierPath::withOvalInRect(Rect(0, 0, 10, 10));
  path.setLineWidth(3);
  path.setLineCapStyle(platform::LineCap::Round);
  path.setLineJoinStyle(platform::LineJoin::Bevel);
  path.setMiterLimit(4);
  path.setFlatness(0.1);
  path.setWindingRule(WindingRule::EvenOdd);
  path.setLineDash({2, 12, 12}, 1.5);
  // Each way of deriving a path must carry all the attributes along. Scaling by 2 changes the
  // points only: line width and dashes stay as they were set.
  for (const BezierPath& copy : {BezierPath(path), path.flattened(), path.reversed(),
                                 path.transformed(platform::AffineTransform::scaling(2, 2))}) {
    EXPECT_EQ(copy.lineWidth(), 3);
    EXPECT_EQ(copy.lineCapStyle(), platform::LineCap::Round);
    EXPECT_EQ(copy.lineJoinStyle(), platform::LineJoin::Bevel);
    EXPECT_EQ(copy.miterLimit(), 4);
    EXPECT_EQ(copy.flatness(), 0.1);
    EXPECT_EQ(copy.windingRule(), WindingRule::EvenOdd);
    EXPECT_EQ(copy.dashPattern(), (std::vector<double>{2, 12, 12}));
    EXPECT_EQ(copy.dashPhase(), 1.5);
  }
}

TEST(BezierPath, ShapeElementCounts)
{
  struct Case {
    const char* name;
    BezierPath path;
    std::vector<PathElement> expected;
  };
  auto arc = [](double from, double to, bool clockwise) {
    BezierPath p;
    p.appendArc({0, 0}, 10, from, to, clockwise);
    return p;
  };
  BezierPath joined;
  joined.moveTo({-50, 0});
  // The path already has a current point, so the arc is joined to it by a line to its start; an
  // arc on an empty path begins with a move.
  joined.appendArc({0, 0}, 10, 0, 90);
  // An arc takes one curve for each 90 degrees begun: 91 degrees need two, a full turn four.
  // Counterclockwise from 350 to 10 is a sweep of 20, clockwise from 0 to 270 one of 90, so one
  // curve is enough for either. Equal angles leave just the move.
  const Case cases[] = {
      {"rect", BezierPath::withRect(Rect(0, 0, 5, 5)), {M, L, L, L, Z}},
      {"oval", BezierPath::withOvalInRect(Rect(0, 0, 5, 5)), {M, C, C, C, C, Z}},
      {"arc 90", arc(0, 90, false), {M, C}},
      {"arc 91", arc(0, 91, false), {M, C, C}},
      {"arc 360", arc(0, 360, false), {M, C, C, C, C}},
      {"arc 270 to 360", arc(270, 360, false), {M, C}},
      {"arc ccw wraps 350 to 10", arc(350, 10, false), {M, C}},
      {"arc clockwise 0 to 270", arc(0, 270, true), {M, C}},
      {"arc of nothing", arc(45, 45, false), {M}},
      {"arc after a point", joined, {M, L, C}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kinds(c.path), c.expected) << c.name;
}

TEST(BezierPath, ArcsFollowTheCircle)
{
  struct Case {
    double from, to;
    bool clockwise;
    Point end;
  };
  // The last end point is 10 times the cosine and sine of 300 degrees: 5 and about -8.66.
  const Case cases[] = {
      {0, 90, false, {0, 10}},
      {0, 270, true, {0, -10}},
      {90, 0, true, {10, 0}},
      {30, 300, false, {5, -8.6602540378443873}},
  };
  for (const auto& c : cases) {
    BezierPath path;
    path.appendArc({0, 0}, 10, c.from, c.to, c.clockwise);
    Point end = path.currentPoint();
    EXPECT_NEAR(end.x, c.end.x, 1e-12);
    EXPECT_NEAR(end.y, c.end.y, 1e-12);
    // Every curve stays on the circle within the error of the cubic fit,
    // and runs in the asked direction.
    Point start = path.element(0).points[0];
    for (int i = 1; i < path.elementCount(); ++i) {
      const auto& e = path.element(i);
      for (double t = 0.1; t < 1; t += 0.1) {
        Point q = cubicPoint(start, e.points[0], e.points[1], e.points[2], t);
        // The fit may miss the radius of 10 by 0.003 at the most.
        EXPECT_NEAR(std::hypot(q.x, q.y), 10, 10 * 3e-4);
      }
      // The cross product of a curve's two ends, seen from the centre, is positive for a
      // counterclockwise turn. That is a sure sign because each curve turns by less than half a
      // circle.
      double turn = start.x * e.points[2].y - start.y * e.points[2].x;
      EXPECT_EQ(turn > 0, !c.clockwise);
      start = e.points[2];
    }
  }
}

TEST(BezierPath, QuarterArcUsesTheOvalHandles)
{
  BezierPath path;
  path.appendArc({0, 0}, 1, 0, 90);
  const auto& e = path.element(1);
  EXPECT_NEAR(e.points[0].x, 1, 1e-15);
  // The handle length for a quarter of a unit circle is 4/3 times (the square root of 2, less 1),
  // about 0.5523.
  EXPECT_NEAR(e.points[0].y, 0.5522847498, 1e-10);
  EXPECT_NEAR(e.points[1].x, 0.5522847498, 1e-10);
  EXPECT_EQ(e.points[2], (Point{0, 1}));
}

TEST(BezierPath, CurrentPointAndElementAccess)
{
  BezierPath path;
  // An empty path answers with the origin rather than failing.
  EXPECT_EQ(path.currentPoint(), (Point{}));
  path.moveTo({1, 2});
  path.lineTo({3, 4});
  // The end point is passed first but stored last: the element holds (5, 6), (7, 8), (9, 9).
  path.curveTo({9, 9}, {5, 6}, {7, 8});
  EXPECT_EQ(path.currentPoint(), (Point{9, 9}));
  path.closePath();
  EXPECT_EQ(path.currentPoint(), (Point{1, 2}));

  // A segment after a close starts a new subpath at the old start.
  path.lineTo({0, 5});
  EXPECT_EQ(kinds(path), (std::vector<PathElement>{M, L, C, Z, M, L}));
  // The move was put in by lineTo itself and carries the start of the closed subpath.
  EXPECT_EQ(path.element(4).points[0], (Point{1, 2}));

  Point pts[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
  EXPECT_EQ(path.elementAtIndex(2, pts), C);
  EXPECT_EQ(pts[0], (Point{5, 6}));
  EXPECT_EQ(pts[2], (Point{9, 9}));
  const Point replacement[3] = {{0, 1}, {0, 2}, {0, 3}};
  path.setAssociatedPoints(replacement, 2);
  EXPECT_EQ(path.element(2).points[1], (Point{0, 2}));
  path.setAssociatedPoints(replacement, 1);  // a line takes only the first
  EXPECT_EQ(path.element(1).points[0], (Point{0, 1}));
  // The second and third points of a line read as zero; the surplus replacements must not show up
  // there.
  EXPECT_EQ(path.element(1).points[1], (Point{}));

  // Out of range: harmless answers, nothing written or changed.
  Point untouched[3] = {{7, 7}, {7, 7}, {7, 7}};
  // A bad index answers with a close, the kind that has no points, and the caller's array stays as
  // it was.
  EXPECT_EQ(path.elementAtIndex(99, untouched), Z);
  EXPECT_EQ(path.elementAtIndex(-1, untouched), Z);
  EXPECT_EQ(untouched[0], (Point{7, 7}));
  // The copy is taken before three calls with bad indexes, each of which must leave the path
  // unchanged.
  BezierPath before = path;
  path.setAssociatedPoints(replacement, 99);
  path.removeElementAtIndex(-1);
  path.insertElement(99, BezierPath::Element{});
  EXPECT_EQ(path, before);
}

// Elements of different sizes share one run of points: edits in the middle
// must leave every other element's points where they were. A plain list of
// elements edited the same way says what the path should hold.
TEST(BezierPath, EditsInTheMiddleKeepEveryOtherElement)
{
  using Element = BezierPath::Element;
  const Element move{M, {Point{0, 0}}};
  const Element line{L, {Point{1, 1}}};
  const Element curve{C, {Point{2, 0}, Point{3, 0}, Point{4, 4}}};
  const Element close{Z, {}};
  const Element otherCurve{C, {Point{5, 5}, Point{6, 5}, Point{7, 7}}};
  // The kinds carry one, one, three, one and no points, so an edit that miscounts them would shift
  // the points of what follows.
  std::vector<Element> expected{move, line, curve, line, close};
  BezierPath path;
  for (const Element& e : expected)
    path.appendElement(e);

  // Compares the whole path with the list after each edit, so a failure names the first step that
  // went wrong.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < path.elementCount(); ++i)
      EXPECT_EQ(path.element(i), expected[static_cast<std::size_t>(i)]) << "element " << i;
  };
  check("appended");
  path.insertElement(2, otherCurve);
  expected.insert(expected.begin() + 2, otherCurve);
  check("a curve inserted before a curve");
  // Index 3 is the first curve, pushed back by the one just inserted before it.
  path.removeElementAtIndex(3);
  expected.erase(expected.begin() + 3);
  check("a curve removed from the middle");
  // An index equal to the element count is allowed and appends.
  path.insertElement(path.elementCount(), line);
  expected.push_back(line);
  check("a line inserted at the end");
  path.removeElementAtIndex(0);
  expected.erase(expected.begin());
  check("the first element removed");
  const Point moved[3] = {{9, 9}, {8, 8}, {7, 7}};
  // Element 1 is now the inserted curve, since the opening move is gone; it takes all three
  // points.
  path.setAssociatedPoints(moved, 1);
  expected[1].points = {moved[0], moved[1], moved[2]};
  check("the curve's points replaced");

  BezierPath twice = path;
  twice.appendPath(path);
  expected.insert(expected.end(), expected.begin(), expected.end());
  path = twice;
  check("the path appended to itself");
  // The path was assigned from this one, so moving this one must not reach it. The curve's end (7,
  // 7) becomes (8, 7) here only.
  twice.transformUsing(platform::AffineTransform::translation(1, 0));
  EXPECT_EQ(twice.element(1).points[2], (Point{8, 7}));
  EXPECT_NE(twice.elements(), path.elements());
}

// Room is counted in elements and in points apart (a curve carries three
// points, a close none); a path given room keeps what it holds, and what is
// appended into the room lands after it.
TEST(BezierPath, ReservedRoomKeepsTheElementsHeld)
{
  using Element = BezierPath::Element;
  const Element curve{C, {Point{2, 0}, Point{3, 0}, Point{4, 4}}};
  const Element close{Z, {}};
  const BezierPath square = BezierPath::withRect(Rect(1, 2, 3, 4));
  // The move and the curve use four of the six points reserved, so room may be left over. With no
  // room reserved at all, appending must still work.
  struct Case {
    const char* what;
    BezierPath start;
    std::size_t elements, points;
    std::vector<Element> appended;
  } cases[] = {
      {"curves into an empty path", BezierPath(), 2, 6, {Element{M, {Point{0, 0}}}, curve}},
      {"curves after a rectangle", square, 2, 6, {Element{M, {Point{0, 0}}}, curve}},
      {"closes without points", square, 3, 0, {close, close, close}},
      {"no room at all", square, 0, 0, {curve}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    BezierPath path = c.start;
    path.reserve(c.elements, c.points);
    // Reserving adds capacity, not elements: the path still equals its start.
    EXPECT_EQ(path, c.start);
    for (const Element& e : c.appended)
      path.appendElement(e);
    ASSERT_EQ(path.elementCount(), c.start.elementCount() + static_cast<int>(c.appended.size()));
    for (int i = 0; i < c.start.elementCount(); ++i)
      EXPECT_EQ(path.element(i), c.start.element(i)) << "element " << i;
    for (std::size_t k = 0; k < c.appended.size(); ++k)
      EXPECT_EQ(path.element(c.start.elementCount() + static_cast<int>(k)), c.appended[k]) << "appended " << k;
  }
}

TEST(BezierPath, BoundsAreTightToTheCurve)
{
  BezierPath hump;
  hump.moveTo({0, 0});
  hump.curveTo({100, 0}, {0, 100}, {100, 100});
  // The height at t is 300 t (1 - t), greatest at t = 0.5 with 75, while the handles reach 100.
  EXPECT_EQ(hump.bounds(), Rect(0, 0, 100, 75));
  EXPECT_EQ(hump.controlPointBounds(), Rect(0, 0, 100, 100));

  // After a line as wide as the curve, its inner points lie inside the box
  // across but not upwards: the turning point upwards still counts.
  BezierPath arch;
  arch.moveTo({0, 0});
  arch.lineTo({100, 0});
  // Runs back from (100, 0) to the origin, so the curve adds nothing to the width and only the
  // height, again 75, can grow the box.
  arch.curveTo({0, 0}, {100, 100}, {0, 100});
  EXPECT_EQ(arch.bounds(), Rect(0, 0, 100, 75));
  // A curve whose inner points stay inside the box so far adds nothing.
  BezierPath inside = BezierPath::withRect(Rect(0, 0, 100, 100));
  inside.moveTo({10, 10});
  inside.curveTo({90, 10}, {0, 90}, {100, 90});
  EXPECT_EQ(inside.bounds(), Rect(0, 0, 100, 100));

  BezierPath flatLine;
  flatLine.moveTo({1, 5});
  flatLine.lineTo({11, 5});
  EXPECT_EQ(flatLine.bounds(), Rect(1, 5, 10, 0));  // a zero height is still a place
  EXPECT_EQ(BezierPath().bounds(), Rect());

  // A segment before any move starts at the origin; one after a close
  // starts where the closed subpath began.
  BezierPath unmoved;
  // appendElement stores the line as it is, without the move that lineTo would put in front;
  // bounds() must supply the starting point itself.
  unmoved.appendElement({PathElement::LineTo, {Point{10, 20}, Point{}, Point{}}});
  EXPECT_EQ(unmoved.bounds(), Rect(0, 0, 10, 20));
  BezierPath reopened;
  reopened.moveTo({5, 5});
  reopened.lineTo({10, 5});
  reopened.closePath();
  reopened.appendElement({PathElement::CurveTo, {Point{6, 6}, Point{7, 7}, Point{8, 9}}});
  // The curve starts at (5, 5) and ends at (8, 9), the line reaches x = 10: together 5 wide and 4
  // high.
  EXPECT_EQ(reopened.bounds(), Rect(5, 5, 5, 4));
}

// Where an extent and a chain of steps answer, the box is bit for bit the
// bounds() of the path taken through the steps point by point. Random
// outlines of lines and curves that stay inside their ends' box (as glyphs
// do), with zeros of both signs, under steps that scale (by negative and
// tiny factors too) and translate (by zero, or so that coordinates cancel
// to zero). Turned steps and curves that bulge answer nothing.
TEST(BezierPath, ExtentsCarriedThroughStepsMatchTheBoundsOfTheMovedPath)
{
  std::mt19937 random(7);
  // Contains both zeros, a factor near the bottom of the range, and 0.1 and 1/3, which a double
  // cannot hold exactly, so different orders of rounding show.
  const double values[] = {0.0, -0.0, 1, -1, 2.5, -3.75, 1e-300, 100, 0.1, 1.0 / 3};
  const auto pick = [&] { return values[random() % std::size(values)]; };
  const auto point = [&] { return Point{pick(), pick()}; };
  using platform::AffineTransform;
  int answered = 0;
  int moved = 0;
  for (int round = 0; round < 4000; ++round) {
    BezierPath path;
    path.moveTo(point());
    for (int e = 0; e < 4; ++e) {
      if (random() % 2) {
        path.lineTo(point());
        continue;
      }
      // Inner points on the segment's own box keep the curve in the hull.
      const Point from = path.currentPoint();
      const Point to = point();
      // The handles are the other two corners of the box spanned by the curve's ends, so the curve
      // cannot leave that box.
      path.curveTo(to, {from.x, to.y}, {to.x, from.y});
    }
    std::vector<AffineTransform> steps;
    const int stepCount = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < stepCount; ++k) {
      // The last point of the path before any step. Moving by its negative as the first step
      // brings that point to exactly zero.
      const Point at = path.currentPoint();
      switch (random() % 4) {
      case 0:
        steps.push_back(AffineTransform::scaling(pick(), pick()));
        break;
      case 1:
        steps.push_back(AffineTransform::translation(pick(), pick()));
        break;
      case 2:
        steps.push_back(AffineTransform::translation(-at.x, -at.y));
        break;
      default:
        steps.push_back(AffineTransform::rotationByDegrees(90));
      }
    }
    const std::optional<platform::PathExtent> extent = path.hullExtent();
    // Every curve above keeps to the box of its ends, so an extent must exist each time.
    ASSERT_TRUE(extent) << round;
    // Compared by bits, because == takes 0 and -0 for equal.
    ASSERT_TRUE(sameBits(extent->rect(), path.bounds())) << round;
    const std::optional<platform::PathExtent> carried = extent->transformed(steps);
    BezierPath expected = path;
    for (const AffineTransform& step : steps)
      expected.transformUsing(step);
    // No answer is allowed, as for a turned step. The counts after the loop make sure that this
    // does not happen too often.
    if (!carried)
      continue;
    ++answered;
    // Adds one when the steps really changed the box, so that rounds in which nothing moved do not
    // make up the whole evidence.
    moved += expected.bounds() != path.bounds();
    EXPECT_TRUE(sameBits(carried->rect(), expected.bounds())) << round;
  }
  // Guards against passing without testing. Each step is turned one time in four, so about 58 in
  // 100 of the 4000 rounds have no turned step, well above the 1000 asked for.
  EXPECT_GT(answered, 1000);
  EXPECT_GT(moved, 500);

  EXPECT_FALSE(BezierPath().hullExtent());
  BezierPath hump;
  hump.moveTo({0, 0});
  hump.curveTo({100, 0}, {0, 100}, {100, 100});
  // Both ends lie at height 0 and the handles at 100, outside the box of the ends.
  EXPECT_FALSE(hump.hullExtent());
  const AffineTransform turned = AffineTransform::rotationByDegrees(30);
  EXPECT_FALSE(BezierPath::withRect({1, 2, 3, 4}).hullExtent()->transformed(std::span(&turned, 1)));
}

// Appending through any number of steps writes, to the last bit, the points
// that transforming a copy step by step and appending it writes; the path's
// own elements stay as they were. Steps that only scale or move each axis
// are mixed in among turned ones, moves by -0 and points that overflow or
// are infinite among them.
TEST(BezierPath, AppendingThroughStepsMatchesTransformingStepByStep)
{
  using platform::AffineTransform;
  std::mt19937 random(11);
  const double values[] = {0.0, -0.0, 1, -1, 2.5, -3.75, 1e-300, 1e300, 0.1, 1.0 / 3,
                           std::numeric_limits<double>::infinity()};
  const auto pick = [&] { return values[random() % std::size(values)]; };
  const auto point = [&] { return Point{pick(), pick()}; };
  // Begins with no steps at all, which must amount to a plain append.
  for (std::size_t stepCount = 0; stepCount <= 6; ++stepCount) {
    for (int round = 0; round < 400; ++round) {
      BezierPath other;
      other.moveTo(point());
      other.curveTo(point(), point(), point());
      other.lineTo(point());
      other.closePath();
      std::vector<AffineTransform> steps;
      for (std::size_t k = 0; k < stepCount; ++k) {
        switch (random() % 3) {
        case 0: {
          // Turns by a multiple of 30 degrees, 0 included, then mixes in a scale and a move, so
          // one step can combine all three.
          AffineTransform step = AffineTransform::rotationByDegrees(30.0 * static_cast<double>(random() % 12));
          step.scaleBy(pick(), pick());
          step.translateBy(pick(), pick());
          steps.push_back(step);
          break;
        }
        case 1:
          steps.push_back(AffineTransform::scaling(pick(), pick()));
          break;
        default:
          steps.push_back(AffineTransform::translation(pick(), pick()));
        }
      }
      BezierPath moved = other;
      for (const AffineTransform& step : steps)
        moved.transformUsing(step);
      // The target already holds a rectangle, which shows that the steps touch only what is
      // appended.
      BezierPath expected = BezierPath::withRect({1, 2, 3, 4});
      expected.appendPath(moved);
      BezierPath path = BezierPath::withRect({1, 2, 3, 4});
      path.appendPath(other, steps);
      ASSERT_EQ(path.elementCount(), expected.elementCount());
      const auto points = path.elements().allPoints();
      const auto wanted = expected.elements().allPoints();
      ASSERT_EQ(points.size(), wanted.size());
      // Compared as bytes: infinity times zero gives NaN, which never equals itself under ==, and
      // == would also miss a zero of the wrong sign.
      EXPECT_EQ(std::memcmp(points.data(), wanted.data(), points.size_bytes()), 0) << stepCount << " " << round;
      // Without an array for the points this compares the kinds; the points were compared above.
      for (int i = 0; i < path.elementCount(); ++i)
        EXPECT_EQ(path.elementAtIndex(i), expected.elementAtIndex(i));
    }
  }
}

// The cases where a step that only scales and moves each axis could not
// skip the other axis's zero term: a zero's sign settled by a move of -0,
// and points that are or become infinite, whose zero terms are undefined.
TEST(BezierPath, AppendingThroughAxisStepsKeepsZerosAndInfinitiesAsStepByStep)
{
  using platform::AffineTransform;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Point point;
    std::vector<AffineTransform> steps;
  };
  // Adding 0 to -0 gives +0, while adding -0 keeps -0, so a zero term left out shows in the sign.
  // In the last case 1e300 * 1e10 overflows to infinity, and infinity times 0 is NaN; multiplying
  // the two scales first would give 0 instead.
  const Case cases[] = {
      {"x -0 moved by -0", {-0.0, 1}, {AffineTransform::translation(-0.0, 0), AffineTransform::translation(-0.0, 0)}},
      {"y -0 moved by -0", {2, -0.0}, {AffineTransform::translation(0, -0.0), AffineTransform::translation(0, -0.0)}},
      {"an infinite y", {1, inf}, {AffineTransform::scaling(2, 3), AffineTransform::translation(1, 1)}},
      {"an infinite x, then turned",
       {-inf, 1},
       {AffineTransform::translation(1, 1), AffineTransform::scaling(2, 2), AffineTransform::rotationByDegrees(90)}},
      {"overflowing on the way", {1e300, 1}, {AffineTransform::scaling(1e10, 1), AffineTransform::scaling(0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BezierPath other;
    other.moveTo(c.point);
    // The second point has the coordinates swapped, so the odd value goes through both axes.
    other.lineTo({c.point.y, c.point.x});
    BezierPath expected = other;
    for (const AffineTransform& step : c.steps)
      expected.transformUsing(step);
    BezierPath path;
    path.appendPath(other, c.steps);
    const auto points = path.elements().allPoints();
    const auto wanted = expected.elements().allPoints();
    ASSERT_EQ(points.size(), wanted.size());
    EXPECT_EQ(std::memcmp(points.data(), wanted.data(), points.size_bytes()), 0);
  }
}

TEST(BezierPath, AssignedPathsHoldTheirOwnElements)
{
  const BezierPath oval = BezierPath::withOvalInRect(Rect(0, 0, 40, 20));
  const BezierPath square = BezierPath::withRect(Rect(1, 2, 3, 4));
  // A null source stands for the empty path. The targets are copies, so assigning to them leaves
  // the oval and the square whole for the next case.
  struct Case {
    const char* what;
    BezierPath target;
    const BezierPath* source;
  } cases[] = {
      {"a longer path over a shorter one", square, &oval},
      {"a shorter path over a longer one", oval, &square},
      {"an empty path over a full one", oval, nullptr},
      {"a full path over an empty one", BezierPath(), &oval},
  };
  const BezierPath empty;
  for (Case& c : cases) {
    const BezierPath& source = c.source ? *c.source : empty;
    c.target = source;
    EXPECT_EQ(c.target, source) << c.what;
    EXPECT_EQ(c.target.bounds(), source.bounds()) << c.what;
    // The copy is its own: changing it leaves the source alone. Each
    // source is closed or empty, so the line starts with a move.
    c.target.lineTo({100, 100});
    // The line brings a move with it, so two elements are added, to an empty source as well.
    EXPECT_EQ(c.target.elementCount(), source.elementCount() + 2) << c.what;
    EXPECT_NE(c.target, source) << c.what;
    // From here on only the new path is read, not the one moved from.
    BezierPath moved = std::move(c.target);
    EXPECT_EQ(moved.elementCount(), source.elementCount() + 2) << c.what;
    EXPECT_EQ(moved.currentPoint(), (Point{100, 100})) << c.what;
  }
}

TEST(BezierPath, ContainsFollowsTheWindingRule)
{
  BezierPath ring = BezierPath::withRect(Rect(0, 0, 100, 100));
  ring.appendRect(Rect(25, 25, 50, 50));  // same direction: a hole only for even-odd
  // Both rectangles run the same way, so the winding at the centre is 2: not zero, hence inside,
  // but even, hence outside once the rule changes. At (10, 10) it is 1, inside under both.
  EXPECT_TRUE(ring.containsPoint({50, 50}));
  EXPECT_TRUE(ring.containsPoint({10, 10}));
  ring.setWindingRule(WindingRule::EvenOdd);
  EXPECT_FALSE(ring.containsPoint({50, 50}));
  EXPECT_TRUE(ring.containsPoint({10, 10}));
  EXPECT_FALSE(ring.containsPoint({150, 50}));

  BezierPath open;  // an open triangle fills as if closed
  open.appendPolygon({{0, 0}, {10, 0}, {0, 10}});
  EXPECT_TRUE(open.containsPoint({2, 2}));
  // The slanted side is the line x + y = 10, and 8 + 8 lies beyond it.
  EXPECT_FALSE(open.containsPoint({8, 8}));

  BezierPath oval = BezierPath::withOvalInRect(Rect(0, 0, 20, 10));
  EXPECT_TRUE(oval.containsPoint({10, 5}));
  EXPECT_TRUE(oval.containsPoint({19.9, 5}));
  // Inside the oval's rectangle but outside the oval: from the centre (10, 5), 0.95 squared plus
  // 0.9 squared is about 1.71, more than 1.
  EXPECT_FALSE(oval.containsPoint({19.5, 9.5}));
}

TEST(BezierPath, ReversalKeepsTheOutline)
{
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.curveTo({10, 10}, {15, 2}, {15, 8});
  path.closePath();
  path.moveTo({20, 20});
  path.lineTo({30, 20});
  BezierPath back = path.reversed();
  // The subpaths keep their order and each is run backwards by itself, with its close still at the
  // end. The first starts at the last point before the close.
  EXPECT_EQ(kinds(back), (std::vector<PathElement>{M, C, L, Z, M, L}));
  EXPECT_EQ(back.element(0).points[0], (Point{10, 10}));
  // The handles change places along with the ends.
  EXPECT_EQ(back.element(1).points[0], (Point{15, 8}));
  EXPECT_EQ(back.element(1).points[1], (Point{15, 2}));
  EXPECT_EQ(back.element(1).points[2], (Point{10, 0}));
  EXPECT_EQ(back.element(2).points[0], (Point{0, 0}));
  EXPECT_EQ(back.element(4).points[0], (Point{30, 20}));
  EXPECT_EQ(back.element(5).points[0], (Point{20, 20}));
  EXPECT_EQ(back.bounds(), path.bounds());
  EXPECT_EQ(back.reversed().reversed(), back);
}

TEST(BezierPath, DegenerateInputGivesFiniteAnswers)
{
  // The five paths are an empty one, a single move, a curve of no length, a move closed twice, and
  // an oval and an arc without size at zero flatness.
  std::vector<BezierPath> paths(5);
  paths[1].moveTo({3, 4});
  paths[2].moveTo({3, 4});
  paths[2].curveTo({3, 4}, {3, 4}, {3, 4});
  paths[3].moveTo({3, 4});
  paths[3].closePath();
  paths[3].closePath();
  paths[4].appendOvalInRect(Rect(5, 5, 0, 0));
  paths[4].appendArc({1, 1}, 0, 0, 360);
  paths[4].setFlatness(0);
  for (const auto& path : paths) {
    expectFinite(path.bounds());
    expectFinite(path.controlPointBounds());
    // A shape without area contains nothing, not even the point it stands on.
    EXPECT_FALSE(path.containsPoint({3, 4}));
    BezierPath flat = path.flattened();
    for (const auto& e : flat.elements())
      EXPECT_TRUE(std::isfinite(e.points[0].x) && std::isfinite(e.points[0].y));
    // Keeps a flatness of zero, which no curve could meet by splitting, from producing endless
    // pieces.
    EXPECT_LT(flat.elementCount(), 64);
    EXPECT_EQ(path.reversed().elementCount(), path.elementCount());
  }
  EXPECT_EQ(paths[1].bounds(), Rect(3, 4, 0, 0));
  // The second close in a row added nothing.
  EXPECT_EQ(paths[3].elementCount(), 2);
}

// --- Properties over seeded random cubics --------------------------------

TEST(BezierPathProperties, FlatteningStaysWithinTheFlatness)
{
  std::mt19937_64 rng(20240611);
  for (int n = 0; n < 300; ++n) {
    RandomCubic c = randomCubic(rng);
    // Cycles through a medium, a fine and a coarse flatness, so each is tried on a hundred curves.
    double flatness = n % 3 == 0 ? 0.6 : (n % 3 == 1 ? 0.05 : 2.0);
    BezierPath path;
    path.setFlatness(flatness);
    path.moveTo(c.p[0]);
    path.curveTo(c.p[3], c.p[1], c.p[2]);
    std::vector<Point> line = polyline(path.flattened());
    ASSERT_GE(line.size(), 2u);
    // The ends are compared exactly: flattening may place points between them but must not move
    // them.
    EXPECT_EQ(line.front(), c.p[0]);
    EXPECT_EQ(line.back(), c.p[3]);
    // Samples 401 points of the curve and measures each one's distance to the nearest piece of the
    // polyline, which must stay within the flatness apart from rounding.
    for (int k = 0; k <= 400; ++k) {
      Point q = cubicPoint(c.p[0], c.p[1], c.p[2], c.p[3], k / 400.0);
      double best = INFINITY;
      for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(q, line[i], line[i + 1]));
      ASSERT_LE(best, flatness * (1 + 1e-9)) << "cubic " << n << " at t=" << k / 400.0;
    }
  }
}

TEST(BezierPathProperties, TightBoundsMatchSampledExtremes)
{
  std::mt19937_64 rng(77);
  for (int n = 0; n < 300; ++n) {
    RandomCubic c = randomCubic(rng);
    BezierPath path;
    path.moveTo(c.p[0]);
    path.curveTo(c.p[3], c.p[1], c.p[2]);
    Rect b = path.bounds();
    // Brute force: the best of a dense sampling, refined by a ternary search
    // around it, per side of the rectangle.
    auto extreme = [&](auto value) {
      const int samples = 2000;
      int best = 0;
      for (int k = 1; k <= samples; ++k)
        if (value(k / double(samples)) > value(best / double(samples)))
          best = k;
      // Clamped to 0 and 1, since the best sample may be an end of the curve.
      double lo = std::max(0.0, (best - 1) / double(samples)), hi = std::min(1.0, (best + 1) / double(samples));
      for (int it = 0; it < 200; ++it) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (value(m1) < value(m2))
          lo = m1;
        else
          hi = m2;
      }
      // The better of the two results is kept, so the search cannot make the answer worse than the
      // plain sample.
      return std::max(value((lo + hi) / 2), value(best / double(samples)));
    };
    auto at = [&](double t) { return cubicPoint(c.p[0], c.p[1], c.p[2], c.p[3], t); };
    // Coordinates span 200, so this allows an error of 2e-7.
    double scale = 1e-9 * 200;
    EXPECT_NEAR(b.maxX(), extreme([&](double t) { return at(t).x; }), scale) << n;
    EXPECT_NEAR(b.maxY(), extreme([&](double t) { return at(t).y; }), scale) << n;
    // The search only finds maxima, so a minimum is the negated maximum of the negated coordinate.
    EXPECT_NEAR(b.minX(), -extreme([&](double t) { return -at(t).x; }), scale) << n;
    EXPECT_NEAR(b.minY(), -extreme([&](double t) { return -at(t).y; }), scale) << n;
  }
}

TEST(BezierPathProperties, ContainsAgreesWithTheFlattenedWinding)
{
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> coord(-120, 120);
  int checked = 0;
  for (int n = 0; n < 300; ++n) {
    // A closed shape of two or three random curves, often self-intersecting.
    BezierPath path;
    Point start{coord(rng), coord(rng)};
    path.moveTo(start);
    int curves = 2 + n % 2;
    for (int k = 0; k < curves; ++k) {
      // The last curve returns to the start, so the close adds no edge of its own.
      Point end = k == curves - 1 ? start : Point{coord(rng), coord(rng)};
      path.curveTo(end, {coord(rng), coord(rng)}, {coord(rng), coord(rng)});
    }
    path.closePath();
    BezierPath fine = path;
    // Flattened this finely, the polygon strays from the curves by no more than 0.001. Points
    // nearer than 0.01 to it are skipped below, so the two answers should agree for the rest.
    fine.setFlatness(1e-3);
    std::vector<Point> poly = polyline(fine.flattened());
    for (int k = 0; k < 20; ++k) {
      Point p{coord(rng), coord(rng)};
      if (distanceToPolygon(poly, p) < 0.01)
        continue;  // too close to the outline for the flattened answer to hold
      int w = polygonWinding(poly, p);
      path.setWindingRule(WindingRule::NonZero);
      ASSERT_EQ(path.containsPoint(p), w != 0) << n;
      path.setWindingRule(WindingRule::EvenOdd);
      // The lowest bit tells odd from even for negative windings too: -1 counts as odd.
      ASSERT_EQ(path.containsPoint(p), (w & 1) != 0) << n;
      ++checked;
    }
  }
  // Of the 300 * 20 = 6000 points tried, more than 5000 must be left after the skipping, or the
  // test would prove little.
  EXPECT_GT(checked, 5000);
}
