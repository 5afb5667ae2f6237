/*
 * Checks a stencil graphic that paints one colour through a mask: building the mask from images or
 * raw bytes, deriving the 1-bit picking mask, drawing, PostScript and storage. A mask byte is
 * inverse coverage, so 0 paints fully and 255 not at all. The Stencil fixture supplies a small
 * skewed stencil that the storage tests write to a property list, edit and load again. Loads
 * report into the shared context_, so a test that loads repeatedly has to clear its problems in
 * between. PostScript calls within one test share the counters in psContext_, so later objects get
 * higher numbers.
 */
#include "graphics/kinds/PVOneColorBitmapGraphic.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/kinds/BitmapMasks.h"

#include "geometry/KeyedArchiving.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <algorithm>
#include <cstdio>

using platform::Color;
using platform::ColorSpace;

namespace {

// Its red and green channels differ, which lets the read-budget test tell this colour from a grey
// placeholder by comparing two channels.
const Color kRed = Color::deviceRGB(1, 0, 0);

class Stencil : public BitmapGraphicTest {
protected:
  // Two pixels a row, two rows: bytes 0, 250 / 251, 255.
  std::shared_ptr<PVOneColorBitmapGraphic> stencil(bool nonColorway = true, const Color& color = kRed)
  {
    // Two one-byte pixels over two rows use up all four bytes, so there is no row padding. 250 and
    // 251 sit on either side of the picking mask's threshold.
    auto graphic = PVOneColorBitmapGraphic::withMaskBytes(Bytes{0, 250, 251, 255}, 2, 2, 2, color, nonColorway);
    EXPECT_TRUE(graphic);
    // Six different numbers, so that a swapped or dropped entry shows in the stored transform and
    // in the PostScript matrix.
    graphic->setXform(platform::AffineTransform(platform::TransformStruct{2, 0.5, -0.25, 3, 10, 20}));
    // Done after the transform is set, because the box has to cover the stencil as placed, and
    // later tests compare that box.
    graphic->resetBounds();
    return graphic;
  }

  // A valid stored stencil to damage.
  platform::PlistDictionary storedStencil() { return stencil()->propertyListRepresentation(context_); }
};

}  // namespace

TEST_F(Stencil, LuminanceOfEachPixelGivesItsMaskByte)
{
  // red, black at half alpha, transparent blue, white, black, all opaque but the two
  const Bytes rgba = {255, 0, 0, 255, 0, 0, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255, 0, 0, 0, 255};
  // Red gives 0.2126 × 255, about 54. Missing alpha counts as white, so black at alpha 128 gives
  // 255 - 128 = 127, and the transparent blue gives 255 whatever its colour.
  auto graphic = PVOneColorBitmapGraphic::withImage(imageOfSamples(5, 1, ColorSpace::deviceRGB(), true, rgba),
                                                    kRed, true);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->imageMask().bytes, (Bytes{54, 127, 255, 255, 0}));
  EXPECT_EQ(graphic->bytesPerRow(), 5);

  const Bytes grey = {0, 77, 255};
  // Grey samples without alpha already are luminances, so they must pass through unchanged: 77
  // stays 77.
  auto fromGrey = PVOneColorBitmapGraphic::withImage(imageOfSamples(3, 1, ColorSpace::deviceGray(), false, grey),
                                                     kRed, true);
  ASSERT_TRUE(fromGrey);
  EXPECT_EQ(fromGrey->imageMask().bytes, grey);
}

TEST_F(Stencil, CMYKImagesAreReadAsPaperAndInkNotAsRGB)
{
  // No ink, then full black ink.
  const Bytes cmyk = {0, 0, 0, 0, 0, 0, 0, 255};
  auto graphic = PVOneColorBitmapGraphic::withImage(imageOfSamples(2, 1, ColorSpace::genericCMYK(), false, cmyk),
                                                    kRed, true);
  ASSERT_TRUE(graphic);
  // Zero ink is white paper, while the same zeros taken as RGB would be black. The limits are
  // loose because the exact bytes depend on the colour conversion.
  EXPECT_GE(graphic->imageMask().bytes[0], 250);
  EXPECT_LE(graphic->imageMask().bytes[1], 70);
}

TEST_F(Stencil, PickingMaskPaintsUpTo250AndCoversThePointSize)
{
  auto graphic = stencil();
  // Two pixels need two bits, padded to a whole byte per row. In the second row both top bits are
  // set, and binary 11000000 is 0xC0.
  EXPECT_EQ(graphic->idBytesPerRow(), 1);
  // 0 and 250 painted (bits 0), 251 and 255 masked (bits 1), high bit first.
  EXPECT_EQ(graphic->idImageMask().bytes, (Bytes{0x00, 0xC0}));

  // An image of 4 by 2 pixels placed at 8 by 1 points.
  platform::Image image = imageOfSamples(4, 2, ColorSpace::deviceGray(), false, Bytes(8, 0));
  // Changes the size in points but not the pixels, so the expected scale is 8 / 4 = 2 across and 1
  // / 2 = 0.5 down.
  image.setSize({8, 1});
  auto placed = PVOneColorBitmapGraphic::withImage(image, kRed, true);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->xform().transformStruct(), (platform::TransformStruct{2, 0, 0, 0.5, 0, 0}));
  EXPECT_EQ(placed->bbox(), platform::Rect(0, 0, 8, 1));
}

TEST(BitmapMasks, SizesFromFilesAreCheckedBeforeUse)
{
  constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t width, height, bytesPerRow;
    int bits;
    std::optional<std::size_t> length;
  };
  // Rows may be longer than their pixels need: 3 rows of 6 bytes give 18. At 1 bit, 10 pixels need
  // 2 bytes, so 2 rows give 4 and a one-byte row is refused. 2^20 rows of 2^20 bytes make 2^40,
  // which fits 64 bits and is still refused, so overflow is not the only limit.
  const Case cases[] = {
      {4, 3, 4, 8, 12},  {4, 3, 6, 8, 18},           {4, 3, 3, 8, std::nullopt},
      {0, 3, 4, 8, std::nullopt},                     {4, -1, 4, 8, std::nullopt},
      {1 << 20, 1 << 20, 1 << 20, 8, std::nullopt},  {kHuge, 2, kHuge, 8, std::nullopt},
      {2, kHuge, 2, 8, std::nullopt},                 {10, 2, 2, 1, 4},
      {10, 2, 1, 1, std::nullopt},                    {4, 3, 4, 4, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkedMaskLength(c.width, c.height, c.bytesPerRow, c.bits), c.length)
        << c.width << " × " << c.height << ", " << c.bytesPerRow << " bytes, " << c.bits << " bits";
}

TEST_F(Stencil, PropertyListKeepsMaskSizesTransformAndTableColour)
{
  // Passing false ties the fill to a colour table entry. After loading, the test compares the
  // entry itself, not just how the colour looks.
  auto graphic = stencil(false);
  const platform::PlistDictionary dict = graphic->propertyListRepresentation(context_);
  // k046 holds the width, k045 the height and k047 the bytes per row.
  EXPECT_EQ(dict.integer("k046"), 2);
  EXPECT_EQ(dict.integer("k045"), 2);
  EXPECT_EQ(dict.integer("k047"), 2);
  EXPECT_EQ(*dict.string("k012"), PVOneColorBitmapGraphic::kClassName);

  auto read = std::dynamic_pointer_cast<PVOneColorBitmapGraphic>(load(dict));
  ASSERT_TRUE(read) << (context_.problems.empty() ? "" : context_.problems.front().what);
  EXPECT_EQ(read->imageMask().bytes, graphic->imageMask().bytes);
  EXPECT_EQ(read->idImageMask().bytes, graphic->idImageMask().bytes);
  EXPECT_EQ(read->width(), 2);
  EXPECT_EQ(read->height(), 2);
  EXPECT_EQ(read->xform(), graphic->xform());
  EXPECT_EQ(read->bbox(), graphic->bbox());
  EXPECT_EQ(read->pvFillColor()->pvColor(), graphic->pvFillColor()->pvColor());
  EXPECT_TRUE(context_.problems.empty());
}

TEST_F(Stencil, DamagedStoredMasksAreRefusedAndReported)
{
  const platform::PlistData compressed = storedStencil().data("k044") ? *storedStencil().data("k044") : Bytes{};
  // The stored sizes ask for 2 × 2 = 4 bytes. Streams that inflate cleanly to 3 or 5 bytes reach
  // the length check, which the truncated and non-zlib cases do not show.
  const auto compressedOf = [](std::size_t length) { return *platform::compressData(Bytes(length, 7)); };
  using Edit = std::function<void(platform::PlistDictionary&)>;
  const std::pair<const char*, Edit> damages[] = {
      {"truncated mask", [&](auto& d) { d["k044"] = Bytes(compressed.begin(), compressed.begin() + 5); }},
      {"mask one byte short", [&](auto& d) { d["k044"] = compressedOf(3); }},
      {"mask one byte long", [&](auto& d) { d["k044"] = compressedOf(5); }},
      {"mask not zlib", [](auto& d) { d["k044"] = Bytes{1, 2, 3, 4}; }},
      {"no mask", [](auto& d) { d.erase("k044"); }},
      {"huge width", [](auto& d) { d["k046"] = std::int64_t{1} << 40; }},
      {"huge height and row", [](auto& d) {
         // The product is 2^124, which is 0 modulo 2^64, so a wrapped multiplication would look
         // like a small size.
         d["k045"] = std::int64_t{1} << 62;
         d["k047"] = std::int64_t{1} << 62;
       }},
      {"row shorter than width", [](auto& d) { d["k047"] = 1; }},
      {"negative height", [](auto& d) { d["k045"] = -2; }},
      {"no placement", [](auto& d) { d.erase("k028"); }},
  };
  for (const auto& [name, damage] : damages) {
    platform::PlistDictionary dict = storedStencil();
    damage(dict);
    // Cleared after the stencil is written and before it is loaded, so a problem found below
    // belongs to this damage alone.
    context_.problems.clear();
    EXPECT_FALSE(load(dict)) << name;
    EXPECT_FALSE(context_.problems.empty()) << name;
  }
}

TEST_F(Stencil, AMaskPastTheReadBudgetIsKeptUnreadAndSavedAsItCame)
{
  auto graphic = PVOneColorBitmapGraphic::withMaskBytes(Bytes(100, 0), 10, 10, 10, kRed, true);
  ASSERT_TRUE(graphic);
  // Ten pixels at scale 2 cover 20 points, the size of the area drawn below.
  graphic->setXform(platform::AffineTransform::scaling(2, 2));
  graphic->resetBounds();
  const platform::PlistDictionary stored = graphic->propertyListRepresentation(context_);
  // The grey rows and the mask made of them take 200 bytes.
  context_.budget = platform::ReadBudget({.bytes = 199, .conversionSeconds = 60});
  // The budget is one byte short. Unlike a damaged mask, which makes the load answer null, this
  // must still give a graphic and report exactly one problem.
  auto read = std::dynamic_pointer_cast<PVOneColorBitmapGraphic>(load(stored));
  ASSERT_TRUE(read);
  ASSERT_EQ(context_.problems.size(), 1u);
  EXPECT_NE(context_.problems.front().what.find("kept as it was and shown as a placeholder"), std::string::npos);
  // Over the same box, give or take the placeholder's hairline frame.
  EXPECT_NEAR(read->bbox().origin.x, graphic->bbox().origin.x, 1.5);
  EXPECT_NEAR(read->bbox().size.width, graphic->bbox().size.width, 1.5);
  EXPECT_NEAR(read->bbox().size.height, graphic->bbox().size.height, 1.5);
  // The placeholder's grey, not the stencil's red.
  const pixeltest::Pixels pixels = drawn(*read, {20, 20});
  // The point lies inside the 20 by 20 box. Full alpha shows that something was painted there, and
  // equal channels rule out red.
  EXPECT_EQ(pixels.atModel(15, 5)[3], 255);
  EXPECT_EQ(pixels.atModel(15, 5)[0], pixels.atModel(15, 5)[1]);
  EXPECT_EQ(postScript(*read, nullptr).find("imagemask"), std::string::npos);
  // Saved, copied and saved again, the stored mask comes back byte for byte.
  for (const std::shared_ptr<PVGraphic>& kept : {std::shared_ptr<PVGraphic>(read), read->copyMe()}) {
    const platform::PlistDictionary saved = kept->propertyListRepresentation(context_);
    for (const char* key : {"k044", "k045", "k046", "k047"})
      EXPECT_EQ(*saved.value(key), *stored.value(key)) << key;
  }
}

TEST_F(Stencil, CopyKeepsMasksPlacementAndTheVeryTableColour)
{
  // Two table colours that look alike: a look-up by value finds the first.
  const Color green = Color::deviceRGB(0, 1, 0);
  std::shared_ptr<PVColor> first = table_->pvColorForNSColor(kRed);
  // Starts out green to get a table entry of its own; the assertion below confirms that it is not
  // the red one before it is recoloured.
  auto graphic = stencil(false, green);
  std::shared_ptr<PVColor> second = graphic->pvFillColor()->pvColor();
  ASSERT_NE(second, first);
  second->changeNSColor(kRed, second->activeColorway());
  graphic->setBlendMode(3);
  graphic->setAlpha(0.5);
  graphic->addClip(platform::BezierPath::withRect({0, 0, 5, 5}));

  auto copy = std::dynamic_pointer_cast<PVOneColorBitmapGraphic>(graphic->copyMe());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), graphic.get());
  // Compares pointers, so an entry of equal colour does not pass.
  EXPECT_EQ(copy->pvFillColor()->pvColor(), second);
  EXPECT_EQ(copy->imageMask().bytes, graphic->imageMask().bytes);
  EXPECT_EQ(copy->xform(), graphic->xform());
  EXPECT_EQ(copy->blendMode(), 3);
  EXPECT_EQ(copy->alpha(), 0.5);
  ASSERT_TRUE(copy->clips());
  EXPECT_EQ(copy->clips()->size(), 1u);
}

TEST_F(Stencil, AnEmptyFillIsIgnored)
{
  auto graphic = stencil();
  // An optional without a value leaves both the colour and the filled flag alone; it does not
  // clear the fill.
  graphic->setFill(std::optional<Color>());
  EXPECT_EQ(graphic->fillColor(), kRed);
  EXPECT_TRUE(graphic->flags().filled());
}

TEST_F(Stencil, EveryRenderingQualityDraws)
{
  // One pixel of byte 200 (coverage 55/255) over 10 × 10 points: the
  // lowest quality paints it fully through the picking mask.
  auto graphic = PVOneColorBitmapGraphic::withMaskBytes(Bytes{200}, 1, 1, 1, Color::black(), true);
  ASSERT_TRUE(graphic);
  graphic->setXform(platform::AffineTransform::scaling(10, 10));
  graphic->resetBounds();
  // Byte 200 is below the picking threshold of 250, so quality 0 gives full alpha. The other
  // qualities give 255 - 200 = 55.
  const std::pair<std::uint64_t, int> qualities[] = {{0, 255}, {1, 55}, {2, 55}, {3, 55}, {4, 55}};
  for (const auto& [quality, alpha] : qualities) {
    hub_.hub().setRenderingQuality(quality);
    const pixeltest::Pixels pixels = drawn(*graphic, {10, 10});
    EXPECT_NEAR(pixels.atModel(5, 5)[3], alpha, 2) << "quality " << quality;
  }
}

TEST_F(Stencil, PostScriptWritesTheColourInTheDocumentsModelAndTheOneBitMask)
{
  auto graphic = stencil();
  std::string text = postScript(*graphic, ColorSpace::genericRGB());
  EXPECT_NE(text.find("1.000 0.000 0.000 sc\n"), std::string::npos) << text;
  // The matrix maps a unit square, so the first column is multiplied by the width 2 (2 and 0.5
  // become 4 and 1) and the second by the height 2 (-0.25 and 3 become -0.5 and 6). The
  // translation stays.
  EXPECT_NE(text.find("[4.000 1.000 -0.500 6.000 10.000 20.000] concat\n"), std::string::npos);
  // With Decode [ 0 1 ], imagemask paints the 0 bits, which is how the picking mask marks painted
  // pixels, so its bytes go out without inversion.
  EXPECT_NE(text.find("<< /ImageType 1\n/Width 2\n/Height 2\n/ImageMatrix [2 0 0 -2 0 2]\n/DataSource ImageData0\n"
                      "/BitsPerComponent 1\n/Decode [ 0 1 ]\n/Interpolate true\n>> imagemask grestore} bind def\n"
                      "end\ndisplayArray 0 /PROC0 put\n"),
            std::string::npos);
  EXPECT_EQ(postScriptImageData(text, 2), graphic->idImageMask().bytes);
  EXPECT_EQ(psContext_.currentObjectCounter, 1);
  EXPECT_EQ(psContext_.objectIndex, 1);
  EXPECT_EQ(psContext_.imageIndex, 1);
  EXPECT_EQ(progress_.steps, 1);

  auto cmyk = stencil(true, Color::deviceCMYK(0.1, 0.2, 0.3, 0.4));
  text = postScript(*cmyk, ColorSpace::genericCMYK());
  EXPECT_NE(text.find("0.100 0.200 0.300 0.400  sc\n"), std::string::npos) << text;
  // psContext_ was left at image index 1 by the first stencil, so this one refers to ImageData1.
  EXPECT_NE(text.find("ImageData1 0 setfileposition"), std::string::npos);

  // A grey stencil colour is still written, in the document's model.
  auto grey = stencil(true, Color::deviceWhite(0));
  text = postScript(*grey, ColorSpace::genericRGB());
  // Seven is the length of "concat\n", so the search resumes at the start of the colour line that
  // follows the matrix.
  const std::size_t from = text.find("concat\n") + 7;
  const std::string colourLine = text.substr(from, text.find('\n', from) + 1 - from);
  double r = -1, g = -1, b = -1;
  char tail[8] = {};
  // A line with four components would leave a number in tail instead of sc. The width 7 leaves
  // room for the terminating null in the 8 characters.
  ASSERT_EQ(std::sscanf(colourLine.c_str(), "%lf %lf %lf %7s", &r, &g, &b, tail), 4) << colourLine;
  EXPECT_STREQ(tail, "sc");
  EXPECT_LT(std::max({r, g, b}), 0.1) << colourLine;
}
