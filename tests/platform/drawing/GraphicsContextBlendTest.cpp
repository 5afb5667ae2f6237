// Each of the 16 blend modes, drawn opaque over an opaque backdrop, must give
// the standard blend formula of its number (8 soft light, 9 hard light).

#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace platform;
using pixeltest::Pixels;

namespace {

using RGB = std::array<double, 3>;

// Blends one channel, with backdrop b and source s both from 0 to 1. Some modes are built from
// others by recursion: 3 calls 9 with the layers swapped, and 9 calls 2 for a bright source. A
// mode without a case, 0 included, gives the source.
double separable(int mode, double b, double s)
{
  switch (mode) {
  case 1:
    return b * s;
  case 2:
    return b + s - b * s;
  case 3:  // overlay: hard light with the layers swapped
    return separable(9, s, b);
  case 4:
    return std::min(b, s);
  case 5:
    return std::max(b, s);
  case 6:
    // The order of the tests matters: a black backdrop stays black even under a full source, and s
    // >= 1 is caught before it would divide by zero.
    return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
  case 7:
    return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
  case 8: {  // soft light
    if (s <= 0.5)
      return b - (1 - 2 * s) * b * (1 - b);
    // The two curves meet at b = 0.25, where both give 0.5, so there is no jump between them.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
  }
  case 9:  // hard light
    return s <= 0.5 ? b * 2 * s : separable(2, b, 2 * s - 1);
  case 10:
    return std::abs(b - s);
  case 11:
    return b + s - 2 * b * s;
  default:
    return s;
  }
}

// The weights add up to 1, so adding d to each channel raises the result by exactly d. setLum
// relies on this.
double lum(const RGB& c)
{
  return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Brings channels back into 0 to 1 by pulling them towards the grey of the same luminosity, which
// keeps lum(c). The extremes are taken before the loop changes c. With l within 0 to 1, as blend
// passes it, neither divisor is zero.
RGB clipColor(RGB c)
{
  const double l = lum(c);
  const double n = std::min({c[0], c[1], c[2]});
  const double x = std::max({c[0], c[1], c[2]});
  for (double& v : c) {
    if (n < 0)
      v = l + (v - l) * l / (l - n);
    if (x > 1)
      v = l + (v - l) * (1 - l) / (x - l);
  }
  return c;
}

RGB setLum(RGB c, double l)
{
  const double d = l - lum(c);
  for (double& v : c)
    v += d;
  return clipColor(c);
}

double sat(const RGB& c)
{
  return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

RGB setSat(RGB c, double s)
{
  // Pointers are sorted, not values, so the writes below reach the right channels of c. For {0.8,
  // 0.3, 0.6} and s = 0.7 the result is {0.7, 0, 0.42}. The middle one has to be computed before
  // the extremes are overwritten.
  std::array<double*, 3> order{&c[0], &c[1], &c[2]};
  std::sort(order.begin(), order.end(), [](double* a, double* b) { return *a < *b; });
  double& mn = *order[0];
  double& mid = *order[1];
  double& mx = *order[2];
  if (mx > mn) {
    mid = (mid - mn) * s / (mx - mn);
    mx = s;
  } else {
    // A grey has no hue to stretch, so it becomes black, and setLum then gives it its brightness.
    mid = mx = 0;
  }
  mn = 0;
  return c;
}

RGB blend(int mode, const RGB& b, const RGB& s)
{
  switch (mode) {
  case 12:
    // setLum comes last because setSat changes the luminosity as well.
    return setLum(setSat(s, sat(b)), lum(b));
  case 13:
    return setLum(setSat(b, sat(s)), lum(b));
  case 14:
    return setLum(s, lum(b));
  case 15:
    return setLum(b, lum(s));
  default:
    return {separable(mode, b[0], s[0]), separable(mode, b[1], s[1]), separable(mode, b[2], s[2])};
  }
}

// Values that 8 bits hold exactly, so the formula sees what was drawn.
RGB quantized(const RGB& c)
{
  // For example, 0.5 becomes 128 / 255, about 0.502.
  return {std::round(c[0] * 255) / 255, std::round(c[1] * 255) / 255, std::round(c[2] * 255) / 255};
}

}  // namespace

TEST(GraphicsContextBlend, EveryModeFollowsItsFormula)
{
  // Pairs that take both branches of the piecewise modes (source below and
  // above one half, backdrop below and above a quarter for soft light).
  const std::array<std::pair<RGB, RGB>, 3> pairs{{
      {{0.2, 0.5, 0.9}, {0.8, 0.3, 0.6}},
      {{0.7, 0.15, 0.4}, {0.35, 0.9, 0.05}},
      {{0.1, 0.95, 0.6}, {0.55, 0.45, 0.2}},
  }};
  // One column for each mode and one row for each pair, in cells of 4 by 4 units.
  auto context = ImageContext::create({kBlendModeCount * 4.0, pairs.size() * 4.0});
  ASSERT_TRUE(context);
  for (std::size_t row = 0; row < pairs.size(); ++row) {
    const RGB b = quantized(pairs[row].first);
    const RGB s = quantized(pairs[row].second);
    // The row before left the last mode set; the backdrop must go down unblended.
    context->setBlendMode(0);
    context->setFillColor(Color::deviceRGB(b[0], b[1], b[2]));
    context->fillRect(Rect(0, row * 4.0, kBlendModeCount * 4.0, 4));
    context->setFillColor(Color::deviceRGB(s[0], s[1], s[2]));
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
      context->setBlendMode(mode);
      context->fillRect(Rect(mode * 4.0, row * 4.0, 4, 4));
    }
  }
  const Pixels pixels = Pixels::of(*context);
  for (std::size_t row = 0; row < pairs.size(); ++row) {
    const RGB b = quantized(pairs[row].first);
    const RGB s = quantized(pairs[row].second);
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
      const RGB e = blend(mode, b, s);
      const std::array<int, 4> expected{int(std::lround(e[0] * 255)), int(std::lround(e[1] * 255)),
                                        int(std::lround(e[2] * 255)), 255};
      // Samples the middle of the cell, clear of its neighbours: mode 2 in row 1 is read at (10,
      // 6). The tolerance of 2 leaves room for rounding in 8 bits.
      EXPECT_TRUE(pixeltest::near(pixels.atModel(mode * 4.0 + 2, row * 4.0 + 2), expected, 2))
          << "blend mode " << mode << ", pair " << row;
    }
  }
}

TEST(GraphicsContextBlend, OutOfRangeModesDrawAsNormal)
{
  auto context = ImageContext::create({12, 4});
  ASSERT_TRUE(context);
  context->setFillColor(Color::deviceRGB(0.2, 0.4, 0.6));
  context->fillRect(Rect(0, 0, 12, 4));
  context->setFillColor(Color::deviceRGB(1, 0.5, 0));
  for (int i : {0, 1, 2}) {
    // One value below the range, the first one above it and one far above. The opaque backdrop
    // would reveal another mode: multiply, for one, would leave red at 51 instead of 255.
    context->setBlendMode(std::array{-1, 16, 1000}[static_cast<std::size_t>(i)]);
    context->fillRect(Rect(i * 4.0, 0, 4, 4));
  }
  const Pixels pixels = Pixels::of(*context);
  for (int i : {0, 1, 2})
    EXPECT_TRUE(pixeltest::near(pixels.atModel(i * 4.0 + 2, 2), {255, 128, 0, 255}, 1)) << i;
}
