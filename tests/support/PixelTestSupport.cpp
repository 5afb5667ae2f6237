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

std::array<int, 4> Pixels::at(int column, int row) const
{
  if (column < 0 || row < 0 || column >= width || row >= height)
    return {-1, -1, -1, -1};
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(row) * width + column) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::array<int, 4> Pixels::atModel(double x, double y) const
{
  return at(static_cast<int>(std::floor(x)), height - 1 - static_cast<int>(std::floor(y)));
}

bool writePNG(const std::string& path, const Pixels& pixels)
{
  imagefixtures::Bytes png;
  try {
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
  return static_cast<bool>(file);
}

::testing::AssertionResult pixelsMatch(const std::string& name, const Pixels& actual, const Pixels& expected,
                                       int tolerance)
{
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  Pixels diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgba.size())};
  int worst = 0;
  std::size_t worstAt = 0;
  std::size_t bad = 0;
  for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
    int d = 0;
    for (std::size_t c = 0; c < 4; ++c)
      d = std::max(d, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
    if (d > worst) {
      worst = d;
      worstAt = i / 4;
    }
    bad += d > tolerance;
    const auto shade = static_cast<std::uint8_t>(std::min(255, d * 8));
    diff.rgba[i] = shade;
    diff.rgba[i + 3] = d > 0 ? 255 : 0;
  }
  if (worst <= tolerance)
    return ::testing::AssertionSuccess();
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

::testing::AssertionResult near(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                                int tolerance)
{
  for (std::size_t c = 0; c < 4; ++c) {
    if (std::abs(actual[c] - expected[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") vs ("
             << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pixeltest
