// Where the gradient tool's handles lie and what a point hits, without a
// canvas: one screen pixel is one unit here unless a case says otherwise.

#include "tools/gradient/GradientHandleGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace gradient_handles;
using platform::Point;

// A 500-unit line along +x from (100, 100).
const GradientLine kLine{{100, 100}, {500, 0}};

// The distance counts in screen pixels and must stay under 18: 30 units at 2 units per pixel are
// 15 px, a hit. A t that passes is then clamped: x 115 projects to 15 / 500 = 0.03 and comes back
// as 0.05, x 620 to 1.04 and comes back as 0.95.
TEST(GradientHandleGeometry, TheLineTestTakesPointsStrictlyNearTheLineAndClampsTheirT)
{
  struct Case {
    const char* name;
    Point p;
    double pixel;
    std::optional<double> t;
  };
  const Case cases[] = {
      {"15 px from the start, on the line", {115, 100}, 1, 0.05},
      {"in the middle, 17 px beside", {350, 117}, 1, 0.5},
      {"18 px beside: the bound is strict", {350, 118}, 1, std::nullopt},
      {"20 px beside", {350, 120}, 1, std::nullopt},
      {"20 px beyond the end", {620, 100}, 1, 0.95},
      {"t 1.05 exactly: the bound is strict", {625, 100}, 1, std::nullopt},
      {"before the start", {70, 100}, 1, std::nullopt},
      {"20 units beside at 200 %: 10 px", {350, 120}, 0.5, std::nullopt},
      {"30 units beside at 50 %: 15 px", {350, 130}, 2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> t = lineHitT(kLine, c.p, c.pixel);
    // Fatal on a mismatch, so that below a found t also means an expected one to read.
    ASSERT_EQ(t.has_value(), c.t.has_value());
    if (t) {
      EXPECT_NEAR(*t, *c.t, 1e-12);
    }
  }
}

// With x = 100 + 500 t the stops lie at 100, 350 and 600, the mix points at 225 and 475. Stop 0
// shares its place with the start, and the start wins there.
TEST(GradientHandleGeometry, APressTakesTheStartThenEachStopBeforeItsMixPoint)
{
  // Stops at 0, 0.5 and 1; stop 1's mix point at 0.25, stop 2's at 0.75.
  const std::vector<StopHandle> stops{{0, 0.5}, {0.5, 0.5}, {1, 0.5}};
  struct Case {
    const char* name;
    Point p;
    HandleHit::Kind kind;
    std::size_t index;
  };
  const Case cases[] = {
      {"5 px from the start", {105, 100}, HandleHit::Start, 0},
      {"the box edge, 6 px away, counts", {106, 106}, HandleHit::Start, 0},
      {"the middle stop", {352, 98}, HandleHit::Stop, 1},
      {"stop 1's mix point", {225, 103}, HandleHit::MixPoint, 1},
      {"the end stop", {600, 100}, HandleHit::Stop, 2},
      {"stop 2's mix point", {475, 100}, HandleHit::MixPoint, 2},
      {"on the line between handles", {300, 100}, HandleHit::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandleHit hit = handleAt(kLine, stops, c.p, 1);
    EXPECT_EQ(hit.kind, c.kind);
    if (hit.kind != HandleHit::None && hit.kind != HandleHit::Start) {
      EXPECT_EQ(hit.index, c.index);
    }
  }
  // Stop 2 at 360 with its mix point at 355: the stop wins.
  const std::vector<StopHandle> crowded{{0, 0.5}, {0.5, 0.5}, {0.52, 0.5}, {1, 0.5}};
  // The press is 2 px from stop 2 and 3 px from its mix point, within reach of both; stop 1, 8 px
  // away, is out of reach.
  const HandleHit hit = handleAt(kLine, crowded, {358, 100}, 1);
  EXPECT_EQ(hit.kind, HandleHit::Stop);
  EXPECT_EQ(hit.index, 2u);
  EXPECT_EQ(stopHandleAt(kLine, stops, {352, 102}, 1), 1);
  EXPECT_EQ(stopHandleAt(kLine, stops, {300, 100}, 1), -1);
}

TEST(GradientHandleGeometry, AMixPointStaysInsideItsBandAndAFlatBandOrLineGivesNothing)
{
  // x 250 projects to t 0.3 however far beside the line it lies, and 0.3 / 0.5 = 0.6 of the band.
  EXPECT_NEAR(*mixFractionAt(kLine, {250, 140}, 0, 0.5), 0.6, 1e-12);
  // t is -0.02 here and 0.98 in the next case, both outside the band; the limit itself comes back,
  // so exact equality holds.
  EXPECT_EQ(*mixFractionAt(kLine, {90, 100}, 0, 0.5), kMinMixFraction);
  EXPECT_EQ(*mixFractionAt(kLine, {590, 100}, 0, 0.5), kMaxMixFraction);
  EXPECT_FALSE(mixFractionAt(kLine, {250, 100}, 0.5, 0.5)) << "the band has no width";
  const GradientLine point{{100, 100}, {0, 0}};
  EXPECT_FALSE(mixFractionAt(point, {250, 100}, 0, 0.5));
  EXPECT_FALSE(project(point, {100, 100}));
  EXPECT_FALSE(lineHitT(point, {100, 100}, 1)) << "coinciding ends: no hit, no division by zero";
}

// The line gives only the direction; the triangle sits at the point passed in, which need not lie
// on the line. With size 10 the tip is 5 ahead of that point and the base 5 behind it.
TEST(GradientHandleGeometry, TheEndTrianglePointsAlongTheLine)
{
  struct Case {
    const char* name;
    GradientLine line;
    Point tip;
  };
  const Case cases[] = {
      {"along +x", kLine, {605, 100}},
      {"along +y", {{0, 0}, {0, 50}}, {600, 105}},
      {"no length: along +x", {{0, 0}, {0, 0}}, {605, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto corners = endTriangle(c.line, {600, 100}, 10);
    EXPECT_NEAR(corners[0].x, c.tip.x, 1e-12);
    EXPECT_NEAR(corners[0].y, c.tip.y, 1e-12);
    // The other two lie behind the stop, on either side of the line.
    const Point mid((corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2);
    EXPECT_NEAR(std::hypot(mid.x - 600, mid.y - 100), 5, 1e-12);
    EXPECT_NEAR(std::hypot(corners[1].x - corners[2].x, corners[1].y - corners[2].y), 10, 1e-12);
  }
}

TEST(GradientHandleGeometry, MixPointsSitBetweenNeighboursTheFirstFromTheStart)
{
  const GradientLine line{{0, 0}, {100, 0}};
  // Stop 0 off the start: the first band still begins at the start.
  const std::vector<StopHandle> stops{{0.2, 0.5}, {0.6, 0.25}, {1, 0.5}};
  // Stop 1's band runs from 0 to 0.6, so its mix point is at 0.25 * 0.6 = 0.15. Measured from stop
  // 0 at 0.2 it would land at x 30.
  EXPECT_EQ(mixPosition(line, stops, 1), Point(15, 0));
  EXPECT_EQ(mixPosition(line, stops, 2), Point(80, 0));
  EXPECT_EQ(stopPosition(line, 0.6), Point(60, 0));
}

}  // namespace
