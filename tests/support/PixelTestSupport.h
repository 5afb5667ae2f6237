#pragma once
// Pixel checks for drawing tests: read-back of an image context with model
// coordinates, comparison with a tolerance, and on failure the actual,
// expected and difference pictures written as PNG files into
// "pixel-failures/" of the test's working folder.

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pixeltest {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // straight, top row first

  static Pixels of(platform::ImageContext& context);
  // The pixel whose square holds the model point (x, y) (y grows upwards).
  std::array<int, 4> atModel(double x, double y) const;
  // By column and row from the top.
  std::array<int, 4> at(int column, int row) const;
};

// The context's premultiplied pixels as it holds them, top row first: for
// comparing two drawings bit for bit.
std::vector<std::uint32_t> premultipliedPixels(platform::ImageContext& context);

// How many pixels differ between two such pictures of one size.
std::size_t countDiffering(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Writes an 8-bit RGBA PNG; false when the file cannot be written.
bool writePNG(const std::string& path, const Pixels& pixels);

// Succeeds when every sample differs by at most `tolerance` (0 to 255);
// otherwise writes NAME-actual.png, NAME-expected.png and NAME-diff.png.
::testing::AssertionResult pixelsMatch(const std::string& name, const Pixels& actual, const Pixels& expected,
                                       int tolerance);

// Like pixelsMatch, but each sample need only lie within `tolerance` of
// the range of that sample among the other picture's pixels within `reach`
// columns and rows: for pictures of the same drawing made by two renderers,
// whose edges may fall a pixel apart and be smoothed differently (a
// smoothed edge mixes the colours beside it). Checked both ways, so a shape
// missing from either picture fails.
::testing::AssertionResult pixelsMatchNearby(const std::string& name, const Pixels& actual, const Pixels& expected,
                                             int tolerance, int reach);

// Succeeds when every sample of `actual` is within `tolerance` of `expected`
// (0 to 255 per channel).
::testing::AssertionResult near(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                                int tolerance);

}  // namespace pixeltest
