#include "platform/drawing/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace platform {

double gaussianSigmaForBlurRadius(double blurRadius)
{
  return blurRadius > 0 ? blurRadius / 2 : 0;
}

std::array<int, 3> boxBlurRadiiForGaussian(double sigma)
{
  std::array<int, 3> radii{0, 0, 0};
  if (!(sigma > 0))
    return radii;
  // No shadow image is wider than this; it also keeps the widths in range.
  constexpr double kLargestSigma = 10000;
  sigma = std::min(sigma, kLargestSigma);
  // Three boxes of odd widths wl or wl + 2, as many of each as brings their
  // summed variance ((w² - 1) / 12 per box) closest to sigma².
  constexpr int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0)
    --wl;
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

// Division by the window width as a multiplication: at most one step off
// the exact rounded mean, and cheap enough to vectorise. With sums of at
// most 255 × window the product stays below 2^32.
struct WindowMean {
  explicit WindowMean(int radius)
      : window(static_cast<std::uint32_t>(2 * radius + 1)), reciprocal(((1u << 24) + window / 2) / window)
  {
  }
  std::uint8_t operator()(std::uint32_t sum) const
  {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * reciprocal + (1u << 23)) >> 24));
  }
  std::uint32_t window;
  std::uint32_t reciprocal;
};

// One vertical box pass from `in` (rows `width` bytes apart) into `out`
// (rows `stride` apart), row by row with a running sum per column so that
// memory is read in order. A radius of 0 copies.
void verticalPass(const std::uint8_t* in, std::uint8_t* out, std::ptrdiff_t stride, int width, int height,
                  int radius, std::vector<std::uint32_t>& sums)
{
  const WindowMean mean(radius);
  std::fill_n(sums.begin(), width, 0u);
  std::uint32_t* s = sums.data();
  auto rowAt = [&](int row) { return in + static_cast<std::ptrdiff_t>(row) * width; };
  auto add = [&](const std::uint8_t* r) {
    for (int x = 0; x < width; ++x)
      s[x] += r[x];
  };
  for (int y = 0; y < std::min(radius, height); ++y)
    add(rowAt(y));
  for (int y = 0; y < height; ++y) {
    if (y + radius < height)
      add(rowAt(y + radius));
    if (y - radius - 1 >= 0) {
      const std::uint8_t* r = rowAt(y - radius - 1);
      for (int x = 0; x < width; ++x)
        s[x] -= r[x];
    }
    std::uint8_t* row = out + y * stride;
    for (int x = 0; x < width; ++x)
      row[x] = mean(s[x]);
  }
}

// The smallest box holding every sample that is not 0, as x0, y0, x1, y1
// (ends excluded); nothing when all are 0.
std::optional<std::array<int, 4>> inkedBox(const std::uint8_t* samples, int width, int height, std::ptrdiff_t pitch)
{
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = samples + y * pitch;
    const std::uint8_t* first = std::find_if(row, row + width, [](std::uint8_t v) { return v != 0; });
    if (first == row + width)
      continue;
    const auto last = std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(first),
                                   [](std::uint8_t v) { return v != 0; });
    x0 = std::min(x0, static_cast<int>(first - row));
    x1 = std::max(x1, static_cast<int>(last.base() - row));
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (y1 == 0)
    return std::nullopt;
  return std::array<int, 4>{x0, y0, x1, y1};
}

}  // namespace

void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma)
{
  const auto radii = boxBlurRadiiForGaussian(sigma);
  if (!samples || width <= 0 || height <= 0 || radii[2] == 0)
    return;
  // A shadow's image spans the whole clip, where its shape often covers
  // little of it. Nothing reaches further than the spread from a sample
  // that is not 0, and what lies outside the buffer counts as 0 either
  // way: blurring only the inked box and the spread around it gives the
  // same samples.
  const auto inked = inkedBox(samples, width, height, static_cast<std::ptrdiff_t>(stride));
  if (!inked)
    return;
  const int spread = radii[0] + radii[1] + radii[2];
  const int x0 = std::max(0, (*inked)[0] - spread);
  const int y0 = std::max(0, (*inked)[1] - spread);
  samples += static_cast<std::ptrdiff_t>(y0) * static_cast<std::ptrdiff_t>(stride) + x0;
  width = std::min(width, (*inked)[2] + spread) - x0;
  height = std::min(height, (*inked)[3] + spread) - y0;
  // Box blurs along x and along y commute, so all the x passes run first,
  // as y passes over the transposed image: every pass then reads whole rows.
  const auto pitch = static_cast<std::ptrdiff_t>(stride);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> a(count);
  std::vector<std::uint8_t> b(count);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(std::max(width, height)));

  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      a[static_cast<std::size_t>(x) * height + y] = samples[y * pitch + x];
  for (int radius : radii) {
    verticalPass(a.data(), b.data(), height, height, width, radius, sums);
    a.swap(b);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b[static_cast<std::size_t>(y) * width + x] = a[static_cast<std::size_t>(x) * height + y];

  for (std::size_t i = 0; i < radii.size(); ++i) {
    const bool last = i + 1 == radii.size();
    verticalPass(b.data(), last ? samples : a.data(), last ? pitch : width, width, height, radii[i], sums);
    if (!last)
      a.swap(b);
  }
}

PixelPlacement pixelPlacementAt(double position)
{
  // The filter finds where a device pixel's centre falls in the image in
  // 16.16 fixed point and weighs the pixels around it by the fraction's top
  // seven bits. Output column k holds image pixels k - 1 and k.
  const auto fixed = static_cast<std::int64_t>(std::llround(-position * 65536));
  const std::int64_t whole = fixed >> 16;
  return {static_cast<int>(-1 - whole), static_cast<int>(((fixed & 0xffff) >> 9) << 1)};
}

void resampleAlphaForPlacement(const std::uint8_t* samples, int width, int height, std::size_t stride,
                               std::uint8_t* out, std::size_t outStride, int weightX, int weightY)
{
  if (width <= 0 || height <= 0)
    return;
  const auto w = static_cast<std::size_t>(width);
  // Each row of the image weighed across, into the two output rows it
  // reaches; a zero row stands in above the first and below the last.
  const std::uint32_t after = static_cast<std::uint32_t>(weightX);
  const std::uint32_t before = 256 - after;
  std::vector<std::uint32_t> above(w + 1, 0);
  std::vector<std::uint32_t> below(w + 1);
  auto weighAcross = [&](int row, std::vector<std::uint32_t>& sums) {
    if (row >= height) {
      std::fill(sums.begin(), sums.end(), 0u);
      return;
    }
    const std::uint8_t* r = samples + static_cast<std::size_t>(row) * stride;
    sums[0] = r[0] * after;
    for (std::size_t k = 1; k < w; ++k)
      sums[k] = r[k - 1] * before + r[k] * after;
    sums[w] = r[w - 1] * before;
  };
  const std::uint32_t down = static_cast<std::uint32_t>(weightY);
  const std::uint32_t up = 256 - down;
  for (int j = 0; j <= height; ++j) {
    weighAcross(j, below);
    std::uint8_t* o = out + static_cast<std::size_t>(j) * outStride;
    for (std::size_t k = 0; k <= w; ++k)
      o[k] = static_cast<std::uint8_t>((above[k] * up + below[k] * down) >> 16);
    above.swap(below);
  }
}

}  // namespace platform
