/*
 * Checks how a grid snaps points, corrects moves and draws its lines. The snapping tests read
 * results straight from the grid; the drawing tests hand it a context that logs stroked lines,
 * then compare their positions, counts and stroke state. The expected numbers rest on a grid that
 * starts with a spacing of 72 and on a snap spacing equal to the spacing divided by the
 * subdivisions. The fixture is built anew for each test, so settings do not carry over.
 */
#include "model/PVGrid.h"

#include "platform/values/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;

// Keeps the lines stroked into it with the state they were stroked in.
class LineLog : public platform::GraphicsContext {
public:
  struct Line {
    Point from, to;
    double width;
    bool antialias;
    platform::Color color;
  };
  std::vector<Line> lines;

  platform::AffineTransform transform() const override { return {}; }
  void setTransform(const platform::AffineTransform&) override {}
  void concatTransform(const platform::AffineTransform&) override {}
  void fillPath(const platform::BezierPath&) override {}
  void strokePath(const platform::BezierPath& path) override
  {
    // A failed assertion leaves only this function: the path is not logged and the test runs on
    // with one line fewer.
    ASSERT_EQ(path.elementCount(), 2);
    // Antialiasing and colour are read at the time of the stroke, since the caller may restore its
    // state afterwards.
    lines.push_back({path.element(0).points[0], path.element(1).points[0], path.lineWidth(), shouldAntialias(),
                     strokeColor()});
  }
  void clipToPath(const platform::BezierPath&) override {}
  void drawShading(const platform::Shading&) override {}
  void drawBitmap(const platform::Bitmap&, const Rect&, double) override {}
  void fillImageMask(const platform::ImageMask&, const Rect&) override {}
  void drawRecording(const platform::Recording&, const platform::AffineTransform&) override {}
  void drawPDFPage(const platform::PDFDocument&, int, const Rect&) override {}

  std::size_t verticalCount() const
  {
    std::size_t n = 0;
    for (const Line& l : lines)
      n += l.from.x == l.to.x;
    return n;
  }

protected:
  void backendSave() override {}
  void backendRestore() override {}
  void backendBeginLayer(const std::optional<Rect>&) override {}
  void backendEndLayer() override {}
};

class PVGridTest : public ::testing::Test {
protected:
  // Declared before the grid, so that it exists when the grid is constructed with it and is
  // destroyed after it.
  platform::NotificationCenter center;
  PVGrid grid{center};
};

TEST_F(PVGridTest, SnapsToTheNearestSnapPointWithHalvesToEven)
{
  grid.setHorizontalSpacing(72);
  grid.setSnapSubdivisions(4);
  ASSERT_EQ(grid.snapSpacing(), 18);
  struct Case {
    Point from, snapped;
    double squaredDistance;
  };
  // In steps of 18, (10, 26) is 0.56 and 1.44 and goes to (18, 18), at 64 + 64 = 128. Halves go to
  // the even step: 9 is 0.5 steps and goes to 0, while 27 is 1.5 and 45 is 2.5, and both go to 36.
  const Case cases[] = {
      {{10, 26}, {18, 18}, 128},
      {{9, 27}, {0, 36}, 81 + 81},
      {{-9, 45}, {0, 36}, 81 + 81},
      {{36, -18}, {36, -18}, 0},
  };
  for (const Case& c : cases) {
    Point snapped;
    EXPECT_EQ(grid.getSquaredDistanceAndSnappedPoint(snapped, c.from), c.squaredDistance)
        << c.from.x << ", " << c.from.y;
    EXPECT_EQ(snapped, c.snapped) << c.from.x << ", " << c.from.y;
  }
}

TEST_F(PVGridTest, SpacingAndSubdivisionsSetInEitherOrderGiveTheSnapSpacing)
{
  grid.setSnapSubdivisions(4);
  grid.setHorizontalSpacing(36);
  EXPECT_EQ(grid.snapSubdivisions(), 4);
  EXPECT_EQ(grid.verticalSpacing(), 36);
  EXPECT_EQ(grid.snapSpacing(), 9);
  EXPECT_DOUBLE_EQ(grid.recipSSpacing(), 1.0 / 9);
}

TEST_F(PVGridTest, MovesAreCorrectedThroughTheNearestReferencePoint)
{
  grid.setSnapSubdivisions(4);  // snap spacing 18
  struct Case {
    const char* name;
    Rect rect;
    Point proposed, corrected;
  };
  // The vector is subtracted from the rect's position. In the first case the lower right corner
  // goes from x 10 to 10 + 7 = 17, one short of 18, so the vector becomes -8. In the last the
  // centre, 19, is 1 from 18 and beats the corner at 4. In the tie the lower left corner gives 9 -
  // 0 = 9, where the lower right one would give 27 - 36 = -9.
  const Case cases[] = {
      {"through the right edge", {0, 0, 10, 10}, {-7, 0}, {-8, 0}},
      {"already on a snap point", {18, 36, 10, 10}, {0, 0}, {0, 0}},
      {"a tie keeps the lower left corner", {9, 0, 18, 18}, {0, 0}, {9, 0}},
      {"through the centre", {4, 4, 30, 30}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.snappedMoveVectorForRect(c.rect, c.proposed), c.corrected) << c.name;
}

TEST_F(PVGridTest, ValuesThatCannotBeAGridFallBack)
{
  const double inf = std::numeric_limits<double>::infinity();
  // NaN compares false with any number, so a plain test for spacing <= 0 would let it through, and
  // positive infinity too.
  for (double spacing : {0.0, -5.0, std::nan(""), inf, -inf}) {
    grid.setHorizontalSpacing(spacing);
    EXPECT_EQ(grid.horizontalSpacing(), 72) << spacing;
    EXPECT_EQ(grid.verticalSpacing(), 72) << spacing;
  }
  for (std::int64_t subdivisions : {0, -3}) {
    grid.setSnapSubdivisions(subdivisions);
    EXPECT_EQ(grid.snapSubdivisions(), 1) << subdivisions;
    EXPECT_EQ(grid.snapSpacing(), 72) << subdivisions;
  }
}

TEST_F(PVGridTest, EverySetterPostsAlsoWithoutAChange)
{
  int posted = 0;
  auto token = center.addObserver(PVGridChanged, &grid, [&](const platform::Notification&) { ++posted; });
  grid.setGridColor(grid.gridColor());
  grid.setDrawUnder(false);
  grid.setDrawOver(true);
  grid.setSnapToGrid(false);
  grid.setHorizontalSpacing(72);
  grid.setSnapSubdivisions(1);
  EXPECT_EQ(posted, 6);
}

TEST_F(PVGridTest, LinesLieOnPixelCentresAsHairlinesWithoutAntialiasing)
{
  grid.setGridColor(platform::Color::deviceRGB(1, 0, 0));
  LineLog context;
  // Lines at 0, 72 and 144 make three verticals, lines at 0 and 72 two horizontals. They are
  // stroked verticals first, so the horizontals start at index 3.
  grid.drawGridInRect(context, {0, 0, 200, 100}, {{0, 0, 200, 100}, 1});
  ASSERT_EQ(context.lines.size(), 3u + 2u);
  const LineLog::Line& first = context.lines.front();
  EXPECT_EQ(first.from, (Point{0.5, -0.5}));
  EXPECT_EQ(first.to, (Point{0.5, 100.5}));
  EXPECT_EQ(first.width, 0.5);
  EXPECT_FALSE(first.antialias);
  EXPECT_EQ(first.color, platform::Color::deviceRGB(1, 0, 0));
  EXPECT_EQ(context.lines[3].from, (Point{-0.5, 0.5}));
  EXPECT_EQ(context.lines[4].from, (Point{-0.5, 72.5}));
  EXPECT_TRUE(context.shouldAntialias()) << "the state is restored";
}

TEST_F(PVGridTest, DenseGridsAreThinnedToLinesTwoPixelsApart)
{
  struct Case {
    const char* name;
    double spacing;
    PVGridViewport viewport;
    Rect rect;
    std::size_t vertical;
  };
  // A spacing of 1 at 0.72 units a pixel is 1.39 pixels, under two, so lines lie 2 units apart and
  // 0 to 72 holds 37. At 0.36 it is 2.78 pixels and no line is skipped: 0 to 36 holds 37. A
  // millionth of a point also ends at two pixels, giving 51 lines over 100 units instead of a
  // hundred million.
  const Case cases[] = {
      {"72 points, one unit a pixel", 72, {{0, 0, 200, 200}, 1}, {0, 0, 200, 200}, 3},
      {"1 point at 100% shows every second line", 1, {{0, 0, 72, 72}, 0.72}, {0, 0, 72, 72}, 37},
      {"1 point at 200% shows every line", 1, {{0, 0, 36, 36}, 0.36}, {0, 0, 36, 36}, 37},
      {"a millionth of a point", 1e-6, {{0, 0, 100, 100}, 1}, {0, 0, 100, 100}, 51},
      {"far from the origin", 1e-6, {{1e15, 1e15, 100, 100}, 1}, {1e15, 1e15, 100, 100}, 51},
      {"only inside the view", 1e-6, {{0, 0, 100, 100}, 1}, {-1e9, 0, 2e9, 100}, 51},
      {"outside the view", 1, {{0, 0, 100, 100}, 1}, {500, 500, 10, 10}, 0},
      {"no pixel size", 1, {{0, 0, 100, 100}, 0}, {0, 0, 100, 100}, 0},
  };
  for (const Case& c : cases) {
    grid.setHorizontalSpacing(c.spacing);
    LineLog context;
    grid.drawGridInRect(context, c.rect, c.viewport);
    EXPECT_EQ(context.verticalCount(), c.vertical) << c.name;
    EXPECT_EQ(context.lines.size(), 2 * c.vertical) << c.name;
    for (std::size_t i = 1; i < context.verticalCount(); ++i)
      EXPECT_GE(context.lines[i].from.x - context.lines[i - 1].from.x, 1.99 * c.viewport.oneScreenPixel) << c.name;
  }
}

// A scroll moves the view by whole pixels, with rounding errors in the
// bounds' origin however it got there: every line stays in the pixel that
// holds it, so a strip drawn after a scroll meets the one drawn before it.
// Lines at whole inches lie exactly on pixel edges at 100 dpi when the view
// starts on a whole pixel of the canvas, and in the middle of a pixel when
// it starts half a pixel off (as a view centred in an odd width does):
// both places where the errors could tip a line over.
TEST_F(PVGridTest, LinesKeepTheirPixelsWhateverTheScrollOffset)
{
  for (const double pixel : {0.72, 0.36, 72.0 / 250}) {
    const double pixelsPerLine = std::round(72 / pixel);
    for (const double fraction : {0.0, 0.5, 0.25}) {
      for (const int scroll : {1, 100, 137, -100, 2501}) {
        double accumulated = fraction * pixel;
        for (int i = 0; i < std::abs(scroll); ++i)
          accumulated += scroll > 0 ? pixel : -pixel;
        const double start = scroll + fraction;
        // Three ways to one origin that can differ in the last bits: steps added one by one, a
        // single product, and a share of the 72 units between lines.
        for (const double origin : {accumulated, start * pixel, start * 72 / pixelsPerLine}) {
          SCOPED_TRACE(::testing::Message() << "pixel " << pixel << ", origin " << origin << " (" << start << " pixels)");
          LineLog context;
          const Rect view{origin, origin, 800 * pixel, 800 * pixel};
          grid.drawGridInRect(context, view, {view, pixel});
          ASSERT_GT(context.verticalCount(), 2u);
          for (const LineLog::Line& line : context.lines) {
            const bool vertical = line.from.x == line.to.x;
            const double at = vertical ? line.from.x : line.from.y;
            const double window = (at - origin) / pixel - 0.5;
            ASSERT_NEAR(window, std::round(window), 1e-6);
            // The pixel's left edge and the line, in pixels from the canvas
            // origin.
            const double edge = std::round(window) + start;
            const double drawn = std::round(at / 72) * pixelsPerLine;
            // With a pixel of 0.72 and a start of 1.5, the line at 72 is canvas pixel 100, which
            // is 98.5 pixels into the view. It must be drawn in window pixel 98, whose left edge
            // is 98 + 1.5 = 99.5, and 99.5 <= 100 < 100.5 holds.
            EXPECT_LE(edge, drawn + 1e-6);
            EXPECT_GT(edge + 1, drawn + 1e-6);
          }
        }
      }
    }
  }
}

}  // namespace
