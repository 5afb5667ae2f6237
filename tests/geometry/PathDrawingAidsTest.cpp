/*
 * Exercises the marks drawn over a path for editing: snap points, control point marks and the
 * highlight. Snap points are collected in a list and compared by position. The drawing functions
 * get a ShapeLog as their graphics context, which records bounds and line widths instead of
 * painting, so the tests can check what is drawn and in which order.
 */
#include "geometry/PathDrawingAids.h"

#include <gtest/gtest.h>

namespace {

using platform::BezierPath;
using platform::Point;
using platform::Rect;

// Keeps the bounds and line width of what is filled and stroked.
class ShapeLog : public platform::GraphicsContext {
public:
  // One entry per fill or stroke, in call order. The tests index into the list, so a change in
  // drawing order shows as a failure.
  struct Shape {
    bool stroked;
    Rect bounds;
    double lineWidth;
  };
  std::vector<Shape> shapes;

  platform::AffineTransform transform() const override { return {}; }
  void setTransform(const platform::AffineTransform&) override {}
  void concatTransform(const platform::AffineTransform&) override {}
  // Bounds and line width are read during the call, so later changes to the path do not alter the
  // entry.
  void fillPath(const BezierPath& path) override { shapes.push_back({false, path.bounds(), path.lineWidth()}); }
  void strokePath(const BezierPath& path) override { shapes.push_back({true, path.bounds(), path.lineWidth()}); }
  void clipToPath(const BezierPath&) override {}
  void drawShading(const platform::Shading&) override {}
  void drawBitmap(const platform::Bitmap&, const Rect&, double) override {}
  void fillImageMask(const platform::ImageMask&, const Rect&) override {}
  void drawRecording(const platform::Recording&, const platform::AffineTransform&) override {}
  void drawPDFPage(const platform::PDFDocument&, int, const Rect&) override {}

protected:
  void backendSave() override {}
  void backendRestore() override {}
  void backendBeginLayer(const std::optional<Rect>&) override {}
  void backendEndLayer() override {}
};

TEST(PVInterestingPoint, IsCentredInItsSquare)
{
  const PVInterestingPoint point({10, 20}, 8);
  EXPECT_EQ(point.point(), (Point{10, 20}));
  // The square starts half its side below and left of the point: 10 - 4 = 6 and 20 - 4 = 16.
  EXPECT_EQ(point.rect(), Rect(6, 16, 8, 8));
}

TEST(PathDrawingAids, SnapPointsAreVerticesMiddlesAndTheCentre)
{
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.curveTo({10, 10}, {12, 2}, {12, 8});
  path.closePath();
  std::vector<std::shared_ptr<PVInterestingPoint>> points;
  setInterestingPoints(path, points, {4, 4});
  std::vector<Point> found;
  for (const auto& p : points)
    found.push_back(p->point());
  const Rect bounds = path.bounds();
  // A line gives its end and then its middle, the curve only its end (10, 10). The close gives (5,
  // 5), the middle of its way back to (0, 0). The centre of the bounds comes last and is computed
  // here because the curve bulges beyond x = 10.
  EXPECT_EQ(found, (std::vector<Point>{{0, 0}, {10, 0}, {5, 0}, {10, 10}, {5, 5}, {bounds.midX(), bounds.midY()}}));

  points.clear();
  setInterestingPoints(BezierPath(), points, {4, 4});
  EXPECT_TRUE(points.empty());
}

TEST(PathDrawingAids, ControlPointsShowSquaresCirclesAndHandleLines)
{
  // The default line width is shared by the whole process, so the value found here is put back at
  // the end for the tests that follow.
  const double savedWidth = BezierPath::defaultLineWidth();
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.curveTo({20, 10}, {12, 2}, {18, 4});
  path.closePath();
  path.moveTo({50, 50});  // where a next subpath would start: no handle
  ShapeLog log;
  drawControlPointsSize(path, log, 2);
  // Two vertex squares, two control point circles, two handle lines and the square at the curve's
  // end make seven. The close and the trailing move add nothing.
  ASSERT_EQ(log.shapes.size(), 7u);
  EXPECT_EQ(log.shapes[0].bounds, Rect(-1, -1, 2, 2));
  EXPECT_EQ(log.shapes[1].bounds, Rect(9, -1, 2, 2));
  EXPECT_EQ(log.shapes[2].bounds, Rect(11, 1, 2, 2));  // circle on the first control point
  EXPECT_TRUE(log.shapes[4].stroked);
  EXPECT_EQ(log.shapes[4].bounds, Rect(10, 0, 2, 2));  // from the line's end to the first control point
  EXPECT_EQ(log.shapes[4].lineWidth, 0);
  // The second handle line joins (18, 4) to the curve's end at (20, 10), so its bounds are 2 by 6.
  EXPECT_EQ(log.shapes[5].bounds, Rect(18, 4, 2, 6));
  EXPECT_EQ(log.shapes[6].bounds, Rect(19, 9, 2, 2));

  BezierPath single;
  single.moveTo({5, 5});
  ShapeLog singleLog;
  drawControlPointsSize(single, singleLog, 2);
  // A path of a single move still shows its point, unlike the trailing move above.
  ASSERT_EQ(singleLog.shapes.size(), 1u);
  BezierPath::setDefaultLineWidth(savedWidth);
}

TEST(PathDrawingAids, TheHighlightIsTwoStrokesOneAndAHalfPixelsWide)
{
  BezierPath path = BezierPath::withRect({0, 0, 10, 10});
  ShapeLog log;
  strokePathAsHilite(path, log, 0.5, 5);
  ASSERT_EQ(log.shapes.size(), 2u);
  // 1.5 pixels at 0.5 units each make 0.75. The path itself is left with this width and without a
  // dash pattern.
  EXPECT_EQ(log.shapes[1].lineWidth, 0.75);
  EXPECT_EQ(path.lineWidth(), 0.75);
  EXPECT_TRUE(path.dashPattern().empty());
}

}  // namespace
