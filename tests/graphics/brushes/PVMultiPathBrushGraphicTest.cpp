/*
 * Tests a brush stroke held as a list of filled outlines around a centre line: its shading,
 * PostScript output, transforms, re-brushing and property-list form. The helpers build much the
 * same stroke with a chosen outline count and shading rule, and the fixture installs a hub and a
 * colour table before a stroke is made. The storage tests write a dictionary, in some cases alter
 * it, and load it through a reading context that shares the table and collects problems.
 */
#include "graphics/fixtures/BrushStrokeFixtures.h"
#include "graphics/fixtures/HubFixtures.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/PVPSStream.h"

#include "platform/color/ColorSpace.h"

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Color;

namespace {

// Square i spans 10i to 10i + 5 across and 0 to 5 up, so the outlines never touch and two of them
// have a box 15 wide.
std::vector<BezierPath> squares(int count)
{
  std::vector<BezierPath> paths;
  for (int i = 0; i < count; ++i)
    paths.push_back(BezierPath::withRect({{10.0 * i, 0}, {5, 5}}));
  return paths;
}

BezierPath centreLine()
{
  BezierPath line;
  line.moveTo({0, 2});
  line.lineTo({40, 2});
  return line;
}

std::shared_ptr<PVBrush> smoothBrush()
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kSmooth);
  brush->setMaxBrushWidth(8);
  brush->setMinBrushWidth(2);
  brush->setBrushSmoothnessPercent(4);
  return brush;
}

// With nonColorway false the stroke's fill colour belongs to the current colour table, which the
// copy test relies on; the other tests leave it true.
std::shared_ptr<PVMultiPathBrushGraphic> stroke(int outlines, PVShadingRule rule, bool nonColorway = true,
                                                Color color = Color::deviceRGB(1, 0, 0))
{
  return PVMultiPathBrushGraphic::make(squares(outlines), centreLine(), std::nullopt, color, 0, 1, rule,
                                       smoothBrush(), nonColorway);
}

// The context holds a bare pointer to the local stream, so the drawing must finish before the text
// is copied out and the stream goes.
std::string postScriptOf(const PVGraphic& graphic, platform::ColorSpacePtr space)
{
  PVPSStream stream;
  PVPSContext context;
  context.documentColorSpace = std::move(space);
  context.fp = &stream;
  graphic.psDrawMe(context);
  return stream.text();
}

class MultiPathBrush : public ::testing::Test {
protected:
  // Runs once both members exist and before the test body, so a stroke made there finds this table
  // as the current one.
  void SetUp() override { hub_.hub().setCurrentColorwayManager(table_); }

  // Reads take the table that is current for the strokes the test makes.
  PVContextInfo readingContext() const
  {
    PVContextInfo context;
    context.colorTable = table_;
    return context;
  }

  InstalledHub hub_;
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
};

TEST_F(MultiPathBrush, AlphaRampRisesToTheBaseAlphaOverTheOutlines)
{
  auto shaded = stroke(4, PVShadingRule::kAlphaRamp);
  auto flat = stroke(4, PVShadingRule::kConstant);
  // Outline i of n has alpha (i + 1) / n times the base alpha, here 1/4 to 4/4; the first outline
  // is therefore faint but not invisible.
  const double expected[] = {0.25, 0.5, 0.75, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(shaded->colorOfPath(i)->alphaComponent(), expected[i]) << i;
    EXPECT_DOUBLE_EQ(flat->colorOfPath(i)->alphaComponent(), 1) << i;
  }
  // PostScript writes the same colour, without alpha, for every outline.
  const std::string text = postScriptOf(*shaded, platform::ColorSpace::genericRGB());
  std::size_t lines = 0;
  for (std::size_t at = text.find("1.000 0.000 0.000 sc"); at != std::string::npos;
       at = text.find("1.000 0.000 0.000 sc", at + 1))
    ++lines;
  EXPECT_EQ(lines, 4u);
}

TEST_F(MultiPathBrush, UnknownRuleNamesGiveConstantShading)
{
  EXPECT_EQ(PVMultiPathBrushShader::ruleNamed("mPBSAlphaRampShading:"), PVShadingRule::kAlphaRamp);
  EXPECT_EQ(PVMultiPathBrushShader::ruleNamed("mPBSConstantShading:"), PVShadingRule::kConstant);
  // The name is stored text, as under k053 in the round trip, so an unlisted or empty one must
  // still yield a usable rule.
  EXPECT_EQ(PVMultiPathBrushShader::ruleNamed("removeAllFiles:"), PVShadingRule::kConstant);
  EXPECT_EQ(PVMultiPathBrushShader::ruleNamed(""), PVShadingRule::kConstant);
}

TEST_F(MultiPathBrush, PostScriptConvertsColoursToTheDocumentModel)
{
  auto graphic = stroke(2, PVShadingRule::kConstant, true, Color::deviceWhite(0.5));
  const std::string rgb = postScriptOf(*graphic, platform::ColorSpace::genericRGB());
  EXPECT_NE(rgb.find(" sc\nPATH0 f\n"), std::string::npos) << rgb;
  EXPECT_NE(rgb.find(" sc\nPATH1 f\n"), std::string::npos) << rgb;
  const std::string cmyk = postScriptOf(*graphic, platform::ColorSpace::genericCMYK());
  EXPECT_NE(cmyk.find("  sc\nPATH1 f\n"), std::string::npos) << cmyk;
}

TEST_F(MultiPathBrush, PostScriptClipsBeforeFillingAndAdvancesTheClipIndex)
{
  auto graphic = stroke(2, PVShadingRule::kConstant);
  graphic->addClip(BezierPath::withRect({{0, 0}, {3, 3}}));
  PVPSStream stream;
  PVPSContext context;
  context.documentColorSpace = platform::ColorSpace::genericRGB();
  context.fp = &stream;
  // Starting at 4 shows that the clip's name comes from the context. After one clip the index is
  // 5, and the two outlines take path numbers 0 and 1, leaving pathIndex at 2.
  context.clipIndex = 4;
  graphic->psDrawMe(context);
  const std::string text = stream.text();
  const std::size_t clip = text.find("gsave\nclipDict begin\n/CLIP4 {\n");
  ASSERT_NE(clip, std::string::npos) << text;
  // A PostScript clip limits only the painting that follows it, hence the order; gsave and
  // grestore keep it from reaching whatever is drawn next.
  EXPECT_LT(clip, text.find("PATH0 f"));
  EXPECT_NE(text.find("CLIP4 clip\nend\n"), std::string::npos);
  EXPECT_NE(text.find("PATH1 f\ngrestore\n} bind def\n"), std::string::npos) << text;
  EXPECT_EQ(context.clipIndex, 5);
  EXPECT_EQ(context.pathIndex, 2);
}

TEST_F(MultiPathBrush, ScaleTypeOneScalesTheBrushByTheMeanAxisScale)
{
  auto graphic = stroke(1, PVShadingRule::kConstant);
  // A move changes the position but leaves the brush sizes alone.
  graphic->xformMe(platform::AffineTransform::translation(10, 0), kXformMove);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->maxBrushWidth(), 8);
  // The axis scales 2 and 0.5 average to 1.25, which multiplies the brush sizes: 8 becomes 10. The
  // outlines take the two scales separately, so the left edge goes from 10 to 20 and the height
  // from 5 to 2.5.
  graphic->xformMe(platform::AffineTransform::scaling(2, 0.5), kXformScale);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->maxBrushWidth(), 10);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->minBrushWidth(), 2.5);
  EXPECT_DOUBLE_EQ(graphic->selfBrush()->brushSmoothnessPercent(), 5);
  EXPECT_DOUBLE_EQ(graphic->bbox().origin.x, 20);
  EXPECT_DOUBLE_EQ(graphic->bbox().size.height, 2.5);
}

TEST_F(MultiPathBrush, RebrushingReturnsANewStrokeWithTheSameLook)
{
  // Stands in for the code that paints a brush along a path and records what it was given; it must
  // be in place before newGraphicForNewPath is called.
  InstalledApplicator applicator;
  auto graphic = stroke(2, PVShadingRule::kConstant);
  graphic->setBlendMode(3);
  graphic->setAlpha(0.5);
  graphic->setShadow(platform::Shadow{{2, -2}, 3, Color::deviceRGB(0, 0, 1)});
  BezierPath spline;
  spline.moveTo({0, 1});
  spline.lineTo({1, 0.5});
  graphic->setPressureSpline(spline);

  BezierPath edited;
  edited.moveTo({0, 0});
  edited.lineTo({0, 50});
  PVBrushingContext& context = unusedBrushingContext();
  std::shared_ptr<PVGraphic> result = graphic->newGraphicForNewPath(edited, std::nullopt, context);
  ASSERT_TRUE(result);
  EXPECT_NE(result.get(), graphic.get());
  EXPECT_EQ(result->blendMode(), 3);
  EXPECT_DOUBLE_EQ(result->alpha(), 0.5);
  ASSERT_TRUE(result->shadow());
  EXPECT_DOUBLE_EQ(result->shadow()->unscaledBlurRadius(), 3);
  // The stroke's own spline is used when none is given; the brush is
  // painted in the stroke's colour and left without one afterwards.
  ASSERT_TRUE(applicator.fake->givenSpline);
  EXPECT_EQ(applicator.fake->givenSpline->elementCount(), spline.elementCount());
  ASSERT_TRUE(applicator.fake->brushColorDuringCall);
  EXPECT_NEAR(applicator.fake->brushColorDuringCall->components()[0], 1, 1e-3);
  // The colour lent for the call leaves no b017 entry in the brush, so a later use of the same
  // brush does not inherit it.
  EXPECT_FALSE(graphic->selfBrush()->brushInfo().contains("b017"));
  EXPECT_EQ(graphic->bbox().size.width, 15);  // the original keeps its outlines

  // When the brush paints nothing the answer is null, so callers must test it before use.
  applicator.fake->paintsNothing = true;
  EXPECT_FALSE(graphic->newGraphicForNewPath(edited, std::nullopt, context));
}

TEST_F(MultiPathBrush, PropertyListRoundTrips)
{
  auto graphic = stroke(3, PVShadingRule::kAlphaRamp);
  PVContextInfo writing;
  platform::PlistDictionary dict = graphic->propertyListRepresentation(writing);
  EXPECT_EQ(*dict.string("k012"), "PVMultiPathBrushGraphic");
  EXPECT_EQ(*dict.string("k053"), "mPBSAlphaRampShading:");

  PVContextInfo reading = readingContext();
  auto read = std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(
      PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation(dict, reading));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pathArray().size(), 3u);
  EXPECT_EQ(read->shadingRule(), PVShadingRule::kAlphaRamp);
  EXPECT_EQ(read->bbox(), graphic->bbox());
  EXPECT_FALSE(read->pressureSpline());
  ASSERT_TRUE(read->selfBrush());
  EXPECT_DOUBLE_EQ(read->selfBrush()->maxBrushWidth(), 8);
  EXPECT_TRUE(read->hasEditableSpline());
  EXPECT_EQ(read->getPath()->elementCount(), centreLine().elementCount());

  // Without a brush copy the stroke cannot be re-brushed.
  dict.erase("k116");
  read = std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(
      PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation(dict, reading));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->isBrush());
  EXPECT_FALSE(read->hasEditableSpline());
}

TEST_F(MultiPathBrush, OutlineCountThatDisagreesIsRefused)
{
  PVContextInfo writing;
  const platform::PlistDictionary good = stroke(3, PVShadingRule::kConstant)->propertyListRepresentation(writing);
  // k021 must equal the number of stored outlines, 3 here. One more, one fewer and a negative
  // count each give null and a recorded problem, instead of a stroke with outlines missing or made
  // up.
  for (std::int64_t count : {std::int64_t{4}, std::int64_t{2}, std::int64_t{-1}}) {
    platform::PlistDictionary dict = good;
    dict["k021"] = count;
    PVContextInfo reading = readingContext();
    EXPECT_FALSE(PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation(dict, reading)) << count;
    EXPECT_FALSE(reading.problems.empty()) << count;
  }
}

TEST_F(MultiPathBrush, BrushWithAnUnusableHairCountIsLeftOut)
{
  PVContextInfo writing;
  platform::PlistDictionary dict = stroke(1, PVShadingRule::kConstant)->propertyListRepresentation(writing);
  platform::PlistDictionary brush = *dict.dictionary("k116");
  brush["b001"] = std::int64_t{PVBrush::kMultiHair};
  // 2 to the power 40 does not fit in 32 bits. Just the brush is dropped: the stroke itself still
  // loads, isBrush turns false, and the problem is noted.
  brush["b006"] = std::int64_t{1} << 40;
  dict["k116"] = brush;
  PVContextInfo reading = readingContext();
  std::shared_ptr<PVGraphic> read = PVMultiPathBrushGraphic::loadGraphicFromPropertyListRepresentation(dict, reading);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->isBrush());
  EXPECT_FALSE(reading.problems.empty());
}

TEST_F(MultiPathBrush, GuidelineStrokeFillsInTheGuidelineColour)
{
  auto graphic = stroke(3, PVShadingRule::kAlphaRamp);
  graphic->setIsGuideline(true);
  // The guideline colour replaces both the base colour and the ramp, so the three outlines compare
  // equal in spite of kAlphaRamp.
  const Color guideline = PVSettingsHub::shared().guidelineColor();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(*graphic->colorOfPath(i), guideline) << i;
}

TEST_F(MultiPathBrush, CopyInTheSameTableKeepsTheTableColour)
{
  auto graphic = stroke(2, PVShadingRule::kConstant, false);
  ASSERT_TRUE(graphic->pvFillColor() && graphic->pvFillColor()->isColorway());
  auto copy = std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(graphic->copyMe());
  ASSERT_TRUE(copy);
  // Both strokes share the table, so the copy must refer to the same colour in it. The brush, by
  // contrast, is duplicated, so that scaling one stroke leaves the other's brush as it was.
  EXPECT_EQ(copy->pvFillColor()->pvColor(), graphic->pvFillColor()->pvColor());
  EXPECT_EQ(copy->pathArray().size(), 2u);
  EXPECT_NE(copy->selfBrush(), graphic->selfBrush());
}

TEST_F(MultiPathBrush, GradientFillIsIgnoredAndColourFillBecomesTheBase)
{
  auto graphic = stroke(1, PVShadingRule::kConstant);
  // A null special fill still selects the gradient overload of setFill, and the red base stays; a
  // plain colour goes to the other overload and replaces it.
  graphic->setFill(std::shared_ptr<PVSpecialFill>());
  EXPECT_NEAR(graphic->colorOfPath(0)->components()[0], 1, 1e-6);
  graphic->setFill(Color::deviceRGB(0, 1, 0));
  EXPECT_NEAR(graphic->colorOfPath(0)->components()[1], 1, 1e-6);
}

}  // namespace
