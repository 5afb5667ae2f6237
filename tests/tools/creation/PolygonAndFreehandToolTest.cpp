// The polygon and star tool stretching the panel's template, and the
// freehand tool's recording, feedback, close detection and graphic.

#include "tools/creation/CreationToolFixtures.h"

#include "tools/creation/PVFreehandTool.h"

#include "canvas/view/PVOverlayWindow.h"

#include <limits>

using platform::Point;
using platform::Rect;
using namespace pellmark::testing;

// Draws with the polygon and star tool and with the freehand tool, and checks the path each one
// leaves in the document. The polygon tests put a template path and its radius into a dictionary
// that the context points to, then drag a box for the tool to fill. The freehand tests turn
// smoothing off, so that the recorded points can be compared one by one, and look at the overlay
// window, where the feedback of a stroke is drawn and must be gone once it ends. Both fixtures set
// up the context first and select the tool last.
class PolygonStarToolTest : public CreationToolTest {
protected:
  void SetUp() override
  {
    CreationToolTest::SetUp();
    // The context gets the address of the dictionary, so what a test writes into it later reaches
    // the tool without installing it again.
    context().setToolInfo(&info);
    useTool(14);
  }
  // Path and radius belong together: the radius is what the tool measures the template by, so it
  // has to be the one the path was built with.
  void useTemplate(int sides, double radius)
  {
    info[PVToolInfoPath] = polygonTemplate(sides, radius);
    info[PVToolInfoRadius] = radius;
  }
  PVToolInfo info;
};

TEST_F(PolygonStarToolTest, WithAspectOnAHexagonIsRegular)
{
  useTemplate(6, 40);
  context().setConstrainAspect(true);
  // The drag is 120 by 60, and keeping the aspect makes it a square of 120. The template's radius
  // of 40 is thus stretched by 1.5 to 60.
  gesture({50, 50}, {170, 110});
  std::shared_ptr<PVPathGraphic> hexagon = lastPath();
  ASSERT_TRUE(hexagon);
  EXPECT_EQ(document.undo->undoActionName(), "Create Polygon/Star");
  const platform::BezierPath* path = hexagon->getPath();
  // The drag square is 120 on a side around (110, 110): every vertex 60 out.
  int vertices = 0;
  for (int i = 0; i < path->elementCount(); ++i) {
    Point p[3];
    // A close element brings no vertex of its own, so it is left out of the distance check and the
    // count.
    if (path->elementAtIndex(i, p) == platform::PathElement::ClosePath)
      continue;
    EXPECT_NEAR(std::hypot(p[0].x - 110, p[0].y - 110), 60, 1e-6) << i;
    ++vertices;
  }
  EXPECT_EQ(vertices, 6);
}

TEST_F(PolygonStarToolTest, ATriangleTouchesOnlyTheTopEdgeOfTheDragBox)
{
  useTemplate(3, 25);
  gesture({100, 100}, {300, 180});
  std::shared_ptr<PVPathGraphic> triangle = lastPath();
  ASSERT_TRUE(triangle);
  const Rect b = triangle->getPath()->bounds();
  // The template's circle is fitted to the box, not the triangle's own bounds. Corners at 90°,
  // 210° and 330° span 2 × cos 30° = 1.732 of the circle's 2 across and 1 + 0.5 = 1.5 of 2
  // upwards. The box of 200 by 80 so gives about 173.2 by 60, from y = 120 to the top edge at 180.
  EXPECT_NEAR(b.width() / 200, 0.866, 1e-3);
  EXPECT_NEAR(b.height() / 80, 0.75, 1e-3);
  EXPECT_NEAR(b.maxY(), 180, 1e-6);
  EXPECT_GT(b.minY(), 100);
  EXPECT_GT(b.minX(), 100);
  EXPECT_LT(b.maxX(), 300);
}

// Each case starts from a template that works and spoils one thing, so a failure points to that
// thing. NaN has its own case because it compares false with everything, and a plain test for a
// radius of 0 or less would let it through.
TEST_F(PolygonStarToolTest, AnUnusableTemplateCreatesNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(PVToolInfo&)> set;
  };
  for (const Case& c : {
           Case{"no template", [](PVToolInfo& i) { i.clear(); }},
           Case{"no path", [](PVToolInfo& i) { i.erase(PVToolInfoPath); }},
           Case{"no radius", [](PVToolInfo& i) { i.erase(PVToolInfoRadius); }},
           Case{"radius 0", [](PVToolInfo& i) { i[PVToolInfoRadius] = 0.0; }},
           Case{"negative radius", [](PVToolInfo& i) { i[PVToolInfoRadius] = -5.0; }},
           Case{"radius not a number", [nan](PVToolInfo& i) { i[PVToolInfoRadius] = nan; }},
           Case{"infinite radius", [inf](PVToolInfo& i) { i[PVToolInfoRadius] = inf; }},
       }) {
    SCOPED_TRACE(c.what);
    useTemplate(5, 30);
    c.set(info);
    const QImage before = screen();
    down({50, 50});
    dragTo({120, 110});
    // Checked in mid-drag, since the feedback is built from the same template and must not appear
    // either.
    EXPECT_EQ(differingPixels(before, screen()), 0);
    up({150, 130});
    EXPECT_TRUE(created().empty());
    EXPECT_FALSE(document.undo->canUndo());
  }
  // With no dictionary installed every key reads as absent.
  context().setToolInfo(nullptr);
  gesture({50, 50}, {150, 130});
  EXPECT_TRUE(created().empty());
}

class FreehandToolTest : public CreationToolTest {
protected:
  void SetUp() override
  {
    CreationToolTest::SetUp();
    context().setIsStroked(true);
    // Unsmoothed, the path keeps the recorded points as straight lines. The tests count elements
    // and compare coordinates, which fitted curves would upset.
    context().setSmoothingOn(false);
    context().setClosed(false);
    useTool(12);
  }
  QImage overlay() const { return canvas->overlayWindow()->retainedImage(); }
  // Counts pixels that are not fully transparent, so 0 means that the feedback has been wiped.
  static int inkedPixels(const QImage& image)
  {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, y).alpha() != 0;
    return count;
  }
};

TEST_F(FreehandToolTest, PointsCloserThanFourScreenPixelsAreSkippedAndTheLastMovesToTheRelease)
{
  // 100 dpi at 100 %: four screen pixels are 2.88 points.
  EXPECT_NEAR(canvas->oneScreenPixel() * 4, 2.88, 1e-9);
  down({100, 100});
  // The distance is taken from the last point kept, not the last one seen. From 100, the samples
  // at 101 and 102 are too close and 103 is kept; then 106 and 109 follow, and 110 is skipped. The
  // release moves the point at 109 to 110.5 and adds none, which leaves four elements.
  for (int x = 101; x <= 110; ++x)
    dragTo({static_cast<double>(x), 100});
  EXPECT_GT(inkedPixels(overlay()), 0);
  up({110.5, 100});
  std::shared_ptr<PVPathGraphic> path = lastPath();
  ASSERT_TRUE(path);
  EXPECT_EQ(document.undo->undoActionName(), "Create Path");
  const platform::BezierPath* p = path->getPath();
  const double xs[] = {100, 103, 106, 110.5};
  ASSERT_EQ(p->elementCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->element(i).kind, i == 0 ? platform::PathElement::MoveTo : platform::PathElement::LineTo);
    EXPECT_NEAR(p->element(i).points[0].x, xs[i], 1e-6) << i;
    EXPECT_NEAR(p->element(i).points[0].y, 100, 1e-6) << i;
  }
  EXPECT_FALSE(path->isClosed());
  EXPECT_EQ(inkedPixels(overlay()), 0);
}

TEST_F(FreehandToolTest, AClickCreatesNothingAndAClosedPathHasSquareCapsAndNoArrowheads)
{
  down({100, 100});
  up({100, 100});
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(inkedPixels(overlay()), 0);

  context().setClosed(true);
  // Cap style and arrowheads are set to values the closed path must not take over, so the checks
  // below cannot pass by default.
  context().setLineCapStyle(1);
  context().setStartArrowName("Arrow");
  context().setEndArrowName("Arrow");
  down({100, 100});
  dragTo({140, 100});
  dragTo({140, 140});
  up({100, 140});
  std::shared_ptr<PVPathGraphic> closed = lastPath();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->isClosed());
  EXPECT_EQ(closed->lineCapStyle(), 2u);
  EXPECT_FALSE(closed->startArrowName());
  EXPECT_FALSE(closed->endArrowName());
  EXPECT_EQ(inkedPixels(overlay()), 0);
}

TEST_F(FreehandToolTest, AStrokeLeavesTheDefaultsOfNewPathsAsItFoundThem)
{
  // These defaults are shared by the whole program. The width of 7 in the context differs from the
  // 1 set here, so it would show if the stroke left its own width behind.
  platform::BezierPath::setDefaultLineWidth(1);
  platform::BezierPath::setDefaultLineCapStyle(platform::LineCap::Round);
  context().setMaxLineWidth(7);
  down({100, 100});
  dragTo({130, 100});
  up({130, 100});
  EXPECT_EQ(platform::BezierPath::defaultLineWidth(), 1);
  EXPECT_EQ(platform::BezierPath::defaultLineCapStyle(), platform::LineCap::Round);
  // Puts back butt caps, so that the tests that follow do not inherit the round ones.
  platform::BezierPath::setDefaultLineCapStyle(platform::LineCap::Butt);
}

TEST_F(FreehandToolTest, ComingBackIntoTheStartStopsTheRecordingAtTheSameScreenDistanceAtAnyZoom)
{
  context().setClosed(true);
  std::vector<int> elementCounts;
  for (double magnification : {1.0, 2.0}) {
    SCOPED_TRACE(magnification);
    canvas->setBoundsByOrigin({0, 0}, magnification);
    // Looked up again for each magnification, because the view has just been rescaled.
    const Point start = canvas->convertPointToView({60, 60}, nullptr);
    // Takes offsets in window points and returns the design point under them. The hand makes the
    // same movement on the screen at both zooms, though at 2.0 it covers half the distance in the
    // design.
    auto at = [&](double dx, double dy) {
      return canvas->convertPointFromView({start.x + dx, start.y + dy}, nullptr);
    };
    down(at(0, 0));
    // Out 40 window points, then back to 7 of the start: within 9.
    for (Point d : {Point{10, 0}, Point{20, 0}, Point{30, 0}, Point{40, 0}, Point{40, 10}, Point{20, 10},
                    Point{7, 7}, Point{-20, 7}, Point{-20, -20}})
      dragTo(at(d.x, d.y));
    // The two drags after (7, 7) and this release lie outside the start again. If recording went
    // on, they would add to the element count.
    up(at(-20, -20));
    std::shared_ptr<PVPathGraphic> path = lastPath();
    ASSERT_TRUE(path);
    elementCounts.push_back(path->getPath()->elementCount());
  }
  // Move, seven lines up to (7, 7) where the recording stops, the close.
  EXPECT_EQ(elementCounts, (std::vector<int>{9, 9}));
}
