// Placed PDF pages: reading a document's pages and boxes, and drawing a page
// through the graphics context.

#include "support/PDFFixtures.h"
#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/KeptPDFPages.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/QpdfAnalysis.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace platform;
using pdffixtures::appendBytes;
using pdffixtures::pdfOfObjects;
using pdffixtures::popplerRendering;
using pixeltest::Pixels;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A page of 200 × 100 points: a red rectangle from (20, 10) to (80, 50)
// measured from the top-left corner, and a blue disc; the page itself is
// not painted. Each further size adds a page of that size.
Bytes makePDF(const std::vector<std::pair<double, double>>& morePages = {})
{
  Bytes out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 20, 10, 60, 40);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_arc(cr, 150, 60, 25, 0, 2 * M_PI);
  cairo_fill(cr);
  for (auto [w, h] : morePages) {
    cairo_show_page(cr);
    cairo_pdf_surface_set_size(surface, w, h);
    cairo_rectangle(cr, 1, 1, 2, 2);  // cairo leaves out a blank last page
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// A hand-made page with its own media and crop boxes, turned by 90 degrees.
Bytes makeTurnedPDF()
{
  return pdfOfObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>",
      "<< /Type /Page /Parent 2 0 R /CropBox [10 20 110 70] /Rotate 90 /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  });
}

// A page tree `depth` nodes deep whose every node lists the next one twice,
// down to one page: 2^depth pages in a few hundred bytes.
Bytes makeDoublingPageTree(int depth)
{
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  for (int level = 0; level < depth; ++level) {
    const std::string next = std::to_string(level + 3) + " 0 R";
    objects.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] /Count " +
                      std::to_string(std::uint64_t{1} << (depth - level)) + " >>");
  }
  objects.push_back("<< /Type /Page /MediaBox [0 0 10 10] >>");
  return pdfOfObjects(objects);
}

}  // namespace

TEST(PDFDocument, ReadsPagesAndTheirBoxes)
{
  const auto read = PDFDocument::fromData(makePDF({{50, 70}}));
  ASSERT_TRUE(read) << read.error();
  const PDFDocumentRef document = *read;
  EXPECT_EQ(document->pageCount(), 2);
  EXPECT_EQ(document->mediaBox(0), Rect(0, 0, 200, 100));
  EXPECT_EQ(document->cropBox(0), Rect(0, 0, 200, 100));
  EXPECT_EQ(document->pageSize(0), (Size{200, 100}));
  EXPECT_EQ(document->pageSize(1), (Size{50, 70}));
  EXPECT_FALSE(document->pageSize(2));
  EXPECT_FALSE(document->mediaBox(-1));

  const auto readTurned = PDFDocument::fromData(makeTurnedPDF());
  ASSERT_TRUE(readTurned) << readTurned.error();
  const PDFDocumentRef turned = *readTurned;
  EXPECT_EQ(turned->mediaBox(0), Rect(0, 0, 300, 400)) << "inherited from the page tree";
  EXPECT_EQ(turned->cropBox(0), Rect(10, 20, 100, 50));
  EXPECT_EQ(turned->pageSize(0), (Size{50, 100})) << "the crop box turned by 90 degrees";
}

TEST(PDFDocument, RefusesWhatIsNotAUsablePDF)
{
  const Bytes pdf = makePDF();
  const Bytes garbage = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 0x13, 0x37, 0x00, 0xff};
  for (const Bytes& data : {Bytes{}, garbage, Bytes(pdf.begin(), pdf.begin() + 40)}) {
    const auto read = PDFDocument::fromData(data);
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.error().empty());
    const auto image = imageWithPDFData(data);
    EXPECT_FALSE(image);
    EXPECT_EQ(image.error(), read.error());
  }
}

TEST(PDFDocument, PageTreesThatReachANodeTwiceOrHoldTooManyPagesAreRefusedUnwalked)
{
  // Walked page by page, the first stands for 4096 pages, the second for
  // 2^40: each is refused before poppler or qpdf walks it.
  const Bytes loop = pdfOfObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
      "<< /Type /Page /MediaBox [0 0 10 10] >>",
  });
  for (const Bytes& data : {makeDoublingPageTree(12), makeDoublingPageTree(40), loop}) {
    const auto read = PDFDocument::fromData(data);
    ASSERT_FALSE(read) << "pages: " << (*read)->pageCount();
    EXPECT_NE(read.error().find("lists a page more than once"), std::string::npos) << read.error();
  }

  // The cap counts pages, however the tree holds them.
  const Bytes threePages = makePDF({{50, 70}, {60, 80}});
  EXPECT_FALSE(qpdfPageTreeProblem(threePages.data(), threePages.size(), 3));
  const std::optional<std::string> overCap = qpdfPageTreeProblem(threePages.data(), threePages.size(), 2);
  ASSERT_TRUE(overCap);
  EXPECT_NE(overCap->find("more than 2 pages"), std::string::npos) << *overCap;
}

TEST(PDFDocument, ImageOfTheFirstPageHoldsThePDF)
{
  const Bytes pdf = makePDF({{10, 10}});
  const auto image = imageWithPDFData(pdf);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{200, 100}));
  const DataImageRep* rep = image->firstDataRep(DataImageRep::Kind::PDF);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->data, pdf);
  EXPECT_EQ(rep->size, (Size{200, 100}));
  EXPECT_EQ(image->firstBitmap(), nullptr);
}

TEST(PDFDocument, DrawnPageMatchesPopplersOwnRendering)
{
  const Bytes pdf = makePDF();
  const PDFDocumentRef document = PDFDocument::fromData(pdf).valueOr(nullptr);
  ASSERT_TRUE(document);
  auto context = ImageContext::create({200, 100});
  context->drawPDFPage(*document, 0, Rect(0, 0, 200, 100));
  const Pixels drawn = Pixels::of(*context);
  EXPECT_TRUE(pixeltest::pixelsMatch("pdf-page", drawn, popplerRendering(pdf, 200, 100), 2));
  // The rectangle lies 10 to 50 points below the page's top: y 50 to 90 up.
  EXPECT_TRUE(pixeltest::near(drawn.atModel(50, 70), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(pixeltest::near(drawn.atModel(50, 20), {0, 0, 0, 0}, 0));
}

// The canvas draws a placed page once into device pixels it keeps, and its
// tiles copy their parts of that drawing (KeptPDFPages): what it shows
// must be what poppler draws of the page at the same scale and place, also
// at a fraction of a pixel.
TEST(PDFDocument, APageShownFromItsKeptPixelsIsWhatPopplerDrawsAtTheSameScale)
{
  const Bytes pdf = makePDF();
  const PDFDocumentRef document = PDFDocument::fromData(pdf).valueOr(nullptr);
  ASSERT_TRUE(document);
  struct Case {
    const char* name;
    double scale;
    double left, top;  // the page's top-left corner, in pixels from the image's
  };
  const Case cases[] = {{"at 100 %", 1, 0, 0}, {"at 200 %", 2, 0, 0}, {"at 150 %, off whole pixels", 1.5, 10.5, 9.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double width = 200 * c.scale, height = 100 * c.scale;
    const int pixelsWide = static_cast<int>(std::ceil(width + 2 * c.left));
    const int pixelsHigh = static_cast<int>(std::ceil(height + 2 * c.top));
    auto context = ImageContext::create({double(pixelsWide), double(pixelsHigh)});
    ASSERT_TRUE(context);
    context->setKeepsResampledBitmaps(true);
    KeptPDFPages::forgetAll();
    // The model's y grows upwards: the page's bottom edge lies `top` plus
    // its height below the image's top.
    context->drawPDFPage(*document, 0, Rect(c.left, pixelsHigh - c.top - height, width, height));
    ASSERT_EQ(KeptPDFPages::keptCount(), 1u) << "drawn from kept pixels";
    EXPECT_TRUE(pixeltest::pixelsMatch("kept-pdf-page", Pixels::of(*context),
                                       popplerRendering(pdf, pixelsWide, pixelsHigh, c.left, c.top, c.scale), 2));
  }
  KeptPDFPages::forgetAll();
}

TEST(PDFDocument, PageIsPlacedScaledClippedAndComposited)
{
  const PDFDocumentRef document = PDFDocument::fromData(makePDF()).valueOr(nullptr);
  ASSERT_TRUE(document);
  auto context = ImageContext::create({200, 100});
  // Half size at (50, 25): the rectangle lands on x 60 to 90, y 50 to 70.
  context->drawPDFPage(*document, 0, Rect(50, 25, 100, 50));
  Pixels p = Pixels::of(*context);
  EXPECT_TRUE(pixeltest::near(p.atModel(75, 60), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(pixeltest::near(p.atModel(75, 45), {0, 0, 0, 0}, 0));
  EXPECT_TRUE(pixeltest::near(p.atModel(125, 55), {0, 0, 255, 255}, 0));

  // At half opacity, under a multiply blend over yellow, and clipped.
  auto blended = ImageContext::create({200, 100});
  blended->setFillColor(Color::deviceRGB(1, 1, 0));
  blended->fillRect(Rect(0, 0, 200, 100));
  blended->clipToRect(Rect(0, 0, 100, 100));
  blended->setAlpha(0.5);
  blended->setBlendMode(static_cast<int>(BlendMode::Multiply));
  blended->drawPDFPage(*document, 0, Rect(0, 0, 200, 100));
  p = Pixels::of(*blended);
  EXPECT_TRUE(pixeltest::near(p.atModel(50, 70), {255, 128, 0, 255}, 2)) << "red multiplied into yellow at half";
  EXPECT_TRUE(pixeltest::near(p.atModel(50, 20), {255, 255, 0, 255}, 0)) << "the unpainted page leaves the ground";
  EXPECT_TRUE(pixeltest::near(p.atModel(150, 60), {255, 255, 0, 255}, 0)) << "the disc lies outside the clip";

  // A page that does not exist draws nothing.
  auto empty = ImageContext::create({10, 10});
  empty->drawPDFPage(*document, 3, Rect(0, 0, 10, 10));
  EXPECT_TRUE(pixeltest::near(Pixels::of(*empty).at(5, 5), {0, 0, 0, 0}, 0));
}
