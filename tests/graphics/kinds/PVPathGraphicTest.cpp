/*
 * Checks what a path graphic accepts, measures, paints and hands on to a copy. A typical test
 * fills in an Attributes value, makes a graphic from it and reads back its state or its box. Most
 * drawing tests pass a PaintLog as the context, so that widths, colours, dashes and layers can be
 * compared as numbers, while the highlight's clipping is compared in real pixels. Where a PathHub
 * is used it is set up before the graphics, which share its colour table and settings; a test that
 * swaps the hub's table or registry undoes that before it ends.
 */
#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/services/AttributeRecord.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include "geometry/PVInterestingPoint.h"
#include "geometry/VectorFunctions.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using Kind = PaintLog::Kind;

// Compares the lower corner and the size, so the far edges may be off by up to twice the
// tolerance.
void expectRectNear(const Rect& actual, const Rect& expected, double tolerance)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// A red box of 40 by 20 under a blue line of width 2, for tests that need both paints on a closed
// path.
std::shared_ptr<PVPathGraphic> closedFilledAndStroked()
{
  PVPathGraphic::Attributes a = filledRect({0, 0, 40, 20}, rgb(1, 0, 0));
  a.strokeColor = rgb(0, 0, 1);
  a.lineWidth = 2;
  return PVPathGraphic::make(a);
}

// --- Refused setters --------------------------------------------------------------------

TEST(PVPathGraphic, SettersThatWouldBreakThePaintRulesChangeNothing)
{
  // A closed path has no ends to carry arrowheads, so both names must stay unset.
  PathHub hub;
  auto closed = closedFilledAndStroked();
  closed->setStartArrowName("Triangle");
  closed->setEndArrowName("Triangle");
  EXPECT_FALSE(closed->startArrowName());
  EXPECT_FALSE(closed->endArrowName());

  // The fill is this graphic's only paint. Taking it away would leave nothing to draw, so the call
  // is ignored and the red stays.
  auto fillOnly = PVPathGraphic::make(filledRect({0, 0, 10, 10}, rgb(1, 0, 0)));
  fillOnly->setFill(std::optional<platform::Color>());
  EXPECT_TRUE(fillOnly->flags().filled());
  EXPECT_EQ(fillOnly->fillColor(), rgb(1, 0, 0));

  // The same rule for a stroke that is the only paint. Being open, this path must also turn down
  // both a colour and a gradient.
  auto strokeOnly = PVPathGraphic::make(strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 1), 1));
  strokeOnly->setStrokeColor(std::nullopt);
  EXPECT_TRUE(strokeOnly->flags().stroked());
  strokeOnly->setFill(rgb(1, 0, 0));  // open paths take no fill
  EXPECT_FALSE(strokeOnly->flags().filled());
  strokeOnly->setFill(gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}}));
  EXPECT_FALSE(strokeOnly->hasSpecialFill());

  // Allowed: a stroked path may lose its fill, a filled one its stroke.
  closed->setFill(std::optional<platform::Color>());
  EXPECT_FALSE(closed->flags().filled());
  // Fill types are 0 for none, 1 for a colour and 2 for a gradient.
  EXPECT_EQ(closed->fillType(), 0u);
}

TEST(PVPathGraphic, ColourAndGradientFillsReplaceEachOther)
{
  PathHub hub;
  auto graphic = closedFilledAndStroked();
  // The count of 1 is the graphic's own fill. Looking the colour up, or holding the shared pointer
  // here, does not add to it.
  const std::shared_ptr<PVColor> red = hub.table->pvColorForNSColor(rgb(1, 0, 0));
  EXPECT_EQ(red->numRefs(), 1);

  graphic->setFill(gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}}));
  EXPECT_EQ(graphic->fillType(), 2u);
  // The filled flag stands for a colour fill alone; a gradient is reported by hasSpecialFill
  // instead. Code asking whether there is any fill has to look at both, or at fillType.
  EXPECT_FALSE(graphic->flags().filled());
  EXPECT_TRUE(graphic->hasSpecialFill());
  EXPECT_EQ(red->numRefs(), 0);  // the colour fill let its table colour go
  EXPECT_FALSE(graphic->specialFill()->isNonColorway());  // taken into the table like the graphic

  graphic->setFill(rgb(1, 0, 0));
  EXPECT_EQ(graphic->fillType(), 1u);
  EXPECT_FALSE(graphic->hasSpecialFill());
  EXPECT_EQ(graphic->specialFill(), nullptr);
}

// --- Bounds --------------------------------------------------------------------------------

TEST(PVPathGraphicBounds, FollowTheKindOfPaint)
{
  PathHub hub;
  // Filled, hard-edged, more than two elements: exactly the path's bounds.
  BezierPath triangle;
  // The bounds are {1, 2, 30, 20.25}, compared without tolerance, since no rendering should come
  // into it.
  triangle.appendPolygon({{1, 2}, {31, 2}, {16.5, 22.25}});
  triangle.closePath();
  PVPathGraphic::Attributes filled;
  filled.path = triangle;
  filled.fillColor = rgb(1, 0, 0);
  filled.isClosed = true;
  EXPECT_EQ(PVPathGraphic::make(filled)->bbox(), triangle.bounds());

  // A filled horizontal line has no height: it gets 0.001 about the line.
  PVPathGraphic::Attributes flat;
  // Three points keep this clear of the single-segment case. The height of 0.001 is split about y
  // = 5, which puts the lower edge at 4.9995.
  flat.path.appendPolygon({{0, 5}, {10, 5}, {20, 5}});
  flat.fillColor = rgb(1, 0, 0);
  flat.isClosed = true;
  expectRectNear(PVPathGraphic::make(flat)->bbox(), {0, 4.9995, 20, 0.001}, 1e-12);

  // Moves alone (a space of a text) paint nothing: an empty box where they are.
  PVPathGraphic::Attributes moves;
  // The empty box sits at the first move, (5, 6), and does not stretch to the second one at x = 9.
  moves.path.moveTo({5, 6});
  moves.path.moveTo({9, 6});
  moves.fillColor = rgb(1, 0, 0);
  moves.isClosed = true;
  expectRectNear(PVPathGraphic::make(moves)->bbox(), {5, 6, 0, 0}, 0.01);

  // One stroked segment: its rendered stroke, butt ends.
  auto line = PVPathGraphic::make(strokedLine({{10, 10}, {110, 10}}, rgb(0, 0, 1), 2));
  // A width of 2 about y = 10 covers 9 to 11, and butt ends add nothing to the x range of 10 to
  // 110.
  expectRectNear(line->bbox(), {10, 9, 100, 2}, 0.1);

  // Arrowheads reach beyond the line's ends and sides.
  line->setEndArrowName("Triangle");
  // The arrowhead grows with the line width: it reaches 1.5 widths past the end, so 3 beyond x =
  // 110, and 2.25 widths to each side, so 4.5 about y = 10.
  expectRectNear(line->bbox(), {10, 10 - 4.5, 103, 9}, 0.6);  // sharp tips cover little of their pixels
}

// Upright rectangles under upright rectangle clips are boxed exactly (no
// rendering needed); other shapes and faint paint are still measured by
// drawing, which finds the same box to within its pixels.
TEST(PVPathGraphicBounds, ClippedRectanglesAreBoxedByTheirIntersection)
{
  PathHub hub;
  const Rect square{10.25, 10.5, 40, 40};
  // The tolerance tells the two ways of measuring apart: 1e-9 where the box must be calculated,
  // 0.6 where it may come from painted pixels. An empty result keeps the graphic's own corner,
  // (10.25, 10.5), with no size.
  struct Case {
    const char* what;
    PVPathGraphic::Attributes paint;
    std::vector<BezierPath> clips;
    Rect expected;
    double tolerance;
  };
  PVPathGraphic::Attributes gradient = filledRect(square, rgb(0, 0, 0));
  // filledRect sets a colour; it is removed so that the gradient is the only fill.
  gradient.fillColor.reset();
  gradient.specialFill = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}});
  // The square ends at x = 50.25 and y = 50.5. The first clip leaves 30.3 to 50.25 across, which
  // is 19.95, and 10.5 to 15.7 up, which is 5.2. The oval is a circle of radius 15 about (15, 15),
  // which crosses x = 20 at y = 15 + sqrt(225 - 25) = 29.14, hence the side of 9.14.
  const Case cases[] = {
      {"colour, one clip", filledRect(square, rgb(1, 0, 0)), {BezierPath::withRect({30.3, 0, 100, 15.7})},
       {30.3, 10.5, 19.95, 5.2}, 1e-9},
      {"gradient, two clips", gradient,
       {BezierPath::withRect({0, 20, 100, 100}), BezierPath::withRect({20, 0, 5.5, 100})}, {20, 20, 5.5, 30.5}, 1e-9},
      {"clip beside it: nothing", filledRect(square, rgb(1, 0, 0)), {BezierPath::withRect({60, 60, 5, 5})},
       {10.25, 10.5, 0, 0}, 1e-3},
      // Tighter than the bounds' intersection, {20, 20, 10, 10}.
      {"oval clip: drawn", filledRect({20, 20, 40, 40}, rgb(1, 0, 0)), {BezierPath::withOvalInRect({0, 0, 30, 30})},
       {20, 20, 9.14, 9.14}, 0.6},
      {"invisible colour: drawn", filledRect(square, rgb(1, 0, 0).withAlphaComponent(0)),
       {BezierPath::withRect({0, 0, 30, 30})}, {10.25, 10.5, 0, 0}, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto graphic = PVPathGraphic::make(c.paint);
    // Clips are not among the attributes; they are added to the finished graphic, and the box read
    // afterwards has to take them into account.
    for (const BezierPath& clip : c.clips)
      graphic->addClip(clip);
    expectRectNear(graphic->bbox(), c.expected, c.tolerance);
  }
}

TEST(PVPathGraphicBounds, MitredCornersAreInsideTheBox)
{
  PathHub hub;
  // A spike whose mitre reaches far above its vertex.
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {10, 40}, {20, 0}}, rgb(0, 0, 0), 4);
  auto spike = PVPathGraphic::make(a);
  // Half the corner is atan(10 / 40), about 14 degrees. Half the line width over its sine is 2 /
  // 0.2425 = 8.25, so the tip lies near y = 48.25.
  const double halfAngle = std::atan2(10, 40);
  const double mitreTip = 40 + 2 / std::sin(halfAngle);
  EXPECT_NEAR(spike->bbox().maxY(), mitreTip, 0.5);  // the tip's last pixels are faint
}

TEST(PVPathGraphicTransform, LineWidthsAndBoxesFollowTheTypeCode)
{
  PathHub hub;
  const platform::AffineTransform scale = platform::AffineTransform::scaling(2, 8);
  struct Case {
    int type;
    platform::AffineTransform transform;
    double width;
  };
  // An uneven scale has no single factor for a width, so the square root of its area factor is
  // used: sqrt(2 * 8) = 4. Without the line-width part of the code the width stays 1, and a
  // rotation has a factor of 1 anyway.
  const Case cases[] = {
      {kXformScale + kXformScalesLineWidths, scale, 4},
      {kXformScale, scale, 1},
      {kXformRotate + kXformScalesLineWidths, platform::AffineTransform::rotationByDegrees(60), 1},
  };
  for (const Case& c : cases) {
    auto graphic = PVPathGraphic::make(strokedLine({{0, 0}, {10, 10}, {20, 0}}, rgb(0, 0, 0), 1));
    graphic->xformMe(c.transform, c.type);
    EXPECT_DOUBLE_EQ(graphic->maxLineWidth(), c.width) << "type " << c.type;
  }

  // A reflection mirrors the cached box instead of measuring again.
  auto graphic = PVPathGraphic::make(strokedLine({{0, 0}, {10, 30}, {50, 0}}, rgb(0, 0, 0), 3));
  // Read before the transform so that there is a cached box to mirror. The mirror takes x to 100 -
  // x, and the comparison is exact because nothing should be rendered again.
  const Rect before = graphic->bbox();
  const platform::AffineTransform mirror(platform::TransformStruct{-1, 0, 0, 1, 100, 0});
  graphic->xformMe(mirror, kXformReflect);
  EXPECT_EQ(graphic->bbox(), boundsOfTransformedRect(mirror, before));
  EXPECT_EQ(graphic->getPath()->element(0).points[0], (Point{100, 0}));
}

// --- Drawing -------------------------------------------------------------------------------

TEST(PVPathGraphicDrawing, SoftEdgeShadesWidenTheStrokeInSteps)
{
  PathHub hub;
  struct Case {
    double width;
    std::vector<double> strokes;  // shades, then the line itself
  };
  // Each shade is 0.375 wider than the one before, counted from the width of the line itself. A
  // width of 2 is first cut to 1.175, giving 1.55, 1.925 and so on. Taking 0.825 from 0.5 would go
  // below zero, so that line keeps its width.
  const Case cases[] = {
      {0.5, {0.875, 1.25, 1.625, 2.0, 0.5}},            // too thin to narrow
      {2.0, {1.55, 1.925, 2.3, 2.675, 1.175}},          // narrowed by 0.825
  };
  for (const Case& c : cases) {
    PVPathGraphic::Attributes a = strokedLine({{0, 0}, {50, 0}, {50, 50}}, rgb(0, 0, 0), c.width);
    a.softEdges = true;
    auto graphic = PVPathGraphic::make(a);
    PaintLog log;
    graphic->drawMe(log, PVDrawOptions{}, hugeRect());
    const std::vector<double> widths = log.strokeWidths();
    ASSERT_EQ(widths.size(), c.strokes.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
      EXPECT_NEAR(widths[i], c.strokes[i], 1e-12) << "width " << c.width << " stroke " << i;
    // The shades come first and the faintest leads, so the line itself is painted over them.
    EXPECT_NEAR(log.of(Kind::Stroke)[0].color.alphaComponent(), 0.05, 1e-12);
  }

  hub.hub().setRenderingQuality(1);  // below 2: no shades at all
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {50, 0}, {50, 50}}, rgb(0, 0, 0), 2);
  a.softEdges = true;
  PaintLog log;
  PVPathGraphic::make(a)->drawMe(log, PVDrawOptions{}, hugeRect());
  // Without shades the line is not narrowed either; it would otherwise come out thinner than the
  // asked width of 2.
  EXPECT_EQ(log.strokeWidths(), std::vector<double>{2.0});
}

TEST(PVPathGraphicDrawing, WithoutALayerEachSoftEdgeShadeCastsItsOwnShadow)
{
  PathHub hub;
  PVPathGraphic::Attributes a = filledRect({0, 0, 30, 30}, rgb(1, 0, 0));
  a.softEdges = true;
  a.shadow = platform::Shadow{{3, -3}, 2, platform::Color::black()};
  PaintLog log;
  PVPathGraphic::make(a)->drawMe(log, PVDrawOptions{}, hugeRect());
  EXPECT_TRUE(log.of(Kind::BeginLayer).empty());
  ASSERT_EQ(log.of(Kind::Stroke).size(), 4u);
  // This covers the fill as well as the four shades. With no layer to gather them, the shadow has
  // to be on for every single paint.
  for (const PaintLog::Paint& paint : log.paints)
    EXPECT_TRUE(paint.shadowed);
  // There is no stroke here, so the shades count up from a width of zero: 0.375 times 1 to 4.
  EXPECT_EQ(log.strokeWidths(), (std::vector<double>{0.375, 0.75, 1.125, 1.5}));
}

TEST(PVPathGraphicDrawing, ALayerGathersPartsThatMustShadowOrBlendAsOne)
{
  PathHub hub;
  const platform::Shadow shadow{{3, -3}, 2, platform::Color::black()};
  // Two parts under a shadow need a layer, or the upper part would cast its shadow on the lower
  // one. A blend mode needs one too, or overlapping parts would blend with each other. A single
  // colour fill or a plain line can do without, but alpha and a shadowed gradient take a layer
  // even for one part.
  struct Case {
    const char* name;
    PVPathGraphic::Attributes attributes;
    bool layer;
  };
  auto both = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  both.strokeColor = rgb(0, 0, 1);
  auto bothShadowed = both;
  bothShadowed.shadow = shadow;
  auto fillShadowed = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  fillShadowed.shadow = shadow;
  auto arrowBlended = strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 0), 1);
  arrowBlended.endArrowName = "Triangle";
  arrowBlended.blendMode = 1;
  auto lineBlended = strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 0), 1);
  lineBlended.blendMode = 1;
  auto translucent = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  translucent.alpha = 0.5;
  auto gradientShadowed = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  gradientShadowed.fillColor.reset();
  gradientShadowed.specialFill = gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}});
  gradientShadowed.shadow = shadow;

  const Case cases[] = {
      {"fill and stroke", both, false},
      {"fill and stroke with shadow", bothShadowed, true},
      {"fill with shadow", fillShadowed, false},
      {"arrowheads with blend mode", arrowBlended, true},
      {"line with blend mode", lineBlended, false},
      {"alpha", translucent, true},
      {"gradient with shadow", gradientShadowed, true},
  };
  for (const Case& c : cases) {
    PaintLog log;
    PVPathGraphic::make(c.attributes)->drawMe(log, PVDrawOptions{}, hugeRect());
    EXPECT_EQ(log.of(Kind::BeginLayer).size(), c.layer ? 1u : 0u) << c.name;
  }
}

TEST(PVPathGraphicDrawing, GuidelinesPaintInTheGuidelineColourEvenOverAGradient)
{
  PathHub hub;
  PVPathGraphic::Attributes a = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  a.fillColor.reset();
  a.specialFill = gradientWithStops({{0, 0.5, rgb(0, 0, 0)}, {1, 0.5, rgb(1, 1, 1)}});
  a.strokeColor = rgb(0, 0, 1);
  auto guideline = PVPathGraphic::make(a);
  // Set after making, so the gradient and the blue stroke are still stored in the graphic; only
  // the painting replaces them with the guideline colour.
  guideline->setIsGuideline(true);
  PaintLog log;
  guideline->drawMe(log, PVDrawOptions{}, hugeRect());
  EXPECT_TRUE(log.of(Kind::Shading).empty());
  const platform::Color guide = hub.hub().guidelineColor();
  ASSERT_EQ(log.of(Kind::Fill).size(), 1u);
  EXPECT_EQ(log.of(Kind::Fill)[0].color, guide);
  EXPECT_EQ(log.of(Kind::Stroke)[0].color, guide);
}

TEST(PVPathGraphicDrawing, ObjectIDsPaintFillAndStrokeInTheirPickingColours)
{
  PathHub hub;
  auto registry = std::make_shared<PVObjectSerialNumRegistry>();
  // The registry is current only while the two graphics are made. The drawing below comes after it
  // is taken away, so it has to work with the picking colours the graphics already have.
  hub.hub().setCurrentSerialNumRegistry(registry);
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 0), 3);
  a.endArrowName = "Triangle";
  a.lineDashName = "2 6 6";
  auto line = PVPathGraphic::make(a);
  auto box = closedFilledAndStroked();
  hub.hub().setCurrentSerialNumRegistry(nullptr);

  PaintLog lineLog;
  line->objectIDDrawMe(lineLog, PVDrawOptions{}, hugeRect());
  ASSERT_EQ(lineLog.of(Kind::Stroke).size(), 1u);
  EXPECT_EQ(lineLog.of(Kind::Stroke)[0].color, line->strokeObjectIDColor());
  // The dashes are kept when picking colours are drawn, so the gaps of a dashed line are left
  // unpainted here as well.
  EXPECT_EQ(lineLog.of(Kind::Stroke)[0].dash, (std::vector<double>{6, 6}));
  ASSERT_EQ(lineLog.of(Kind::Fill).size(), 1u);  // the arrowhead
  // An arrowhead is painted as a fill but belongs to the line, so it must carry the stroke's
  // picking colour, not the fill's.
  EXPECT_EQ(lineLog.of(Kind::Fill)[0].color, line->strokeObjectIDColor());

  PaintLog boxLog;
  box->objectIDDrawMe(boxLog, PVDrawOptions{}, hugeRect());
  EXPECT_EQ(boxLog.of(Kind::Fill)[0].color, box->fillObjectIDColor());
  EXPECT_EQ(boxLog.of(Kind::Stroke)[0].color, box->strokeObjectIDColor());
  // Different colours are what lets a pick tell the inside of a shape from its edge.
  EXPECT_NE(box->fillObjectIDColor(), box->strokeObjectIDColor());
}

TEST(PVPathGraphicDrawing, TheHighlightIsAWhiteLineUnderBlackDashesSizedForTheScreen)
{
  PathHub hub;
  auto graphic = closedFilledAndStroked();
  PaintLog log;
  graphic->selectedDrawMe(log, PVDrawOptions{}, hugeRect());
  const std::vector<PaintLog::Paint> strokes = log.of(Kind::Stroke);
  // The order matters: the solid white line goes down first, and painted second it would cover the
  // black dashes.
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].color, platform::Color::white());
  EXPECT_TRUE(strokes[0].dash.empty());
  EXPECT_EQ(strokes[1].color, platform::Color::black());
  EXPECT_EQ(strokes[1].dash, (std::vector<double>{10, 10}));
  EXPECT_DOUBLE_EQ(strokes[1].lineWidth, 1.5);
  EXPECT_DOUBLE_EQ(graphic->maxLineWidth(), 2);  // the graphic's own path keeps its width

  PaintLog elsewhere;
  // The graphic ends at (40, 20), far from this area, so the highlight is skipped altogether.
  graphic->selectedDrawMe(elsewhere, PVDrawOptions{}, {500, 500, 10, 10});
  EXPECT_TRUE(elsewhere.paints.empty());
}

// A highlight that stays inside the drawn area is drawn without a clip to
// it: its pixels are those of a drawing clipped to the area, at a sharp
// mitred corner and at the area's edge too.
TEST(PVPathGraphicDrawing, AHighlightInsideTheAreaHasTheClippedDrawingsPixels)
{
  PathHub hub;
  BezierPath wedge;
  wedge.moveTo({20, 20});
  wedge.lineTo({70, 40});
  wedge.lineTo({20, 30});
  wedge.closePath();
  PVPathGraphic::Attributes a = filledRect({0, 0, 1, 1}, rgb(1, 0, 0));
  // filledRect is used for its fill settings only; the wedge takes the place of its small square.
  a.path = wedge;
  auto graphic = PVPathGraphic::make(a);
  // With a margin of 0 the highlight spills over the area's edge and has to be cut there. The
  // larger margins give it more and more room, so the choice between clipping and not clipping is
  // tried from both sides.
  for (const double margin : {0.0, 6.0, 12.0, 30.0}) {
    SCOPED_TRACE(margin);
    const Rect area = outsetRectCopy(wedge.bounds(), margin);
    auto clipped = platform::ImageContext::create({100, 100});
    // Here the context does the clipping and the graphic is told of a huge area. The second
    // picture has no clip of its own and gets the area as an argument, and both must match byte
    // for byte.
    clipped->clipToRect(area);
    graphic->selectedDrawMe(*clipped, PVDrawOptions{}, hugeRect());
    auto drawn = platform::ImageContext::create({100, 100});
    graphic->selectedDrawMe(*drawn, PVDrawOptions{}, area);
    EXPECT_EQ(drawn->rgbaRows(), clipped->rgbaRows());
  }
}

// --- Copies ------------------------------------------------------------------------------------

TEST(PVPathGraphicCopy, ACopyInTheSameTableKeepsTheVeryTableColours)
{
  PathHub hub;
  // `first` comes first in the table; the graphic holds `second`; then
  // `first` is edited to look the same in the shown colorway.
  std::shared_ptr<PVColor> first = hub.table->pvColorForNSColor(rgb(0, 1, 0));
  // No graphic uses this entry, so it is given a reference by hand.
  first->incrementRef();
  PVPathGraphic::Attributes a = filledRect({0, 0, 10, 10}, rgb(1, 0, 0));
  a.strokeColor = rgb(1, 0, 0);
  a.shadow = platform::Shadow{{2, 2}, 1, rgb(1, 0, 0)};
  auto original = PVPathGraphic::make(a);
  const std::shared_ptr<PVColor> second = original->pvFillColor()->pvColor();
  ASSERT_NE(second, first);
  // From here on both entries are red, and a search by colour could come upon this one. The copy
  // therefore has to take over the table entries themselves rather than look its colours up again.
  first->changeNSColor(rgb(1, 0, 0), 0);

  auto copy = std::static_pointer_cast<PVPathGraphic>(original->copyMe());
  EXPECT_EQ(copy->pvFillColor()->pvColor(), second);
  EXPECT_EQ(copy->pvStrokeColor()->pvColor(), second);
  EXPECT_EQ(copy->shadow()->pvShadowColor().pvColor(), second);
  EXPECT_EQ(second->numRefs(), 6);  // fill, stroke and shadow of both

  // Made for another table, the copy finds its colours there by value.
  auto other = std::make_shared<PVColorwayManager>();
  hub.hub().setCurrentColorwayManager(other);
  auto pasted = std::static_pointer_cast<PVPathGraphic>(original->copyMe());
  // The owner is checked as well as the colour, because a red still belonging to the old table
  // would look just the same.
  EXPECT_EQ(pasted->pvFillColor()->pvColor()->owner(), other.get());
  EXPECT_EQ(pasted->pvFillColor()->nsColor(), rgb(1, 0, 0));
  EXPECT_EQ(pasted->shadow()->pvShadowColor().pvColor()->owner(), other.get());
  // The pasted copy is let go while its own table is still current, and only then does the hub get
  // its first table back.
  pasted.reset();
  hub.hub().setCurrentColorwayManager(hub.table);
}

TEST(PVPathGraphicCopy, CopiesGeometryNamesAndEffectsButNotSelection)
{
  PathHub hub;
  PVPathGraphic::Attributes a = strokedLine({{0, 0}, {30, 10}}, rgb(0, 0, 0), 3);
  a.startArrowName = "Square";
  a.endArrowName = "Triangle";
  a.lineDashName = "2 6 6";
  a.lineCapStyle = 1;
  a.blendMode = 3;
  a.alpha = 0.25;
  a.softEdges = true;
  auto original = PVPathGraphic::make(a);
  // Clips travel with the copy, like the guideline flag. Being selected or locked is a matter of
  // the original alone, and the copy starts without either.
  original->addClip(BezierPath::withRect({0, 0, 15, 15}));
  original->setSelected(true);
  original->setLocked(true);
  original->setIsGuideline(true);

  auto copy = std::static_pointer_cast<PVPathGraphic>(original->copyMe());
  EXPECT_EQ(*copy->getPath(), *original->getPath());
  EXPECT_EQ(copy->startArrowName(), a.startArrowName);
  EXPECT_EQ(copy->endArrowName(), a.endArrowName);
  EXPECT_EQ(copy->lineDashName(), a.lineDashName);
  EXPECT_EQ(copy->lineCapStyle(), 1u);
  EXPECT_EQ(copy->blendMode(), 3);
  EXPECT_EQ(copy->alpha(), 0.25);
  EXPECT_TRUE(copy->softEdges());
  EXPECT_TRUE(copy->isGuideline());
  ASSERT_NE(copy->clips(), nullptr);
  EXPECT_EQ(copy->clips()->size(), 1u);
  EXPECT_FALSE(copy->isSelected());
  EXPECT_FALSE(copy->isLocked());
}

// --- Attributes, points, offsets ---------------------------------------------------------------

TEST(PVPathGraphicAttributes, OpenAndClosedPathsReportWhatTheyAllow)
{
  PathHub hub;
  PVPathGraphic::Attributes open = strokedLine({{0, 0}, {10, 0}}, rgb(0, 0, 0), 2);
  open.endArrowName = "Triangle";
  // One record gathers the answers of several graphics. What any of them allows stays allowed, and
  // a difference between them sets mixedAttributes; this is why the second half needs a fresh
  // record.
  AttributeRecord record{};
  closedFilledAndStroked()->reportOtherAttributes(record);
  PVPathGraphic::make(open)->reportOtherAttributes(record);
  EXPECT_TRUE(record.allowsFill);
  EXPECT_TRUE(record.allowsGradientFill);
  EXPECT_TRUE(record.allowsOpenStroke);
  EXPECT_EQ(record.endArrowName, std::optional<std::string>("Triangle"));
  EXPECT_TRUE(record.mixedAttributes);  // filled against unfilled

  AttributeRecord alone{};
  closedFilledAndStroked()->reportOtherAttributes(alone);
  EXPECT_FALSE(alone.mixedAttributes);
  EXPECT_EQ(alone.fillType, 1u);
}

TEST(PVPathGraphic, SnapPointsOffsetsAndEnds)
{
  PathHub hub;
  BezierPath triangle;
  triangle.appendPolygon({{0, 0}, {20, 0}, {20, 10}});
  triangle.closePath();
  PVPathGraphic::Attributes a;
  a.path = triangle;
  a.fillColor = rgb(1, 0, 0);
  a.isClosed = true;
  auto graphic = PVPathGraphic::make(a);

  std::vector<std::shared_ptr<PVInterestingPoint>> points;
  // An area that the triangle does not reach adds no points, and the list is left as it was.
  graphic->setInterestingPoints(points, {100, 100, 5, 5}, {8, 8});
  EXPECT_TRUE(points.empty());
  graphic->setInterestingPoints(points, hugeRect(), {8, 8});
  std::vector<Point> found;
  for (const auto& p : points)
    found.push_back(p->point());
  // Move; line end and middle twice; the closing segment's middle; the centre.
  EXPECT_EQ(found, (std::vector<Point>{{0, 0}, {20, 0}, {10, 0}, {20, 10}, {20, 5}, {10, 5}, {10, 5}}));
  // The size passed in is laid about the point, half of 8 to each side.
  EXPECT_EQ(points[0]->rect(), Rect(-4, -4, 8, 8));

  // Both start away from the origin so that the change shows. A closed path has no ends, and the
  // call sets both points to zero instead of leaving them alone.
  Point first{1, 1};
  Point last{1, 1};
  graphic->getFirstPoint(first, last);
  EXPECT_EQ(first, Point());
  EXPECT_EQ(last, Point());

  graphic->offsetMe(2);
  // An offset of 2 pushes the outline of a closed path outwards, so its left edge moves from 0 to
  // below -1.
  EXPECT_LT(graphic->getPath()->bounds().minX(), -1);
  EXPECT_EQ(graphic->bbox(), outsetRectCopy(graphic->getPath()->bounds(), 0.5));  // half the line width

  auto open = PVPathGraphic::make(strokedLine({{0, 0}, {5, 5}}, rgb(0, 0, 0), 1));
  // A copy of the path, not the pointer, so that the comparison would notice a change made in
  // place. An open path ignores the offset.
  const BezierPath before = *open->getPath();
  open->offsetMe(2);
  EXPECT_EQ(*open->getPath(), before);
  open->getFirstPoint(first, last);
  EXPECT_EQ(last, (Point{5, 5}));
  EXPECT_EQ(open->pointOnGraphic(), (Point{5, 5}));
}

}  // namespace

namespace {

// Only a plain opaque fill of an upright rectangle says it hides what lies
// beneath it.
TEST(PVPathGraphic, OnlyAnOpaqueUprightRectangleFillHidesWhatLiesBeneath)
{
  const Rect box(10, 20, 40, 30);
  // Each case starts from an opaque rectangle that does hide what is beneath and changes one
  // thing, so a different answer can be put down to that change.
  const auto with = [&box](const std::function<void(PVPathGraphic::Attributes&)>& change) {
    PVPathGraphic::Attributes a = filledRect(box, rgb(0.2, 0.4, 0.6));
    change(a);
    return PVPathGraphic::make(a);
  };
  BezierPath closedByLine;
  closedByLine.moveTo({10, 20});
  closedByLine.lineTo({50, 20});
  closedByLine.lineTo({50, 50});
  closedByLine.lineTo({10, 50});
  // The last line already returns to (10, 20), which leaves closePath a side of no length. The
  // extra point must not stop the path from counting as a rectangle.
  closedByLine.lineTo({10, 20});
  closedByLine.closePath();
  BezierPath diamond;
  // Its bounds are the same {10, 20, 40, 30} as the box, so looking at bounds alone would wrongly
  // accept it. The points themselves have to be checked.
  diamond.moveTo({30, 20});
  diamond.lineTo({50, 35});
  diamond.lineTo({30, 50});
  diamond.lineTo({10, 35});
  diamond.closePath();
  BezierPath zigzag;  // four upright and level sides that do not close a rectangle
  zigzag.moveTo({10, 20});
  zigzag.lineTo({50, 20});
  zigzag.lineTo({50, 50});
  // Closing from (30, 50) to (10, 20) makes a slanted side, though the bounds still equal the box.
  zigzag.lineTo({30, 50});
  zigzag.closePath();
  struct Case {
    const char* name;
    std::function<void(PVPathGraphic::Attributes&)> change;
    bool hides;
  };
  const Case cases[] = {
      {"an opaque rectangle", [](auto&) {}, true},
      {"with a stroke over it", [](auto& a) { a.strokeColor = rgb(0, 0, 0, 0.5); a.lineWidth = 4; }, true},
      {"closed by a line back to its start", [&](auto& a) { a.path = closedByLine; }, true},
      {"a translucent colour", [](auto& a) { a.fillColor = rgb(0.2, 0.4, 0.6, 0.9); }, false},
      {"a translucent graphic", [](auto& a) { a.alpha = 0.9; }, false},
      {"a blend mode", [](auto& a) { a.blendMode = 2; }, false},
      {"a turned square", [&](auto& a) { a.path = diamond; }, false},
      {"not a rectangle", [&](auto& a) { a.path = zigzag; }, false},
      {"an oval", [&](auto& a) { a.path = BezierPath::withOvalInRect(box); }, false},
      {"stroked only", [](auto& a) { a.fillColor.reset(); a.strokeColor = rgb(0, 0, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Rect> inside = with(c.change)->opaqueInteriorRect();
    EXPECT_EQ(inside.has_value(), c.hides);
    if (inside && c.hides) {
      // The stroked case must report the fill's rectangle too, not one widened by the line, whose
      // translucent paint hides nothing.
      EXPECT_EQ(*inside, box);
    }
  }
  auto clipped = with([](auto&) {});
  // A clip can cut the fill short, so with one in place the rectangle may no longer be reported as
  // covered.
  clipped->addClip(BezierPath::withRect({0, 0, 20, 20}));
  EXPECT_FALSE(clipped->opaqueInteriorRect()) << "a clip";
}

}  // namespace
