// A gradient-filled path drawn for PDF: the page holds the gradient as a
// vector shading and no picture, poppler shows it as the screen does, and
// its colours are those the picture of the gradient had, which went
// through the fill's own colour space at the preferred rendering intent.
#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/display/PVDrawOptions.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/PDFContext.h"
#include "platform/pdf/QpdfAnalysis.h"

#include "graphics/fixtures/GradientFixtures.h"
#include "support/PDFFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::ColorSpace;
using platform::Rect;

constexpr int kWidth = 120;
constexpr int kHeight = 80;
const Rect kBox{10, 10, 100, 60};
constexpr double kPictureScale = 300.0 / 72;

std::shared_ptr<PVGradientFill> gradientIn(const platform::ColorSpacePtr& space, const std::vector<StopSpec>& stops,
                                           std::uint64_t type)
{
  auto fill = gradientWithStops(stops, type, space);
  fill->setStartAndEndPointsFromRect(kBox);
  return fill;
}

// An oval, so that the clip of the fill shows too.
std::shared_ptr<PVPathGraphic> ovalFilledWith(const std::shared_ptr<PVGradientFill>& fill)
{
  PVPathGraphic::Attributes a;
  a.path = platform::BezierPath::withOvalInRect(kBox);
  a.isClosed = true;
  a.specialFill = fill;
  return PVPathGraphic::make(a);
}

// On white, as on paper: translucent colours are compared as they show.
void paintWhite(platform::GraphicsContext& context)
{
  context.setFillColor(Color::white());
  context.fillRect({0, 0, kWidth, kHeight});
}

pdffixtures::Bytes pdfOf(const std::function<void(platform::GraphicsContext&)>& draw,
                         const platform::ColorSpacePtr& space = nullptr)
{
  auto context = platform::PDFContext::create({kWidth, kHeight}, space);
  paintWhite(*context);
  draw(*context);
  pdffixtures::Bytes pdf = std::move(context->finish()).valueOr({});
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  return pdf;
}

bool holdsShading(const pdffixtures::Bytes& pdf)
{
  return std::string(pdf.begin(), pdf.end()).find("/ShadingType") != std::string::npos;
}

std::uint64_t largestPicturePixels(const pdffixtures::Bytes& pdf)
{
  const auto picture = platform::qpdfLargestPicture(pdf.data(), pdf.size(), 0);
  return picture ? picture->width * picture->height : ~std::uint64_t{0};
}

struct GradientCase {
  std::string name;
  std::function<std::shared_ptr<PVGradientFill>()> make;
  int intent;  // the "ColorMatchRenderingIntent" preference
  // Steps of 0 to 255 the renderings may differ by: poppler draws steep
  // blends a few steps off cairo's drawing, and the picture's 8-bit
  // conversions of a CMYK table profile land up to about 10 steps from
  // exact ones near the edge of the gamut. Both CMYK pages keep their inks,
  // so poppler matches them itself: perceptually it matches the picture's
  // samples and the shading's colours by different paths, which differ by
  // up to 30 steps at the pure inks of the gradient's ends.
  int tolerance;
  // Whether the screen, which draws the stops' colours straight, shows
  // what the picture showed: not when the picture's own colour space moved
  // its colours (by 40 steps and more in the CMYK cases).
  bool screenShowsThePicture;
};

const std::vector<GradientCase>& gradientCases()
{
  static const std::vector<GradientCase> cases = {
      {"axial, two RGB stops",
       [] { return gradientIn(ColorSpace::genericRGB(), {{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}}, 0); },
       3, 6, true},
      {"radial, three stops with bent blends",
       [] {
         return gradientIn(ColorSpace::genericRGB(),
                           {{0, 0.5, rgb(0, 0, 0)}, {0.4, 0.2, rgb(1, 0.8, 0)}, {1, 0.85, rgb(0.2, 0.4, 1)}},
                           PVGradientFill::kRadial);
       },
       3, 6, true},
      {"translucent stops",
       [] {
         return gradientIn(ColorSpace::genericRGB(), {{0, 0.5, rgb(0, 0.5, 1, 0.2)}, {1, 0.5, rgb(1, 0, 0, 0.9)}}, 0);
       },
       3, 6, true},
      {"grey document",
       [] {
         return gradientIn(ColorSpace::genericGray(),
                           {{0, 0.5, *Color::fromComponents(ColorSpace::genericGray(), {0.1, 1})},
                            {1, 0.3, *Color::fromComponents(ColorSpace::genericGray(), {0.9, 1})}},
                           0);
       },
       3, 6, true},
      {"CMYK document, perceptual",
       [] {
         const auto cmyk = ColorSpace::genericCMYK();
         return gradientIn(cmyk,
                           {{0, 0.5, *Color::fromComponents(cmyk, {1, 0, 0, 0, 1})},
                            {0.5, 0.5, *Color::fromComponents(cmyk, {0, 1, 0, 0, 1})},
                            {1, 0.5, *Color::fromComponents(cmyk, {0, 0, 1, 0.2, 1})}},
                           0);
       },
       3, 30, false},
      {"CMYK document, saturation",
       [] {
         const auto cmyk = ColorSpace::genericCMYK();
         return gradientIn(cmyk,
                           {{0, 0.5, *Color::fromComponents(cmyk, {0.1, 0.9, 0, 0, 1})},
                            {1, 0.5, *Color::fromComponents(cmyk, {0.8, 0, 0.6, 0.1, 1})}},
                           PVGradientFill::kRadial);
       },
       4, 12, false},
  };
  return cases;
}

TEST(PVPathGraphicPDFGradient, IsAVectorShadingInThePicturesColours)
{
  for (const GradientCase& c : gradientCases()) {
    SCOPED_TRACE(c.name);
    const std::string failureName = "pdf-gradient-" + std::to_string(&c - gradientCases().data());
    InstalledHub hub;
    hub.defaults().setInteger("ColorMatchRenderingIntent", c.intent);
    const std::shared_ptr<PVGradientFill> fill = c.make();
    const std::shared_ptr<PVPathGraphic> oval = ovalFilledWith(fill);
    const Rect page(0, 0, kWidth, kHeight);

    const pdffixtures::Bytes pdf =
        pdfOf([&](platform::GraphicsContext& context) { oval->drawMe(context, {.drawingToPDF = true}, page); });
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(holdsShading(pdf));
    EXPECT_EQ(largestPicturePixels(pdf), 0u) << "no picture on the page";
    const pixeltest::Pixels shown = pdffixtures::popplerRendering(pdf, kWidth, kHeight);

    // What the page showed when the fill went in as a picture.
    const pdffixtures::Bytes picturePDF = pdfOf([&](platform::GraphicsContext& context) {
      context.clipToPath(platform::BezierPath::withOvalInRect(kBox));
      fill->drawMeAsImageInRect(context, kBox, kPictureScale);
    });
    EXPECT_FALSE(holdsShading(picturePDF));
    EXPECT_TRUE(pixeltest::pixelsMatchNearby(failureName + "-vs-picture", shown,
                                             pdffixtures::popplerRendering(picturePDF, kWidth, kHeight),
                                             c.tolerance, 1));

    if (c.screenShowsThePicture) {
      auto screen = platform::ImageContext::create({kWidth, kHeight});
      paintWhite(*screen);
      oval->drawMe(*screen, PVDrawOptions{}, page);
      EXPECT_TRUE(pixeltest::pixelsMatchNearby(failureName + "-vs-screen", shown, pixeltest::Pixels::of(*screen),
                                               c.tolerance, 1));
    }
  }
}

}  // namespace

// A gradient with no length to blend along draws nothing on screen; its
// picture was an opaque black box, which the page must not show either.
TEST(PVPathGraphicPDFGradient, WithNothingToBlendAlongShowsNothingAsOnScreen)
{
  InstalledHub hub;
  const std::shared_ptr<PVGradientFill> fill =
      gradientIn(ColorSpace::genericRGB(), {{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}}, 0);
  fill->setEndPoint(fill->startPoint());
  const std::shared_ptr<PVPathGraphic> oval = ovalFilledWith(fill);
  const pdffixtures::Bytes pdf = pdfOf([&](platform::GraphicsContext& context) {
    oval->drawMe(context, {.drawingToPDF = true}, Rect(0, 0, kWidth, kHeight));
  });
  ASSERT_FALSE(pdf.empty());
  const pixeltest::Pixels shown = pdffixtures::popplerRendering(pdf, kWidth, kHeight);
  EXPECT_EQ(shown.at(60, 40), (std::array<int, 4>{255, 255, 255, 255})) << "the white page shows through";
}

// The model bends a band by its upper stop's equal-mix fraction; the page
// writes that bend exactly, so the equal mix falls where the fraction says.
TEST(PVPathGraphicPDFGradient, BandsMixEquallyWhereTheirFractionsSay)
{
  InstalledHub hub;
  const auto grey = ColorSpace::genericGray();
  const auto greyOf = [&](double white) { return *Color::fromComponents(grey, {white, 1}); };
  // A flat fill of the equal mix, as the tool shows it.
  const pdffixtures::Bytes flat = pdfOf(
      [&](platform::GraphicsContext& context) {
        context.setFillColor(greyOf(0.5));
        context.fillRect(kBox);
      },
      grey);
  const int half = pdffixtures::toolRendering(flat, 144).at(120, 80)[0];
  for (double fraction : {0.3, 0.8}) {
    SCOPED_TRACE(fraction);
    const auto fill = gradientIn(grey, {{0, 0.5, greyOf(0)}, {1, fraction, greyOf(1)}}, 0);
    const pdffixtures::Bytes pdf = pdfOf(
        [&](platform::GraphicsContext& context) {
          context.clipToRect(kBox);
          fill->drawMe(context, {.drawingToPDF = true});
        },
        grey);
    const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144);
    ASSERT_GT(shown.width, 0);
    // At 2 pixels a point; the row through the middle of the box.
    const int column = static_cast<int>(std::lround((kBox.minX() + fraction * kBox.width()) * 2));
    const int row = static_cast<int>(std::lround((kHeight - kBox.midY()) * 2));
    EXPECT_NEAR(shown.at(column, row)[0], half, 1);
    // Written as two stops and a bent blend, in the document's grey.
    const std::string text(pdf.begin(), pdf.end());
    const char* band = fraction < 0.5 ? "/C0[1]/C1[0]/N" : "/C0[0]/C1[1]/N";
    EXPECT_NE(text.find(band), std::string::npos);
  }
}
