#include "platform/drawing/ShadowBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

using namespace platform;

TEST(ShadowBlur, ThreeBoxesHaveTheVarianceOfTheGaussian)
{
  EXPECT_EQ(gaussianSigmaForBlurRadius(8), 4);
  EXPECT_EQ(gaussianSigmaForBlurRadius(-1), 0);
  for (double sigma : {0.6, 1.0, 2.5, 4.0, 10.0, 37.5}) {
    double variance = 0;
    for (int r : boxBlurRadiiForGaussian(sigma))
      variance += ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12;
    EXPECT_NEAR(variance, sigma * sigma, std::max(0.5, 0.1 * sigma * sigma)) << sigma;
  }
  EXPECT_EQ(boxBlurRadiiForGaussian(0), (std::array<int, 3>{0, 0, 0}));
}

TEST(ShadowBlur, SpreadsAPointSymmetricallyAndKeepsItsMass)
{
  const int size = 41;
  const std::size_t stride = 48;
  std::vector<std::uint8_t> image(stride * size, 0);
  for (int y = 18; y < 23; ++y)
    for (int x = 18; x < 23; ++x)
      image[y * stride + x] = 255;
  const double before = std::accumulate(image.begin(), image.end(), 0.0);
  gaussianBlurAlpha(image.data(), size, size, stride, 3);
  const double after = std::accumulate(image.begin(), image.end(), 0.0);
  EXPECT_NEAR(after, before, before * 0.02);
  EXPECT_EQ(image[20 * stride + 10], image[20 * stride + 30]);
  EXPECT_EQ(image[10 * stride + 20], image[30 * stride + 20]);
  EXPECT_EQ(image[20 * stride + 10], image[10 * stride + 20]);
  EXPECT_LT(image[20 * stride + 20], 255);
  for (int y = 0; y < size; ++y)  // the padding beyond the width is untouched
    for (std::size_t x = size; x < stride; ++x)
      EXPECT_EQ(image[y * stride + x], 0);
}

// Only the inked region of the image and the blur's spread around it are
// worked on. A grain in the far corner makes the whole image inked, so the
// grain's copy is blurred whole: away from the grain both agree sample for
// sample, for a blot inside, at an edge and in a corner.
TEST(ShadowBlur, BlurringOnlyAroundTheInkGivesTheSamplesOfAWholeBlur)
{
  const double sigma = 3;
  const int spread = blurSpread(sigma);
  const int width = 150;
  const int height = 90;
  const std::size_t stride = 160;
  struct Case {
    const char* name;
    int left;  // the blot's box
    int top;
    int right;
    int bottom;
  };
  for (const Case& c : {Case{"inside", 60, 30, 68, 37}, Case{"at the left edge", 0, 20, 5, 40},
                        Case{"in a corner", width - 7, height - 4, width, height}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> image(stride * height, 0);
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x)
        image[y * stride + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(40 + 30 * (x % 3) + 50 * (y % 2));
    // The grain goes in the corner farthest from the blot.
    const int grainX = c.left < width / 2 ? width - 1 : 0;
    const int grainY = c.top < height / 2 ? height - 1 : 0;
    std::vector<std::uint8_t> whole = image;
    whole[static_cast<std::size_t>(grainY) * stride + static_cast<std::size_t>(grainX)] = 1;
    gaussianBlurAlpha(image.data(), width, height, stride, sigma);
    gaussianBlurAlpha(whole.data(), width, height, stride, sigma);
    int differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::abs(x - grainX) > spread || std::abs(y - grainY) > spread)
          differing += image[y * stride + static_cast<std::size_t>(x)] != whole[y * stride + static_cast<std::size_t>(x)];
    EXPECT_EQ(differing, 0);
    EXPECT_GT(image[static_cast<std::size_t>(c.top) * stride + static_cast<std::size_t>(c.left)], 0);
  }
  std::vector<std::uint8_t> empty(stride * height, 0);
  gaussianBlurAlpha(empty.data(), width, height, stride, sigma);
  EXPECT_EQ(std::count(empty.begin(), empty.end(), 0), static_cast<long>(empty.size()));
}
