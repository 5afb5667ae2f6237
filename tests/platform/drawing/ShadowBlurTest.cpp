#include "platform/drawing/ShadowBlur.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

using namespace platform;

namespace {

// A box whose side pixels cover 40% and 70%, its corners their product.
std::uint8_t softBoxSample(int x, int y)
{
  const double across = x == 12 ? 0.4 : x == 61 ? 0.7 : x > 12 && x < 61 ? 1 : 0;
  const double down = y == 9 ? 0.7 : y == 44 ? 0.4 : y > 9 && y < 44 ? 1 : 0;
  return static_cast<std::uint8_t>(std::lround(255 * across * down));
}

}  // namespace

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

// Rows alike are blurred once and repeated. A trail of grains far to the
// right, one sample in each row at a column of its own, makes every row
// unlike the others; left of the trail's spread both blurs must agree,
// for a filled box, a box with soft sides and a framed box.
TEST(ShadowBlur, RowsAlikeBlurAsRowsThatDiffer)
{
  const double sigma = 2.5;
  const int spread = blurSpread(sigma);
  const int width = 120;
  const int height = 60;
  const int trail = 90;
  using Fill = std::uint8_t (*)(int x, int y);
  const std::pair<const char*, Fill> shapes[] = {
      {"filled box", [](int x, int y) -> std::uint8_t { return x >= 10 && x < 50 && y >= 8 && y < 44 ? 255 : 0; }},
      {"soft sides",
       [](int x, int y) -> std::uint8_t {
         if (y < 12 || y >= 40 || x < 6 || x >= 60)
           return 0;
         return static_cast<std::uint8_t>(std::min({255, (x - 5) * 40, (60 - x) * 30}));
       }},
      {"frame", [](int x, int y) -> std::uint8_t {
         const bool outer = x >= 4 && x < 64 && y >= 4 && y < 56;
         const bool inner = x >= 14 && x < 54 && y >= 20 && y < 40;
         return outer && !inner ? 200 : 0;
       }},
      // Thin bars: rows alike come back after a row or two unlike them,
      // closer than the blur's reach.
      {"bars", [](int x, int y) -> std::uint8_t {
         if (x < 8 || x >= 56 || y < 6 || y >= 50)
           return 0;
         return y % 5 == 0 || y % 7 == 1 ? static_cast<std::uint8_t>(120 + x) : 0;
       }}};
  for (const auto& [name, fill] : shapes) {
    SCOPED_TRACE(name);
    std::vector<std::uint8_t> alike(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        alike[static_cast<std::size_t>(y * width + x)] = fill(x, y);
    std::vector<std::uint8_t> unlike = alike;
    for (int y = 0; y < height; ++y)
      unlike[static_cast<std::size_t>(y * width + trail + y % 23)] = 90;
    gaussianBlurAlpha(alike.data(), width, height, static_cast<std::size_t>(width), sigma);
    gaussianBlurAlpha(unlike.data(), width, height, static_cast<std::size_t>(width), sigma);
    int differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < trail - spread; ++x)
        differing += alike[static_cast<std::size_t>(y * width + x)] != unlike[static_cast<std::size_t>(y * width + x)];
    EXPECT_EQ(differing, 0);
  }
}

// Blurred as the product of its sides (a frame's as the difference of two
// such), a box's alpha comes within two steps of the passes over the whole
// image; anything that is not a box or a frame, down to a box with one
// sample off or one side soft in a single row, is blurred by those passes,
// sample for sample.
TEST(ShadowBlur, BoxesAsProductsOfTheirSides)
{
  const int width = 90;
  const int height = 70;
  struct Case {
    const char* name;
    bool isBox;
    std::uint8_t (*fill)(int x, int y);
  };
  const Case cases[] = {
      {"box", true, [](int x, int y) -> std::uint8_t { return x >= 10 && x < 50 && y >= 8 && y < 44 ? 255 : 0; }},
      {"soft box", true, [](int x, int y) -> std::uint8_t { return softBoxSample(x, y); }},
      {"a corner one step off", true,
       [](int x, int y) -> std::uint8_t { return static_cast<std::uint8_t>(softBoxSample(x, y) + (x == 12 && y == 9)); }},
      {"a sample two steps off", false,
       [](int x, int y) -> std::uint8_t {
         return static_cast<std::uint8_t>(softBoxSample(x, y) - 2 * (x == 30 && y == 20));
       }},
      {"a side soft in one row", false,
       [](int x, int y) -> std::uint8_t { return x == 12 && y == 30 ? 100 : softBoxSample(x, y); }},
      {"frame", true,
       [](int x, int y) -> std::uint8_t {
         const bool outer = x >= 4 && x < 64 && y >= 4 && y < 56;
         const bool inner = x >= 14 && x < 54 && y >= 20 && y < 40;
         return outer && !inner ? 255 : 0;
       }},
      {"frame with soft sides", true,
       [](int x, int y) -> std::uint8_t {
         // The hole's side pixels are 30% and 80% clear, its corners their
         // product.
         const double across = x == 20 ? 0.3 : x == 50 ? 0.8 : x > 20 && x < 50 ? 1 : 0;
         const double down = y == 18 ? 0.8 : y == 36 ? 0.3 : y > 18 && y < 36 ? 1 : 0;
         return static_cast<std::uint8_t>(softBoxSample(x, y) - std::lround(255 * across * down));
       }},
      {"frame with a grain in its hole", false,
       [](int x, int y) -> std::uint8_t {
         const bool outer = x >= 4 && x < 64 && y >= 4 && y < 56;
         const bool inner = x >= 14 && x < 54 && y >= 20 && y < 40;
         return outer && (!inner || (x == 30 && y == 30)) ? 255 : 0;
       }},
      {"two boxes", false,
       [](int x, int y) -> std::uint8_t {
         return (x >= 4 && x < 30 && y >= 4 && y < 40) || (x >= 40 && x < 70 && y >= 20 && y < 60) ? 255 : 0;
       }},
      {"translucent box", false,
       [](int x, int y) -> std::uint8_t { return x >= 10 && x < 50 && y >= 8 && y < 44 ? 200 : 0; }},
  };
  for (double sigma : {0.8, 2.5, 7.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " sigma " << sigma);
      std::vector<std::uint8_t> passes(static_cast<std::size_t>(width * height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          passes[static_cast<std::size_t>(y * width + x)] = c.fill(x, y);
      const auto inked = inkedAlphaBox(passes.data(), width, height, static_cast<std::size_t>(width));
      ASSERT_TRUE(inked);
      std::vector<std::uint8_t> product = passes;
      gaussianBlurAlpha(passes.data(), width, height, static_cast<std::size_t>(width), sigma, *inked);
      gaussianBlurAlpha(product.data(), width, height, static_cast<std::size_t>(width), sigma, *inked, true);
      int largest = 0;
      for (std::size_t i = 0; i < passes.size(); ++i)
        largest = std::max(largest, std::abs(passes[i] - product[i]));
      EXPECT_LE(largest, c.isBox ? 2 : 0);
    }
  }
}

// An alpha image placed between whole pixels is read by cairo's filter;
// resampled first and placed on whole pixels, it must give the very same
// pixels, over a background and in a colour that show every rounding.
TEST(ShadowBlur, ResamplingForWholePixelsGivesTheFiltersPixels)
{
  const int width = 13;
  const int height = 9;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  const auto imageStride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
  cairo_surface_flush(image);
  std::uint8_t* samples = cairo_image_surface_get_data(image);
  // Rows 2 to 6 are alike, as inside a shape.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int row = std::clamp(y, 2, 6) == y ? 2 : y;
      samples[static_cast<std::size_t>(y) * imageStride + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((x * 37 + row * 91 + x * row * 13) % 256 | (x == 6 ? 255 : 0));
    }
  cairo_surface_mark_dirty(image);

  auto draw = [](auto&& mask) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 24);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgba(cr, 0.2, 0.7, 0.4, 0.8);
    cairo_paint(cr);
    cairo_rectangle(cr, 2, 1, 27, 21);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.9, 0.1, 0.6, 0.7);
    mask(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const std::uint8_t* data = cairo_image_surface_get_data(target);
    std::vector<std::uint8_t> pixels(data, data + cairo_image_surface_get_stride(target) * 24);
    cairo_surface_destroy(target);
    return pixels;
  };
  // Halves, a fraction on the filter's 1/128 steps and one between them,
  // and positions a hair off whole pixels across, on either side of 0.
  const std::pair<double, double> positions[] = {{5.5, 4.5},     {7.25, 3.0},          {4.0, 6.8671875},
                                                 {6.3141, 5.713}, {-2.6, -1.05},        {3.0009765625, 8.99},
                                                 {20.8, 17.2},    {9.99951171875, 2.5}, {-0.0001, 3.4}};
  for (auto [x, y] : positions) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    const auto filtered = draw([&](cairo_t* cr) { cairo_mask_surface(cr, image, x, y); });
    const PixelPlacement px = pixelPlacementAt(x);
    const PixelPlacement py = pixelPlacementAt(y);
    cairo_surface_t* placed = cairo_image_surface_create(CAIRO_FORMAT_A8, width + 1, height + 1);
    cairo_surface_flush(placed);
    resampleAlphaForPlacement(samples, width, height, imageStride, cairo_image_surface_get_data(placed),
                              static_cast<std::size_t>(cairo_image_surface_get_stride(placed)), px.weight,
                              py.weight);
    cairo_surface_mark_dirty(placed);
    const auto resampled = draw([&](cairo_t* cr) { cairo_mask_surface(cr, placed, px.origin, py.origin); });
    cairo_surface_destroy(placed);
    EXPECT_EQ(filtered, resampled);
  }
  cairo_surface_destroy(image);
}
