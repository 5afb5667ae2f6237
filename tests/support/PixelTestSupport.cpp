/*
 * Turns a drawing into arrays of pixels and judges whether two pictures agree. Pixels holds four
 * bytes per pixel with rows packed end to end, so pixel i starts at byte i * 4, and the helpers
 * here rely on that layout. Both picture comparisons check the sizes first, reduce the pictures to
 * one difference per pixel and pass those to judge, which gives the verdict and writes the PNG
 * files on failure.
 */
#include "support/PixelTestSupport.h"

#include "support/ImageFixtures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pixeltest {

Pixels Pixels::of(platform::ImageContext& context)
{
  return {context.pixelsWide(), context.pixelsHigh(), context.rgbaRows()};
}

std::vector<std::uint32_t> premultipliedPixels(platform::ImageContext& context)
{
  std::vector<std::uint32_t> pixels;
  // The cast makes the product a std::size_t, so it is not computed in int.
  pixels.reserve(static_cast<std::size_t>(context.pixelsWide()) * context.pixelsHigh());
  for (int row = 0; row < context.pixelsHigh(); ++row)
    pixels.insert(pixels.end(), context.premultipliedRow(row), context.premultipliedRow(row) + context.pixelsWide());
  return pixels;
}

// Unequal sizes record a failure but do not stop the count, which then covers the shorter length:
// with 4 and 6 pixels, the first 4 are compared.
std::size_t countDiffering(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
  EXPECT_EQ(a.size(), b.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    differing += a[i] != b[i];
  return differing;
}

// A place outside the picture gives four times -1, a value no byte sample can have, instead of
// reading past the array.
std::array<int, 4> Pixels::at(int column, int row) const
{
  if (column < 0 || row < 0 || column >= width || row >= height)
    return {-1, -1, -1, -1};
  // Column 3 of row 2 in a picture 10 wide starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(row) * width + column) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::array<int, 4> Pixels::atModel(double x, double y) const
{
  // Rounding down matters below zero: a plain cast would turn -0.5 into 0 and read an edge pixel,
  // while floor gives -1, which at() treats as outside. With height 10, y = 0.5 reads row 9 and y
  // = 9.2 reads row 0.
  return at(static_cast<int>(std::floor(x)), height - 1 - static_cast<int>(std::floor(y)));
}

bool writePNG(const std::string& path, const Pixels& pixels)
{
  imagefixtures::Bytes png;
  try {
    // The picture is encoded in memory before the file is opened, so an encoding error leaves a
    // file already at that path untouched. Exceptions other than std::runtime_error pass on to the
    // caller.
    png = imagefixtures::writePNG({.width = pixels.width,
                                   .height = pixels.height,
                                   .colorType = PNG_COLOR_TYPE_RGBA,
                                   .bitDepth = 8,
                                   .rows = pixels.rgba});
  } catch (const std::runtime_error&) {
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A failed open leaves the stream in a failed state that the write does not clear, so a path
  // that cannot be opened ends as false here.
  return static_cast<bool>(file);
}

namespace {

// The largest difference of one channel between two pixels.
int pixelDifference(const Pixels& a, std::size_t indexA, const Pixels& b, std::size_t indexB)
{
  int d = 0;
  for (std::size_t c = 0; c < 4; ++c)
    d = std::max(d, std::abs(int(a.rgba[indexA * 4 + c]) - int(b.rgba[indexB * 4 + c])));
  return d;
}

// The least and the greatest value of every sample among the pixels within
// `reach` columns and rows, found a row and then a column at a time.
struct SampleRanges {
  // Both arrays are laid out like Pixels::rgba: the bounds for channel c of pixel i are at i * 4 +
  // c. Channels are treated apart, so the four bounds of one pixel may come from different
  // neighbours.
  std::vector<std::uint8_t> low;
  std::vector<std::uint8_t> high;
};

// The extreme over a square equals the extreme over columns of the extremes over rows, so two
// short passes replace one over the whole square: for a reach of 2, two windows of 5 samples
// instead of 25. The reach must not be negative, since the cast to an unsigned type would wrap it.
SampleRanges sampleRanges(const Pixels& pixels, int reach)
{
  const std::size_t width = static_cast<std::size_t>(pixels.width);
  const std::size_t height = static_cast<std::size_t>(pixels.height);
  const auto r = static_cast<std::size_t>(reach);
  // One pass along rows (step 4) or columns (step 4 × width) for one extreme.
  const auto pass = [&](const std::vector<std::uint8_t>& in, std::size_t along, std::size_t lines,
                        std::size_t step, std::size_t lineStep, const auto& pick) {
    // The result needs its own array: neighbouring windows overlap, and a value already widened
    // would spread further if written back into the input.
    std::vector<std::uint8_t> out(in.size());
    for (std::size_t line = 0; line < lines; ++line) {
      for (std::size_t i = 0; i < along; ++i) {
        // The window is cut at the picture's edges, and the comparison comes before the
        // subtraction because unsigned i - r would wrap. With 10 pixels and a reach of 2, i = 1
        // covers 0 to 3 and i = 9 covers 7 to 9.
        const std::size_t from = i > r ? i - r : 0;
        const std::size_t to = std::min(along - 1, i + r);
        for (std::size_t c = 0; c < 4; ++c) {
          // Starting from the window's first sample lets the same loop serve both minimum and
          // maximum, with no neutral start value.
          std::uint8_t v = in[line * lineStep + from * step + c];
          for (std::size_t k = from + 1; k <= to; ++k)
            v = pick(v, in[line * lineStep + k * step + c]);
          out[line * lineStep + i * step + c] = v;
        }
      }
    }
    return out;
  };
  const auto lower = [](std::uint8_t x, std::uint8_t y) { return std::min(x, y); };
  const auto higher = [](std::uint8_t x, std::uint8_t y) { return std::max(x, y); };
  SampleRanges ranges;
  // The inner pass walks along rows; the outer one swaps the roles of the steps to walk down
  // columns. For a width of 5, the next pixel is 4 bytes on and the next row 20.
  ranges.low = pass(pass(pixels.rgba, width, height, 4, 4 * width, lower), height, width, 4 * width, 4, lower);
  ranges.high = pass(pass(pixels.rgba, width, height, 4, 4 * width, higher), height, width, 4 * width, 4, higher);
  return ranges;
}

// How far each pixel of `a` lies outside the range, sample by sample, of the
// pixels of `b` near it: a smoothed edge mixes the colours on its two
// sides, so it lies inside.
std::vector<int> distancesFromNeighbourhood(const Pixels& a, const Pixels& b, int reach)
{
  const SampleRanges ranges = sampleRanges(b, reach);
  std::vector<int> distances(a.rgba.size() / 4);
  for (std::size_t i = 0; i < distances.size(); ++i) {
    int d = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      const int v = a.rgba[i * 4 + c];
      // Inside the range both subtractions are zero or less, so d keeps its value. For a range of
      // 40 to 90, a sample of 100 or of 30 counts 10 and one of 60 counts 0.
      d = std::max({d, ranges.low[i * 4 + c] - v, v - ranges.high[i * 4 + c]});
    }
    distances[i] = d;
  }
  return distances;
}

// The verdict on per-pixel differences; on failure the three pictures are
// written, the difference as grey levels eight times as strong.
::testing::AssertionResult judge(const std::string& name, const Pixels& actual, const Pixels& expected,
                                 const std::vector<int>& differences, int tolerance)
{
  Pixels diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgba.size())};
  int worst = 0;
  std::size_t worstAt = 0;
  std::size_t bad = 0;
  for (std::size_t i = 0; i < differences.size(); ++i) {
    const int d = differences[i];
    // The strict comparison keeps the first of several equally bad pixels as the one reported.
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
    bad += d > tolerance;
    // Differences of 32 and more saturate: 31 gives 248, 32 would give 256 and is held at 255. The
    // alpha set next leaves agreeing pixels transparent and makes the others opaque, even those
    // within the tolerance.
    diff.rgba[i * 4] = static_cast<std::uint8_t>(std::min(255, d * 8));
    diff.rgba[i * 4 + 3] = d > 0 ? 255 : 0;
  }
  if (worst <= tolerance)
    return ::testing::AssertionSuccess();
  // Opening a file for writing does not create its folder, so this comes first. The results of the
  // writes are not looked at: a picture that cannot be saved does not change the verdict.
  std::filesystem::create_directories("pixel-failures");
  const std::string stem = "pixel-failures/" + name;
  writePNG(stem + "-actual.png", actual);
  writePNG(stem + "-expected.png", expected);
  writePNG(stem + "-diff.png", diff);
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << tolerance
                                       << ", worst " << worst << " at column " << worstAt % actual.width
                                       << " row " << worstAt / actual.width << "; pictures in "
                                       << std::filesystem::absolute(stem).string() << "-*.png";
}

}  // namespace

::testing::AssertionResult pixelsMatch(const std::string& name, const Pixels& actual, const Pixels& expected,
                                       int tolerance)
{
  // Checked first because the loop indexes both pictures with the same i. This failure writes no
  // pictures.
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  std::vector<int> differences(actual.rgba.size() / 4);
  for (std::size_t i = 0; i < differences.size(); ++i)
    differences[i] = pixelDifference(actual, i, expected, i);
  return judge(name, actual, expected, differences, tolerance);
}

::testing::AssertionResult pixelsMatchNearby(const std::string& name, const Pixels& actual, const Pixels& expected,
                                             int tolerance, int reach)
{
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  std::vector<int> differences = distancesFromNeighbourhood(actual, expected, reach);
  // One direction misses shapes that are absent from the first picture. Take a black dot on white
  // in `expected` alone: white in `actual` lies inside the range 0 to 255 around the dot, but the
  // dot's 0 lies 255 outside the all-white range of `actual`.
  const std::vector<int> back = distancesFromNeighbourhood(expected, actual, reach);
  for (std::size_t i = 0; i < differences.size(); ++i)
    differences[i] = std::max(differences[i], back[i]);
  return judge(name, actual, expected, differences, tolerance);
}

::testing::AssertionResult near(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                                int tolerance)
{
  for (std::size_t c = 0; c < 4; ++c) {
    // The bound is inclusive: with a tolerance of 2, 100 against 102 passes and against 103 fails.
    if (std::abs(actual[c] - expected[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") vs ("
             << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pixeltest
