// One hair of a brush stroke: the band its sides make about the stroke, its
// start and tip, its dot, and the outline it closes whatever the jitter.

#include "tools/creation/PVBrushHair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellmark::testing {
namespace {

using platform::Point;

const platform::Color kInk = platform::Color::deviceRGB(0, 0, 0);
constexpr Point kUp{0, 1};

// A hair fed a straight stroke along y = 0 from x = 0 to x = 40 at
// constant pressure, normal straight up, ending in a tip at x = 50.
void feedStraightStroke(PVBrushHair& hair, double pressure)
{
  hair.setInitialPoint({0, 0}, kUp, pressure);
  for (int x = 10; x <= 40; x += 10)
    hair.addSegmentWithPoint({double(x), 0}, kUp, pressure, false);
  hair.setFinalPoint({50, 0}, kUp, pressure);
}

TEST(BrushHairTest, AStraightStrokeWithoutJitterIsABandAboutTheShiftedCentreLine)
{
  struct Case {
    double width, m, offset, pressure;
  };
  const Case cases[] = {
      {20, 0.5, 0, 1},    // full pressure: the whole width
      {20, 0.5, 0, 0.2},  // light pressure: narrower
      {20, 0.25, 6, 0.5}, // an offset hair: centre line moved by co(s)
      {20, 1, 6, 0},      // m = 1: width and offset ignore the pressure
      {20, 1, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "m " << c.m << " offset " << c.offset << " s " << c.pressure);
    PVJitterGenerator jitter(1);
    PVBrushHair hair(c.width, c.m, c.offset, 0, 0, kInk, 1, jitter);
    feedStraightStroke(hair, c.pressure);
    const double hw = c.width * 0.5 * (1 - c.m) * c.pressure + c.width * 0.5 * c.m;
    const double co = (1 - c.m) * c.offset * c.pressure + c.m * c.offset;
    EXPECT_DOUBLE_EQ(hair.halfWidth(c.pressure, 0), hw);
    ASSERT_EQ(hair.numPoints(), 6);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_NEAR(hair.leftPoints()[i].y, co + hw, 1e-12);
      EXPECT_NEAR(hair.rightPoints()[i].y, co - hw, 1e-12);
    }
    // Closed at the start and the tip, both on the shifted centre line.
    EXPECT_EQ(hair.leftPoints().front(), (Point{0, co}));
    EXPECT_EQ(hair.rightPoints().back(), (Point{50, co}));
    const std::optional<platform::BezierPath> outline = hair.returnHairAsPath();
    ASSERT_TRUE(outline);
    // Out along the right side from the start, through the tip, and back.
    const auto& elements = outline->elements();
    EXPECT_EQ(elements[0].points[0], (Point{0, co}));
    bool throughTip = false;
    for (std::size_t i = 0; i < elements.size(); ++i)
      throughTip = throughTip || (elements.kind(i) == platform::PathElement::CurveTo &&
                                  elements[i].points[2] == Point{50, co});
    EXPECT_TRUE(throughTip);
    EXPECT_EQ(elements.back().kind, platform::PathElement::ClosePath);
  }
}

TEST(BrushHairTest, AStartAndATipAloneGiveNoOutline)
{
  PVBrushHair hair(10, 0.5, 0, 0, 0, kInk, 1);
  hair.setInitialPoint({5, 5});
  hair.setFinalPoint({30, 5}, {}, 0);
  EXPECT_EQ(hair.numPoints(), 2);
  EXPECT_FALSE(hair.returnHairAsPath());
  // A start replaces what the sides held.
  hair.setInitialPoint({5, 5});
  EXPECT_EQ(hair.numPoints(), 1);
}

TEST(BrushHairTest, ADotHasTheHalfWidthAsRadiusAndNoOffset)
{
  PVJitterGenerator jitter(1);
  PVBrushHair hair(20, 0.5, 8, 0, 0, kInk, 1, jitter);
  const platform::Rect box = hair.returnHairAsDotPathAtPoint({100, 50}, 0.6).bounds();
  const double r = 5 * 0.6 + 5;  // hwP × s + hwC
  EXPECT_NEAR(box.width(), 2 * r, 1e-9);
  EXPECT_NEAR(box.midX(), 100, 1e-9);
  EXPECT_NEAR(box.midY(), 50, 1e-9);
}

TEST(BrushHairTest, AWidthJitterThatTurnsTheSidesOverStillClosesTheOutline)
{
  PVJitterGenerator jitter(3);
  PVBrushHair hair(2, 0, 0, 40, 0, kInk, 1, jitter);
  hair.setInitialPoint({0, 0});
  for (int x = 10; x <= 200; x += 10)
    hair.addSegmentWithPoint({double(x), 0}, kUp, 1, false);
  hair.setFinalPoint({210, 0}, {}, 0);
  bool crossed = false;
  for (std::size_t i = 1; i + 1 < hair.leftPoints().size(); ++i)
    crossed = crossed || hair.leftPoints()[i].y < hair.rightPoints()[i].y;
  EXPECT_TRUE(crossed) << "no sample had a negative half width";
  const std::optional<platform::BezierPath> outline = hair.returnHairAsPath();
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->elements().back().kind, platform::PathElement::ClosePath);
  EXPECT_TRUE(std::isfinite(outline->bounds().width()));
}

TEST(BrushHairTest, TheSameSeedJittersTheSameWay)
{
  auto feed = [](std::uint32_t seed) {
    PVJitterGenerator jitter(seed);
    PVBrushHair hair(10, 0.3, 2, 4, 3, kInk, 1, jitter);
    feedStraightStroke(hair, 0.7);
    return hair.leftPoints();
  };
  EXPECT_EQ(feed(11), feed(11));
  EXPECT_NE(feed(11), feed(12));
}

}  // namespace
}  // namespace pellmark::testing
