// Dashed hairlines drawn together: each line as its own stroke would draw
// it, overlaps painted once, and the stroker kept for what the raster
// cannot take.

#include "platform/drawing/PixelBufferContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A 60 × 40 point buffer at `scale`.
struct HairlinePixels {
  // The context draws straight into data's storage, so data must never be resized, and the members
  // must stay declared in this order: the initialisers for data and context read the ones before
  // them. A scale of 1.5 gives 90 × 60 pixels, rows of 360 bytes.
  explicit HairlinePixels(double scale)
      : width(static_cast<int>(60 * scale)), height(static_cast<int>(40 * scale)),
        data(static_cast<std::size_t>(width * height), 0),
        context(PixelBufferContext::create(reinterpret_cast<std::uint8_t*>(data.data()), width, height,
                                           static_cast<std::size_t>(width) * 4, scale))
  {
    context->setStrokeColor(Color::deviceRGB(0.9, 0.1, 0.2, 1));
    // The observer keeps a pointer to this object, so it must stay at its address while the
    // context lives.
    context->observeDrawnBoxes([this](const DeviceArea& a) { reported.push_back(a); });
  }
  const std::vector<std::uint32_t>& read()
  {
    // Drawing may still be pending in the context; without the flush a test could compare stale
    // pixels.
    context->flushDrawing();
    return data;
  }
  std::uint8_t alphaAt(std::size_t i) { return static_cast<std::uint8_t>(read()[i] >> 24); }
  // Clears what lies outside `r` (points, on whole pixels).
  void keepOnly(const Rect& r)
  {
    // Flushed first, or pending strokes could land after the clearing and reappear outside the
    // rectangle.
    read();
    const double scale = width / 60.0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Pixels are judged by their centres, and rows count from the top while points count
        // upwards: at scale 2, row 0 of 80 lies at (80 - 0.5) / 2 = 39.75. For a clip starting at
        // x = 11.5, column 22 (11.25) is cleared and column 23 (11.75) stays.
        const double px = (x + 0.5) / scale;
        const double py = (height - y - 0.5) / scale;
        if (!(px > r.minX() && px < r.maxX() && py > r.minY() && py < r.maxY()))
          data[static_cast<std::size_t>(y * width + x)] = 0;
      }
  }
  bool anyPainted() { return std::any_of(read().begin(), read().end(), [](std::uint32_t p) { return p != 0; }); }

  int width;
  int height;
  std::vector<std::uint32_t> data;
  std::unique_ptr<PixelBufferContext> context;
  std::vector<DeviceArea> reported;
};

// Where two pictures of the same size differ: the first few pixels, or
// nothing.
std::string differences(HairlinePixels& a, HairlinePixels& b)
{
  // Whole pixels are compared but only alphas are printed, so a difference in colour alone shows
  // two equal numbers. Both pictures must have the same size, as the loop runs over the first
  // one's.
  std::string found;
  int shown = 0;
  for (std::size_t i = 0; i < a.read().size() && shown < 5; ++i)
    if (a.read()[i] != b.read()[i]) {
      found += "(" + std::to_string(i % static_cast<std::size_t>(a.width)) + ", " +
               std::to_string(i / static_cast<std::size_t>(a.width)) + "): " + std::to_string(a.read()[i] >> 24) +
               " against " + std::to_string(b.read()[i] >> 24) + "; ";
      ++shown;
    }
  return found;
}

// Draws the reference picture: width 0 asks for a hairline, and a path for each line starts the
// dash pattern afresh at its `from`. Pixels shared by two lines are blended twice, so callers
// comparing exactly must keep their lines apart.
void strokeEachAlone(GraphicsContext& context, const std::vector<LineSegment>& lines, const std::vector<double>& dash)
{
  for (const LineSegment& line : lines) {
    BezierPath path;
    path.setLineWidth(0);
    path.setLineDash(dash, 0);
    path.moveTo(line.from);
    path.lineTo(line.to);
    context.strokePath(path);
  }
}

// A clip may only go with an identity transform: the context clips in the transformed space, while
// keepOnly() takes the same rectangle in untransformed points.
struct Setting {
  std::string name;
  double scale = 1;
  AffineTransform transform;
  std::optional<Rect> clip;
};

std::vector<Setting> settings()
{
  // The scaling is prepended, so it applies before the move: y = 5.5 becomes 37.1 - 1.3 × 5.5 =
  // 29.95, inside the buffer.
  AffineTransform flippedAndScaled = AffineTransform::translation(3.3, 37.1);
  flippedAndScaled.prependTransform(AffineTransform::scaling(0.8, -1.3));
  return {
      {"one pixel a point", 1, {}, {}},
      {"two pixels a point", 2, {}, {}},
      {"one and a half", 1.5, {}, {}},
      {"flipped and scaled", 1, flippedAndScaled, {}},
      // On whole pixels: a clip cutting pixels blends them.
      {"clipped through dashes", 2, {}, Rect(11.5, 4.5, 23, 18)},
  };
}

TEST(HairlineStroke, EachLineDrawsWhatItsOwnDashedHairlineStrokeDraws)
{
  // Lines apart from each other (none crosses another), both ways along
  // rows and columns, at whole, half and odd coordinates, some reaching
  // past the buffer or starting far beyond it.
  const std::vector<LineSegment> lines{
      {{2.25, 5.5}, {41.7, 5.5}},   {{55.1, 10.13}, {3.4, 10.13}}, {{4, 15}, {58, 15}},
      {{7.5, 38}, {7.5, 21.2}},     {{12.37, 20.9}, {12.37, 39}},  {{50.81, 22}, {50.81, 45}},
      {{-20, 18.6}, {80, 18.6}},    {{30, 33.3}, {30, 33.3}},
      // Starting thousands of dashes away.
      {{-5000.3, 2.5}, {45, 2.5}},  {{58.9, 3000}, {58.9, 20}},
  };
  struct Dash {
    const char* name;
    std::vector<double> lengths;
  };
  // The dash phase has to survive the part of a line outside the buffer: with 3 on and 1.5 off,
  // the line from x = -5000.3 reaches x = 0 after 1111 whole periods (4999.5), 0.8 into a dash.
  for (const Dash& dash : {Dash{"6 on 3 off", {3, 1.5}}, Dash{"odd pattern", {2.2, 0.7, 1.1}}, Dash{"solid", {}},
                           Dash{"no length: solid", {0, 0}}}) {
    for (const Setting& s : settings()) {
      SCOPED_TRACE(std::string(dash.name) + ", " + s.name);
      HairlinePixels expected(s.scale);
      HairlinePixels drawn(s.scale);
      for (HairlinePixels* p : {&expected, &drawn})
        p->context->concatTransform(s.transform);
      if (s.clip)
        drawn.context->clipToRect(*s.clip);
      // The clip cuts the lines but moves none of their dashes.
      strokeEachAlone(*expected.context, lines, dash.lengths);
      drawn.context->strokeHairlines(lines, dash.lengths);
      if (s.clip)
        expected.keepOnly(*s.clip);
      EXPECT_EQ(differences(drawn, expected), "");
      // Two empty pictures would also be equal.
      EXPECT_TRUE(drawn.anyPainted());
    }
  }
}

TEST(HairlineStroke, OverlappingLinesArePaintedOnceAndLoseNothing)
{
  const std::vector<double> dash{3, 1.5};
  // From one start, on nearly the same row, of different lengths: the
  // dashes of each lie over those of the others.
  const std::vector<LineSegment> lines{
      {{10, 20.2}, {50, 20.2}}, {{10, 20.2}, {30, 20.2}}, {{10, 20.45}, {42, 20.45}}, {{10, 19.9}, {20, 19.9}}};
  HairlinePixels together(2);
  together.context->strokeHairlines(lines, dash);
  for (const LineSegment& line : lines) {
    HairlinePixels alone(2);
    // Drawn by the same method as the group, so that only the grouping can lower a pixel's alpha.
    alone.context->strokeHairlines(std::vector{line}, dash);
    for (std::size_t i = 0; i < alone.read().size(); ++i)
      ASSERT_GE(together.alphaAt(i), alone.alphaAt(i)) << "pixel " << i;
  }
  // The same line twice is the line once, not a line drawn darker.
  HairlinePixels once(2);
  once.context->strokeHairlines(std::vector{lines[0]}, dash);
  // Edge pixels reveal a second painting: one half covered would go from alpha 0.5 to 0.75 if
  // blended twice.
  HairlinePixels twice(2);
  twice.context->strokeHairlines(std::vector{lines[0], lines[0]}, dash);
  EXPECT_EQ(differences(twice, once), "");
}

// One unsuitable line sends the whole batch to the stroker, level lines included, so the reference
// is a single path holding every line.
TEST(HairlineStroke, WhatTheRasterCannotTakeIsStrokedAsOnePath)
{
  const std::vector<double> dash{3, 1.5};
  const std::vector<LineSegment> lines{{{5, 5}, {50, 5}}, {{5, 8}, {40, 30}}};  // one slanted
  struct Case {
    const char* name;
    std::vector<LineSegment> lines;
    AffineTransform transform;
    bool antialias;
  };
  // The last two cases use just the level line, leaving the turn or the missing antialiasing as
  // the sole reason for the stroker.
  for (const Case& c : {Case{"a slanted line", lines, {}, true},
                        Case{"a turned space", {lines[0]}, AffineTransform::rotationByRadians(0.3), true},
                        Case{"no antialiasing", {lines[0]}, {}, false}}) {
    SCOPED_TRACE(c.name);
    HairlinePixels expected(1);
    HairlinePixels drawn(1);
    BezierPath path;
    path.setLineWidth(0);
    path.setLineDash(dash, 0);
    for (const LineSegment& line : c.lines) {
      path.moveTo(line.from);
      path.lineTo(line.to);
    }
    for (HairlinePixels* p : {&expected, &drawn}) {
      p->context->concatTransform(c.transform);
      p->context->setShouldAntialias(c.antialias);
    }
    expected.context->strokePath(path);
    drawn.context->strokeHairlines(c.lines, dash);
    EXPECT_EQ(differences(drawn, expected), "");
  }
}

// The reference casts a shadow for each line, so the lines stand apart: the upright one's shadow,
// moved down by 2, ends at y = 12, still above the level line at 10.3.
TEST(HairlineStroke, AlphaAndShadowApplyAndTheReportedBoxHoldsEveryPaintedPixel)
{
  const std::vector<LineSegment> lines{{{5, 10.3}, {50, 10.3}}, {{20.6, 14}, {20.6, 35}}};
  const std::vector<double> dash{3, 1.5};
  HairlinePixels expected(1);
  HairlinePixels drawn(1);
  for (HairlinePixels* p : {&expected, &drawn}) {
    p->context->setAlpha(0.5);
    p->context->setShadow(Shadow{Size{2, -2}, 1, Color::black()});
  }
  strokeEachAlone(*expected.context, lines, dash);
  drawn.context->strokeHairlines(lines, dash);
  EXPECT_EQ(differences(drawn, expected), "");

  HairlinePixels plain(1);
  plain.context->strokeHairlines(lines, dash);
  // Checked before the first read(), so a box must be reported without waiting for that flush.
  ASSERT_FALSE(plain.reported.empty());
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      if (plain.read()[static_cast<std::size_t>(y * plain.width + x)] == 0)
        continue;
      const bool inABox = std::any_of(plain.reported.begin(), plain.reported.end(), [&](const DeviceArea& a) {
        return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
      });
      ASSERT_TRUE(inABox) << x << ", " << y;
    }
}

}  // namespace
