// A stroked path's box is worked out from its outline; drawing it off
// screen and finding the painted pixels must agree with it to a device
// pixel, at backing scales 1 and 2, over the shapes strokes take.
#include "graphics/kinds/PVPathGraphic.h"

#include "geometry/VectorFunctions.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::BezierPath;
using platform::Point;
using platform::Rect;

// The attributes come from a function so that they are built inside the test's loop, once the
// PathHub exists. The second function may change the finished graphic and does nothing unless a
// case gives its own.
struct StrokeCase {
  std::string name;
  std::function<PVPathGraphic::Attributes()> attributes;
  std::function<void(PVPathGraphic&)> afterwards = [](PVPathGraphic&) {};
};

// Caps are 0 butt, 1 round, 2 square; joins are 0 mitre, 1 round, 2 bevel.
PVPathGraphic::Attributes styled(const std::vector<Point>& points, double width, std::uint64_t cap,
                                 std::uint64_t join)
{
  PVPathGraphic::Attributes a = strokedLine(points, rgb(0, 0, 0), width);
  a.lineCapStyle = cap;
  a.lineJoinStyle = join;
  return a;
}

// The two cubics meet in a corner at (40, -50), arriving along (30, -110) and leaving along (50,
// 90), so a join shows there as well as the caps at the ends.
PVPathGraphic::Attributes sCurve(double width, std::uint64_t cap)
{
  PVPathGraphic::Attributes a;
  a.path.moveTo({0, 0});
  a.path.curveTo({60, 10}, {10, 60}, {40, -50});
  a.path.curveTo({90, 40}, {80, 10}, {120, 60});
  a.strokeColor = rgb(0, 0, 0);
  a.lineWidth = width;
  a.lineCapStyle = cap;
  return a;
}

// The limit belongs to the path rather than to the attributes, so it has to be set on this copy's
// path before the graphic is made.
PVPathGraphic::Attributes withMiterLimit(PVPathGraphic::Attributes a, double limit)
{
  a.path.setMiterLimit(limit);
  return a;
}

// The first number of a dash name counts the lengths after it: "2 1 9" is 1 painted and 9 left
// out.
PVPathGraphic::Attributes dashed(PVPathGraphic::Attributes a, const std::string& dash)
{
  a.lineDashName = dash;
  return a;
}

// Its top and bottom are corners, where the joins show.
const std::vector<Point> kZigzag{{0, 10}, {30, 40}, {45, 0}, {80, 30}};
// Neither level nor upright, so a cap's reach shows in both x and y.
const std::vector<Point> kDiagonal{{3, 7}, {50, 31}};

std::vector<StrokeCase> strokeCases()
{
  // A mitre is 1 / sin(half the corner) line widths long, and a corner past the limit is bevelled.
  // The spike 20 wide and 40 high gives about 4.1, the one 4 wide about 20. A right angle gives
  // 1.41, which lies between the limits 1.2 and 2.
  return {
      {"curves, butt ends", [] { return sCurve(6, 0); }},
      {"curves, round ends", [] { return sCurve(9, 1); }},
      {"a tight curve wider than its bend", [] {
         // Halfway along, at (8, 4), the curve bends with a radius of 2, far less than the half
         // width of 7. The inner side of the stroke folds over itself while the outer side reaches
         // x = 15.
         PVPathGraphic::Attributes a;
         a.path.moveTo({0, 0});
         a.path.curveTo({10, 0}, {12, 8}, {-2, 8});
         a.strokeColor = rgb(0, 0, 0);
         a.lineWidth = 14;
         return a;
       }},
      {"a mitre within the limit", [] { return styled({{0, 0}, {10, 40}, {20, 0}}, 4, 0, 0); }},
      {"a mitre beyond the limit is bevelled", [] { return styled({{0, 0}, {2, 40}, {4, 0}}, 4, 0, 0); }},
      {"a right angle mitred under a limit of 2", [] { return withMiterLimit(styled({{0, 0}, {30, 30}, {60, 0}}, 8, 0, 0), 2); }},
      {"a right angle bevelled under a limit of 1.2", [] { return withMiterLimit(styled({{0, 0}, {30, 30}, {60, 0}}, 8, 0, 0), 1.2); }},
      {"butt caps", [] { return styled(kDiagonal, 10, 0, 0); }},
      {"round caps", [] { return styled(kDiagonal, 10, 1, 0); }},
      {"square caps", [] { return styled(kDiagonal, 10, 2, 0); }},
      {"mitre joins", [] { return styled(kZigzag, 7, 0, 0); }},
      {"round joins", [] { return styled(kZigzag, 7, 0, 1); }},
      {"bevel joins", [] { return styled(kZigzag, 7, 0, 2); }},
      {"a closed outline, filled", [] {
         PVPathGraphic::Attributes a = filledRect({0, 0, 40, 20}, rgb(1, 0, 0));
         a.path = BezierPath::withOvalInRect({5, 5, 60, 30});
         a.strokeColor = rgb(0, 0, 1);
         a.lineWidth = 5;
         return a;
       }},
      {"a closed triangle with mitres", [] {
         // Closing the path turns the two ends at (0, 0) into a third mitred corner. The flag is
         // set besides, as the graphic keeps it apart from the path's own elements.
         PVPathGraphic::Attributes a = styled({{0, 0}, {60, 8}, {20, 30}}, 6, 0, 0);
         a.path.closePath();
         a.isClosed = true;
         return a;
       }},
      {"dashed, butt ends", [] { return dashed(styled(kZigzag, 5, 0, 0), "2 6 6"); }},
      {"dashed, round ends", [] { return dashed(styled(kZigzag, 5, 1, 1), "2 2 2"); }},
      {"dashed, square ends", [] { return dashed(styled(kDiagonal, 6, 2, 0), "2 1 9"); }},
      {"an arrowhead at the end", [] {
         PVPathGraphic::Attributes a = styled(kDiagonal, 2, 0, 0);
         a.endArrowName = "Triangle";
         return a;
       }},
      {"arrowheads at both ends of a curve", [] {
         PVPathGraphic::Attributes a = sCurve(3, 0);
         a.startArrowName = "Square";
         a.endArrowName = "Triangle";
         return a;
       }},
      {"scaled with its line width", [] { return styled(kZigzag, 3, 2, 0); },
       [](PVPathGraphic& g) { g.xformMe(platform::AffineTransform::scaling(1.5, 0.7), kXformScale + kXformScalesLineWidths); }},
      {"rotated", [] { return sCurve(4, 2); },
       [](PVPathGraphic& g) {
         // Turning the old box by 35 degrees would give one too roomy for the turned curve, so
         // this case fails unless the box is worked out anew.
         g.xformMe(platform::AffineTransform::rotationByDegrees(35), kXformRotate + kXformScalesLineWidths);
       }},
  };
}

TEST(PVPathGraphicStrokeBounds, TheOutlineBoxAgreesWithTheDrawnOneToADevicePixel)
{
  PathHub hub;
  for (const StrokeCase& c : strokeCases()) {
    auto graphic = PVPathGraphic::make(c.attributes());
    c.afterwards(*graphic);
    const Rect box = graphic->bbox();
    for (const double scale : {1.0, 2.0}) {
      // The search area is 30 larger than the box on each side. Searching the box alone would cut
      // off paint beyond it, and a box that is too small would go unnoticed.
      const Rect drawn = graphic->approximateBboxByRenderingUsingMaximumBbox(outsetRectCopy(box, 30), scale);
      const double pixel = 1 / scale;
      SCOPED_TRACE(c.name + " at scale " + std::to_string(scale));
      EXPECT_NEAR(box.minX(), drawn.minX(), pixel);
      EXPECT_NEAR(box.minY(), drawn.minY(), pixel);
      EXPECT_NEAR(box.maxX(), drawn.maxX(), pixel);
      EXPECT_NEAR(box.maxY(), drawn.maxY(), pixel);
      // Culling and damage may be generous, never short: no painted pixel
      // lies outside the box (a quarter pixel allows for the edge estimate).
      EXPECT_LE(box.minX(), drawn.minX() + pixel / 4);
      EXPECT_LE(box.minY(), drawn.minY() + pixel / 4);
      EXPECT_GE(box.maxX(), drawn.maxX() - pixel / 4);
      EXPECT_GE(box.maxY(), drawn.maxY() - pixel / 4);
    }
  }
}

}  // namespace
