// The graphics state, transforms, paths, images and masks of the context,
// checked on the raster backend.

#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace platform;
using pixeltest::Pixels;

namespace {

std::unique_ptr<ImageContext> makeContext(double w, double h)
{
  auto context = ImageContext::create({w, h});
  EXPECT_TRUE(context);
  return context;
}

// Sum of the alpha of one pixel column, in pixels of full coverage.
double columnCoverage(const Pixels& p, int column)
{
  // Edges that fall inside pixels add up: two rows at half alpha count as one pixel, so a line's
  // thickness can be measured wherever it lies.
  double sum = 0;
  for (int row = 0; row < p.height; ++row)
    sum += p.at(column, row)[3];
  return sum / 255;
}

}  // namespace

TEST(GraphicsContext, ModelOriginIsTheBottomLeftPixel)
{
  auto context = makeContext(4, 3);
  context->setFillColor(Color::deviceRGB(1, 0, 0));
  context->fillRect(Rect(0, 0, 1, 1));
  const Pixels p = Pixels::of(*context);
  // at() counts rows from the top, so in a context 3 pixels high model y 0 to 1 is row 2.
  EXPECT_TRUE(pixeltest::near(p.at(0, 2), {255, 0, 0, 255}, 0));
  EXPECT_EQ(p.at(0, 0)[3], 0);
}

TEST(GraphicsContext, AlphaRowsAreTheAlphaOfTheRGBARows)
{
  auto context = makeContext(5, 3);
  context->setFillColor(Color::deviceRGB(0, 0.5, 1, 0.4));
  // The rectangle starts and ends halfway through a pixel, so the rows hold partial, full and zero
  // coverage: alphas of about 51, 102 and 0.
  context->fillRect(Rect(0.5, 0, 3, 2));
  const std::vector<std::uint8_t> rgba = context->rgbaRows();
  const std::vector<std::uint8_t> alpha = context->alphaRows();
  ASSERT_EQ(alpha.size(), 15u);
  for (std::size_t i = 0; i < alpha.size(); ++i)
    EXPECT_EQ(alpha[i], rgba[4 * i + 3]) << i;
  EXPECT_GT(alpha[5 * 2 + 1], 0);  // model (1, 0) is in the bottom row
}

TEST(GraphicsContext, ImageSizeRoundsUpAtTheBackingScale)
{
  auto context = ImageContext::create({10.2, 5}, 2);
  ASSERT_TRUE(context);
  // 10.2 * 2 = 20.4 rounds up to 21 pixels, while 5 * 2 = 10 is exact.
  EXPECT_EQ(context->pixelsWide(), 21);
  EXPECT_EQ(context->pixelsHigh(), 10);
  EXPECT_EQ(context->backingScale(), 2);
  // The backing scale is kept out of the transform callers see, so a new context starts at
  // identity even at scale 2.
  EXPECT_TRUE(context->transform().isIdentity());
  for (Size bad : {Size{0, 5}, Size{5, -1}, Size{NAN, 5}, Size{1e6, 5}})
    EXPECT_FALSE(ImageContext::create(bad)) << bad.width << " x " << bad.height;
  EXPECT_FALSE(ImageContext::create({5, 5}, 0));
}

TEST(GraphicsContext, SaveAndRestoreKeepTheWholeState)
{
  auto context = makeContext(10, 10);
  // Set before the save, so the restore has to bring back this translation and not just the
  // identity.
  context->concatTransform(AffineTransform::translation(3, 4));
  context->saveGraphicsState();
  context->concatTransform(AffineTransform::scaling(2, 2));
  context->setAlpha(0.3);
  context->setBlendMode(5);
  context->setShadow(Shadow{});
  context->setShouldAntialias(false);
  context->setFillColor(Color::deviceRGB(0, 1, 0));
  context->setImageInterpolation(ImageInterpolation::None);
  context->setCompositeOperation(CompositeOperation::SourceAtop);
  // The newest transform acts on points first: (1, 1) is scaled to (2, 2), then moved to (5, 6).
  // The other order would give (8, 10).
  AffineTransform expected = AffineTransform::scaling(2, 2);
  expected.appendTransform(AffineTransform::translation(3, 4));
  EXPECT_EQ(context->transform(), expected);
  context->restoreGraphicsState();
  EXPECT_EQ(context->transform(), AffineTransform::translation(3, 4));
  EXPECT_EQ(context->alpha(), 1);
  EXPECT_EQ(context->blendMode(), 0);
  EXPECT_FALSE(context->shadow());
  EXPECT_TRUE(context->shouldAntialias());
  EXPECT_EQ(context->fillColor(), Color::black());
  EXPECT_EQ(context->imageInterpolation(), ImageInterpolation::Default);
  EXPECT_EQ(context->compositeOperation(), CompositeOperation::SourceOver);
  context->restoreGraphicsState();  // nothing saved: ignored
  context->setTransform(AffineTransform::rotationByDegrees(30));
  // m12 holds the sine of the angle, and the sine of 30 degrees is 0.5; turning degrees into
  // radians rounds, hence the tolerance.
  EXPECT_NEAR(context->transform().transformStruct().m12, 0.5, 1e-12);
}

TEST(GraphicsContext, SingularTransformDrawsNothingAndLeavesTheContextUsable)
{
  auto context = makeContext(10, 10);
  context->saveGraphicsState();
  // Scaling x by 0 has no inverse. A cairo context given such a matrix goes into an error state
  // and ignores later drawing, hence the second fill after the restore.
  context->concatTransform(AffineTransform::scaling(0, 1));
  EXPECT_EQ(context->transform(), AffineTransform::scaling(0, 1));
  context->fillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(Pixels::of(*context).at(5, 5)[3], 0);
  context->restoreGraphicsState();
  context->fillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(Pixels::of(*context).at(5, 5)[3], 255);
}

TEST(GraphicsContext, AlphaIsClamped)
{
  auto context = makeContext(1, 1);
  context->setAlpha(2);
  EXPECT_EQ(context->alpha(), 1);
  context->setAlpha(-1);
  EXPECT_EQ(context->alpha(), 0);
  // Alpha was 0 just before, so the 1 shows that NaN gives full alpha and doesn't keep the
  // previous value.
  context->setAlpha(NAN);
  EXPECT_EQ(context->alpha(), 1);
}

TEST(GraphicsContext, CurrentContextStack)
{
  auto a = makeContext(1, 1);
  auto b = makeContext(1, 1);
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  {
    // The scope makes its context current until its closing brace, so nested scopes unwind in
    // reverse order and the outer context comes back by itself.
    GraphicsContext::CurrentScope outer(*a);
    EXPECT_EQ(GraphicsContext::current(), a.get());
    {
      GraphicsContext::CurrentScope inner(*b);
      EXPECT_EQ(GraphicsContext::current(), b.get());
    }
    EXPECT_EQ(GraphicsContext::current(), a.get());
  }
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  GraphicsContext::popCurrent();  // empty: ignored
  EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(GraphicsContext, PathsUseTheirWindingRule)
{
  auto context = makeContext(30, 30);
  BezierPath rings;
  rings.appendRect(Rect(0, 0, 30, 30));
  rings.appendRect(Rect(10, 10, 10, 10));  // same direction: inside for non-zero
  rings.setWindingRule(WindingRule::EvenOdd);
  // The even-odd fill has to come first: a ray from the centre crosses two edges, so the centre
  // stays clear, and the non-zero fill, with winding 2 there, then paints it on the same context.
  // In the other order the centre would already be painted.
  context->fillPath(rings);
  EXPECT_EQ(Pixels::of(*context).atModel(15, 15)[3], 0);
  rings.setWindingRule(WindingRule::NonZero);
  context->fillPath(rings);
  EXPECT_EQ(Pixels::of(*context).atModel(15, 15)[3], 255);
}

TEST(GraphicsContext, ZeroWidthStrokeIsOneDevicePixelUnderAnyScale)
{
  for (double scale : {1.0, 10.0, 0.1}) {
    auto context = makeContext(20, 20);
    context->concatTransform(AffineTransform::scaling(scale, scale));
    BezierPath line;
    // Dividing by the scale puts the line on the same device pixels each time: at scale 10, y 1.05
    // becomes 10.5, the middle of a row, so a line one pixel wide fills that row exactly.
    line.moveTo({2 / scale, 10.5 / scale});
    line.lineTo({18 / scale, 10.5 / scale});
    line.setLineWidth(0);
    context->strokePath(line);
    const Pixels p = Pixels::of(*context);
    EXPECT_NEAR(columnCoverage(p, 10), 1, 0.02) << scale;
    EXPECT_EQ(p.atModel(10, 10.5)[3], 255) << scale;
  }
}

TEST(GraphicsContext, InvalidDashesStrokeSolidAndLeaveTheContextUsable)
{
  // All zeros, a negative length and NaN are no pattern to repeat. cairo puts a context into an
  // error state for a negative or all-zero dash, after which nothing would draw.
  const std::vector<std::vector<double>> dashes{{0, 0}, {-1, 4}, {NAN, 2}, {0}};
  for (const auto& dash : dashes) {
    auto context = makeContext(20, 10);
    BezierPath line;
    line.moveTo({0, 5});
    line.lineTo({20, 5});
    line.setLineWidth(2);
    line.setLineDash(dash, 0);
    context->strokePath(line);
    // Lies clear of the stroke, which covers y 4 to 6, so its pixels show that drawing goes on
    // after the bad dash.
    context->fillRect(Rect(0, 8, 20, 2));
    const Pixels p = Pixels::of(*context);
    for (double x : {1.0, 7.0, 13.0, 19.0})
      EXPECT_EQ(p.atModel(x, 5)[3], 255) << "dash " << dash[0] << " x " << x;
    EXPECT_EQ(p.atModel(10, 9)[3], 255) << "dash " << dash[0];
  }
}

TEST(GraphicsContext, DashesAndLineAttributesApply)
{
  auto context = makeContext(40, 10);
  BezierPath line;
  line.moveTo({0, 5});
  line.lineTo({40, 5});
  line.setLineWidth(2);
  line.setLineDash({4, 6}, 0);
  context->strokePath(line);
  const Pixels p = Pixels::of(*context);
  EXPECT_EQ(p.atModel(2, 5)[3], 255);
  EXPECT_EQ(p.atModel(7, 5)[3], 0);
  EXPECT_EQ(p.atModel(12, 5)[3], 255);

  // A square cap reaches half the width past the end; a butt cap does not.
  auto capped = makeContext(20, 10);
  BezierPath stub;
  stub.moveTo({5, 5});
  stub.lineTo({10, 5});
  // Half the width is 2, so the square cap carries the stroke from 10 to 12 and covers the whole
  // pixel at x = 11.
  stub.setLineWidth(4);
  stub.setLineCapStyle(LineCap::Square);
  capped->strokePath(stub);
  EXPECT_EQ(Pixels::of(*capped).atModel(11, 5)[3], 255);
  stub.setLineCapStyle(LineCap::Butt);
  auto butt = makeContext(20, 10);
  butt->strokePath(stub);
  EXPECT_EQ(Pixels::of(*butt).atModel(11, 5)[3], 0);
}

TEST(GraphicsContext, AntialiasingOffGivesWholePixels)
{
  auto context = makeContext(10, 10);
  context->setShouldAntialias(false);
  BezierPath oval = BezierPath::withOvalInRect(Rect(1.3, 1.7, 7.1, 6.4));
  context->fillPath(oval);
  const Pixels p = Pixels::of(*context);
  for (std::size_t i = 3; i < p.rgba.size(); i += 4)
    EXPECT_TRUE(p.rgba[i] == 0 || p.rgba[i] == 255) << i / 4;
}

TEST(GraphicsContext, FrameRectDrawsInsideTheRectangle)
{
  auto context = makeContext(20, 20);
  // The frame covers 2 to 4 from the left. A stroke centred on the edge would cover 1 to 3,
  // painting the pixel at 1.5 and missing the one at 3.5.
  context->frameRect(Rect(2, 2, 16, 16), 2);
  const Pixels p = Pixels::of(*context);
  EXPECT_EQ(p.atModel(1.5, 10)[3], 0);
  EXPECT_EQ(p.atModel(2.5, 10)[3], 255);
  EXPECT_EQ(p.atModel(3.5, 10)[3], 255);
  EXPECT_EQ(p.atModel(4.5, 10)[3], 0);
}

TEST(GraphicsContext, ClipsIntersect)
{
  auto context = makeContext(20, 20);
  context->clipToRect(Rect(0, 0, 10, 20));
  BezierPath upper = BezierPath::withRect(Rect(0, 10, 20, 10));
  context->clipToPath(upper);
  context->fillRect(Rect(0, 0, 20, 20));
  const Pixels p = Pixels::of(*context);
  // Each clip alone would let one of the next two points through: (15, 15) is in the second only
  // and (5, 5) in the first only.
  EXPECT_EQ(p.atModel(5, 15)[3], 255);
  EXPECT_EQ(p.atModel(15, 15)[3], 0);
  EXPECT_EQ(p.atModel(5, 5)[3], 0);
}

TEST(GraphicsContext, SourceInRecoloursWhatIsThereAndKeepsItsAlpha)
{
  // How brush thumbnails and button images are tinted.
  auto context = makeContext(20, 10);
  context->setFillColor(Color::deviceRGB(1, 0, 0, 0.5));
  context->fillRect(Rect(0, 0, 10, 10));
  context->setFillColor(Color::deviceRGB(0, 0, 1));
  context->setCompositeOperation(CompositeOperation::SourceIn);
  // Starts inside the red and runs past it, so the fill meets paint at x 5 to 10 and nothing from
  // 10 on. SourceIn takes the new colour times the alpha already there: 1 * 0.5 in the red, 0
  // beyond.
  context->fillRect(Rect(5, 0, 15, 10));
  const Pixels p = Pixels::of(*context);
  // cairo's own IN operator also clears what lies outside the shape, so this pixel shows that the
  // effect is limited to the fill.
  EXPECT_TRUE(pixeltest::near(p.atModel(2, 5), {255, 0, 0, 128}, 1));  // outside the fill: kept
  EXPECT_TRUE(pixeltest::near(p.atModel(7, 5), {0, 0, 255, 128}, 1));
  EXPECT_EQ(p.atModel(15, 5)[3], 0);

  context->setCompositeOperation(CompositeOperation::SourceAtop);
  context->setFillColor(Color::deviceRGB(0, 1, 0));
  context->fillRect(Rect(0, 0, 3, 10));
  EXPECT_TRUE(pixeltest::near(Pixels::of(*context).atModel(1, 5), {0, 255, 0, 128}, 1));
}

TEST(GraphicsContext, EightBitMasksPaintWhereSamplesAreLow)
{
  auto context = makeContext(4, 2);
  // Top row 0, 64, 255, 128; bottom row all 255 (masked).
  const std::vector<std::uint8_t> samples{0, 64, 255, 128, 99, 255, 255, 255, 255, 99};
  // Rows are 5 bytes apart for 4 samples; the 99 that ends each is padding. Read as a sample, it
  // would shift the second row and leave paint in it.
  ImageMask mask{4, 2, 8, 5, samples};
  context->setImageInterpolation(ImageInterpolation::None);
  context->setFillColor(Color::deviceRGB(1, 0, 0));
  context->fillImageMask(mask, Rect(0, 0, 4, 2));
  const Pixels p = Pixels::of(*context);
  EXPECT_TRUE(pixeltest::near(p.at(0, 0), {255, 0, 0, 255}, 0));
  // Alpha is 255 minus the sample: 255 - 64 = 191, and 255 - 128 = 127 two pixels on.
  EXPECT_NEAR(p.at(1, 0)[3], 191, 1);
  EXPECT_EQ(p.at(2, 0)[3], 0);
  EXPECT_NEAR(p.at(3, 0)[3], 127, 1);
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(p.at(x, 1)[3], 0) << x;
}

TEST(GraphicsContext, OneBitMasksAreReadFromTheMostSignificantBit)
{
  auto context = makeContext(10, 2);
  // Row 0: 1 0 1 1 0 0 0 0 | 0 1   Row 1: 0 1 1 1 1 1 1 1 | 1 0 (1 = masked).
  const std::vector<std::uint8_t> samples{0b10110000, 0b01000000, 0b01111111, 0b10111111};
  // Ten bits need two bytes a row, so the last six bits of each row are padding. They are 0 in the
  // first row and 1 in the second and must not affect the result.
  ImageMask mask{10, 2, 1, 2, samples};
  context->setImageInterpolation(ImageInterpolation::None);
  context->fillImageMask(mask, Rect(0, 0, 10, 2));
  const Pixels p = Pixels::of(*context);
  // A clear bit paints, so these are the bits above inverted. Read from the least significant end,
  // the first byte would begin 0 0 0 0 1 1 0 1 and its eight pixels would come out mirrored.
  const int top[10] = {0, 1, 0, 0, 1, 1, 1, 1, 1, 0};
  const int bottom[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(p.at(x, 0)[3], top[x] * 255) << "top " << x;
    EXPECT_EQ(p.at(x, 1)[3], bottom[x] * 255) << "bottom " << x;
  }
}

TEST(GraphicsContext, InvalidMasksDrawNothing)
{
  auto context = makeContext(4, 4);
  // Zero samples paint at full alpha, so a mask that slipped through would show in the pixel
  // checked below.
  const std::vector<std::uint8_t> samples(7, 0);
  // In turn: 8 bytes needed but 7 given, a row of 3 bytes for 4 samples, 4 bits a sample, a
  // negative width, and 40 bits in a row of 1 byte.
  for (ImageMask mask : {ImageMask{4, 2, 8, 4, samples}, ImageMask{4, 2, 8, 3, samples},
                         ImageMask{4, 2, 4, 4, samples}, ImageMask{-4, 2, 8, 4, samples},
                         ImageMask{40, 7, 1, 1, samples}}) {
    EXPECT_FALSE(mask.isValid());
    context->fillImageMask(mask, Rect(0, 0, 4, 4));
  }
  EXPECT_EQ(Pixels::of(*context).at(1, 1)[3], 0);
  EXPECT_TRUE((ImageMask{10, 7, 1, 2, samples}.isValid() == false));
  // Three rows of 2 bytes and 2 more for the last make 8, one over the 7 given.
  EXPECT_TRUE((ImageMask{10, 4, 1, 2, std::span(samples).first(7)}.isValid() == false));
  EXPECT_TRUE((ImageMask{10, 3, 1, 3, std::span(samples).first(8)}.isValid()));
}

TEST(GraphicsContext, BitmapsDrawFirstRowAtTheTopWithTheirFraction)
{
  auto bitmap = Bitmap::create(2, 2, ColorSpace::genericRGB(), true);
  ASSERT_TRUE(bitmap);
  // Two rows, top first: red and green, then blue and half-transparent white. The colour is not
  // multiplied by alpha, so the white stays at 255 with alpha 128.
  const std::uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::copy(std::begin(pixels), std::end(pixels), bitmap->mutableData().begin());
  auto context = makeContext(4, 4);
  context->setImageInterpolation(ImageInterpolation::None);
  context->drawBitmap(*bitmap, Rect(0, 0, 4, 4));
  Pixels p = Pixels::of(*context);
  EXPECT_TRUE(pixeltest::near(p.atModel(0.5, 3.5), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(pixeltest::near(p.atModel(3.5, 3.5), {0, 255, 0, 255}, 1));
  EXPECT_TRUE(pixeltest::near(p.atModel(0.5, 0.5), {0, 0, 255, 255}, 1));
  EXPECT_TRUE(pixeltest::near(p.atModel(3.5, 0.5), {255, 255, 255, 128}, 1));

  auto faded = makeContext(4, 4);
  faded->setAlpha(0.5);
  faded->drawBitmap(*bitmap, Rect(0, 0, 4, 4), 0.5);
  // The context's alpha and the fraction multiply: 0.5 * 0.5 * 255 = 63.75, against 128 if only
  // one counted.
  EXPECT_NEAR(Pixels::of(*faded).atModel(0.5, 3.5)[3], 64, 1);
}

TEST(GraphicsContext, ReadsBackIntoBitmapsOfOtherColourSpaces)
{
  auto context = makeContext(3, 2);
  context->setFillColor(Color::deviceRGB(1, 1, 1));
  context->fillRect(Rect(0, 0, 1, 2));
  context->setFillColor(Color::deviceRGB(0, 0, 0));
  context->fillRect(Rect(1, 0, 1, 2));
  // White, black and untouched columns. Grey with alpha has 2 samples a pixel, so index 0 is the
  // white's grey, 2 the black's and 5 the alpha of the third column.
  auto gray = context->bitmap(ColorSpace::genericGray(), RenderingIntent::Default);
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->pixelsWide(), 3);
  EXPECT_EQ(gray->size(), (Size{3, 2}));
  ASSERT_EQ(gray->samplesPerPixel(), 2);
  EXPECT_GE(gray->row(0)[0], 250);
  EXPECT_LE(gray->row(0)[2], 5);
  EXPECT_EQ(gray->row(0)[5], 0);  // nothing drawn: transparent

  auto cmyk = context->bitmap(ColorSpace::genericCMYK(), RenderingIntent::Perceptual, false);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->samplesPerPixel(), 4);
  EXPECT_GT(cmyk->row(0)[4 + 3], 200);  // black has ink in K
}

TEST(GraphicsContext, BadGeometryLeavesTheContextUsable)
{
  auto context = makeContext(10, 10);
  BezierPath bad;
  bad.moveTo({NAN, 1});
  bad.lineTo({1e300, -1e300});
  bad.curveTo({INFINITY, 2}, {3, NAN}, {4, 4});
  bad.closePath();
  bad.setLineWidth(INFINITY);
  bad.setMiterLimit(NAN);
  context->fillPath(bad);
  context->strokePath(bad);
  // The save and restore confine whatever clip the bad path leaves, which could otherwise cut off
  // the fills below.
  context->saveGraphicsState();
  context->clipToPath(bad);
  context->restoreGraphicsState();
  Shadow wild;
  wild.offset = {NAN, 1e300};
  wild.blurRadius = 1e12;
  context->setShadow(wild);
  context->beginTransparencyLayer(Rect(NAN, 0, 1, 1));
  context->endTransparencyLayer();
  // Drawn with the wild shadow still set. The next fill comes after the shadow is cleared and lies
  // apart from this one, so (7, 7) is in the later box only.
  context->fillRect(Rect(2, 2, 2, 2));
  context->setShadow(std::nullopt);
  context->fillRect(Rect(6, 6, 2, 2));
  const Pixels p = Pixels::of(*context);
  EXPECT_EQ(p.atModel(7, 7)[3], 255);
}

// A view repairs part of itself under a small clip and expects the pixels a
// whole redraw gives: a shape the clip cuts must paint what it paints uncut,
// also where the shape is drawn turned inside a clip of whole pixels.
TEST(GraphicsContext, AShapeCutByAClipPaintsWhatItPaintsUncut)
{
  BezierPath polyline;
  polyline.appendPolygon({{29.3, 62.1}, {73.4, 72.0}, {51.0, 82.7}});
  polyline.setLineWidth(2.4);
  BezierPath diamond;
  diamond.appendPolygon({{40, 50}, {47.3, 57.9}, {40.2, 65.1}, {32.9, 57.4}});
  diamond.closePath();
  // Boxes and steps on whole device pixels (at scale 1.5), and one half a
  // pixel off them.
  BezierPath wholePixelBox = BezierPath::withRect(Rect(20, 40, 20, 30));
  BezierPath wholePixelSteps;
  wholePixelSteps.appendPolygon({{20, 40}, {46, 40}, {46, 50}, {34, 50}, {34, 60}, {20, 60}});
  // A third of a unit is half a pixel at 1.5: the left edge falls on 30.5 and the right on 60.5.
  BezierPath halfPixelBox = BezierPath::withRect(Rect(20 + 1 / 3.0, 40, 20, 30));
  struct Case {
    const char* name;
    bool stroke;
    const BezierPath& path;
  };
  const Case cases[] = {{"stroked polyline", true, polyline},
                        {"filled diamond", false, diamond},
                        {"whole-pixel box", false, wholePixelBox},
                        {"whole-pixel steps", false, wholePixelSteps},
                        {"half-pixel box", false, halfPixelBox}};
  for (const Case& c : cases) {
    for (const double degrees : {0.0, 30.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " turned by " << degrees);
      // Turns about (45, 65), not the origin, so the turned shapes stay where the clip edges below
      // run through them.
      AffineTransform turn = AffineTransform::translation(-45, -65);
      turn.appendTransform(AffineTransform::rotationByDegrees(degrees));
      turn.appendTransform(AffineTransform::translation(45, 65));
      auto paint = [&](std::optional<Rect> clip) {
        auto context = ImageContext::create(Size{100, 100}, 1.5);
        context->setFillColor(Color::white());
        context->fillRect(Rect(0, 0, 100, 100));
        if (clip)
          context->clipToRect(*clip);
        // Comes after the clip, which therefore stays upright on whole pixels while only the shape
        // turns.
        context->concatTransform(turn);
        context->setColor(Color::deviceRGB(0, 0, 0.5));
        c.stroke ? context->strokePath(c.path) : context->fillPath(c.path);
        return std::pair{context->rgbaRows(), context->pixelsWide()};
      };
      const auto [whole, width] = paint(std::nullopt);
      // 2/3 of a unit is one device pixel at 1.5, so the edge moves on from column 45 one column
      // at a time and falls between pixels.
      for (double left = 30; left < 50; left += 2 / 3.0) {
        const auto [cut, cutWidth] = paint(Rect(left, 0, 100, 100));
        // left is a running sum, so left * 1.5 may come out just above a whole number; without the
        // 1e-9, ceil would then skip the first column inside the clip.
        const int firstColumn = static_cast<int>(std::ceil(left * 1.5 - 1e-9));
        int worst = 0;
        // i / 4 is the pixel and its remainder by the width the column; columns left of the clip
        // are passed over, since the cut drawing has only background there.
        for (std::size_t i = 0; i < whole.size(); ++i)
          if (static_cast<int>(i / 4 % static_cast<std::size_t>(width)) >= firstColumn)
            worst = std::max(worst, std::abs(int(whole[i]) - int(cut[i])));
        EXPECT_LE(worst, 1) << "clip from " << left;
      }
    }
  }
}

// cairo strokes a rectangle with mitred corners as boxes, which a clip of
// whole pixels cuts exactly, so the stroke is painted without a mask of
// its own: cut on any side, it paints what it paints uncut, to the bit,
// as a filled box does, on and off whole pixels, at backing scales 1, 1.5
// and 2, with a hole and wider than the box, opaque and translucent.
TEST(GraphicsContext, BoxesCutByAClipOfWholePixelsPaintWhatTheyPaintUncut)
{
  struct Case {
    double scale;
    Rect box;
    double lineWidth;  // stroked, or filled with 0
    double alpha;
  };
  // Line widths up to 11.1 leave a hole in the box; 30 is more than its height of 22.2 and closes
  // it.
  const Case cases[] = {
      {1, {20.3, 15.6, 37.4, 22.2}, 0, 1},    {1.5, {20.3, 15.6, 37.4, 22.2}, 0, 0.6},
      {1, {20.3, 15.6, 37.4, 22.2}, 4.3, 1},  {1.5, {20.25, 15.5, 40, 30}, 2.7, 1},
      {2, {20.3, 15.6, 37.4, 22.2}, 11.1, 0.7}, {1.39, {20.3, 15.6, 37.4, 22.2}, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " (" << c.box.minX() << ", " << c.box.minY() << ") width "
                                    << c.lineWidth << " alpha " << c.alpha);
    auto paint = [&](std::optional<Rect> clip) {
      auto context = ImageContext::create(Size{80, 70}, c.scale);
      context->setFillColor(Color::white());
      context->fillRect(Rect(0, 0, 80, 70));
      if (clip)
        context->clipToRect(*clip);
      context->setColor(Color::deviceRGB(0, 0, 0.5, c.alpha));
      BezierPath box = BezierPath::withRect(c.box);
      box.setLineWidth(c.lineWidth);
      box.setLineJoinStyle(LineJoin::Miter);
      c.lineWidth > 0 ? context->strokePath(box) : context->fillPath(box);
      return std::pair{context->rgbaRows(), context->pixelsWide()};
    };
    const auto [whole, width] = paint(std::nullopt);
    // Clips of whole device pixels that cut the shape on its left, its
    // right, at its top and bottom, and on all four sides.
    const double pixel = 1 / c.scale;
    // Rounding in device pixels and dividing back puts the edges between pixels at each scale: at
    // 1.39, 30 becomes 41.7, rounds to 42, and gives about 30.2 units.
    const Rect clips[] = {{std::round(30 * c.scale) * pixel, 0, 80, 70},
                          {0, 0, std::round(45 * c.scale) * pixel, 70},
                          {0, std::round(25 * c.scale) * pixel, 80, std::round(20 * c.scale) * pixel},
                          {std::round(28 * c.scale) * pixel, std::round(20 * c.scale) * pixel,
                           std::round(25 * c.scale) * pixel, std::round(15 * c.scale) * pixel}};
    for (const Rect& clip : clips) {
      const auto [cut, cutWidth] = paint(clip);
      const auto height = static_cast<int>(whole.size() / 4 / static_cast<std::size_t>(width));
      int differing = 0;
      for (std::size_t i = 0; i < whole.size(); i += 4) {
        // The pixel's centre in model space (rows run down from the top).
        const double x = (static_cast<double>(i / 4 % static_cast<std::size_t>(width)) + 0.5) * pixel;
        const double y = (height - static_cast<double>(i / 4 / static_cast<std::size_t>(width)) - 0.5) * pixel;
        // Clip edges run between pixel centres, so each centre is plainly inside or outside, and
        // the pixels outside, where the shape is missing on purpose, aren't counted.
        if (pointInRect({x, y}, clip))
          differing += std::memcmp(&whole[i], &cut[i], 4) != 0;
      }
      EXPECT_EQ(differing, 0) << "clip (" << clip.minX() << ", " << clip.minY() << ") " << clip.width() << " × "
                              << clip.height();
    }
  }
}

// A repair of several places at once clips to the boxes of all of them: a
// shape inside the box around them may still be cut by their edges.
TEST(GraphicsContext, AShapeCutByAClipOfSeveralBoxesPaintsWhatItPaintsUncut)
{
  BezierPath diamond;
  diamond.appendPolygon({{40, 50}, {47.3, 57.9}, {40.2, 65.1}, {32.9, 57.4}});
  diamond.closePath();
  const auto paint = [&](const std::optional<BezierPath>& clip) {
    auto context = ImageContext::create(Size{100, 100}, 1.5);
    context->setFillColor(Color::white());
    context->fillRect(Rect(0, 0, 100, 100));
    if (clip)
      context->clipToPath(*clip);
    context->setColor(Color::deviceRGB(0, 0, 0.5));
    context->fillPath(diamond);
    return std::pair{context->rgbaRows(), context->pixelsWide()};
  };
  const auto [whole, width] = paint(std::nullopt);
  // An L of two boxes on whole device pixels: all below y = 56, and left of
  // `right` above it.
  for (int column = 51; column < 72; ++column) {
    // Moves one device pixel at a time from 51 / 1.5 = 34 to 71 / 1.5 = 47.33, right across the
    // diamond, which spans 32.9 to 47.3.
    const double right = column / 1.5;
    BezierPath lShape = BezierPath::withRect(Rect(0, 0, 100, 56));
    lShape.appendRect(Rect(0, 56, right, 44));
    const auto [cut, cutWidth] = paint(lShape);
    int worst = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // The pixel's centre; rows run down from the top.
      const double x = (static_cast<double>(i / 4 % static_cast<std::size_t>(width)) + 0.5) / 1.5;
      const double y = 100 - (static_cast<double>(i / 4 / static_cast<std::size_t>(width)) + 0.5) / 1.5;
      if (y < 56 || x < right)
        worst = std::max(worst, std::abs(int(whole[i]) - int(cut[i])));
    }
    EXPECT_LE(worst, 1) << "upper box to " << right;
  }
}

// A view's background is a box of whole pixels in an opaque colour, which
// goes straight into the image's pixels rather than through cairo's
// filling. Inside a transparency layer cairo fills it, and the layer goes
// onto the image unchanged where it is opaque: both must give the same
// pixels, to the bit, over what lay there, under clips of whole pixels,
// and turned or scaled onto whole pixels.
TEST(GraphicsContextFill, AnOpaqueBoxOfWholePixelsFillsAsCairoFillsIt)
{
  struct Case {
    const char* name;
    Color colour;
    int clip;  // none, one box, an L of two boxes
    AffineTransform transform;
  };
  // Takes the box x 3 to 25, y 4 to 21 to x 39 to 56, y 3 to 25: still whole pixels, still inside
  // the image, and across the edge of the L at y = 12.
  AffineTransform turned = AffineTransform::rotationByDegrees(90);
  turned.appendTransform(AffineTransform::translation(60, 0));
  const Case cases[] = {
      {"channels that round apart", Color::deviceRGB(0.3, 0.6, 0.9), 0, AffineTransform()},
      {"alpha opaque in 16 bits", Color::deviceRGB(0.7, 0.2, 0.45, 0.999), 1, AffineTransform()},
      {"translucent", Color::deviceRGB(0.7, 0.2, 0.45, 0.6), 1, AffineTransform()},
      {"clip of two boxes", Color::deviceRGB(0.1, 0.35, 0.8), 2, AffineTransform()},
      {"turned", Color::deviceRGB(0.55, 0.05, 0.3), 2, turned},
      {"scaled", Color::deviceRGB(0.55, 0.05, 0.3), 1, AffineTransform::scaling(2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = [&](bool inLayer) {
      auto context = ImageContext::create({60, 50});
      // Half-transparent and with a soft curved edge, so the box is laid over clear, partly
      // covered and evenly tinted pixels.
      context->setFillColor(Color::deviceRGB(0.2, 0.5, 0.1, 0.5));
      context->fillPath(BezierPath::withOvalInRect(Rect(5, 5, 45, 35)));
      if (c.clip == 1)
        context->clipToRect(Rect(8, 6, 40, 30));
      if (c.clip == 2) {
        BezierPath lShape = BezierPath::withRect(Rect(0, 0, 60, 12));
        lShape.appendRect(Rect(0, 12, 15, 38));
        context->clipToPath(lShape);
      }
      // Comes after the clip, so the clip stays in untransformed units. Scaled by 2, the box is x
      // 6 to 50, y 8 to 42, and the single clip box cuts it on each side but the bottom.
      context->concatTransform(c.transform);
      // The clip and transform are set before the layer begins and the fill is the same, so the
      // two runs differ only in the layer.
      if (inLayer)
        context->beginTransparencyLayer();
      context->setFillColor(c.colour);
      context->fillRect(Rect(3, 4, 22, 17));
      if (inLayer)
        context->endTransparencyLayer();
      // Comparing before alpha is divided out keeps the rounding of that division out of the
      // result.
      return pixeltest::premultipliedPixels(*context);
    };
    EXPECT_EQ(pixeltest::countDiffering(drawn(false), drawn(true)), 0u);
  }
}
