// The one-page PDF context: its page is the size asked for, y grows upwards
// from the page's bottom-left corner, fills stay vectors, and a finished
// page cannot be finished again.
#include "platform/drawing/PDFContext.h"
#include "platform/pdf/PDFDocument.h"

#include "support/PDFFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

using namespace platform;

namespace {

TEST(PDFContextTest, DrawsOnePageOfItsSizeWithYUp)
{
  auto context = PDFContext::create({60, 40});
  ASSERT_TRUE(context);
  // The lower half only.
  context->setFillColor(Color::deviceRGB(0, 0, 1));
  context->fillRect({0, 0, 60, 20});
  Result<std::vector<std::uint8_t>> pdf = context->finish();
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_FALSE(context->finish());

  const PDFDocumentRef document = PDFDocument::fromData(*pdf).valueOr(nullptr);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pageCount(), 1);
  const Size size = document->pageSize(0).value_or(Size{});
  EXPECT_NEAR(size.width, 60, 0.01);
  EXPECT_NEAR(size.height, 40, 0.01);
  const std::string text(pdf->begin(), pdf->end());
  EXPECT_EQ(text.find("/Image"), std::string::npos) << "a fill is no picture";

  const pixeltest::Pixels pixels = pdffixtures::popplerRendering(*pdf, 60, 40);
  EXPECT_EQ(pixels.at(30, 5)[3], 0) << "the top half is empty";
  EXPECT_EQ(pixels.at(30, 35), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(PDFContextTest, AStraightShadingIsOneFunctionAndShowsAsItsColours)
{
  auto context = PDFContext::create({100, 10});
  ASSERT_TRUE(context);
  context->drawShading(Shading::axial(
      {0, 0}, {100, 0}, ColorSpace::genericRGB(),
      [](double t, std::span<double> c) {
        c[0] = t;
        c[1] = 0;
        c[2] = 1 - t;
        c[3] = 1;
      },
      true, true));
  Result<std::vector<std::uint8_t>> pdf = context->finish();
  ASSERT_TRUE(pdf) << pdf.error();
  const std::string text(pdf->begin(), pdf->end());
  EXPECT_NE(text.find("/ShadingType 2"), std::string::npos);
  // The page holds one blend, not one for each of the stops it was sampled at.
  EXPECT_EQ(text.find("/FunctionType 3"), std::string::npos);

  const pixeltest::Pixels pixels = pdffixtures::popplerRendering(*pdf, 100, 10);
  for (int column : {0, 25, 50, 75, 99}) {
    const int red = static_cast<int>(std::lround(255 * (column + 0.5) / 100));
    EXPECT_TRUE(pixeltest::near(pixels.at(column, 5), {red, 0, 255 - red, 255}, 2)) << column;
  }
}

TEST(PDFContextTest, PagesThatCannotBeAreRefused)
{
  for (const Size size : {Size{0, 10}, Size{10, -1}, Size{20000, 10}, Size{10, std::nan("")}})
    EXPECT_FALSE(PDFContext::create(size)) << size.width << " × " << size.height;
}

}  // namespace
