/*
 * Approximates a Gaussian blur of 8-bit samples, in place, by three box blurs in turn. Sigma is
 * turned into three radii, and each radius is run over all rows and then all columns. A line is
 * first copied to a scratch buffer, because a pass still needs samples that its output has already
 * replaced.
 */
#include "platform/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

double gaussianSigmaForBlurRadius(double blurRadius)
{
  // A radius of 8 gives sigma 4; zero, negative and NaN radii give 0, which switches the blur off.
  return blurRadius > 0 ? blurRadius / 2 : 0;
}

std::array<int, 3> boxBlurRadiiForGaussian(double sigma)
{
  std::array<int, 3> radii{0, 0, 0};
  if (!(sigma > 0))
    return radii;
  // Three boxes of odd widths wl or wl + 2, as many of each as brings their
  // summed variance ((w² - 1) / 12 per box) closest to sigma².
  constexpr int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0)
    --wl;
  // For sigma 2 the ideal width is about 4.12, so wl is 3 and mIdeal is 1.5, rounded to 2. The
  // widths are 3, 3 and 5, the radii 1, 1 and 2.
  const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
  const int m = static_cast<int>(std::lround(mIdeal));
  for (int i = 0; i < n; ++i)
    radii[static_cast<std::size_t>(i)] = ((i < m ? wl : wl + 2) - 1) / 2;
  return radii;
}

int blurSpread(double sigma)
{
  const auto radii = boxBlurRadiiForGaussian(sigma);
  return radii[0] + radii[1] + radii[2];
}

namespace {

// One box pass over `count` contiguous samples of `in` into samples of
// `out` `outStep` apart, rounding the window mean.
void boxPass(const std::uint8_t* in, std::uint8_t* out, int count, std::ptrdiff_t outStep, int radius)
{
  const auto window = static_cast<std::uint32_t>(2 * radius + 1);
  std::uint32_t sum = 0;
  // Preloads all but the last sample of the first window; the loop adds that one at i = 0. The
  // divisor stays the full window even at the ends, so samples outside the line count as 0 and
  // edges fade.
  for (int i = 0; i < std::min(radius, count); ++i)
    sum += in[i];
  for (int i = 0; i < count; ++i) {
    const int enter = i + radius;
    const int leave = i - radius - 1;
    if (enter < count)
      sum += in[enter];
    if (leave >= 0)
      sum -= in[leave];
    out[i * outStep] = static_cast<std::uint8_t>((sum + window / 2) / window);
  }
}

}  // namespace

void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma)
{
  const auto radii = boxBlurRadiiForGaussian(sigma);
  // The radii never decrease, so a last radius of 0 means that all three are 0.
  if (!samples || width <= 0 || height <= 0 || radii[2] == 0)
    return;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(width, height)));
  const auto pitch = static_cast<std::ptrdiff_t>(stride);
  for (int radius : radii) {
    if (radius == 0)
      continue;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = samples + y * pitch;
      std::copy_n(row, width, line.begin());
      boxPass(line.data(), row, width, 1, radius);
    }
    for (int x = 0; x < width; ++x) {
      std::uint8_t* column = samples + x;
      for (int y = 0; y < height; ++y)
        line[static_cast<std::size_t>(y)] = column[y * pitch];
      boxPass(line.data(), column, height, pitch, radius);
    }
  }
}

}  // namespace platform
