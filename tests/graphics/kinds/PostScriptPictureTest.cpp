// What each kind of graphic writes as PostScript, rendered by Ghostscript
// (through the platform's PostScript converter and PDF pages), looks like
// the same graphics drawn on screen. The byte-exact PostScript tests say the
// text did not change; these say that the text means the right picture.
//
// PostScript has no transparency: alpha, blend modes, shadows and soft edges
// are not written, so the fixtures use none of them where they would change
// the picture (a blend mode over white paper paints as normal, so a group
// with blend modes is compared over white). A stencil writes its 1-bit
// mask and a picture with alpha its thresholded mask, so their masks here
// are fully on or off.
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "geometry/VectorFunctions.h"

#include "platform/drawing/ImageContext.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PostScriptConverter.h"
#include "platform/text/AttributedString.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/fixtures/PostScriptPage.h"
#include "support/PDFFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::ColorSpace;
using platform::Point;
using platform::Rect;

using Graphics = std::vector<std::shared_ptr<PVGraphic>>;

constexpr platform::Size kPage{160, 100};
// Two pixels a point: edges are fine enough to show a misplaced point.
constexpr double kScale = 2;
// A sample may lie this far outside the range of the other picture's
// samples near it. Today's libraries differ by 2 levels inside shapes and
// gradients and by up to 18 on the edges of a placed page (PostScript gets
// it as a 300 dpi picture with a thresholded mask); a fault (a missing
// arrowhead, a wrong cap, a band bent the wrong way) differs by far more.
constexpr int kTolerance = 24;
// Edges may fall this many pixels (half a point) apart: the two renderers
// smooth and round them differently.
constexpr int kReach = 1;

std::unique_ptr<platform::ImageContext> whitePage()
{
  auto image = platform::ImageContext::create(kPage, kScale);
  image->setFillColor(Color::white());
  image->fillRect(Rect({}, kPage));
  return image;
}

pixeltest::Pixels onScreen(const Graphics& graphics)
{
  auto image = whitePage();
  for (const std::shared_ptr<PVGraphic>& graphic : graphics)
    graphic->drawMe(*image, PVDrawOptions{}, hugeRect());
  return pixeltest::Pixels::of(*image);
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
  return {text.begin(), text.end()};
}

// The page as Ghostscript renders it; an empty picture, with the reason,
// when the PostScript does not run.
pixeltest::Pixels throughPostScript(const std::string& page, std::string& error)
{
  const platform::PostScriptConversion conversion = platform::PostScriptConverter().convertData(bytesOf(page));
  if (!conversion) {
    error = conversion.error();
    return {};
  }
  const platform::Result<platform::PDFDocumentRef> read = platform::PDFDocument::fromData(*conversion);
  if (!read) {
    error = read.error();
    return {};
  }
  const platform::PDFDocumentRef pdf = *read;
  auto image = whitePage();
  image->drawPDFPage(*pdf, 0, Rect({}, kPage));
  return pixeltest::Pixels::of(*image);
}

// Keeps the page beside the failure pictures, to run it again by hand.
void keepPage(const std::string& name, const std::string& page)
{
  std::filesystem::create_directories("pixel-failures");
  std::ofstream("pixel-failures/" + name + ".eps", std::ios::binary) << page;
}

// Not blank: the comparison would pass on two empty pages.
bool paintsSomething(const pixeltest::Pixels& pixels)
{
  return std::any_of(pixels.rgba.begin(), pixels.rgba.end(), [](std::uint8_t v) { return v < 200; });
}

// --- Fixtures --------------------------------------------------------------------------------

Graphics dashedPathsWithArrowheads()
{
  // An open line, dashed, with a bar at its start and a triangle at its end.
  PVPathGraphic::Attributes line = strokedLine({{15, 15}, {70, 15}, {70, 80}}, rgb(0, 0, 0.8), 3);
  line.lineDashName = "2 6 6";
  line.startArrowName = "Bar";
  line.endArrowName = "Triangle";

  // An open curve with round caps and a square at its end.
  PVPathGraphic::Attributes curve;
  curve.path.moveTo({15, 40});
  curve.path.curveTo({55, 85}, {50, 40}, {25, 90});
  curve.strokeColor = rgb(0.1, 0.6, 0.1);
  curve.lineWidth = 2;
  curve.lineCapStyle = 1;
  curve.endArrowName = "Square";

  // A closed shape, filled and stroked with a fine dash and round joins.
  PVPathGraphic::Attributes star;
  star.path.appendPolygon({{110, 10}, {125, 45}, {150, 50}, {125, 60}, {115, 90}, {100, 60}, {85, 50}, {105, 40}});
  star.path.closePath();
  star.isClosed = true;
  star.fillColor = rgb(1, 0.8, 0.2);
  star.strokeColor = rgb(0.6, 0, 0);
  star.lineWidth = 4;
  star.lineJoinStyle = 1;
  star.lineDashName = "2 2 2";

  // An oval cut by two clips: only their overlap shows.
  PVPathGraphic::Attributes oval;
  oval.path = BezierPath::withOvalInRect({80, 65, 40, 30});
  oval.isClosed = true;
  oval.fillColor = rgb(0.3, 0.3, 1);
  auto clipped = PVPathGraphic::make(oval);
  clipped->addClip(BezierPath::withRect({75, 60, 30, 40}));
  clipped->addClip(BezierPath::withOvalInRect({85, 60, 40, 30}));

  return {PVPathGraphic::make(line), PVPathGraphic::make(curve), PVPathGraphic::make(star), clipped};
}

std::shared_ptr<PVPathGraphic> filledBox(const Rect& box, const Color& color, std::int32_t blendMode = 0)
{
  PVPathGraphic::Attributes a = filledRect(box, color);
  a.blendMode = blendMode;
  return PVPathGraphic::make(a);
}

Graphics groupsWithBlendModes()
{
  // Members side by side over white paper, where multiplying or darkening
  // paints the colour itself; an inner group nested in the outer one.
  auto inner = PVGroupGraphic::make();
  inner->addGraphic(filledBox({70, 20, 30, 60}, rgb(0.2, 0.7, 0.3)));
  inner->addGraphic(filledBox({105, 20, 30, 60}, rgb(0.9, 0.5, 0.1), static_cast<int>(platform::BlendMode::Darken)));
  inner->setBlendMode(static_cast<int>(platform::BlendMode::Multiply));

  auto outer = PVGroupGraphic::make();
  outer->addGraphic(filledBox({10, 20, 50, 30}, rgb(0.8, 0.1, 0.1)));
  outer->addGraphic(inner);
  PVPathGraphic::Attributes line = strokedLine({{10, 60}, {60, 90}}, rgb(0, 0, 0), 2);
  outer->addGraphic(PVPathGraphic::make(line));
  outer->setBlendMode(static_cast<int>(platform::BlendMode::Multiply));

  // A second group beside it, to show that group arrays do not collide.
  auto second = PVGroupGraphic::make();
  second->addGraphic(filledBox({140, 10, 15, 15}, rgb(0.5, 0, 0.5)));
  return {outer, second};
}

Graphics gradients()
{
  // Three stops, the second band bent, the fill turned and stretched.
  PVPathGraphic::Attributes axial;
  axial.path = BezierPath::withRect({10, 10, 70, 80});
  axial.isClosed = true;
  axial.specialFill =
      gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {0.4, 0.5, rgb(1, 1, 0)}, {1, 0.2, rgb(0, 0, 1)}});
  AffineTransform place = AffineTransform::scaling(0.6, 1);
  place.appendTransform(AffineTransform::rotationByDegrees(30));
  place.appendTransform(AffineTransform::translation(20, 20));
  axial.specialFill->xformMe(place);

  PVPathGraphic::Attributes radial;
  radial.path = BezierPath::withOvalInRect({90, 15, 60, 70});
  radial.isClosed = true;
  radial.specialFill = gradientWithStops({{0, 0.5, rgb(1, 1, 1)}, {1, 0.7, rgb(0, 0.4, 0)}}, PVGradientFill::kRadial);
  AffineTransform shrink = AffineTransform::scaling(0.4, 0.4);
  shrink.appendTransform(AffineTransform::translation(110, 45));
  radial.specialFill->xformMe(shrink);
  radial.strokeColor = rgb(0, 0, 0);
  radial.lineWidth = 1;
  return {PVPathGraphic::make(axial), PVPathGraphic::make(radial)};
}

std::shared_ptr<PVTextGroupGraphic> text(std::string_view words, const AffineTransform& place,
                                         std::int64_t renderingMode)
{
  platform::TextAttributes attributes;
  attributes.font = platform::Font::named(testfonts::kSerif, 30);
  PVTextGroupGraphic::PDFTextState state;
  state.fillColor = rgb(0.1, 0.2, 0.6);
  state.strokeColor = rgb(0.9, 0.3, 0);
  state.lineWidth = 1;
  state.textRenderingMode = renderingMode;
  Point advance;
  BezierPath clip;
  return PVTextGroupGraphic::makeFromPDFText(platform::AttributedString(words, attributes), place, advance, clip,
                                             true, state);
}

Graphics texts()
{
  testfonts::registerTestFonts();
  AffineTransform turned = AffineTransform::rotationByDegrees(8);
  turned.appendTransform(AffineTransform::translation(10, 55));
  return {text("Pellmark", AffineTransform::translation(10, 15), 0), text("gQ&y", turned, 2)};
}

// A picture of `columns` × `rows` pixels in blocks of colour, from
// `samples` (three or four a pixel, top row first).
platform::Image blocks(int columns, int rows, bool hasAlpha, const Bytes& samples)
{
  return imageOfSamples(columns, rows, ColorSpace::genericRGB(), hasAlpha, samples);
}

template <class Kind>
std::shared_ptr<Kind> placed(std::shared_ptr<Kind> graphic, const AffineTransform& place)
{
  graphic->setXform(place);
  graphic->resetBounds();
  return graphic;
}

Graphics images()
{
  // Colour without alpha, stretched to 10 points a pixel, clipped by an oval.
  const Bytes rgbSamples{255, 0, 0, 0, 255, 0, 0, 0, 255,  //
                         255, 255, 0, 0, 0, 0, 255, 255, 255};
  AffineTransform stretch = AffineTransform::scaling(10, 10);
  stretch.appendTransform(AffineTransform::translation(10, 10));
  auto plain = placed(PVFullColorBitmapGraphic::withImage(blocks(3, 2, false, rgbSamples)), stretch);
  plain->addClip(BezierPath::withOvalInRect({5, 5, 34, 28}));

  // Colour with alpha fully on or off, turned.
  const Bytes rgbaSamples{0, 128, 255, 255, 0, 0, 0, 0,  //
                          0, 0, 0, 0, 255, 128, 0, 255};
  AffineTransform turn = AffineTransform::scaling(12, 12);
  turn.appendTransform(AffineTransform::rotationByDegrees(20));
  turn.appendTransform(AffineTransform::translation(60, 40));
  auto masked = placed(PVFullColorBitmapGraphic::withImage(blocks(2, 2, true, rgbaSamples)), turn);

  // Grey with alpha fully on or off: light, clear, dark, black.
  const Bytes greySamples{200, 255, 0, 0, 90, 255, 0, 255};
  AffineTransform grey = AffineTransform::scaling(9, 9);
  grey.appendTransform(AffineTransform::translation(60, 10));
  auto greyMasked = placed(
      PVFullColorBitmapGraphic::withImage(imageOfSamples(2, 2, ColorSpace::genericGray(), true, greySamples)), grey);

  // A stencil, sheared: a ring open at its top right, a pixel of the mask
  // to a pixel of the page, where smoothing the mask or not changes little.
  constexpr int kSide = 48;
  Bytes ring(kSide * kSide, 255);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double r = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5);
      const bool gap = x > kSide / 2 && y < kSide / 2;  // rows run from the top
      if (r < 22 && r > 12 && !gap)
        ring[static_cast<std::size_t>(y * kSide + x)] = 0;  // paints
    }
  }
  auto stencil = PVOneColorBitmapGraphic::withMaskBytes(ring, kSide, kSide, kSide, rgb(0.5, 0, 0.7), true);
  AffineTransform shear(platform::TransformStruct{0.5, 0, 0.15, 0.5, 110, 50});
  placed(stencil, shear);
  // A placed PDF page, which PostScript gets as a picture rendered from it.
  platform::Result<platform::Image> page = platform::imageWithPDFData(pdffixtures::cornerPDF());
  if (!page)
    return {};
  auto pdf = placed(PVFullColorBitmapGraphic::withImage(*page), AffineTransform::translation(15, 60));
  return {plain, masked, greyMasked, stencil, pdf};
}

BezierPath centreLine(Point from, Point to)
{
  BezierPath line;
  line.moveTo(from);
  line.lineTo(to);
  return line;
}

std::shared_ptr<PVBrush> brushOfType(std::int64_t type)
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(type);
  brush->setMaxBrushWidth(8);
  brush->setMinBrushWidth(2);
  return brush;
}

Graphics brushStrokes()
{
  // Outlines of one colour, the stroke cut by a clip.
  std::vector<BezierPath> outlines;
  for (int i = 0; i < 5; ++i)
    outlines.push_back(BezierPath::withOvalInRect({10.0 + 12 * i, 15.0 + 4 * i, 14, 10}));
  auto multiPath = PVMultiPathBrushGraphic::make(outlines, centreLine({10, 15}, {70, 35}), std::nullopt,
                                                 rgb(0.7, 0.1, 0.4), 0, 1, PVShadingRule::kConstant,
                                                 brushOfType(PVBrush::kSmooth), true);
  multiPath->addClip(BezierPath::withRect({10, 10, 50, 40}));

  // A motif of a box and a tick, placed three times along a line, turned and
  // scaled; the stroke is clipped.
  auto motif = PVGroupGraphic::make();
  motif->addGraphic(filledBox({0, 0, 8, 4}, rgb(0, 0.4, 0.8)));
  PVPathGraphic::Attributes tick = strokedLine({{0, 4}, {8, 8}}, rgb(0, 0, 0), 1);
  motif->addGraphic(PVPathGraphic::make(tick));
  const std::vector<double> table{80, 60, 105, 70, 130, 60, 0, std::numbers::pi / 3, 0, 2, 2.5, 1.5};
  auto objects = PVObjectBrushGraphic::make({motif}, table, 3, centreLine({80, 60}, {130, 60}), std::nullopt,
                                            brushOfType(PVBrush::kObject), 0, 1, true);
  objects->addClip(BezierPath::withRect({75, 55, 70, 20}));
  return {multiPath, objects};
}

// --- The comparison ------------------------------------------------------------------------------

struct Case {
  const char* name;
  std::function<Graphics()> make;
};

void PrintTo(const Case& c, std::ostream* out)
{
  *out << c.name;
}

const Case kCases[] = {
    {"paths", dashedPathsWithArrowheads},
    {"groups", groupsWithBlendModes},
    {"gradients", gradients},
    {"text", texts},
    {"images", images},
    {"brushes", brushStrokes},
};

class PostScriptPicture : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override
  {
    // Picture pixels are drawn unsmoothed on screen, as Ghostscript's page
    // shows them.
    hub_.hub().setRenderingQuality(1);
  }

  PathHub hub_;
};

TEST_P(PostScriptPicture, LooksAsOnScreen)
{
  const Case& c = GetParam();
  const Graphics graphics = c.make();
  ASSERT_FALSE(graphics.empty());
  for (const std::shared_ptr<PVGraphic>& graphic : graphics)
    ASSERT_TRUE(graphic) << c.name;

  const pixeltest::Pixels screen = onScreen(graphics);
  ASSERT_TRUE(paintsSomething(screen));

  const std::string name = std::string("postscript-") + c.name;
  const std::string page = postscriptpage::pageOf(graphics, kPage, ColorSpace::genericRGB());
  std::string error;
  const pixeltest::Pixels printed = throughPostScript(page, error);
  if (printed.rgba.empty())
    keepPage(name, page);
  ASSERT_FALSE(printed.rgba.empty()) << error;

  const ::testing::AssertionResult same = pixeltest::pixelsMatchNearby(name, printed, screen, kTolerance, kReach);
  if (!same)
    keepPage(name, page);
  EXPECT_TRUE(same);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PostScriptPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
