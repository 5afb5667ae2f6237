#include "platform/drawing/ShadowBlur.h"

#include <gtest/gtest.h>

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
