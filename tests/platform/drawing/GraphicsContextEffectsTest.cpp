// Global alpha, transparency layers and shadows.

#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using pixeltest::Pixels;

namespace {

// A square filled and stroked with a wide border: the inner edge of the
// stroke overlaps the fill.
void fillAndStrokeSquare(GraphicsContext& gc)
{
  BezierPath square = BezierPath::withRect(Rect(10, 10, 20, 20));
  square.setLineWidth(6);
  gc.setColor(Color::deviceRGB(0, 0, 0));
  gc.fillPath(square);
  gc.strokePath(square);
}

Shadow opaqueShadow(Size offset, double blur)
{
  Shadow s;
  s.offset = offset;
  s.blurRadius = blur;
  s.color = Color::deviceRGB(0, 0, 1);
  return s;
}

}  // namespace

TEST(GraphicsContextAlpha, AppliesPerOperationUnlessALayerIsOpen)
{
  auto direct = ImageContext::create({40, 40});
  ASSERT_TRUE(direct);
  direct->setAlpha(0.5);
  fillAndStrokeSquare(*direct);
  const Pixels a = Pixels::of(*direct);
  EXPECT_NEAR(a.atModel(20, 20)[3], 128, 1);  // fill only
  EXPECT_NEAR(a.atModel(8, 20)[3], 128, 1);   // stroke only
  EXPECT_NEAR(a.atModel(11, 20)[3], 191, 1);  // both: darker

  auto layered = ImageContext::create({40, 40});
  ASSERT_TRUE(layered);
  layered->setAlpha(0.5);
  layered->beginTransparencyLayer(Rect(0, 0, 40, 40));
  EXPECT_EQ(layered->alpha(), 1);
  fillAndStrokeSquare(*layered);
  layered->endTransparencyLayer();
  EXPECT_EQ(layered->alpha(), 0.5);
  const Pixels b = Pixels::of(*layered);
  for (double x : {20.0, 8.0, 11.0})
    EXPECT_NEAR(b.atModel(x, 20)[3], 128, 1) << x;
}

TEST(GraphicsContextAlpha, ASelfOverlappingStrokeIsOneOperation)
{
  auto context = ImageContext::create({40, 40});
  ASSERT_TRUE(context);
  BezierPath cross;
  cross.appendPolygon({{5, 20}, {35, 20}, {20, 20}, {20, 5}, {20, 35}});
  cross.setLineWidth(4);
  context->setAlpha(0.5);
  context->strokePath(cross);
  const Pixels p = Pixels::of(*context);
  EXPECT_EQ(p.atModel(20, 20)[3], p.atModel(10, 20)[3]);
}

TEST(GraphicsContextLayers, CompositeWithTheBlendModeInForceAtTheBeginning)
{
  auto context = ImageContext::create({20, 10});
  ASSERT_TRUE(context);
  context->setFillColor(Color::deviceRGB(0.5, 0.5, 0.5));
  context->fillRect(Rect(0, 0, 20, 10));
  context->setBlendMode(static_cast<int>(BlendMode::Multiply));
  context->beginTransparencyLayer(Rect(0, 0, 10, 10));
  EXPECT_EQ(context->blendMode(), 0);
  context->setFillColor(Color::deviceRGB(1, 0, 0));
  context->fillRect(Rect(0, 0, 10, 10));
  context->endTransparencyLayer();
  EXPECT_EQ(context->blendMode(), 1);
  const Pixels p = Pixels::of(*context);
  EXPECT_TRUE(pixeltest::near(p.atModel(5, 5), {128, 0, 0, 255}, 1));
  EXPECT_TRUE(pixeltest::near(p.atModel(15, 5), {128, 128, 128, 255}, 1));
}

TEST(GraphicsContextLayers, UnbalancedCallsAreHarmless)
{
  auto context = ImageContext::create({10, 10});
  ASSERT_TRUE(context);
  context->endTransparencyLayer();
  context->restoreGraphicsState();
  context->saveGraphicsState();
  context->setAlpha(0.25);
  context->beginTransparencyLayer();
  context->saveGraphicsState();
  context->concatTransform(AffineTransform::scaling(100, 100));
  context->restoreGraphicsState();
  context->restoreGraphicsState();  // would reach outside the layer: ignored
  context->saveGraphicsState();     // left open: undone by the end
  context->setFillColor(Color::deviceRGB(1, 0, 0));
  context->fillRect(Rect(0, 0, 5, 5));
  context->endTransparencyLayer();
  EXPECT_EQ(context->transparencyLayerDepth(), 0);
  EXPECT_EQ(context->alpha(), 0.25);
  EXPECT_TRUE(context->transform().isIdentity());
  context->restoreGraphicsState();
  EXPECT_EQ(context->alpha(), 1);
  EXPECT_TRUE(pixeltest::near(Pixels::of(*context).atModel(2, 2), {255, 0, 0, 64}, 1));
}

TEST(GraphicsContextShadow, OffsetIsInDevicePixelsUnderAnyTransform)
{
  // A 20-pixel square at device (20, 20) with an unblurred shadow moved 6
  // right and 4 down (offset height -4: y grows upwards).
  for (double scale : {1.0, 2.5, 0.5}) {
    auto context = ImageContext::create({80, 80});
    ASSERT_TRUE(context);
    context->concatTransform(AffineTransform::scaling(scale, scale));
    context->setShadow(opaqueShadow({6, -4}, 0));
    context->setFillColor(Color::deviceRGB(1, 0, 0));
    context->fillRect(Rect(20 / scale, 40 / scale, 20 / scale, 20 / scale));
    const Pixels p = Pixels::of(*context);
    EXPECT_TRUE(pixeltest::near(p.at(30, 30), {255, 0, 0, 255}, 0)) << scale;
    EXPECT_TRUE(pixeltest::near(p.at(44, 42), {0, 0, 255, 255}, 0)) << scale;  // shadow corner
    EXPECT_TRUE(pixeltest::near(p.at(45, 43), {0, 0, 255, 255}, 0)) << scale;
    EXPECT_EQ(p.at(46, 43)[3], 0) << scale;
    EXPECT_EQ(p.at(45, 44)[3], 0) << scale;
    EXPECT_EQ(p.at(25, 43)[3], 0) << scale;
    EXPECT_TRUE(pixeltest::near(p.at(26, 43), {0, 0, 255, 255}, 0)) << scale;
  }
}

TEST(GraphicsContextShadow, BlurIsAGaussianOfHalfTheRadiusInDevicePixels)
{
  // Across the shadow's edge the coverage follows the normal distribution's
  // integral: 50% on the edge, 15.9% one sigma outside, 84.1% one inside.
  const double radius = 12;
  const double sigma = radius / 2;
  for (double scale : {1.0, 3.0}) {
    auto context = ImageContext::create({120, 60});
    ASSERT_TRUE(context);
    context->concatTransform(AffineTransform::scaling(scale, scale));
    // The object lies left of the image; its shadow's edge is at x = 60.
    context->setShadow(opaqueShadow({100, 0}, radius));
    context->setFillColor(Color::deviceRGB(1, 0, 0));
    context->fillRect(Rect(-200 / scale, -100 / scale, 160 / scale, 300 / scale));
    const Pixels p = Pixels::of(*context);
    for (auto [distance, expected] : {std::pair{0.0, 0.5}, {sigma, 0.1587}, {-sigma, 0.8413}, {2 * sigma, 0.0228}}) {
      // The edge lies between columns 59 and 60; sample pixel centres.
      const double x = 60 + distance;
      const double coverage = (p.at(static_cast<int>(x - 1), 30)[3] + p.at(static_cast<int>(x), 30)[3]) / 2.0;
      EXPECT_NEAR(coverage / 255, expected, 0.035) << "distance " << distance << " at scale " << scale;
    }
  }
}

TEST(GraphicsContextShadow, IsCastByTheLayerNotByWhatIsDrawnInside)
{
  auto shadowColour = [](GraphicsContext& gc, bool layer) {
    Shadow s = opaqueShadow({10, 0}, 0);
    s.color = Color::deviceRGB(0, 0, 0, 0.5);
    gc.setShadow(s);
    if (layer)
      gc.beginTransparencyLayer(Rect(5, 5, 10, 10));
    EXPECT_FALSE(layer && gc.shadow().has_value());
    gc.setFillColor(Color::deviceRGB(1, 0, 0));
    gc.fillRect(Rect(5, 5, 10, 10));
    if (layer)
      gc.endTransparencyLayer();
  };
  auto direct = ImageContext::create({30, 20});
  auto layered = ImageContext::create({30, 20});
  ASSERT_TRUE(direct && layered);
  shadowColour(*direct, false);
  shadowColour(*layered, true);
  const auto once = Pixels::of(*direct).atModel(20, 10);
  EXPECT_NEAR(once[3], 128, 1);
  EXPECT_TRUE(pixeltest::near(Pixels::of(*layered).atModel(20, 10), once, 1));
  EXPECT_TRUE(layered->shadow().has_value());
}

TEST(GraphicsContextShadow, FallsIntoTheClipFromDrawingOutsideIt)
{
  // The object lies left of the clip; only its shadow reaches into it.
  for (bool layer : {false, true}) {
    auto context = ImageContext::create({40, 20});
    ASSERT_TRUE(context);
    context->clipToRect(Rect(20, 0, 20, 20));
    context->setShadow(opaqueShadow({15, 0}, 0));
    if (layer)
      context->beginTransparencyLayer(Rect(5, 5, 10, 10));
    context->setFillColor(Color::deviceRGB(1, 0, 0));
    context->fillRect(Rect(5, 5, 10, 10));
    if (layer)
      context->endTransparencyLayer();
    const Pixels p = Pixels::of(*context);
    EXPECT_EQ(p.atModel(10, 10)[3], 0) << layer;
    EXPECT_TRUE(pixeltest::near(p.atModel(25, 10), {0, 0, 255, 255}, 0)) << layer;
  }
}

TEST(GraphicsContextShadow, ALayerKeepsWhatItDrawsInsideTheClipWhereItsShadowFallsOutside)
{
  // The shadow falls right, past the clip's right edge; the layer's own
  // pixels next to that edge still show, over their shadow's.
  for (double blur : {0.0, 4.0}) {
    auto context = ImageContext::create({40, 20});
    ASSERT_TRUE(context);
    context->clipToRect(Rect(0, 0, 20, 20));
    context->setShadow(opaqueShadow({15, 0}, blur));
    context->beginTransparencyLayer(Rect(5, 5, 14, 10));
    context->setFillColor(Color::deviceRGB(1, 0, 0));
    context->fillRect(Rect(5, 5, 14, 10));
    context->endTransparencyLayer();
    const Pixels p = Pixels::of(*context);
    for (double x : {6.0, 12.0, 18.5})
      EXPECT_TRUE(pixeltest::near(p.atModel(x, 10), {255, 0, 0, 255}, 0)) << blur << " at " << x;
    EXPECT_EQ(p.atModel(25, 10)[3], 0) << blur;
  }
}

TEST(GraphicsContextShadow, IsTheSameWhereverItsShapeLiesInTheClip)
{
  // A layer as large as the clip casts the shadow of a small shape in it.
  // Only the part of the shadow's image that the blur spreads the shape
  // over is placed; moved by whole pixels, the shadow moves alike. Offsets
  // on and between pixels, shapes moved so that the part starts on and off
  // four-pixel boundaries.
  for (Size offset : {Size{4, -3}, Size{3.5, -2.25}}) {
    auto drawnAt = [&](int moved) {
      auto context = ImageContext::create({80, 40});
      context->clipToRect(Rect(0, 0, 80, 40));
      context->setShadow(opaqueShadow(offset, 3));
      context->beginTransparencyLayer(Rect(0, 0, 80, 40));
      context->setFillColor(Color::deviceRGB(1, 0, 0));
      context->fillRect(Rect(20 + moved, 15, 7, 5));
      context->endTransparencyLayer();
      return Pixels::of(*context);
    };
    const Pixels unmoved = drawnAt(0);
    for (int moved : {1, 2, 3, 5, 30}) {
      const Pixels p = drawnAt(moved);
      int differing = 0;
      for (int row = 0; row < 40; ++row)
        for (int column = 0; column + moved < 80; ++column)
          differing += p.at(column + moved, row) != unmoved.at(column, row);
      EXPECT_EQ(differing, 0) << offset.width << " moved " << moved;
    }
    EXPECT_EQ(unmoved.atModel(27.5 + offset.width, 17.5 + offset.height)[2], 255);  // the shadow is there
  }
}

TEST(GraphicsContextShadow, ALayerShowsEveryPixelItDrewBesideItsShadow)
{
  // The layer is composited only where it is not clear. Its soft edges,
  // next to the sides of its box and of the clip (of whole pixels), must
  // show as a layer without a shadow shows them; the shadow falls well to
  // the right.
  struct Case {
    double scale;
    bool clipped;
  };
  for (const Case c : {Case{1, false}, Case{1, true}, Case{2, true}, Case{1.5, false}}) {
    SCOPED_TRACE(testing::Message() << c.scale << (c.clipped ? " clipped" : ""));
    auto drawn = [&](bool shadowed) {
      auto context = ImageContext::create({200, 40}, c.scale);
      if (c.clipped)
        context->clipToRect(Rect(2, 2, 190, 34));
      if (shadowed)
        context->setShadow(opaqueShadow({120, 0}, 2));
      context->beginTransparencyLayer(Rect(2.5, 1.5, 35, 36));
      context->setFillColor(Color::deviceRGB(1, 0, 0, 0.7));
      context->fillPath(BezierPath::withOvalInRect(Rect(2.6, 1.7, 20.3, 15.2)));
      BezierPath line;
      line.moveTo({4.3, 36.9});
      line.lineTo({37.2, 20.1});
      line.setLineWidth(1.3);
      context->setStrokeColor(Color::deviceRGB(0, 0.4, 0.2));
      context->strokePath(line);
      context->endTransparencyLayer();
      return Pixels::of(*context);
    };
    const Pixels plain = drawn(false);
    const Pixels shadowed = drawn(true);
    // Left of the shadow both agree; right of it, the shadow shows.
    int differing[2] = {0, 0};
    for (int row = 0; row < static_cast<int>(40 * c.scale); ++row)
      for (int column = 0; column < static_cast<int>(200 * c.scale); ++column)
        differing[column >= 50 * c.scale] += plain.at(column, row) != shadowed.at(column, row);
    EXPECT_EQ(differing[0], 0);
    EXPECT_GT(differing[1], 0);
  }
}

TEST(GraphicsContextShadow, ALayerAndItsShadowComeOutAsWhenCompositedOneAfterTheOther)
{
  // Drawn onto the image itself, a shadowed layer and its shadow go on in
  // one pass; inside an enclosing layer they are composited one after the
  // other. The enclosing layer starts clear and goes onto a clear image
  // unchanged, so both must give the same pixels, to the bit. The layer
  // holds opaque, translucent and clear pixels over a background of its
  // own, and its shadow falls partly beside it.
  struct Case {
    double scale;
    Size offset;
    double blur;
    double fillAlpha;
    bool clipped;
  };
  const Case cases[] = {
      {1, {7.2, -7.2}, 2.88, 1, false},   {1, {7.2, -7.2}, 2.88, 0.6, true}, {2, {3, 4}, 5, 1, true},
      {1.5, {-6.3, 2.1}, 0, 0.35, false}, {1, {12, -3}, 9.5, 0.8, false},    {1.39, {0.4, -0.4}, 1.1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " (" << c.offset.width << ", " << c.offset.height << ") " << c.blur
                                    << " " << c.fillAlpha << (c.clipped ? " clipped" : ""));
    auto drawn = [&](bool enclosed) {
      auto context = ImageContext::create({121, 73}, c.scale);
      if (enclosed)
        context->beginTransparencyLayer();
      context->setFillColor(Color::deviceRGB(0.2, 0.7, 0.4, 0.9));
      context->fillPath(BezierPath::withOvalInRect(Rect(3, 5, 90, 60)));
      context->saveGraphicsState();
      if (c.clipped)
        context->clipToRect(Rect(9, 4, 97, 61));
      Shadow shadow = opaqueShadow(c.offset, c.blur);
      shadow.color = Color::deviceRGB(0.1, 0.2, 0.354, 0.45);
      context->setShadow(shadow);
      context->beginTransparencyLayer(Rect(15.5, 12.3, 71, 44));
      BezierPath box = BezierPath::withRect(Rect(20.5, 17.25, 50, 30));
      box.setLineWidth(7.3);
      context->setFillColor(Color::deviceRGB(1, 0.9, 0.3, c.fillAlpha));
      context->fillPath(box);
      context->setStrokeColor(Color::deviceRGB(0.3, 0, 0.5));
      context->strokePath(box);
      context->fillPath(BezierPath::withOvalInRect(Rect(60.3, 30.1, 24.6, 25.2)));
      context->endTransparencyLayer();
      context->restoreGraphicsState();
      if (enclosed)
        context->endTransparencyLayer();
      return pixeltest::premultipliedPixels(*context);
    };
    EXPECT_EQ(pixeltest::countDiffering(drawn(false), drawn(true)), 0u);
  }
}

TEST(GraphicsContextShadow, FallsIntoTheTargetFromALayerBeyondItsEdge)
{
  // The same scene drawn into a wide image and into its right half alone
  // (as a tile or a window scrolled past the shape): the half shows the
  // same pixels, shadow included, though the shape lies outside it.
  for (double blur : {0.0, 3.0}) {
    for (Size offset : {Size{15, 0}, Size{12.5, -4}}) {
      auto draw = [&](GraphicsContext& gc) {
        gc.setShadow(opaqueShadow(offset, blur));
        gc.beginTransparencyLayer(Rect(28, 5, 10, 10));
        gc.setFillColor(Color::deviceRGB(1, 0, 0));
        gc.fillRect(Rect(28, 5, 10, 10));
        gc.endTransparencyLayer();
      };
      auto whole = ImageContext::create({80, 20});
      auto half = ImageContext::create({40, 20});
      ASSERT_TRUE(whole && half);
      draw(*whole);
      half->concatTransform(AffineTransform::translation(-40, 0));
      draw(*half);
      const Pixels w = Pixels::of(*whole);
      const Pixels h = Pixels::of(*half);
      int differing = 0;
      for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 40; ++column)
          differing += h.at(column, row) != w.at(column + 40, row);
      EXPECT_EQ(differing, 0) << blur << " offset " << offset.width;
      EXPECT_GT(h.atModel(5, 8)[2], 0) << blur;  // the shadow is there
    }
  }
}

TEST(GraphicsContextShadow, ALayerStartsClearWhateverTheLayerBeforeItLeft)
{
  // Shadowed layers over an image draw into memory kept from one layer to
  // the next. Whatever a layer over the whole image left there, opaque or
  // not, the next one shows only what it draws and its shadow.
  auto drawLayer = [](ImageContext& gc, const Rect& oval, const Color& colour) {
    gc.saveGraphicsState();
    gc.setShadow(opaqueShadow({3, -3}, 2));
    gc.beginTransparencyLayer();
    gc.setFillColor(colour);
    gc.fillPath(BezierPath::withOvalInRect(oval));
    gc.endTransparencyLayer();
    gc.restoreGraphicsState();
  };
  const Color leftovers[] = {Color::deviceRGB(1, 0, 0), Color::deviceRGB(0, 1, 0, 0.5)};
  std::vector<std::vector<std::uint32_t>> drawn;
  for (const Color& leftover : leftovers) {
    auto before = ImageContext::create({90, 70});
    auto after = ImageContext::create({90, 70});
    ASSERT_TRUE(before && after);
    drawLayer(*before, Rect(-10, -10, 110, 90), leftover);
    drawLayer(*after, Rect(20, 15, 30, 25), Color::deviceRGB(0.2, 0.3, 0.9, 0.7));
    std::vector<std::uint32_t> pixels = pixeltest::premultipliedPixels(*after);
    EXPECT_EQ(pixels.front(), 0u) << "the corner far from the oval is clear";
    drawn.push_back(std::move(pixels));
  }
  EXPECT_TRUE(drawn[0] == drawn[1]);
}

TEST(GraphicsContextShadow, ABoxsOrFramesShadowIsWorkedOutAsAnyShapes)
{
  // A layer that holds only a box along the axes has its shadow blurred as
  // the product of the box's blurred sides, a frame's as the difference of
  // two such. A grain far from the box, in the same layer, makes the layer
  // no box, so the same drawing with it goes the general way; away from
  // the grain both must agree within a step or two of rounding. Boxes and
  // frames on and off whole pixels, thin and wide, opaque and not, at
  // backing scales 1, 2 and 1.5.
  struct Case {
    double scale;
    Rect box;
    Size offset;
    double blur;
    double alpha;      // the box's colour's
    double lineWidth;  // stroked, or filled with 0
  };
  const Case cases[] = {
      {1, {20, 15, 40, 20}, {4, -3}, 3, 1, 0},
      {1, {20.3, 15.6, 37.4, 22.2}, {3.6, -2.3}, 3, 1, 0},
      {2, {20.3, 15.6, 37.4, 22.2}, {-5.25, 6.5}, 8.5, 1, 0},
      {1.5, {30.5, 20.25, 2.5, 30}, {3.6, -2.3}, 1.4, 1, 0},
      {1.5, {18.7, 12.1, 45, 38.3}, {0.4, -0.4}, 5, 1, 0},
      {2, {25.5, 18.5, 30, 25}, {6, 6}, 1, 1, 0},
      {1, {20.3, 15.6, 37.4, 22.2}, {4, -3}, 12, 1, 0},
      {1, {20.3, 15.6, 37.4, 22.2}, {3.6, -2.3}, 3, 0.6, 0},
      // Frames: stroked boxes, with sides on and off whole pixels, and a
      // stroke wide enough to leave no hole.
      {1, {20, 15, 40, 30}, {4, -3}, 3, 1, 6},
      {1, {20.3, 15.6, 37.4, 22.2}, {3.6, -2.3}, 3, 1, 4.3},
      {2, {20.3, 15.6, 37.4, 22.2}, {-5.25, 6.5}, 8.5, 1, 2.7},
      {1.5, {18.7, 12.1, 45, 38.3}, {0.4, -0.4}, 5, 1, 11.1},
      {1.39, {20.3, 15.6, 37.4, 22.2}, {3.6, -2.3}, 2.2, 1, 1.2},
      {1, {20.3, 15.6, 37.4, 22.2}, {4, -3}, 5, 1, 30},
  };
  constexpr double kWidth = 140, kHeight = 90, kCompared = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " (" << c.box.minX() << ", " << c.box.minY() << ") "
                                    << c.box.width() << " × " << c.box.height() << " (" << c.offset.width << ", "
                                    << c.offset.height << ") " << c.blur << " " << c.alpha << " " << c.lineWidth);
    auto drawn = [&](bool withGrain) {
      auto context = ImageContext::create({kWidth, kHeight}, c.scale);
      Shadow shadow = opaqueShadow(c.offset, c.blur);
      shadow.color = Color::deviceRGB(0.1, 0.2, 0.7, 0.8);
      context->setShadow(shadow);
      context->beginTransparencyLayer();
      context->setFillColor(Color::deviceRGB(0.9, 0.3, 0.1, c.alpha));
      context->setStrokeColor(Color::deviceRGB(0.9, 0.3, 0.1, c.alpha));
      BezierPath box = BezierPath::withRect(c.box);
      box.setLineWidth(c.lineWidth);
      if (c.lineWidth > 0)
        context->strokePath(box);
      else
        context->fillPath(box);
      if (withGrain)
        context->fillRect(Rect(kWidth - 4, 3, 1, 1));
      context->endTransparencyLayer();
      return pixeltest::premultipliedPixels(*context);
    };
    const std::vector<std::uint32_t> box = drawn(false);
    const std::vector<std::uint32_t> general = drawn(true);
    const auto width = static_cast<std::size_t>(std::lround(kWidth * c.scale));
    int largest = 0;
    int shadowed = 0;
    for (std::size_t i = 0; i < box.size(); ++i) {
      if (static_cast<double>(i % width) >= kCompared * c.scale)
        continue;
      for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((box[i] >> shift) & 0xff) -
                                              static_cast<int>((general[i] >> shift) & 0xff)));
      shadowed += (general[i] & 0xff) > 0;  // blue: only the shadow has it
    }
    EXPECT_LE(largest, 2);
    EXPECT_GT(shadowed, 0);
  }
}
