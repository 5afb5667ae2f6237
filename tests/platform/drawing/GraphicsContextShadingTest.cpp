// Shadings: sampled stops follow the colour function closely enough that
// the drawing is within one 8-bit step of evaluating it directly.

#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/ShadingSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace platform;
using pixeltest::Pixels;

namespace {

// Bends of several kinds: a power, a sine that turns, a step-like curve.
void wavyFunction(double t, std::span<double> out)
{
  out[0] = t * t * t;
  // Turns at t = 1/6, 1/2 and 5/6 and is 0.5 at both ends, so a check of the ends alone would take
  // it for a flat line.
  out[1] = 0.5 + 0.5 * std::sin(t * 3 * std::numbers::pi);
  // Passes 0.5 at t = 0.6 and climbs from about 0.12 at 0.5 to 0.88 at 0.7, so the stops have to
  // lie closer together there.
  out[2] = 1 / (1 + std::exp(-20 * (t - 0.6)));
  out[3] = 1;
}

RGBA wavyRGBA(double t)
{
  double c[4];
  wavyFunction(t, c);
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace

namespace {

// Every 1/10000 of the way, the line between the stops on either side lies
// within one 8-bit step of the function.
void expectStopsFollow(const std::vector<ShadingStop>& stops, const std::function<RGBA(double)>& function)
{
  // The search below reads stops[k + 1] from the start, so fewer than two stops must end the check
  // here.
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops.front().offset, 0);
  EXPECT_EQ(stops.back().offset, 1);
  std::size_t k = 0;
  for (int i = 0; i <= 10000; ++i) {
    const double t = i / 10000.0;
    // Both t and the offsets rise, so k only moves forward. A t equal to the offset of stops[k +
    // 1] stays in the segment that ends there, with f = 1.
    while (stops[k + 1].offset < t)
      ++k;
    const double f = (t - stops[k].offset) / (stops[k + 1].offset - stops[k].offset);
    const RGBA e = function(t);
    const RGBA& a = stops[k].color;
    const RGBA& b = stops[k + 1].color;
    // Alpha is not compared: it is 1 throughout in the functions checked here.
    EXPECT_NEAR(a.red + (b.red - a.red) * f, e.red, 1.0 / 255) << t;
    EXPECT_NEAR(a.green + (b.green - a.green) * f, e.green, 1.0 / 255) << t;
    EXPECT_NEAR(a.blue + (b.blue - a.blue) * f, e.blue, 1.0 / 255) << t;
  }
}

RGBA straightRamp(double t)
{
  return RGBA{t, 1 - t, 0.5, 1};
}

// Straight up to t = 0.5, bent after it.
RGBA halfBentRamp(double t)
{
  // Value and slope are both 0 at t = 0.5, so the halves join without a corner. At t = 1 the bend
  // is 3 * 0.25 = 0.75 and green is 0.95, still within range.
  const double bend = t < 0.5 ? 0 : 3 * (t - 0.5) * (t - 0.5);
  return RGBA{t, 0.2 + bend, 1 - t, 1};
}

}  // namespace

TEST(ShadingSampler, InterpolatedStopsStayWithinTheTolerance)
{
  const auto stops = sampleShadingStops(wavyRGBA);
  // The bound on the count keeps the sampler from meeting the tolerance simply by placing stops
  // everywhere.
  EXPECT_LT(stops.size(), 1000u);
  expectStopsFollow(stops, wavyRGBA);
  // A straight ramp needs no refinement.
  EXPECT_LE(sampleShadingStops(straightRamp).size(), 9u);
}

TEST(ShadingSampler, StopsALineStandsForGoWithoutLeavingTheFunction)
{
  for (const auto& function : {std::function<RGBA(double)>(wavyRGBA), std::function<RGBA(double)>(halfBentRamp)})
    expectStopsFollow(withoutInterpolatedStops(sampleShadingStops(function)), function);
  const auto sampled = sampleShadingStops(halfBentRamp);
  EXPECT_LT(withoutInterpolatedStops(sampled).size(), sampled.size()) << "the straight half needs no stops inside";

  const auto straight = withoutInterpolatedStops(sampleShadingStops(straightRamp));
  ASSERT_EQ(straight.size(), 2u);
  EXPECT_EQ(straight.front(), (ShadingStop{0, straightRamp(0)}));
  EXPECT_EQ(straight.back(), (ShadingStop{1, straightRamp(1)}));

  // A hard step (two stops at one offset) and its two sides all stay.
  const std::vector<ShadingStop> step{{0, {0, 0, 0, 1}}, {0.5, {0, 0, 0, 1}}, {0.5, {1, 1, 1, 1}}, {1, {1, 1, 1, 1}}};
  // Without the first stop at 0.5, black at 0 would blend gradually into white over the whole
  // first half.
  EXPECT_EQ(withoutInterpolatedStops(step), step);
}

TEST(GraphicsContextShading, RadialIsWithinOneStepOfTheFunction)
{
  auto context = ImageContext::create({100, 100});
  ASSERT_TRUE(context);
  const Point centre{50, 50};
  // The circle ends 5 units inside the image, so the pixels beyond it, up to 70 / 45 of the radius
  // in the corners, depend on the extended end and take the colour at t = 1.
  const double radius = 45;
  context->drawShading(
      Shading::radial(centre, 0, centre, radius, ColorSpace::genericRGB(), wavyFunction, true, true));
  const Pixels p = Pixels::of(*context);
  int worst = 0;
  for (int row = 0; row < p.height; ++row) {
    for (int column = 0; column < p.width; ++column) {
      const double x = column + 0.5;
      // Model y runs up while rows run down: row 0 of 100 has its centre at y = 99.5.
      const double y = p.height - row - 0.5;
      const double t = std::min(1.0, std::hypot(x - centre.x, y - centre.y) / radius);
      const RGBA e = wavyRGBA(t);
      const auto a = p.at(column, row);
      worst = std::max({worst, std::abs(a[0] - int(std::lround(e.red * 255))),
                        std::abs(a[1] - int(std::lround(e.green * 255))),
                        std::abs(a[2] - int(std::lround(e.blue * 255)))});
    }
  }
  EXPECT_LE(worst, 1);
}

TEST(GraphicsContextShading, AxialExtendsOnlyTheEndsAskedFor)
{
  auto ramp = [](double t, std::span<double> out) {
    out[0] = t;
    out[1] = 0;
    out[2] = 1 - t;
    out[3] = 1;
  };
  struct Case {
    bool start, end;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    auto context = ImageContext::create({40, 4});
    ASSERT_TRUE(context);
    context->drawShading(Shading::axial({10, 0}, {30, 0}, ColorSpace::genericRGB(), ramp, c.start, c.end));
    const Pixels p = Pixels::of(*context);
    // The pixel from 20 to 21 has its centre at 20.5, so t = 10.5 / 20; red is 0.525 * 255 = 133.9
    // and blue 0.475 * 255 = 121.1.
    EXPECT_TRUE(pixeltest::near(p.atModel(20, 2), {134, 0, 121, 255}, 1));  // t = 0.525
    // x = 3 lies before the axis starts at 10: extended, it takes the colour at t = 0, otherwise
    // it stays clear.
    if (c.start)
      EXPECT_TRUE(pixeltest::near(p.atModel(3, 2), {0, 0, 255, 255}, 1)) << c.start << c.end;
    else
      EXPECT_EQ(p.atModel(3, 2)[3], 0) << c.start << c.end;
    if (c.end)
      EXPECT_TRUE(pixeltest::near(p.atModel(37, 2), {255, 0, 0, 255}, 1)) << c.start << c.end;
    else
      EXPECT_EQ(p.atModel(37, 2)[3], 0) << c.start << c.end;
  }
}

TEST(GraphicsContextShading, ComponentsAreInTheShadingsColourSpace)
{
  auto context = ImageContext::create({10, 2});
  ASSERT_TRUE(context);
  auto white = [](double, std::span<double> out) {
    out[0] = 1;  // grey: one colour component, then alpha
    out[1] = 0.5;
  };
  context->drawShading(Shading::axial({0, 0}, {10, 0}, ColorSpace::genericGray(), white, true, true));
  EXPECT_TRUE(pixeltest::near(Pixels::of(*context).atModel(5, 1), {255, 255, 255, 128}, 2));

  // Degenerate shadings draw nothing.
  context->drawShading(Shading::axial({3, 3}, {3, 3}, ColorSpace::genericRGB(), wavyFunction, true, true));
  context->drawShading(Shading::radial({3, 3}, 0, {3, 3}, 0, ColorSpace::genericRGB(), wavyFunction, true, true));
  context->drawShading(Shading::axial({0, 0}, {10, 0}, nullptr, wavyFunction, true, true));
  // wavyFunction is opaque and both ends extend, so if one of the three had painted, alpha here
  // would have gone from 128 to 255.
  EXPECT_TRUE(pixeltest::near(Pixels::of(*context).atModel(5, 1), {255, 255, 255, 128}, 2));
}
