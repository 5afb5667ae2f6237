/*
 * Checks pictures placed in a drawing, as samples, PDF, EPS or PICT: how they draw, which pixels
 * can be picked, what box they get, what PostScript they give and how they are saved and read
 * back. Most tests build an image in memory, place it through the fixture and compare pixels,
 * boxes or text. The storage tests save a graphic to a property list, often change the dictionary
 * or the limits, and load it again. Loads share context_, which holds the read's budget, its
 * problems and the pictures and conversions already made, so a test clears or replaces what must
 * not carry over.
 */
#include "graphics/kinds/PVFullColorBitmapGraphic.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/display/PVDrawingContext.h"
#include "support/ImageFixtures.h"
#include "support/PDFFixtures.h"
#include "support/TestPaths.h"

#include "geometry/KeyedArchiving.h"

#include "platform/color/ColorProfile.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/system/Compression.h"
#include "platform/system/FileBytes.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <string>

using platform::ColorSpace;
using platform::DataImageRep;
using platform::Image;
using platform::ImageRepKind;
using pdffixtures::appendBytes;
using pdffixtures::popplerRendering;
using pixeltest::Pixels;

namespace {

// Copies the characters alone, without a terminating zero.
Bytes textBytes(const std::string& text)
{
  return {text.begin(), text.end()};
}

// A page of 100 × 50 points with a red rectangle and a blue disc; the page
// itself is not painted.
Bytes makePDF()
{
  Bytes out;
  // Cairo hands the PDF to appendBytes piece by piece, with &out as its closure, so out must live
  // until the surface is finished.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, 100, 50);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  // Cairo's y runs down from the top of the page, while the graphics' y runs up: this rectangle
  // covers y 5 to 25 here and 25 to 45 in a graphic's box.
  cairo_rectangle(cr, 10, 5, 40, 20);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_arc(cr, 75, 30, 15, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Finishing writes what is left of the PDF to out; without it the bytes returned could be an
  // incomplete document.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// The red rectangle fills the whole bounding box, so any point of the picture can be tested for
// red.
const std::string kEPS =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 100 50\n"
    "1 0 0 setrgbcolor 0 0 100 50 rectfill\n"
    "showpage\n";

// The image stored under "k049".
std::optional<Image> storedImage(const platform::PlistDictionary& dict)
{
  // "k049" holds the compressed image archive and "k059" its length before compression, which
  // decompression needs. If either is absent, or the data does not unpack, there is no image.
  const platform::PlistData* data = dict.data("k049");
  const std::optional<std::int64_t> length = dict.integer("k059");
  if (!data || !length)
    return std::nullopt;
  const platform::Result<Bytes> archive = platform::uncompressData(*data, static_cast<std::size_t>(*length));
  return archive ? unarchiveImage(*archive) : std::nullopt;
}

// Adds the making of placed pictures to the shared bitmap fixture, which supplies the hub, the
// read context, the progress count and the drawing and PostScript helpers used below.
class FullColorImage : public BitmapGraphicTest {
protected:
  std::shared_ptr<PVFullColorBitmapGraphic> placed(Image image)
  {
    auto graphic = PVFullColorBitmapGraphic::withImage(std::move(image));
    EXPECT_TRUE(graphic);
    return graphic;
  }

  // 2 × 1 RGBA: red at alpha 129, green at alpha 128.
  std::shared_ptr<PVFullColorBitmapGraphic> rgba()
  {
    // The two alphas lie on either side of the middle on purpose: the PostScript mask paints 129
    // and drops 128, while both are well above the picking limit of 10.
    return placed(imageOfSamples(2, 1, ColorSpace::genericRGB(), true, {255, 0, 0, 129, 0, 255, 0, 128}));
  }
};

}  // namespace

TEST_F(FullColorImage, PickingMaskCoversOnlyPixelsOfAlphaTenOrMore)
{
  // The alphas are 0, 9, 10 and 255, so the limit falls between the second and third pixels.
  auto graphic = placed(imageOfSamples(4, 1, ColorSpace::deviceRGB(), true,
                                       {9, 9, 9, 0, 9, 9, 9, 9, 9, 9, 9, 10, 9, 9, 9, 255}));
  // A set bit leaves its pixel out, and the leftmost pixel is the highest bit: out, out, in, in
  // gives 1100 0000, which is 0xC0. The unused low bits stay 0.
  EXPECT_EQ(graphic->idImageMask().bytes, Bytes{0xC0});

  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create({4, 1}, 1);
  // Drawn at one image pixel per sample, so that each sample can be checked on its own.
  graphic->objectIDDrawMe(*image, PVDrawOptions{}, {0, 0, 4, 1});
  const Pixels pixels = Pixels::of(*image);
  const platform::RGBA id = graphic->fillObjectIDColor().toRGBA();
  // The ID colour's components run from 0 to 1 and are rounded to bytes. Alpha must be a full 255
  // even where the picture's own alpha is 10, because a blended ID would be another colour.
  const std::array<int, 4> idPixel = {int(std::lround(id.red * 255)), int(std::lround(id.green * 255)),
                                      int(std::lround(id.blue * 255)), 255};
  EXPECT_EQ(pixels.at(0, 0)[3], 0);
  EXPECT_EQ(pixels.at(1, 0)[3], 0);
  EXPECT_EQ(pixels.at(2, 0), idPixel);
  EXPECT_EQ(pixels.at(3, 0), idPixel);

  // Nine pixels need two bytes a row at one bit each. Without alpha no pixel is left out, so both
  // bytes are 0.
  auto opaque = placed(imageOfSamples(9, 1, ColorSpace::deviceRGB(), false, Bytes(27, 0)));
  EXPECT_EQ(opaque->idImageMask().bytes, (Bytes{0, 0}));
}

TEST_F(FullColorImage, TheBoxLeavesTheShadowOutWhateverTheDrawingSwitches)
{
  auto graphic = placed(imageOfSamples(20, 10, ColorSpace::deviceRGB(), false, Bytes(600, 0)));
  // The canvas draws shadows at one point per point while the shadow is set.
  PVDrawingContext::setShadowScaleFactor(hub_.hub().screenDPI() / 72);
  // Set while the scale is 72 / dpi × dpi / 72 = 1, so the offset counts in whole points.
  graphic->setShadow(platform::Shadow{{8, -8}, 0, platform::Color::black()});
  // Turns the shadow scale to 0 before the boxes are read; neither box may change with it.
  PVDrawingContext::setShadowScaleFactor(0);
  EXPECT_EQ(graphic->bbox(), platform::Rect(0, 0, 20, 10));
  // The shadow is the box moved by (8, -8), covering x 8 to 28 and y -8 to 2. Joined with the box
  // itself that is x 0 to 28 and y -8 to 10, hence a width of 28 and a height of 18.
  EXPECT_EQ(graphic->totalBbox(), platform::Rect(0, -8, 28, 18));
}

TEST_F(FullColorImage, ColourModelFollowsTheColourSamples)
{
  struct Case {
    const char* name;
    Image image;
    // 0 for grey, 1 for RGB and 2 for CMYK, with alpha not counted; a PDF has no samples of its
    // own and gives -1.
    int model;
  };
  const Case cases[] = {
      {"grey", imageOfSamples(1, 1, ColorSpace::deviceGray(), false, {1}), 0},
      {"grey and alpha", imageOfSamples(1, 1, ColorSpace::deviceGray(), true, {1, 2}), 0},
      {"RGBA", imageOfSamples(1, 1, ColorSpace::deviceRGB(), true, {1, 2, 3, 4}), 1},
      {"CMYK", imageOfSamples(1, 1, ColorSpace::deviceCMYK(), false, {1, 2, 3, 4}), 2},
      {"PDF", *platform::imageWithPDFData(makePDF()), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(placed(c.image)->colorSpaceModel(), c.model) << c.name;
}

TEST_F(FullColorImage, PostScriptImageFormsFollowSamplesAndAlpha)
{
  struct Case {
    const char* name;
    platform::ColorSpacePtr space;
    bool hasAlpha;
    Bytes samples;  // two pixels
    const char* colourSpaceLine;
    const char* dictionary;
    // The bytes expected after the dictionary. With alpha, each pixel starts with a mask byte, 255
    // or 0, followed by its colour samples unchanged: red at alpha 129 becomes 255, 255, 0, 0 and
    // green at alpha 128 becomes 0, 0, 255, 0. Without alpha they are the samples as given.
    Bytes data;
  };
  const Case cases[] = {
      {"RGBA", ColorSpace::deviceRGB(), true, {255, 0, 0, 129, 0, 255, 0, 128}, "[ /DeviceRGB ] setcolorspace\n",
       "<< /ImageType 3\n/DataDict \n<< /ImageType 1\n/Width 2\n/Height 1\n/ImageMatrix [2 0 0 -1 0 1]\n"
       "/DataSource ImageData0\n/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1 ]\n>>\n/MaskDict \n<< /ImageType 1\n"
       "/Width 2\n/Height 1\n/ImageMatrix [2 0 0 -1 0 1]\n/BitsPerComponent 8\n/Decode [  1 0 ]\n>>\n"
       "/InterleaveType 1\n>> image grestore} bind def\n",
       {255, 255, 0, 0, 0, 0, 255, 0}},
      {"RGB", ColorSpace::deviceRGB(), false, {1, 2, 3, 4, 5, 6}, "[ /DeviceRGB ] setcolorspace\n",
       "/DataSource ImageData0\n/BitsPerComponent 8\n/Decode [ 0 1 0 1 0 1]\n>> image grestore} bind def\n",
       {1, 2, 3, 4, 5, 6}},
      {"CMYK", ColorSpace::deviceCMYK(), false, {1, 2, 3, 4, 5, 6, 7, 8}, "[ /DeviceCMYK ] setcolorspace\n",
       "/Decode [ 0 1 0 1 0 1 0 1]\n>> image grestore", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"grey", ColorSpace::deviceGray(), false, {7, 9}, "[ /DeviceGray ] setcolorspace\n",
       "/Decode [ 0 1]\n>> image grestore", {7, 9}},
      {"grey and alpha", ColorSpace::deviceGray(), true, {7, 200, 9, 3}, "[ /DeviceGray ] setcolorspace\n",
       "/DataDict \n<< /ImageType 1\n/Width 2\n/Height 1\n/ImageMatrix [2 0 0 -1 0 1]\n/DataSource ImageData0\n"
       "/BitsPerComponent 8\n/Decode [ 0 1 ]\n>>\n/MaskDict",
       {255, 7, 0, 9}},
  };
  for (const Case& c : cases) {
    // The cases all expect the name ImageData0 and slot 0 of displayArray, so each must start from
    // a fresh context.
    psContext_ = {};
    auto graphic = placed(imageOfSamples(2, 1, c.space, c.hasAlpha, c.samples));
    const std::string text = postScript(*graphic, ColorSpace::genericRGB());
    EXPECT_NE(text.find(c.colourSpaceLine), std::string::npos) << c.name << "\n" << text;
    EXPECT_NE(text.find(c.dictionary), std::string::npos) << c.name << "\n" << text;
    // The data size is passed in because the picture's bytes are binary and can hold any value, so
    // their end cannot be found by looking for text.
    EXPECT_EQ(postScriptImageData(text, c.data.size()), c.data) << c.name;
    EXPECT_NE(text.find("[2.000 0.000 0.000 1.000 0.000 0.000] concat\n"), std::string::npos) << c.name;
    EXPECT_EQ(text.find("Image Color Space"), std::string::npos) << c.name;  // device spaces carry no profile
    EXPECT_NE(text.find("displayArray 0 /PROC0 put\n"), std::string::npos) << c.name;
  }
  // One step of progress for each of the five pictures written.
  EXPECT_EQ(progress_.steps, 5);
}

TEST_F(FullColorImage, ProfileNamesGoIntoPostScriptCommentsOnlyAsOneSafeLine)
{
  const std::string text = postScript(*rgba(), ColorSpace::genericRGB());
  // The genericRGB picture carries a profile, so its name is written as a comment, unlike the
  // device spaces in the test before.
  const std::string comment = "%% Image Color Space: " + ColorSpace::genericRGB()->localizedName() + "\n";
  EXPECT_NE(text.find(comment), std::string::npos) << text;

  // The line feed, the carriage return and the delete character are dropped. A line break would
  // end the PostScript comment, and the rest of the name would then be run as code; on one line,
  // the brace and "exec" are only text.
  EXPECT_EQ(postScriptSafeProfileName("sRGB\n} exec (x) run\r\x7f"), "sRGB} exec (x) run");
  // The name is cut at 200 bytes. The accented letter takes bytes 200 and 201, so keeping 200
  // bytes would leave half a UTF-8 character; the result stops at 199.
  const std::string longName = std::string(199, 'a') + "\xC3\xA9" + std::string(50, 'b');
  const std::string capped = postScriptSafeProfileName(longName);
  EXPECT_EQ(capped, std::string(199, 'a'));  // the two-byte letter at the cut is left out whole
}

TEST_F(FullColorImage, PlacedPDFIsRenderedAt300DotsPerInchForPostScript)
{
  const Bytes pdf = makePDF();
  auto graphic = placed(*platform::imageWithPDFData(pdf));
  EXPECT_TRUE(graphic->hasPDFData());
  ASSERT_TRUE(graphic->getPDFData());
  // The document is kept byte for byte, not written anew from the opened page.
  EXPECT_EQ(*graphic->getPDFData(), pdf);
  const std::string text = postScript(*graphic, ColorSpace::genericCMYK());
  // 100 × 50 points at 300/72 pixels a point, rounded up; CMYK with alpha.
  EXPECT_NE(text.find("/Width 417\n/Height 209\n"), std::string::npos) << text.substr(0, 400);
  // A PDF has no colour model of its own, so its rendering takes the space asked of postScript,
  // here CMYK.
  EXPECT_NE(text.find("[ /DeviceCMYK ] setcolorspace\n"), std::string::npos);
  // The page leaves its background unpainted, so the rendering has alpha and needs the masked
  // image form.
  EXPECT_NE(text.find("/ImageType 3"), std::string::npos);
}

TEST_F(FullColorImage, PlacedPDFDrawsAsPopplerDrawsThePage)
{
  const Bytes pdf = makePDF();
  auto graphic = placed(*platform::imageWithPDFData(pdf));
  graphic->xformMe(platform::AffineTransform::translation(10, 20), kXformMove);
  // The page's top-left corner lands at (10, 70) of a 120 × 80 image, y up.
  const Pixels actual = drawn(*graphic, {120, 80});
  // The last two numbers place the page from the top-left corner: 10 from the left, and 80 - 70 =
  // 10 from the top.
  const Pixels expected = popplerRendering(pdf, 120, 80, 10, 10);
  EXPECT_TRUE(pixeltest::pixelsMatch("placed-pdf", actual, expected, 8));
  // What the page paints, found by rendering: within a pixel.
  const platform::Rect box = graphic->bbox();
  // In page points with y up, the rectangle starts at x 10 and reaches y 50 - 5 = 45, and the disc
  // ends at x 75 + 15 = 90 and reaches down to y 50 - 45 = 5. Moved by (10, 20), that is x 20 to
  // 100 and y 25 to 65.
  EXPECT_NEAR(box.minX(), 20, 1);
  EXPECT_NEAR(box.minY(), 25, 1);
  EXPECT_NEAR(box.maxX(), 100, 1);
  EXPECT_NEAR(box.maxY(), 65, 1);
}

// A PDF picture placed many times is decompressed, opened, tried and
// masked once in a read: its placements share the opened document and the
// picking mask, and the read's budget pays for the mask once and for each
// placement's copy of the data.
TEST_F(FullColorImage, APDFPicturePlacedManyTimesIsReadOnce)
{
  // All the loads below read this one dictionary, so their stored data is the same.
  const platform::PlistDictionary stored =
      placed(*platform::imageWithPDFData(makePDF()))->propertyListRepresentation(context_);
  const auto length = static_cast<std::uint64_t>(*stored.integer("k059"));
  constexpr std::uint64_t kBytes = std::uint64_t{1} << 30;
  // Put in place after the picture was saved, so that the sum at the end counts the loads alone.
  context_.budget = platform::ReadBudget({.bytes = kBytes, .conversionSeconds = 60});
  std::vector<std::shared_ptr<PVFullColorBitmapGraphic>> reads;
  for (int i = 0; i < 20; ++i) {
    reads.push_back(std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(stored)));
    ASSERT_TRUE(reads.back());
  }
  const PVFullColorBitmapGraphic& first = *reads.front();
  ASSERT_TRUE(first.pdfDocument());
  // A mask of a single pixel is what a page gets when it could not be drawn for its mask; more
  // than one shows that it was.
  EXPECT_GT(first.idImageMask().width * first.idImageMask().height, 1) << "masked from the page";
  for (const auto& read : reads) {
    EXPECT_EQ(read->pdfDocument(), first.pdfDocument());
    // Compares addresses: equal contents would not show that the mask is shared.
    EXPECT_EQ(&read->idImageMask(), &first.idImageMask());
    // The point (20, 30) with y up is y 20 from the top, inside the red rectangle.
    EXPECT_TRUE(pixeltest::near(drawn(*read, {100, 50}).atModel(20, 30), {255, 0, 0, 255}, 8));
  }
  // Twenty copies of the unpacked data, of "k059" bytes each, but the mask only once.
  EXPECT_EQ(context_.budget.bytesLeft(), kBytes - 20 * length - first.idImageMask().bytes.size());
  EXPECT_TRUE(context_.problems.empty());
}

// The page is drawn for its mask in this process after its trial: without
// time or memory left in the read's budget it is picked over its whole box
// instead, and still drawn.
TEST_F(FullColorImage, APDFPageIsMaskedOnlyWithinTheReadsBudget)
{
  const platform::PlistDictionary stored =
      placed(*platform::imageWithPDFData(makePDF()))->propertyListRepresentation(context_);
  const auto length = static_cast<std::uint64_t>(*stored.integer("k059"));
  struct Case {
    const char* name;
    // Either limit alone must be enough to stop the mask from being drawn.
    platform::ReadBudget::Limits limits;
  };
  const Case cases[] = {
      {"no time left", {.bytes = std::uint64_t{1} << 30, .conversionSeconds = 0}},
      {"no memory left for the mask", {.bytes = length + 16, .conversionSeconds = 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A read of its own: nothing read before stands in for this one.
    context_.pdfPicturesRead.clear();
    context_.budget = platform::ReadBudget(c.limits);
    auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(stored));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->pdfDocument());
    // One pixel stands for the whole box: the graphic can be picked anywhere in it.
    EXPECT_EQ(read->idImageMask().width * read->idImageMask().height, 1);
    EXPECT_TRUE(pixeltest::near(drawn(*read, {100, 50}).atModel(20, 30), {255, 0, 0, 255}, 8)) << "drawn all the same";
  }
}

TEST_F(FullColorImage, CMYKJPEGShowsItsColours)
{
  // Three 8 × 8 blocks: no ink, full black ink, full cyan ink.
  Bytes samples;
  // JPEG is coded in 8 × 8 blocks, so each ink gets a block to itself and the flat colours are
  // hardly changed by the coding.
  for (int y = 0; y < 8; ++y) {
    for (const std::array<std::uint8_t, 4>& ink :
         {std::array<std::uint8_t, 4>{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 0, 0, 0}})
      for (int x = 0; x < 8; ++x)
        samples.insert(samples.end(), ink.begin(), ink.end());
  }
  // The same inks are written with and without the writer's Adobe option, and both files must come
  // out in the same colours. Inks read the wrong way round would turn paper black.
  for (const bool adobe : {false, true}) {
    const platform::ImageDecodeResult decoded =
        platform::decodeImageData(imagefixtures::writeJPEG({24, 8, 4, samples, adobe}));
    ASSERT_TRUE(decoded) << decoded.error();
    auto graphic = placed(*decoded);
    // The samples stay CMYK after decoding; they become RGB only when drawn.
    EXPECT_EQ(graphic->colorSpaceModel(), 2);
    const Pixels pixels = drawn(*graphic, {24, 8});
    // Points at x 4, 12 and 20 lie in the middle of the three blocks, away from their edges.
    EXPECT_TRUE(pixeltest::near(pixels.atModel(4, 4), {255, 255, 255, 255}, 6)) << "paper, Adobe " << adobe;
    const std::array<int, 4> black = pixels.atModel(12, 4);
    // The bounds are loose because the RGB of a full ink depends on the colour conversion: black
    // need only be dark, and cyan low in red and high in blue.
    EXPECT_LT(std::max({black[0], black[1], black[2]}), 70) << "black, Adobe " << adobe;
    const std::array<int, 4> cyan = pixels.atModel(20, 4);
    EXPECT_LT(cyan[0], 100) << "cyan, Adobe " << adobe;
    EXPECT_GT(cyan[2], 180) << "cyan, Adobe " << adobe;
  }
}

TEST_F(FullColorImage, PropertyListKeepsImageTransformAndSizes)
{
  auto graphic = rgba();
  Image image = graphic->image();
  // Changes the size of a copy of the image and not its 2 × 1 samples, so the picture is placed
  // anew with it. The fractions show how the sizes are stored.
  image.setSize({20.75, 10.5});
  graphic = placed(image);
  // A quarter turn followed by a move to (30, 5), so a transform that loses its off-diagonal terms
  // or its translation is noticed.
  graphic->setXform(platform::AffineTransform(platform::TransformStruct{0, 1, -1, 0, 30, 5}));
  // Setting the transform directly must be followed by this, so that the box compared below
  // belongs to the new placement.
  graphic->resetBounds();

  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  EXPECT_EQ(dict.boolean("k058"), true);
  EXPECT_EQ(dict.boolean("k048"), true);
  EXPECT_EQ(dict.integer("k052"), 0);
  // The fraction is cut off, not rounded: 20.75 is stored as 20 and 10.5 as 10. The exact size
  // survives in the image archive.
  EXPECT_EQ(dict.integer("k051"), 20);
  EXPECT_EQ(dict.integer("k050"), 10);
  // Images are compared through their archives, which covers samples, size and colour space in one
  // step.
  EXPECT_EQ(archiveImage(*storedImage(dict)), archiveImage(graphic->image()));

  auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(dict));
  ASSERT_TRUE(read) << (context_.problems.empty() ? "" : context_.problems.front().what);
  EXPECT_EQ(archiveImage(read->image()), archiveImage(graphic->image()));
  EXPECT_EQ(read->xform(), graphic->xform());
  EXPECT_EQ(read->width(), 20);
  EXPECT_EQ(read->height(), 10);
  EXPECT_EQ(read->bbox(), graphic->bbox());
  EXPECT_EQ(read->idImageMask().bytes, graphic->idImageMask().bytes);
  EXPECT_TRUE(read->isNonColorway());
  EXPECT_FALSE(read->flags().filled());
  EXPECT_TRUE(context_.problems.empty());
  EXPECT_EQ(progress_.steps, 2);  // one written, one read
}

TEST_F(FullColorImage, DamagedStoredPicturesAreRefusedAndReported)
{
  const platform::PlistDictionary stored = rgba()->propertyListRepresentation(context_);
  const Bytes compressed = *stored.data("k049");
  const std::int64_t length = *stored.integer("k059");
  using Edit = std::function<void(platform::PlistDictionary&)>;
  // Each edit spoils one entry of a good dictionary, so a refusal can be traced to that entry. The
  // stored picture is 2 × 1 pixels, which the changed width and height contradict.
  const std::pair<const char*, Edit> damages[] = {
      {"truncated picture", [&](auto& d) { d["k049"] = Bytes(compressed.begin(), compressed.begin() + 10); }},
      {"length one too many", [&](auto& d) { d["k059"] = length + 1; }},
      {"length one too few", [&](auto& d) { d["k059"] = length - 1; }},
      {"huge length", [](auto& d) { d["k059"] = std::int64_t{1} << 40; }},
      {"negative length", [](auto& d) { d["k059"] = -1; }},
      {"no length", [](auto& d) { d.erase("k059"); }},
      {"not an image archive", [](auto& d) {
         // These 64 bytes unpack correctly and match their length, so the refusal has to come from
         // reading the archive and not from the decompression.
         d["k049"] = *platform::compressData(Bytes(64, 1));
         d["k059"] = 64;
       }},
      {"width disagrees", [](auto& d) { d["k051"] = 3; }},
      {"height disagrees", [](auto& d) { d["k050"] = std::int64_t{1} << 50; }},
      {"no placement", [](auto& d) { d.erase("k028"); }},
  };
  for (const auto& [name, damage] : damages) {
    // A fresh copy for each case, as the edits would otherwise add up.
    platform::PlistDictionary dict = stored;
    damage(dict);
    // Problems left by the case before would satisfy the last check even if this load reported
    // nothing.
    context_.problems.clear();
    EXPECT_FALSE(load(dict)) << name;
    EXPECT_FALSE(context_.problems.empty()) << name;
  }
}

TEST_F(FullColorImage, PicturesThatCannotBeDrawnAreKeptAndWrittenBackUnchanged)
{
  // A page gets two seconds to draw before it is taken for a hostile one.
  struct TrialLimits {
    // Initialised before the constructor's body runs, so it holds the limits from before the
    // change. The destructor puts them back even when an ASSERT leaves the test early.
    platform::ChildLimits saved = platform::PDFDocument::drawingLimits();
    TrialLimits() { platform::PDFDocument::setDrawingLimits({2, std::uint64_t{512} << 20}); }
    ~TrialLimits() { platform::PDFDocument::setDrawingLimits(saved); }
  } limits;
  // A file that cannot be read gives empty bytes, which the next line stops on; otherwise an empty
  // PDF would be tested in place of the endless one.
  const std::vector<std::uint8_t> endlessPDF =
      platform::readFileBytes((fixturesFolder() / "hostile" / "pdf-nested-forms.pdf").string(), 1 << 20).valueOr({});
  ASSERT_FALSE(endlessPDF.empty());
  // A PICT, an EPS that Ghostscript refuses, and a PDF whose page would
  // draw for ever.
  const std::pair<DataImageRep::Kind, Bytes> pictures[] = {
      {DataImageRep::Kind::PICT, Bytes(600, 0x11)},
      {DataImageRep::Kind::EPS, textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\nnosuchoperator\n")},
      {DataImageRep::Kind::PDF, endlessPDF},
  };
  for (const auto& [kind, data] : pictures) {
    auto graphic = placed(Image::withDataRep(DataImageRep{kind, data, {40, 30}}));
    // The kind is compared as a number, which must stay that of the stored data although nothing
    // could be drawn from it.
    EXPECT_EQ(static_cast<int>(graphic->nsImageRepType()), static_cast<int>(kind));
    EXPECT_EQ(drawn(*graphic, {40, 30}).atModel(20, 10)[3], 255) << "a placeholder is shown";
    EXPECT_EQ(graphic->bbox(), platform::Rect(0, 0, 40, 30)) << "its box is the whole placeholder";

    const platform::PlistDictionary saved = graphic->propertyListRepresentation(context_);
    // Only what the load reports counts below, not what placing or saving the picture may have
    // reported.
    context_.problems.clear();
    auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<int>(read->nsImageRepType()), static_cast<int>(kind));
    // A PICT is read without a report, while the failed EPS conversion and the failed PDF trial
    // are each reported. In all three cases the graphic is still loaded.
    EXPECT_EQ(context_.problems.empty(), kind == DataImageRep::Kind::PICT);
    const platform::PlistDictionary savedAgain = read->propertyListRepresentation(context_);
    // Compares the compressed bytes, so a second save may not even pack the same picture
    // differently.
    EXPECT_EQ(*savedAgain.data("k049"), *saved.data("k049"));
    const std::optional<Image> image = storedImage(savedAgain);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->firstDataRep(kind));
    EXPECT_EQ(image->firstDataRep(kind)->data, data);

    // The clip reaches past the placeholder: x 10 to 110 cut to the box's 40 leaves a width of 30,
    // and y 5 to 15 lies wholly inside.
    read->addClip(platform::BezierPath::withRect(platform::Rect(10, 5, 100, 10)));
    EXPECT_EQ(read->bbox(), platform::Rect(10, 5, 30, 10)) << "within its clip";
  }
}

TEST_F(FullColorImage, EPSReadFromADocumentBecomesPDF)
{
  auto graphic = placed(Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, textBytes(kEPS), {100, 50}}));
  auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(graphic->propertyListRepresentation(context_)));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->hasPDFData()) << (context_.problems.empty() ? "" : context_.problems.front().what);
  // The converted picture keeps the size of the EPS, so it fills the same place on the page.
  EXPECT_EQ(read->image().size(), (platform::Size{100, 50}));
  EXPECT_TRUE(pixeltest::near(drawn(*read, {100, 50}).atModel(50, 25), {255, 0, 0, 255}, 8));
}

// What a save writes of an EPS picture read from a document never depends
// on its conversion, which may succeed in one read and run out of time in
// the next: the picture is written back byte for byte as it was stored,
// and a copy keeps it so.
TEST_F(FullColorImage, AnEPSPictureIsSavedAsStoredWhateverItsConversionGave)
{
  struct Case {
    const char* name;
    std::string eps;
    // Time left for conversions in the read; with 0 a sound EPS stays unconverted too.
    double seconds;
    bool converted;
  };
  const Case cases[] = {
      {"converted", kEPS, 60, true},
      {"refused by Ghostscript", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\nnosuchoperator\n", 60, false},
      {"out of time", kEPS, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = placed(Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, textBytes(c.eps), {100, 50}}));
    platform::PlistDictionary stored = graphic->propertyListRepresentation(context_);
    // Stored by another writer: compressed otherwise than this one would.
    const Bytes archive = *platform::uncompressData(*stored.data("k049"), *stored.integer("k059"));
    // compressBound gives the largest size the packed data can take, so compress2 cannot run out
    // of room.
    Bytes fast(compressBound(static_cast<uLong>(archive.size())));
    // Holds the buffer's size going in and the packed length coming out, to which the buffer is
    // cut below.
    uLongf fastLength = static_cast<uLongf>(fast.size());
    ASSERT_EQ(compress2(fast.data(), &fastLength, archive.data(), static_cast<uLong>(archive.size()), 1), Z_OK);
    fast.resize(fastLength);
    // If both packings were equal, the test could not tell bytes that were kept from bytes packed
    // again.
    ASSERT_NE(fast, *stored.data("k049"));
    stored["k049"] = fast;

    // Each case is a read of its own: none shares the conversion another made.
    context_.epsConversions.clear();
    context_.budget = platform::ReadBudget({.bytes = std::uint64_t{1} << 30, .conversionSeconds = c.seconds});
    auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(stored));
    ASSERT_TRUE(read);
    // Shows that the case took the path it is meant for; the saved bytes must be the same on each
    // path.
    EXPECT_EQ(read->hasPDFData(), c.converted);
    const platform::PlistDictionary saved = read->propertyListRepresentation(context_);
    EXPECT_EQ(*saved.data("k049"), fast);
    EXPECT_EQ(*saved.integer("k059"), *stored.integer("k059"));
    // The stored form must travel with the copy, or saving the copy would pack the image again.
    auto copy = read->copyMe();
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy->propertyListRepresentation(context_).data("k049"), fast);
  }
}

// The conversions of a read and what they give are its memory too: the
// children may take what its budget has left, and the PDF each gives, with
// the mask drawn from it, is charged to the budget.
TEST_F(FullColorImage, EPSConversionsTakeTheirMemoryFromTheReadsBudget)
{
  // 192 MB of arrays held to the end, then the page.
  const std::string greedy = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n"
                             "/keep [ 1 1 12 { pop 1000000 array } for ] def\n"
                             "1 0 0 setrgbcolor 0 0 100 50 rectfill showpage\n";
  struct Case {
    const char* name;
    std::string eps;
    std::uint64_t bytes;
    bool converted;
  };
  // The greedy page runs under two budgets, 1 GB and 96 MB, on either side of the 192 MB it needs,
  // so only the memory left decides the outcome.
  const Case cases[] = {
      {"a page", kEPS, std::uint64_t{1} << 30, true},
      {"a greedy page within the memory left", greedy, std::uint64_t{1} << 30, true},
      {"a greedy page beyond the memory left", greedy, std::uint64_t{96} << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graphic = placed(Image::withDataRep(DataImageRep{DataImageRep::Kind::EPS, textBytes(c.eps), {100, 50}}));
    const platform::PlistDictionary stored = graphic->propertyListRepresentation(context_);
    const auto length = static_cast<std::uint64_t>(*stored.integer("k059"));
    context_.problems.clear();
    // A conversion kept from an earlier case would be reused, and neither its memory nor its PDF
    // would be measured again.
    context_.epsConversions.clear();
    context_.budget = platform::ReadBudget({.bytes = c.bytes, .conversionSeconds = 120});
    auto read = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(load(stored));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->hasPDFData(), c.converted) << (context_.problems.empty() ? "" : context_.problems.front().what);
    if (c.converted) {
      // Three charges: the unpacked archive, the PDF made from it and the mask drawn from that
      // PDF.
      EXPECT_EQ(context_.budget.bytesLeft(),
                c.bytes - length - read->getPDFData()->size() - read->idImageMask().bytes.size());
    } else {
      // Stops before front() is called on an empty list.
      ASSERT_FALSE(context_.problems.empty());
      EXPECT_NE(context_.problems.front().what.find("could not be turned into PDF"), std::string::npos)
          << context_.problems.front().what;
    }
  }
}

TEST_F(FullColorImage, ColoursCannotBeChangedAndCopiesAreNewGraphics)
{
  auto graphic = rgba();
  // The setters may be called on a picture but have no effect: its colours come from its samples,
  // so no fill or stroke colour is kept and it does not become a guideline.
  graphic->setFill(platform::Color::black());
  graphic->setStrokeColor(platform::Color::black());
  graphic->setIsGuideline(true);
  EXPECT_FALSE(graphic->pvFillColor());
  EXPECT_FALSE(graphic->pvStrokeColor());
  EXPECT_FALSE(graphic->isGuideline());
  EXPECT_FALSE(graphic->canChangeColor());

  graphic->xformMe(platform::AffineTransform::scaling(3, 2), kXformScale);
  graphic->setAlpha(0.25);
  auto copy = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(graphic->copyMe());
  ASSERT_TRUE(copy);
  // The copy takes a serial number of its own, while transform, box, alpha and image are carried
  // over.
  EXPECT_NE(copy->fillSerialNum(), graphic->fillSerialNum());
  EXPECT_EQ(copy->xform(), graphic->xform());
  // The 2 × 1 picture scaled by (3, 2) is 6 × 2; both pixels have enough alpha to count towards
  // the box.
  EXPECT_EQ(copy->bbox(), platform::Rect(0, 0, 6, 2));
  EXPECT_EQ(copy->alpha(), 0.25);
  EXPECT_EQ(archiveImage(copy->image()), archiveImage(graphic->image()));
}

// A move carries the box along instead of drawing the picture again: the
// box must be the one a rendering at the new place finds, whichever pixels of
// the picture are painted and however it was transformed before.
TEST_F(FullColorImage, AMovedPictureHasTheBoxARenderingThereFinds)
{
  struct Case {
    const char* name;
    Image image;
    // Applied before the move, so the translation itself is not scaled.
    platform::AffineTransform before;
  };
  const Case cases[] = {
      {"opaque", imageOfSamples(4, 2, ColorSpace::deviceRGB(), false, Bytes(24, 90)), {}},
      {"transparent margin",
       imageOfSamples(3, 1, ColorSpace::genericRGB(), true, {0, 0, 0, 0, 9, 9, 9, 255, 0, 0, 0, 0}),
       {}},
      {"faint edge, scaled", imageOfSamples(2, 1, ColorSpace::genericRGB(), true, {9, 9, 9, 60, 9, 9, 9, 255}),
       platform::AffineTransform::scaling(1.5, 2.25)},
  };
  // Fractions of a point, so a box rounded to whole pixels during the move would not match.
  const platform::Point to{12.25, -7.5};
  // Boxes carried along and boxes rendered anew differ by rounding at most, hence the tolerance of
  // 1e-9 instead of exact equality.
  const auto expectNear = [](const platform::Rect& a, const platform::Rect& b, const char* how) {
    EXPECT_NEAR(a.minX(), b.minX(), 1e-9) << how;
    EXPECT_NEAR(a.minY(), b.minY(), 1e-9) << how;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << how;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << how;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto moved = placed(c.image);
    moved->xformMe(c.before, kXformScale);
    moved->xformMe(platform::AffineTransform::translation(to.x, to.y), kXformMove);
    auto placedThere = placed(c.image);
    placedThere->xformMe(c.before, kXformScale);
    // The second way to move a picture, which sets the translation outright; it starts from none
    // here, so both ways must end at the same place.
    placedThere->setTranslationIgnoringClips(to);
    auto rendered = placed(c.image);
    // Takes over the finished transform and then measures by rendering, which gives the reference
    // for both moves.
    rendered->setXform(moved->xform());
    rendered->resetBounds();
    // Two empty boxes would agree and prove nothing.
    ASSERT_FALSE(platform::isEmptyRect(rendered->bbox()));
    expectNear(moved->bbox(), rendered->bbox(), "xformMe");
    expectNear(placedThere->bbox(), rendered->bbox(), "setTranslationIgnoringClips");
  }
}

// A picture without alpha is measured and masked without drawing its
// pixels: box and mask must be those of the same picture drawn with an
// opaque alpha channel, at any placement and the highest quality.
TEST_F(FullColorImage, APictureWithoutAlphaHasTheBoxAndMaskOfItsOpaqueDrawing)
{
  // Set before the pictures are made, so the boxes and masks of both are found at this quality.
  hub_.hub().setRenderingQuality(3);
  Bytes rgb;
  Bytes rgba;
  for (int i = 0; i < 5 * 3; ++i) {
    // Fifteen different values, the largest 14 × 17 = 238, so none overflows the byte.
    const auto v = static_cast<std::uint8_t>(i * 17);
    rgb.insert(rgb.end(), {v, 0, 255});
    rgba.insert(rgba.end(), {v, 0, 255, 255});
  }
  auto opaque = placed(imageOfSamples(5, 3, ColorSpace::deviceRGB(), false, rgb));
  // The same colours with alpha 255 throughout: the alpha channel alone sends this one through the
  // drawing.
  auto drawn = placed(imageOfSamples(5, 3, ColorSpace::deviceRGB(), true, rgba));
  EXPECT_EQ(opaque->idImageMask().bytes, drawn->idImageMask().bytes);
  const platform::AffineTransform placements[] = {
      {},
      platform::AffineTransform::scaling(1.37, 2.6),
      platform::AffineTransform::rotationByDegrees(30),
  };
  for (const platform::AffineTransform& placement : placements) {
    // Both get the same placement, and each box is then measured again. The turn by 30 degrees
    // matters most, since there the box no longer follows the picture's edges.
    opaque->setXform(placement);
    drawn->setXform(placement);
    opaque->resetBounds();
    drawn->resetBounds();
    // Compared exactly, because the shortcut must give the very box that drawing gives. The
    // printed m11 names the placement: 1, 1.37 or about 0.866.
    EXPECT_EQ(opaque->bbox(), drawn->bbox()) << placement.transformStruct().m11;
  }
}
