// An outline whose lines run along the pixel grid (an unturned box), shown
// solid under dashes, drawn straight into the pixels: the pixels of the two
// strokes it stands for, wherever it lies, however large, dashed and
// clipped.

#include "platform/drawing/GridStrokeRaster.h"
#include "platform/drawing/ImageContext.h"
#include "platform/drawing/PixelBufferContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace platform;

// Named: the folder's tests are compiled as one source.
namespace gridstroketest {
namespace {

// What the oval's mask is held to: a channel off by at most this much.
constexpr int kLargestDifference = 16;

struct Drawing {
  BezierPath path;
  AffineTransform toDevice;  // besides the backing scale
  double scale = 1;          // the backing scale
  std::vector<double> dash;  // user units
  Rect clip;                 // none when empty
};

// Light grey, so that both the white and the black strokes show.
std::unique_ptr<ImageContext> canvas(const Drawing& d)
{
  auto image = ImageContext::create({96, 72}, d.scale);
  image->setFillColor(Color::deviceRGB(0.6, 0.6, 0.6));
  image->fillRect({0, 0, 96, 72});
  image->concatTransform(d.toDevice);
  if (!isEmptyRect(d.clip))
    image->clipToRect(d.clip);
  return image;
}

std::vector<std::uint8_t> drawnAsHighlight(const Drawing& d)
{
  auto image = canvas(d);
  image->strokeDashedOverSolid(d.path, Color::white(), Color::black(), d.dash);
  return image->rgbaRows();
}

// The same drawing as two plain strokes.
std::vector<std::uint8_t> drawnAsTwoStrokes(const Drawing& d)
{
  auto image = canvas(d);
  BezierPath path = d.path;
  path.setLineDash({}, 0);
  image->setStrokeColor(Color::white());
  image->strokePath(path);
  path.setLineDash(d.dash, 0);
  image->setStrokeColor(Color::black());
  image->strokePath(path);
  return image->rgbaRows();
}

int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
  return largest;
}

BezierPath withWidth(BezierPath path, double width)
{
  path.setLineWidth(width);
  return path;
}

BezierPath polyline(const std::vector<Point>& points, bool closed)
{
  BezierPath path;
  path.appendPolygon(points);
  if (closed)
    path.closePath();
  return path;
}

AffineTransform scaled(double sx, double sy, double dx = 0, double dy = 0)
{
  AffineTransform t = AffineTransform::translation(dx, dy);
  t.scaleBy(sx, sy);
  return t;
}

// The rectangle `toDevice` (a scale and a move) maps onto `device`.
Rect userRect(const AffineTransform& toDevice, const Rect& device)
{
  const TransformStruct& m = toDevice.transformStruct();
  const double x0 = (device.minX() - m.tX) / m.m11;
  const double x1 = (device.maxX() - m.tX) / m.m11;
  const double y0 = (device.minY() - m.tY) / m.m22;
  const double y1 = (device.maxY() - m.tY) / m.m22;
  return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

// Checks that the drawing goes straight into the pixels and looks as the
// two strokes do.
void expectAsTwoStrokes(const Drawing& d)
{
  AffineTransform toDevice = AffineTransform::scaling(d.scale, d.scale);
  toDevice.prependTransform(d.toDevice);
  ASSERT_TRUE(GridStrokeRaster::of(d.path, toDevice)) << "drawn along the grid";
  EXPECT_LE(largestDifference(drawnAsHighlight(d), drawnAsTwoStrokes(d)), kLargestDifference);
}

// Thousands of boxes: fractional corners, sizes from a fraction of a pixel
// to past the canvas, lines of several widths, dashes from a pixel up,
// flipped and unevenly scaled views, clips of whole pixels (a tile's).
TEST(GridStroke, RandomBoxesLookAsTheTwoStrokes)
{
  std::mt19937 random(48);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
  for (int i = 0; i < 3000; ++i) {
    Drawing d;
    const double width = std::exp(between(std::log(0.1), std::log(150)));
    const double height = i % 7 == 0 ? width : std::exp(between(std::log(0.1), std::log(150)));
    const Rect box(between(-20, 90), between(-20, 70), width, height);
    d.scale = i % 5 == 0 ? 2 : 1;
    const double sx = std::array{1.0, 0.75, 1.3}[i % 3] * (i % 11 == 0 ? -1 : 1);
    const double sy = (i % 4 == 0 ? 0.6 : sx) * (i % 6 == 0 ? -1 : 1);
    d.toDevice = scaled(sx, sy, sx < 0 ? 90 : 0, sy < 0 ? 70 : 0);
    d.path = withWidth(BezierPath::withRect(box), between(0.3, 4));
    const double dash = between(1, 12);
    d.dash = i % 9 == 0 ? std::vector<double>{dash, between(1, 12), between(1, 12)} : std::vector<double>{dash, dash};
    if (i % 3 == 0) {
      const double x = std::floor(between(0, 60));
      const double y = std::floor(between(0, 40));
      // Whole device pixels, as a tile clips.
      d.clip = userRect(d.toDevice, Rect(x, y, std::floor(between(1, 40)), std::floor(between(1, 40))));
    }
    SCOPED_TRACE("box " + std::to_string(i));
    expectAsTwoStrokes(d);
    if (HasFailure())
      return;
  }
}

// Where a dash ends or starts right on a corner, cairo's stroker gives the
// corner its mitre or not by how its steps round: the same here.
TEST(GridStroke, DashesEndingOnCornersAndOtherGridOutlinesLookAsTheTwoStrokes)
{
  const std::vector<std::pair<std::string, Drawing>> cases{
      {"dash fits the sides", {withWidth(BezierPath::withRect({10, 10, 40, 20}), 1.5), {}, 1, {4, 4}, {}}},
      {"dash fits at a view scale",
       {withWidth(BezierPath::withRect({8, 12, 40, 30}), 1.5 / 0.75), scaled(0.75, 0.75), 1, {10 / 0.75, 10 / 0.75}, {}}},
      {"dash ends on every other corner", {withWidth(BezierPath::withRect({5, 5, 30, 50}), 1.5), {}, 1, {10, 10}, {}}},
      {"dash ends a pixel's half past a corner",
       {withWidth(BezierPath::withRect({5.5, 5, 30, 50}), 1.5), {}, 1, {10, 10}, {}}},
      {"dash over the whole outline", {withWidth(BezierPath::withRect({10.3, 12.7, 41.2, 30.5}), 1.5), {}, 1, {500, 1}, {}}},
      {"no width", {withWidth(BezierPath::withRect({20.5, 10.25, 0, 30}), 1.5), {}, 1, {4, 4}, {}}},
      {"thinner than the line", {withWidth(BezierPath::withRect({20.5, 10.25, 0.6, 30}), 1.5), {}, 1, {4, 4}, {}}},
      {"L shape",
       {withWidth(polyline({{10, 10}, {60, 10}, {60, 30}, {30.5, 30}, {30.5, 60}, {10, 60}}, true), 1.5),
        {},
        1,
        {5, 3},
        {}}},
      {"staircase",
       {withWidth(polyline({{5.2, 5.2}, {30.7, 5.2}, {30.7, 25.1}, {55.3, 25.1}, {55.3, 50}, {5.2, 50}}, true), 1.5),
        {},
        1,
        {6, 2},
        {}}},
      {"there and back along a line",
       {withWidth(polyline({{10.1, 20.4}, {70.6, 20.4}, {40.2, 20.4}}, true), 2), {}, 1, {7, 3}, {}}},
      {"sides going on in the same direction",
       {withWidth(polyline({{10.5, 10.5}, {30, 10.5}, {60.5, 10.5}, {60.5, 50}, {10.5, 50}, {10.5, 10.5}}, true), 1.5),
        {},
        1,
        {9, 4},
        {}}},
      {"tile clip through a corner",
       {withWidth(BezierPath::withRect({10.3, 12.7, 41.2, 30.5}), 1.5), {}, 1, {3.5, 3.5}, {20, 5, 40, 12}}},
  };
  for (const auto& [name, d] : cases) {
    SCOPED_TRACE(name);
    expectAsTwoStrokes(d);
  }
}

// Curves, slanted lines, open outlines, round corners and ends, several
// subpaths and a turned view are not closed outlines along the grid.
TEST(GridStroke, OtherOutlinesAreLeftToTheStroker)
{
  const BezierPath box = withWidth(BezierPath::withRect({10, 10, 40, 30}), 1.5);
  BezierPath roundCorners = box;
  roundCorners.setLineJoinStyle(LineJoin::Round);
  BezierPath squareEnds = box;
  squareEnds.setLineCapStyle(LineCap::Square);
  BezierPath bevelled = box;
  bevelled.setMiterLimit(1.2);
  BezierPath twoBoxes = box;
  twoBoxes.appendRect({60, 10, 10, 10});
  const std::vector<std::pair<std::string, BezierPath>> paths{
      {"oval", withWidth(BezierPath::withOvalInRect({10, 10, 40, 30}), 1.5)},
      {"slanted line", withWidth(polyline({{4.2, 6.9}, {71.5, 50.3}}, false), 1.5)},
      {"level line", withWidth(polyline({{4.2, 30.5}, {71.5, 30.5}}, false), 1.5)},
      {"open corner", withWidth(polyline({{10, 10}, {50, 10}, {50, 40}}, false), 1.5)},
      {"round corners", roundCorners},
      {"square ends", squareEnds},
      {"bevelled corners", bevelled},
      {"two boxes", twoBoxes},
  };
  for (const auto& [name, path] : paths) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(GridStrokeRaster::of(path, {}));
  }
  EXPECT_FALSE(GridStrokeRaster::of(box, AffineTransform::rotationByDegrees(90)));
}

// What the strokes paint lies in the box they report as drawn, also where
// a dash's mitre reaches past the solid stroke, at an outline's turn back.
TEST(GridStroke, ReportedBoxHoldsEveryPaintedPixel)
{
  const std::vector<std::pair<std::string, BezierPath>> outlines{
      {"box", withWidth(BezierPath::withRect({10.3, 12.7, 30.2, 20.5}), 1.5)},
      {"no width", withWidth(BezierPath::withRect({20.5, 9.5, 0, 20}), 1.5)},
  };
  for (const auto& [name, path] : outlines) {
    SCOPED_TRACE(name);
    constexpr int kWidth = 60;
    constexpr int kHeight = 40;
    std::vector<std::uint32_t> data(kWidth * kHeight, 0);
    auto context = PixelBufferContext::create(reinterpret_cast<std::uint8_t*>(data.data()), kWidth, kHeight,
                                              kWidth * 4, 1);
    std::vector<DeviceArea> reported;
    context->observeDrawnBoxes([&](const DeviceArea& a) { reported.push_back(a); });
    context->strokeDashedOverSolid(path, Color::white(), Color::black(), std::vector<double>{4, 4});
    context->flushDrawing();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (data[static_cast<std::size_t>(y * kWidth + x)] == 0)
          continue;
        const bool inABox = std::ranges::any_of(
            reported, [&](const DeviceArea& a) { return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1; });
        ASSERT_TRUE(inABox) << x << ", " << y;
      }
  }
}

// Boxes that overlap count once in each pixel they share, each stroke on
// its own, and each pixel either covers is painted once.
TEST(GridStroke, CoverageCountsOverlapsOnce)
{
  const std::vector<GridStrokeRaster::Box> under{
      {0, 0, 512, 512},      // pixels (0..1, 0..1)
      {128, 128, 640, 384},  // overlaps the first, reaches into column 2
      {0, 0, 256, 256},      // inside the first
  };
  const std::vector<GridStrokeRaster::Box> over{
      {768, 768, 1024, 1024},  // pixel (3, 3)
      {768, 768, 896, 1024},   // its left half again
      {0, 0, 128, 256},        // the left half of pixel (0, 0)
  };
  std::vector<std::uint32_t> pixels(16, 0);
  std::vector<int> painted(16, 0);
  GridStrokeRaster::paintCoverage(
      under, over, {0, 0, 4, 4}, [&](int y) { return pixels.data() + 4 * y; },
      [&](std::uint32_t& pixel, std::uint32_t underAlpha, std::uint32_t overAlpha) {
        pixel = underAlpha << 8 | overAlpha;
        ++painted[static_cast<std::size_t>(&pixel - pixels.data())];
      });
  // Column 2 is half covered in rows 0 and 1 by the second box, which
  // covers rows 0.5 to 1.5.
  const auto both = [](std::uint32_t u, std::uint32_t o) { return u << 8 | o; };
  const std::vector<std::uint32_t> expected{both(255, 128), both(255, 0), both(64, 0), 0,  //
                                            both(255, 0),   both(255, 0), both(64, 0), 0,  //
                                            0,              0,            0,           0,  //
                                            0,              0,            0,           both(0, 255)};
  EXPECT_EQ(pixels, expected);
  for (std::size_t i = 0; i < painted.size(); ++i)
    EXPECT_EQ(painted[i], pixels[i] != 0 ? 1 : 0) << "pixel " << i;
}

}  // namespace
}  // namespace gridstroketest
