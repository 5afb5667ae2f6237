// The PDF backend of the graphics context: pages of their own media boxes,
// y growing upwards, fills that stay vectors, colours written in their own
// spaces (a CMYK black stays 0 0 0 1), blend modes and layer opacity applied
// once, resources written once however often they are used, what poppler
// shows matching the raster backend's drawing, and files qpdf accepts.
#include "platform/drawing/ImageContext.h"
#include "platform/drawing/PDFContext.h"
#include "platform/drawing/RecordingContext.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/PDFObjectWriter.h"

#include "support/PDFFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <regex>
#include <span>
#include <string>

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

using Draw = std::function<void(GraphicsContext&)>;

pdffixtures::Bytes pdfOfPage(Size size, const Draw& draw, ColorSpacePtr space = nullptr)
{
  auto context = PDFContext::create(size, std::move(space));
  if (!context)
    return {};
  draw(*context);
  return std::move(context->finish()).valueOr({});
}

void paintWhite(GraphicsContext& gc, Size size)
{
  gc.setFillColor(Color::white());
  gc.fillRect({0, 0, size.width, size.height});
}

// The file's objects with their streams inflated, as text.
std::string inflatedText(const pdffixtures::Bytes& pdf)
{
  return pdffixtures::runOnPDF(pdf, "qpdf --qdf --object-streams=disable {pdf} {dir}/q.pdf", "q.pdf").output;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

pixeltest::Pixels rasterOf(Size size, const Draw& draw)
{
  auto context = ImageContext::create(size);
  draw(*context);
  return pixeltest::Pixels::of(*context);
}

Bitmap checkerWithAlpha()
{
  Bitmap bitmap = *Bitmap::create(8, 8, ColorSpace::genericRGB(), true);
  for (int y = 0; y < 8; ++y) {
    std::uint8_t* row = bitmap.mutableRow(y);
    for (int x = 0; x < 8; ++x) {
      const bool dark = (x / 2 + y / 2) % 2 == 0;
      row[x * 4 + 0] = dark ? 20 : 240;
      row[x * 4 + 1] = dark ? 90 : 200;
      row[x * 4 + 2] = dark ? 200 : 30;
      row[x * 4 + 3] = y < 4 ? 255 : 128;
    }
  }
  return bitmap;
}

// A little of everything the backend writes, on white.
void everyKindOfDrawing(GraphicsContext& gc)
{
  paintWhite(gc, {200, 150});
  BezierPath dashed = BezierPath::withOvalInRect({10, 90, 60, 45});
  dashed.setLineWidth(4);
  dashed.setLineCapStyle(LineCap::Round);
  dashed.setLineDash({10, 6}, 0);
  gc.setStrokeColor(Color::deviceRGB(0.8, 0.1, 0.1));
  gc.strokePath(dashed);

  gc.saveGraphicsState();
  gc.concatTransform(AffineTransform::rotationByDegrees(15));
  gc.setFillColor(Color::deviceCMYK(0.1, 0.7, 0, 0));
  gc.fillRect({90, 70, 40, 30});
  gc.restoreGraphicsState();

  gc.saveGraphicsState();
  gc.clipToPath(BezierPath::withOvalInRect({100, 100, 90, 45}));
  gc.drawShading(Shading::radial(
      {145, 122}, 0, {145, 122}, 45, ColorSpace::genericRGB(),
      [](double t, std::span<double> c) {
        c[0] = 1 - t;
        c[1] = t * t;
        c[2] = 0.3;
        c[3] = 1 - 0.7 * t;
      },
      true, true));
  gc.restoreGraphicsState();

  Shadow blurred;
  blurred.offset = {4, -4};
  blurred.blurRadius = 6;
  blurred.color = Color::deviceRGB(0, 0, 0, 0.6);
  gc.saveGraphicsState();
  gc.setShadow(blurred);
  gc.setFillColor(Color::deviceRGB(0.2, 0.6, 0.2));
  gc.fillPath(BezierPath::withOvalInRect({20, 20, 40, 40}));
  gc.restoreGraphicsState();

  gc.saveGraphicsState();
  gc.setAlpha(0.6);
  gc.setBlendMode(static_cast<int>(BlendMode::Multiply));
  Shadow sharp = blurred;
  sharp.blurRadius = 0;
  gc.setShadow(sharp);
  gc.beginTransparencyLayer(Rect{70, 15, 50, 45});
  gc.setFillColor(Color::deviceRGB(1, 0.5, 0));
  gc.fillRect({70, 15, 30, 30});
  gc.setFillColor(Color::deviceRGB(0, 0.4, 1));
  gc.fillRect({85, 25, 30, 30});
  gc.endTransparencyLayer();
  gc.restoreGraphicsState();

  gc.saveGraphicsState();
  gc.setImageInterpolation(ImageInterpolation::None);
  gc.drawBitmap(checkerWithAlpha(), {130, 15, 32, 32}, 0.9);
  const std::uint8_t stencil[] = {0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0};
  ImageMask mask{8, 8, 1, 1, stencil};
  gc.setFillColor(Color::deviceRGB(0.5, 0, 0.5));
  gc.fillImageMask(mask, {170, 15, 24, 24});
  gc.restoreGraphicsState();

  // An 8-bit stencil: a ramp from painting fully (0) to not at all.
  std::array<std::uint8_t, 16 * 4> ramp{};
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<std::uint8_t>((i % 16) * 17);
  gc.setFillColor(Color::deviceRGB(0.1, 0.2, 0.9));
  gc.fillImageMask(ImageMask{16, 4, 8, 16, ramp}, {10, 2, 64, 12});

  const auto stamp = RecordingContext::record({0, 0, 10, 10}, 4, [](GraphicsContext& r) {
    r.setFillColor(Color::deviceRGB(0, 0.5, 0.5));
    r.fillPath(BezierPath::withOvalInRect({0, 0, 10, 10}));
  });
  gc.drawRecording(*stamp, AffineTransform::translation(170, 60));
}

TEST(PDFContextTest, PopplerShowsWhatTheRasterBackendDraws)
{
  const pdffixtures::Bytes pdf = pdfOfPage({200, 150}, everyKindOfDrawing);
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  EXPECT_TRUE(pixeltest::pixelsMatchNearby("pdf-every-kind", pdffixtures::popplerRendering(pdf, 200, 150),
                                           rasterOf({200, 150}, everyKindOfDrawing), 20, 1));
  EXPECT_EQ(pdf, pdfOfPage({200, 150}, everyKindOfDrawing)) << "the same drawing gives the same bytes";

  // At 2 pixels a point, pdftoppm against the raster backend: close on
  // average, and nearly every pixel within a few steps. Smoothed edges,
  // which poppler and cairo cover differently, are a large share of this
  // small page, and poppler draws the translucent radial blend in rings.
  const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144);
  auto raster = ImageContext::create({200, 150}, 2);
  everyKindOfDrawing(*raster);
  const pixeltest::Pixels drawn = pixeltest::Pixels::of(*raster);
  ASSERT_EQ(shown.width, drawn.width);
  ASSERT_EQ(shown.height, drawn.height);
  double total = 0;
  std::size_t within = 0;
  for (std::size_t i = 0; i < shown.rgba.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = i; c < i + 3; ++c) {
      const int difference = std::abs(int(shown.rgba[c]) - int(drawn.rgba[c]));
      total += difference;
      worst = std::max(worst, difference);
    }
    within += worst <= 8 ? 1 : 0;
  }
  const double pixels = static_cast<double>(shown.rgba.size() / 4);
  ::testing::Test::RecordProperty("MeanDifference", std::to_string(total / (pixels * 3)));
  ::testing::Test::RecordProperty("ShareWithin8", std::to_string(static_cast<double>(within) / pixels));
  EXPECT_LE(total / (pixels * 3), 2.0);
  EXPECT_GE(static_cast<double>(within) / pixels, 0.98);
}

TEST(PDFContextTest, BlendModesAndLayerOpacityApplyOnce)
{
  const Size size{60, 60};
  const pdffixtures::Bytes multiplied = pdfOfPage(size, [&](GraphicsContext& gc) {
    paintWhite(gc, size);
    gc.setFillColor(Color::deviceRGB(0, 0, 1));
    gc.fillRect({0, 0, 40, 40});
    gc.setBlendMode(static_cast<int>(BlendMode::Multiply));
    gc.setAlpha(0.5);
    gc.setFillColor(Color::deviceRGB(1, 0, 0));
    gc.fillRect({20, 20, 40, 40});
  });
  const pdffixtures::Bytes layered = pdfOfPage(size, [&](GraphicsContext& gc) {
    paintWhite(gc, size);
    gc.setAlpha(0.5);
    gc.beginTransparencyLayer(Rect{0, 0, 60, 60});
    gc.setFillColor(Color::deviceRGB(1, 0, 0));
    gc.fillRect({0, 0, 40, 40});
    gc.setFillColor(Color::deviceRGB(0, 1, 0));
    gc.fillRect({20, 20, 40, 40});
    gc.endTransparencyLayer();
  });
  for (const auto* pdf : {&multiplied, &layered})
    ASSERT_TRUE(pdffixtures::passesQpdfCheck(*pdf));
  // The overlap lies at (30, 30), row 30 from the top.
  EXPECT_TRUE(pixeltest::near(pdffixtures::popplerRendering(multiplied, 60, 60).at(30, 30), {0, 0, 127, 255}, 2));
  EXPECT_TRUE(pixeltest::near(pdffixtures::popplerRendering(layered, 60, 60).at(30, 30), {127, 255, 127, 255}, 2));
  // Ghostscript reads them alike.
  EXPECT_TRUE(pixeltest::near(pdffixtures::toolRendering(multiplied, 72, true).at(30, 30), {0, 0, 127, 255}, 2));
  EXPECT_TRUE(pixeltest::near(pdffixtures::toolRendering(layered, 72, true).at(30, 30), {127, 255, 127, 255}, 2));
}

TEST(PDFContextTest, ColoursKeepTheirSpacesAndProfiles)
{
  const ColorSpacePtr cmyk = ColorSpace::genericCMYK();
  const pdffixtures::Bytes pdf = pdfOfPage({50, 50}, [&](GraphicsContext& gc) {
    gc.setFillColor(*Color::fromComponents(cmyk, {0, 0, 0, 1, 1}));
    gc.fillRect({10, 10, 30, 30});
    gc.setStrokeColor(Color::deviceWhite(0.25));
    gc.strokePath(BezierPath::withRect({5, 5, 40, 40}));
  }, cmyk);
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const std::string text = inflatedText(pdf);
  EXPECT_NE(text.find("0 0 0 1 sc"), std::string::npos) << "a pure black stays black ink only";
  EXPECT_NE(text.find("0.25 SC"), std::string::npos);
  EXPECT_EQ(countOf(text, "/ICCBased"), 2u) << "one space for each profile";
  EXPECT_NE(text.find("/N 4"), std::string::npos);
  // The profile goes into the file as it is.
  const std::vector<std::uint8_t>& profile = cmyk->iccProfileData();
  EXPECT_NE(text.find(std::string(profile.begin(), profile.begin() + 128)), std::string::npos);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(/Group <<\s*/CS \d+ 0 R\s*/S /Transparency)")))
      << "the page blends in the document's space";
}

TEST(PDFContextTest, PagesHaveTheirOwnMediaBoxesAndShareResources)
{
  std::vector<std::uint8_t> bytes;
  auto context = PDFContext::createWithOutput([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return true;
  });
  const Bitmap picture = checkerWithAlpha();
  const auto gradient = [](double t, std::span<double> c) {
    c[0] = t;
    c[1] = 0.5;
    c[2] = 1 - t;
    c[3] = 1;
  };
  const std::vector<Rect> boxes{{20, 30, 100, 50}, {-40, 0, 80, 80}, {1000, 1000, 30, 60}};
  for (const Rect& box : boxes) {
    ASSERT_TRUE(context->beginPage(box));
    context->drawBitmap(picture, box);
    for (int i = 0; i < 300; ++i) {
      context->saveGraphicsState();
      context->clipToRect({box.minX() + i % 20, box.minY(), 3, 3});
      context->drawShading(Shading::axial({0, 0}, {100, 0}, ColorSpace::genericRGB(), gradient, true, true));
      context->restoreGraphicsState();
    }
  }
  EXPECT_FALSE(context->beginPage({0, 0, 20000, 10})) << "past what PDF readers take";
  EXPECT_FALSE(context->beginPage({0, 0, 0, 10}));
  ASSERT_TRUE(context->finish());
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(bytes));

  const pdffixtures::ToolRun info = pdffixtures::runOnPDF(bytes, "pdfinfo -f 1 -l 9 -box {pdf}");
  ASSERT_TRUE(info.ok) << info.output;
  EXPECT_TRUE(std::regex_search(info.output, std::regex("Pages: +3\n"))) << info.output;
  const std::regex media(R"(Page +(\d) MediaBox: +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+))");
  std::vector<Rect> found;
  for (std::sregex_iterator it(info.output.begin(), info.output.end(), media), end; it != end; ++it) {
    const double x0 = std::stod((*it)[2]), y0 = std::stod((*it)[3]), x1 = std::stod((*it)[4]), y1 = std::stod((*it)[5]);
    found.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  EXPECT_EQ(found, boxes);

  const std::string text = inflatedText(bytes);
  EXPECT_EQ(countOf(text, "/Subtype /Image"), 2u) << "the picture and its alpha, once for all pages";
  EXPECT_EQ(countOf(text, "/FunctionType"), 1u) << "one blend for 900 equal gradients";
}

TEST(PDFContextTest, WhatCannotBeWrittenIsLeftOut)
{
  const pdffixtures::Bytes pdf = pdfOfPage({40, 40}, [](GraphicsContext& gc) {
    BezierPath broken;
    broken.moveTo({1, 1});
    broken.lineTo({std::nan(""), 5});
    gc.fillPath(broken);
    gc.concatTransform(AffineTransform::scaling(0, 1));
    gc.fillRect({0, 0, 10, 10});
  });
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  EXPECT_EQ(inflatedText(pdf).find("nan"), std::string::npos);

  // A sink that refuses, as a full disk does: a failure, not a file.
  auto refused = PDFContext::createWithOutput([](std::span<const std::uint8_t>) { return false; });
  ASSERT_TRUE(refused->beginPage({0, 0, 10, 10}));
  refused->fillRect({0, 0, 5, 5});
  EXPECT_FALSE(refused->finish());
  auto empty = PDFContext::createWithOutput({});
  EXPECT_FALSE(empty->finish()) << "a PDF without pages";
}

TEST(PDFContextTest, ARecordingIsOneFormStampedByPlacement)
{
  const auto stamp = RecordingContext::record({0, 0, 10, 10}, 1, [](GraphicsContext& r) {
    r.setFillColor(Color::deviceCMYK(0, 0, 0, 1));
    r.fillPath(BezierPath::withOvalInRect({0, 0, 10, 10}));
  });
  ASSERT_TRUE(stamp);
  const pdffixtures::Bytes pdf = pdfOfPage({120, 60}, [&](GraphicsContext& gc) {
    for (int i = 0; i < 50; ++i)
      gc.drawRecording(*stamp, AffineTransform::translation(2 * i, 20 + (i % 3) * 10));
  });
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const std::string text = inflatedText(pdf);
  EXPECT_EQ(countOf(text, "/Subtype /Form"), 1u);
  EXPECT_EQ(countOf(text, " Do\n"), 50u);
  EXPECT_NE(text.find("0 0 0 1 sc"), std::string::npos) << "the stamp keeps its ink";
  EXPECT_EQ(countOf(text, "/Subtype /Image"), 0u);
}

// Ghostscript's CMYK rendering at 72 dpi: four ink samples a pixel, from
// the top row down ("P7" with WIDTH, HEIGHT, DEPTH 4, MAXVAL 255, ENDHDR).
struct InkPixels {
  int width = 0;
  int height = 0;
  std::string samples;
  std::array<int, 4> at(int column, int row) const
  {
    const std::size_t i = (static_cast<std::size_t>(row) * width + column) * 4;
    return {static_cast<unsigned char>(samples[i]), static_cast<unsigned char>(samples[i + 1]),
            static_cast<unsigned char>(samples[i + 2]), static_cast<unsigned char>(samples[i + 3])};
  }
};

InkPixels inksOf(const pdffixtures::Bytes& pdf)
{
  const pdffixtures::ToolRun run = pdffixtures::runOnPDF(
      pdf, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pamcmyk32 -r72 -sOutputFile={dir}/inks.pam {pdf}", "inks.pam");
  InkPixels inks;
  const std::size_t end = run.output.find("ENDHDR\n");
  if (!run.ok || end == std::string::npos)
    return inks;
  const std::string header = run.output.substr(0, end);
  std::smatch m;
  if (std::regex_search(header, m, std::regex(R"(WIDTH (\d+))")))
    inks.width = std::stoi(m[1]);
  if (std::regex_search(header, m, std::regex(R"(HEIGHT (\d+))")))
    inks.height = std::stoi(m[1]);
  inks.samples = run.output.substr(end + 7);
  if (inks.samples.size() < static_cast<std::size_t>(inks.width) * inks.height * 4)
    inks = {};
  return inks;
}

TEST(PDFContextTest, ACMYKDocumentKeepsItsInks)
{
  const ColorSpacePtr cmyk = ColorSpace::genericCMYK();
  const auto ink = [&](double c, double m, double y, double k) { return *Color::fromComponents(cmyk, {c, m, y, k, 1}); };
  const pdffixtures::Bytes pdf = pdfOfPage({120, 60}, [&](GraphicsContext& gc) {
    Shadow shadow;
    shadow.offset = {8, -8};
    shadow.blurRadius = 4;
    shadow.color = ink(0, 0, 0, 1);
    gc.saveGraphicsState();
    gc.setShadow(shadow);
    gc.setFillColor(ink(0, 0, 0, 1));
    gc.fillRect({10, 20, 30, 30});
    gc.restoreGraphicsState();
    // A 40 % cyan gradient from no ink, written exactly in its own space.
    Shading gradient = Shading::axial({60, 0}, {110, 0}, cmyk, [](double t, std::span<double> c) {
      c[0] = 0.4 * t;
      c[1] = c[2] = c[3] = 0;
      c[4] = 1;
    }, true, true);
    gradient.exactStops = std::make_shared<std::vector<ShadingColorStop>>(std::vector<ShadingColorStop>{
        {0, {0, 0, 0, 0}, 0.5, 1}, {1, {0.4, 0, 0, 0}, 0.5, 1}});
    gc.saveGraphicsState();
    gc.clipToRect({60, 20, 50, 30});
    gc.drawShading(gradient);
    gc.restoreGraphicsState();
  }, cmyk);
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const InkPixels inks = inksOf(pdf);
  ASSERT_EQ(inks.width, 120);
  // Rows from the top: the square spans rows 10 to 40, its shadow 18 to 48.
  EXPECT_EQ(inks.at(25, 25), (std::array<int, 4>{0, 0, 0, 255})) << "black ink alone under the square";
  const std::array<int, 4> shadow = inks.at(44, 45);
  EXPECT_EQ((std::array<int, 3>{shadow[0], shadow[1], shadow[2]}), (std::array<int, 3>{0, 0, 0}))
      << "the shadow is black ink alone";
  EXPECT_GT(shadow[3], 60);
  const std::array<int, 4> cyan = inks.at(109, 35);
  EXPECT_NEAR(cyan[0], 102, 3) << "40 % cyan at the gradient's end";
  EXPECT_EQ((std::array<int, 3>{cyan[1], cyan[2], cyan[3]}), (std::array<int, 3>{0, 0, 0}));
  EXPECT_NEAR(inks.at(85, 35)[0], 51, 3) << "halfway";
}

// A hand-made page with its own media and crop boxes, turned by 90 degrees:
// red over the crop box's left half, blue over its right.
pdffixtures::Bytes turnedPage()
{
  const std::string content = "1 0 0 rg 10 20 50 50 re f 0 0 1 rg 60 20 50 50 re f\n";
  std::vector<std::uint8_t> bytes;
  PDFObjectWriter writer([&](std::span<const std::uint8_t> part) {
    bytes.insert(bytes.end(), part.begin(), part.end());
    return true;
  });
  const int catalog = writer.newObject(), pages = writer.newObject(), page = writer.newObject(),
            contents = writer.newObject();
  writer.writeStream(contents, "", {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
  writer.writeObject(page, "<</Type/Page/Parent 2 0 R/CropBox[10 20 110 70]/Rotate 90/Contents 4 0 R>>");
  writer.writeObject(pages, "<</Type/Pages/Kids[3 0 R]/Count 1/MediaBox[0 0 300 400]>>");
  writer.writeObject(catalog, "<</Type/Catalog/Pages 2 0 R>>");
  EXPECT_TRUE(writer.finish(catalog));
  return bytes;
}

TEST(PDFContextTest, APlacedPageIsOneFormOfItsOwnVectorsTurnedAsThePageAsks)
{
  const pdffixtures::Bytes source = turnedPage();
  const PDFDocumentRef document = PDFDocument::fromData(source).valueOr(nullptr);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->drawingProblem(0), "");
  // Shown turned: 50 wide and 100 high, at full size on the left and at
  // half size on the right.
  const pdffixtures::Bytes pdf = pdfOfPage({100, 100}, [&](GraphicsContext& gc) {
    gc.drawPDFPage(*document, 0, {0, 0, 50, 100});
    gc.drawPDFPage(*document, 0, {60, 0, 25, 50});
  });
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const std::string text = inflatedText(pdf);
  EXPECT_EQ(countOf(text, "/Subtype /Form"), 1u) << "one copy of the page";
  EXPECT_EQ(countOf(text, "/Subtype /Image"), 0u) << "the page stays vectors";

  const pixeltest::Pixels shown = pdffixtures::popplerRendering(pdf, 100, 100);
  const pixeltest::Pixels original = pdffixtures::popplerRendering(source, 50, 100);
  for (const auto& [column, row] : {std::pair{10, 10}, std::pair{40, 10}, std::pair{10, 90}, std::pair{40, 90}})
    EXPECT_EQ(shown.at(column, row), original.at(column, row)) << column << ", " << row;
  // The half-size copy: the same colours at half the distances.
  EXPECT_EQ(shown.at(65, 55), original.at(10, 10));
  EXPECT_EQ(shown.at(65, 95), original.at(10, 90));
  EXPECT_EQ(shown.at(90, 50)[3], 0) << "nothing beyond the rectangle";
}

TEST(PDFContextTest, SixteenBitSamplesKeepTheirDepthAndRaiseTheVersion)
{
  Bitmap deep = *Bitmap::create(2, 1, ColorSpace::genericGray(), false, 16);
  const std::uint16_t samples[] = {0x1234, 0xFEDC};
  std::memcpy(deep.mutableData().data(), samples, sizeof samples);
  const pdffixtures::Bytes pdf = pdfOfPage({20, 10}, [&](GraphicsContext& gc) { gc.drawBitmap(deep, {0, 0, 20, 10}); });
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const std::string text = inflatedText(pdf);
  EXPECT_NE(text.find("/BitsPerComponent 16"), std::string::npos);
  EXPECT_NE(text.find("/Version /1.5"), std::string::npos);
  // Big-endian in the file, as PDF stores samples.
  EXPECT_NE(text.find(std::string("\x12\x34\xFE\xDC", 4)), std::string::npos);
}

// The raster backend smooths pictures and stencils at every setting but
// None; readers are asked to smooth them exactly then.
TEST(PDFContextTest, PicturesAreSmoothedUnlessTheStateSaysNone)
{
  const std::pair<ImageInterpolation, bool> cases[] = {{ImageInterpolation::None, false},
                                                       {ImageInterpolation::Default, true},
                                                       {ImageInterpolation::Low, true},
                                                       {ImageInterpolation::Medium, true},
                                                       {ImageInterpolation::High, true}};
  const std::uint8_t stencil[] = {0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0};
  for (const auto& [interpolation, smoothed] : cases) {
    const pdffixtures::Bytes pdf = pdfOfPage({40, 20}, [&](GraphicsContext& gc) {
      gc.setImageInterpolation(interpolation);
      gc.drawBitmap(checkerWithAlpha(), {0, 0, 20, 20});
      gc.fillImageMask(ImageMask{8, 8, 1, 1, stencil}, {20, 0, 20, 20});
    });
    const std::string text(pdf.begin(), pdf.end());
    // The picture, its alpha and the stencil.
    EXPECT_EQ(countOf(text, "/Interpolate true"), smoothed ? 3u : 0u) << static_cast<int>(interpolation);
  }
}

// Drawn by pdftoppm at the shadow masks' 2 pixels a point: a blurred shadow
// cast from and to fractional positions falls where the raster backend
// puts it (a mask half a pixel off the reader's pixels is resampled and
// comes out shifted), and a picture whose far edges fall on pixel
// boundaries leaves the pixels past them white.
TEST(PDFContextTest, ShadowMasksAndPicturesKeepToTheReadersPixels)
{
  const Size page{120, 80};
  Bitmap ink = *Bitmap::create(2, 2, ColorSpace::genericRGB(), false);
  for (int y = 0; y < 2; ++y)
    std::memset(ink.mutableRow(y), 40, 6);
  const auto draw = [&](GraphicsContext& gc) {
    paintWhite(gc, page);
    // A white disc on white: only its shadow shows, well away from it.
    Shadow shadow;
    shadow.offset = {30.25, -3.75};
    shadow.blurRadius = 2;
    shadow.color = Color::deviceRGB(0, 0, 0, 0.9);
    gc.saveGraphicsState();
    gc.setShadow(shadow);
    gc.setFillColor(Color::white());
    gc.fillPath(BezierPath::withOvalInRect({5.3, 40.2, 24, 24}));
    gc.restoreGraphicsState();
    gc.drawBitmap(ink, {70, 10, 30, 20});
  };
  const pdffixtures::Bytes pdf = pdfOfPage(page, draw);
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144);
  auto raster = ImageContext::create(page, 2);
  draw(*raster);
  const pixeltest::Pixels drawn = pixeltest::Pixels::of(*raster);
  ASSERT_EQ(shown.width, drawn.width);
  ASSERT_EQ(shown.height, drawn.height);

  int worst = 0;
  for (int row = 0; row < 2 * 80; ++row) {
    for (int column = 2 * 30; column < 2 * 70; ++column) {
      const std::array<int, 4> a = shown.at(column, row);
      const std::array<int, 4> b = drawn.at(column, row);
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(a[c] - b[c]));
    }
  }
  EXPECT_LE(worst, 4) << "the shadow's steepest pixels";

  // The picture spans columns 140 to 199 and rows 100 to 139.
  EXPECT_LT(shown.at(170, 120)[0], 60);
  EXPECT_GT(shown.at(200, 120)[0], 247) << "the column past the right edge";
  EXPECT_GT(shown.at(170, 140)[0], 247) << "the row past the bottom edge";
}

// An 8-bit stencil shown enlarged, drawn by pdftoppm and by Ghostscript at
// 2 pixels a point, has the raster backend's smoothed edges at each
// smoothing the canvas uses: the readers enlarge masks with filters of
// their own, pdftoppm's half a sample off. The smoothed mask is written
// once however often it is drawn at one size; a stencil shown at or below
// its own size, or unsmoothed, keeps its samples.
TEST(PDFContextTest, EnlargedStencilsAreSmoothedAsTheRasterBackendSmoothsThem)
{
  constexpr int kSide = 12;
  std::array<std::uint8_t, kSide * kSide> disc{};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      disc[static_cast<std::size_t>(y * kSide + x)] = std::hypot(x - 5.5, y - 5.5) < 4.5 ? 0 : 255;
  const ImageMask mask{kSide, kSide, 8, kSide, disc};
  const Size page{100, 100};
  const auto draw = [&](GraphicsContext& gc, ImageInterpolation interpolation) {
    paintWhite(gc, page);
    gc.setImageInterpolation(interpolation);
    gc.setFillColor(Color::deviceRGB(0.5, 0, 0.7));
    // Three points a sample across and two and a half down; and larger,
    // placed by the transform. Readers find a picture's top by adding its
    // height to its bottom, so the top edge, on a pixel boundary, may come
    // out a rounding error above it.
    gc.fillImageMask(mask, {10, 5, 36, 30});
    gc.concatTransform(AffineTransform::translation(20, 30));
    gc.fillImageMask(mask, {0, 0, 64, 64});
  };
  for (const ImageInterpolation interpolation : {ImageInterpolation::Low, ImageInterpolation::High}) {
    const pdffixtures::Bytes pdf = pdfOfPage(page, [&](GraphicsContext& gc) { draw(gc, interpolation); });
    ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
    auto raster = ImageContext::create(page, 2);
    draw(*raster, interpolation);
    const pixeltest::Pixels drawn = pixeltest::Pixels::of(*raster);
    for (const bool ghostscript : {false, true}) {
      const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144, ghostscript);
      ASSERT_EQ(shown.width, drawn.width);
      ASSERT_EQ(shown.height, drawn.height);
      int worst = 0;
      for (std::size_t i = 0; i < shown.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(shown.rgba[i]) - int(drawn.rgba[i])));
      EXPECT_LE(worst, 2) << (ghostscript ? "Ghostscript" : "pdftoppm") << ", smoothing "
                          << static_cast<int>(interpolation);
    }
  }

  struct Case {
    const char* what;
    ImageInterpolation interpolation;
    Rect into;
    const char* width;  // of the soft mask written
  };
  for (const Case& c : {Case{"enlarged", ImageInterpolation::High, {0, 0, 36, 30}, "/Width 72"},
                        Case{"at its own size", ImageInterpolation::High, {0, 0, 6, 6}, "/Width 12"},
                        Case{"unsmoothed", ImageInterpolation::None, {0, 0, 36, 30}, "/Width 12"}}) {
    const pdffixtures::Bytes pdf = pdfOfPage(page, [&](GraphicsContext& gc) {
      gc.setImageInterpolation(c.interpolation);
      gc.fillImageMask(mask, c.into);
      gc.concatTransform(AffineTransform::translation(0, 5));
      gc.fillImageMask(mask, c.into);
    });
    const std::string text = inflatedText(pdf);
    EXPECT_EQ(countOf(text, "/Subtype /Image"), 2u) << c.what << ": one mask under one colour";
    EXPECT_EQ(countOf(text, c.width), 1u) << c.what;
  }
}

// Rectangles whose right and bottom edges fall on pixel boundaries, drawn by
// pdftoppm at 2 pixels a point, paint nothing past those edges, as the
// raster backend does: a blend clipped to one (the reader gives a clip the
// next column when its edge lies on a boundary) and one filled in a layer
// (where the reader does not snap rectangles to its pixels).
TEST(PDFContextTest, RectanglesOnPixelBoundariesPaintNothingPastThem)
{
  const Size page{100, 60};
  const auto draw = [&](GraphicsContext& gc) {
    paintWhite(gc, page);
    gc.saveGraphicsState();
    gc.clipToRect({10, 10, 30, 40});
    gc.drawShading(Shading::axial(
        {10, 0}, {40, 0}, ColorSpace::genericRGB(),
        [](double t, std::span<double> c) {
          c[0] = 0.2 * t;
          c[1] = 0.2;
          c[2] = 0.6;
          c[3] = 1;
        },
        true, true));
    gc.restoreGraphicsState();
    gc.beginTransparencyLayer(Rect{50, 10, 40, 40});
    gc.setFillColor(Color::deviceRGB(0.6, 0.1, 0.1));
    gc.fillRect({55, 10, 30, 40});
    gc.endTransparencyLayer();
  };
  const pdffixtures::Bytes pdf = pdfOfPage(page, draw);
  ASSERT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144);
  ASSERT_EQ(shown.width, 200);
  struct Edge {
    const char* what;
    int insideColumn, insideRow, pastColumn, pastRow;
  };
  // Rows count from the top: the bottom edges, at y = 10, end row 99.
  for (const Edge& e : {Edge{"the blend's right edge", 79, 60, 80, 60}, Edge{"the blend's bottom edge", 40, 99, 40, 100},
                        Edge{"the layer's right edge", 169, 60, 170, 60}, Edge{"the layer's bottom edge", 140, 99, 140, 100}}) {
    EXPECT_LT(shown.at(e.insideColumn, e.insideRow)[0], 160) << e.what;
    EXPECT_EQ(shown.at(e.pastColumn, e.pastRow), (std::array<int, 4>{255, 255, 255, 255})) << e.what;
  }
}

}  // namespace
