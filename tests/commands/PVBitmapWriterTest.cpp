// The one-bitmap writer (the io layer, which this program links): pixel
// size and resolution, the formats' properties as ImageMagick and giflib's
// tools read them, straight alpha at soft edges, and failures that answer
// NO with a reason, write nothing and leave an earlier file as it was.
#include "CommandFixtures.h"
#include "support/CommandOutput.h"

#include "io/export/PVBitmapWriter.h"
#include "io/export/PVExportWriters.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/images/ImageDecoder.h"
#include "platform/system/FileBytes.h"
#include "platform/system/TemporaryFolder.h"

#include <cstdio>
#include <filesystem>
#include <regex>

namespace pellmark::testing {
namespace {

using platform::ColorSpace;
using platform::ColorSpacePtr;
using platform::Rect;

// The samples ImageMagick reads at one pixel, as "r,g,b,a" in 0 to 255.
std::string pixelAt(const std::string& path, int x, int y)
{
  // The position is pasted in once per channel. Adding 0.5 before int rounds to nearest, so a
  // sample of 0.5 reads as 128, and -alpha on gives files without alpha an opaque fourth sample.
  return testsupport::commandOutput("convert " + path + " -alpha on -depth 8 -format '%[fx:int(255*u.p{" +
                                    std::to_string(x) + "," + std::to_string(y) + "}.r+0.5)],%[fx:int(255*u.p{" +
                                    std::to_string(x) + "," + std::to_string(y) + "}.g+0.5)],%[fx:int(255*u.p{" +
                                    std::to_string(x) + "," + std::to_string(y) + "}.b+0.5)],%[fx:int(255*u.p{" +
                                    std::to_string(x) + "," + std::to_string(y) + "}.a+0.5)]' info:");
}

// Collects each run of digits in order, so comma and space separated output both work. Output
// without digits gives an empty vector, which is why sizes are asserted before samples are
// indexed. Signs and decimal points are dropped: "12.5" would come back as 12 and 5.
std::vector<int> samplesOf(const std::string& text)
{
  std::vector<int> samples;
  const std::regex number(R"(\d+)");
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
    samples.push_back(std::stoi(it->str()));
  return samples;
}

// Gives each test its own temporary folder and a short way to write the fixture's canvas to a file
// in it. The tests then read the file with outside tools or byte by byte, so the writer is not
// checked against a reader of its own.
class BitmapWriterTest : public CommandTest {
public:
  void SetUp() override
  {
    CommandTest::SetUp();
    folder = platform::TemporaryFolder::create("bitmap-writer-test");
    ASSERT_TRUE(folder);
  }

  std::string pathOf(const std::string& name) const { return folder->path() + "/" + name; }

  // Each case names only the settings that it wants to state over these defaults. Designated
  // initialisers must follow the order of declaration, so moving a member means reordering the
  // cases too.
  struct Options {
    std::uint64_t type = PVBitmapWriter::kPNG;
    std::int64_t resolution = 72;
    double quality = 1;
    bool dither = false;
    bool interlace = false;
    bool background = true;
    ColorSpacePtr space = ColorSpace::genericRGB();
  };
  platform::Result<void> write(const std::string& path, const Rect& area, const Options& o)
  {
    PVBitmapWriter writer(*canvas, o.type, area, o.resolution, o.quality, o.dither, o.interlace, true, o.background,
                          false, path, o.space);
    return writer.writeBitmap();
  }

  std::optional<platform::TemporaryFolder> folder;
};

TEST_F(BitmapWriterTest, PixelSizeResolutionInterlaceAndQualityAsImageMagickReadsThem)
{
  box(0, {10, 10, 50, 30});
  // Pixel sizes are points times resolution over 72, rounded to nearest: 100 points at 300 dpi are
  // 416.67, hence 417, while 50 points are 208.33, hence 208. At 150 dpi the same area gives 208
  // by 104.
  const struct {
    const char* name;
    Options options;
    const char* identified;  // width, height, dots per inch, interlace
    const char* jpegQuality;
  } cases[] = {
      {"interlaced.png", {.resolution = 300, .interlace = true}, "417 208 300 300 PNG", nullptr},
      {"plain.png", {.resolution = 300}, "417 208 300 300 None", nullptr},
      // The export frame divides the quality setting by 12: 6 is 0.5.
      {"half.jpg", {.type = PVBitmapWriter::kJPEG, .resolution = 300, .quality = 0.5}, "417 208 300 300 None", "50"},
      {"best.jpg", {.type = PVBitmapWriter::kJPEG, .resolution = 150, .quality = 1}, "208 104 150 150 None", "100"},
      // GIF records no resolution (the export frame gives it 72 dpi).
      {"plain.gif", {.type = PVBitmapWriter::kGIF}, "100 50 0 0 None", nullptr},
      {"plain.bmp", {.type = PVBitmapWriter::kBMP}, "100 50 72 72 None", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = pathOf(c.name);
    ASSERT_TRUE(write(path, {0, 0, 100, 50}, c.options));
    // BMP's 2,835 pixels a metre are 72.01 dots per inch.
    EXPECT_EQ(testsupport::commandOutput("identify -units PixelsPerInch -format '%w %h %[fx:int(resolution.x+0.5)] "
                                         "%[fx:int(resolution.y+0.5)] %[interlace]' " +
                                         path),
              c.identified);
    if (c.jpegQuality) {
      EXPECT_EQ(testsupport::commandOutput("identify -format '%Q' " + path), c.jpegQuality);
    }
  }
}

TEST_F(BitmapWriterTest, TheFileCarriesTheExportSpacesProfileAndModel)
{
  box(0, {10, 10, 50, 30});
  const struct {
    const char* name;
    Options options;
    const char* colorspace;
  } cases[] = {
      {"rgb.png", {}, "sRGB"},
      {"gray.png", {.space = ColorSpace::genericGray()}, "Gray"},
      {"rgb.jpg", {.type = PVBitmapWriter::kJPEG}, "sRGB"},
      {"gray.jpg", {.type = PVBitmapWriter::kJPEG, .space = ColorSpace::genericGray()}, "Gray"},
      {"cmyk.jpg", {.type = PVBitmapWriter::kJPEG, .space = ColorSpace::genericCMYK()}, "CMYK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = pathOf(c.name);
    ASSERT_TRUE(write(path, {0, 0, 72, 72}, c.options));
    EXPECT_EQ(testsupport::commandOutput("identify -format '%[colorspace]' " + path), c.colorspace);
    const std::string profilePath = pathOf("profile.icc");
    // Writing to an .icc name makes convert extract the embedded profile, and it fails when there
    // is none. The echo turns its exit status into text that can be compared.
    ASSERT_EQ(testsupport::commandOutput("convert " + path + " " + profilePath + " && echo ok"), "ok\n");
    const auto extracted = platform::readFileBytes(profilePath, 1 << 20);
    ASSERT_TRUE(extracted) << extracted.error();
    EXPECT_EQ(*extracted, c.options.space->iccProfileData());
  }
}

// A square whose left edge falls on the middle of a pixel: that pixel is
// half covered. Straight alpha keeps the square's colour there; colour
// written multiplied by the alpha would come out half as bright. GIF makes
// the pixel transparent or opaque, and opaque in the square's colour.
TEST_F(BitmapWriterTest, WithoutBackgroundSoftEdgesKeepTheirStraightColour)
{
  // At 72 dpi a pixel is one point wide. The square runs from x 10.5 to 50.5, so pixel 10 is half
  // covered, pixel 30 lies inside and pixel 5 outside, which are the three read below.
  const auto square = box(0, {10.5, 0, 40, 72});
  square->setFill(platform::Color::deviceRGB(0.8, 0.6, 0.2, 1));
  const struct {
    const char* name;
    Options options;
  } cases[] = {
      {"alpha.png", {.background = false}},
      {"gray-alpha.png", {.background = false, .space = ColorSpace::genericGray()}},
      {"alpha.gif", {.type = PVBitmapWriter::kGIF, .background = false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = pathOf(c.name);
    ASSERT_TRUE(write(path, {0, 0, 72, 72}, c.options));
    EXPECT_EQ(testsupport::commandOutput("identify -format '%A' " + path), "True");
    if (c.options.type == PVBitmapWriter::kGIF) {
      EXPECT_NE(testsupport::commandOutput("giftext " + path).find("Transparency on: yes"), std::string::npos);
    }
    const std::vector<int> inside = samplesOf(pixelAt(path, 30, 36));
    const std::vector<int> edge = samplesOf(pixelAt(path, 10, 36));
    const std::vector<int> outside = samplesOf(pixelAt(path, 5, 36));
    ASSERT_EQ(inside.size(), 4u);
    ASSERT_EQ(edge.size(), 4u);
    ASSERT_EQ(outside.size(), 4u);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(outside[3], 0);
    // Half coverage is 127.5 of 255, so 128 give or take 2; GIF has no values between and must
    // land on one end.
    if (c.options.type == PVBitmapWriter::kGIF)
      EXPECT_TRUE(edge[3] == 0 || edge[3] == 255) << edge[3];
    else
      EXPECT_NEAR(edge[3], 128, 2);
    if (edge[3] == 0)
      continue;
    // Compared with the inside pixel and not with the fill's numbers, so that colour conversion on
    // the way to the file does not matter. An inside sample of 200 written multiplied by alpha
    // would be about 100 at the edge, far beyond the tolerance of 1.
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(edge[channel], inside[channel], 1) << "channel " << channel;
  }
}

// Half-transparent paint over the whole area: dithered, about half the
// pixels are transparent and the rest opaque; otherwise all fall on one
// side of the threshold.
TEST_F(BitmapWriterTest, GIFTransparencyIsDitheredOnlyWhenAsked)
{
  const auto square = box(0, {0, 0, 72, 72});
  square->setFill(platform::Color::deviceRGB(0.1, 0.3, 0.9, 0.5));
  for (const bool dither : {true, false}) {
    SCOPED_TRACE(dither ? "dithered" : "threshold");
    const std::string path = pathOf(dither ? "dithered.gif" : "threshold.gif");
    ASSERT_TRUE(write(path, {0, 0, 72, 72}, {.type = PVBitmapWriter::kGIF, .dither = dither, .background = false}));
    // A GIF without a transparent pixel has no transparent index.
    const bool transparentIndex =
        testsupport::commandOutput("giftext " + path).find("Transparency on: yes") != std::string::npos;
    // The mean of alpha is the share of opaque pixels, as GIF alpha is 0 or 1. Without a
    // transparent index the file is wholly opaque, so the share is 1 without asking.
    const double share =
        transparentIndex ? std::stod(testsupport::commandOutput("identify -format '%[fx:mean.a]' " + path)) : 1;
    if (dither) {
      EXPECT_TRUE(transparentIndex);
      EXPECT_GE(share, 0.4);
      EXPECT_LE(share, 0.6);
    } else {
      // Exact comparison works because a mean over equal zeros or ones is itself 0 or 1. Either
      // end is accepted, since the test does not fix which side of the threshold 0.5 falls on.
      EXPECT_TRUE(share == 0 || share == 1) << share;
    }
  }
}

TEST_F(BitmapWriterTest, FormatsWithoutAlphaAlwaysDrawTheBackground)
{
  box(0, {10, 10, 20, 20});
  const struct {
    const char* name;
    Options options;
  } cases[] = {
      {"opaque.jpg", {.type = PVBitmapWriter::kJPEG, .background = false}},
      {"opaque.bmp", {.type = PVBitmapWriter::kBMP, .background = false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = pathOf(c.name);
    ASSERT_TRUE(write(path, {0, 0, 72, 72}, c.options));
    EXPECT_EQ(testsupport::commandOutput("identify -format '%A' " + path), "False");
    // Column 60 is well clear of the box, which ends at x 30, so this is bare background. The
    // fourth 255 comes from -alpha on in pixelAt, as these files hold no alpha.
    EXPECT_EQ(samplesOf(pixelAt(path, 60, 10)), (std::vector<int>{255, 255, 255, 255})) << "white paper";
  }
}

// Common readers take Adobe-marked CMYK JPEG as holding inverted samples;
// the start-up probe finds out whether they do, and the writer inverts the
// ink when it says so.
TEST_F(BitmapWriterTest, CMYKJPEGInkIsInvertedExactlyWhenTheProbeSaysSo)
{
  const auto square = box(0, {0, 0, 72, 72});
  // Full cyan and no other ink: inverted, it becomes no cyan with full magenta, yellow and black,
  // so the two outcomes cannot be mistaken for each other.
  square->setFill(*platform::Color::fromComponents(ColorSpace::genericCMYK(), {1, 0, 0, 0, 1}));
  PVSettingsHub& settings = PVSettingsHub::shared();
  // The hub is shared, so the value found here is kept and put back at the end for the tests that
  // follow.
  const bool probed = settings.invertCMYKJpegsBeforeWriting();
  const Options cmyk{.type = PVBitmapWriter::kJPEG, .space = ColorSpace::genericCMYK()};

  settings.setInvertCMYKJpegsBeforeWriting(true);
  const std::string inverted = pathOf("inverted.jpg");
  ASSERT_TRUE(write(inverted, {0, 0, 72, 72}, cmyk));
  EXPECT_EQ(testsupport::commandOutput("identify -format '%[colorspace]' " + inverted), "CMYK");
  // Cyan turns into little red and much green and blue. The limits are wide because the exact
  // numbers depend on the colour conversion; black or white would still fail them.
  const std::vector<int> rgb =
      samplesOf(testsupport::commandOutput("convert " + inverted +
                                           " -colorspace sRGB -depth 8 -format '%[fx:int(255*p{36,36}.r)] "
                                           "%[fx:int(255*p{36,36}.g)] %[fx:int(255*p{36,36}.b)]' info:"));
  ASSERT_EQ(rgb.size(), 3u);
  EXPECT_LE(rgb[0], 40);
  EXPECT_GE(rgb[1], 150);
  EXPECT_GE(rgb[2], 150);

  // As rendered: full cyan ink is 255, which such readers take as none.
  settings.setInvertCMYKJpegsBeforeWriting(false);
  const std::string asRendered = pathOf("as-rendered.jpg");
  ASSERT_TRUE(write(asRendered, {0, 0, 72, 72}, cmyk));
  EXPECT_EQ(testsupport::commandOutput("identify -format '%[fx:int(100*p{36,36}.c+0.5)]' " + asRendered), "0");
  EXPECT_EQ(testsupport::commandOutput("identify -format '%[fx:int(100*p{36,36}.c+0.5)]' " + inverted), "100");
  settings.setInvertCMYKJpegsBeforeWriting(probed);
}

// BITMAPINFOHEADER, 24 bits a pixel, BI_RGB, and a positive height: rows
// bottom-up, so that the area's top row comes out first in a reader.
TEST_F(BitmapWriterTest, BMPIsTwentyFourBitWithItsRowsBottomUp)
{
  // y grows upwards in the canvas, so a one-point strip at y 71 is the top row of a 72-point area
  // and must come out as row 0 in a reader.
  const auto topRow = box(0, {0, 71, 72, 1});
  topRow->setFill(platform::Color::deviceRGB(1, 0, 0, 1));
  const std::string path = pathOf("rows.bmp");
  ASSERT_TRUE(write(path, {0, 0, 72, 72}, {.type = PVBitmapWriter::kBMP}));
  const auto bytes = platform::readFileBytes(path, 1 << 20);
  ASSERT_TRUE(bytes) << bytes.error();
  // 54 is the 14-byte file header plus the 40-byte information header; 72 pixels of 3 bytes make
  // the 216.
  ASSERT_EQ(bytes->size(), 54u + 72u * 216u) << "rows of 216 bytes need no padding";
  // Reads from the last byte down, since the low byte is stored first: 2835 is stored as 19, 11,
  // 0, 0 and comes out as 11 * 256 + 19.
  auto littleEndian = [&](std::size_t at, int count) {
    long value = 0;
    for (int i = count - 1; i >= 0; --i)
      value = value * 256 + (*bytes)[at + static_cast<std::size_t>(i)];
    return value;
  };
  // Offsets count from the start of the file, so the information header begins at 14 and its
  // height field, 8 bytes in, is at 22.
  EXPECT_EQ(littleEndian(14, 4), 40) << "BITMAPINFOHEADER";
  EXPECT_EQ(littleEndian(22, 4), 72) << "positive height: bottom-up";
  EXPECT_EQ(littleEndian(28, 2), 24);
  EXPECT_EQ(littleEndian(30, 4), 0) << "BI_RGB";
  // An inch is 0.0254 metres, and 72 / 0.0254 is 2834.6, which rounds to 2835.
  EXPECT_EQ(littleEndian(38, 4), 2835) << "72 dpi in pixels a metre";
  EXPECT_EQ(testsupport::commandOutput("identify -format '%[channels] %z' " + path), "srgb 8");
  EXPECT_EQ(samplesOf(pixelAt(path, 36, 0)), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(samplesOf(pixelAt(path, 36, 71)), (std::vector<int>{255, 255, 255, 255}));

  // 3 pixels make 9 bytes a row, padded to 12.
  const std::string odd = pathOf("odd.bmp");
  ASSERT_TRUE(write(odd, {0, 0, 3, 2}, {.type = PVBitmapWriter::kBMP}));
  EXPECT_EQ(platform::readFileBytes(odd, 1 << 10).valueOr({}).size(), 54u + 2u * 12u);
  EXPECT_EQ(testsupport::commandOutput("identify -format '%w %h' " + odd), "3 2");
}

TEST_F(BitmapWriterTest, FailuresAnswerNoWithTheReasonAndWriteNothing)
{
  box(0, {10, 10, 50, 30});
  const std::uint64_t quality = PVSettingsHub::shared().renderingQuality();
  const std::string earlier = pathOf("earlier.png");
  const std::vector<std::uint8_t> earlierBytes{'k', 'e', 'e', 'p'};
  ASSERT_TRUE(platform::writeFileAtomically(earlier, earlierBytes));

  // In the size cases, 72 * 400 points at 100 dpi are 40,000 pixels wide but 100 high, so the side
  // is too long while the area is small. 72 * 30 points at 800 dpi are 24,000 pixels each way, 576
  // million in all. 72 * 700 points at 100 dpi are 70,000 pixels. A tenth of a point at 72 dpi is
  // a tenth of a pixel.
  const struct {
    const char* what;
    Rect area;
    Options options;
    std::string path;
    const char* reason;
  } cases[] = {
      {"resolution 0", {0, 0, 72, 72}, {.resolution = 0}, earlier, "resolution"},
      {"a resolution below 0", {0, 0, 72, 72}, {.resolution = -300}, earlier, "resolution"},
      {"less than a pixel", {0, 0, 0.1, 72}, {}, earlier, "less than a pixel"},
      {"a side beyond the renderer", {0, 0, 72 * 400, 72}, {.resolution = 100}, earlier, PVBitmapWriter::kTooLarge},
      {"over 512 megapixels", {0, 0, 72 * 30, 72 * 30}, {.resolution = 800}, earlier, PVBitmapWriter::kTooLarge},
      {"a missing folder", {0, 0, 72, 72}, {}, pathOf("missing/out.png"), "missing/out.png"},
      {"a JPEG side over 65,500 pixels", {0, 0, 72 * 700, 72}, {.type = PVBitmapWriter::kJPEG, .resolution = 100},
       earlier, PVBitmapWriter::kTooLarge},
      {"CMYK as PNG", {0, 0, 72, 72}, {.space = ColorSpace::genericCMYK()}, earlier, "colour model"},
      {"grey as GIF", {0, 0, 72, 72}, {.type = PVBitmapWriter::kGIF, .space = ColorSpace::genericGray()}, earlier,
       "colour model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto written = write(c.path, c.area, c.options);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find(c.reason), std::string::npos) << written.error();
    EXPECT_EQ(platform::readFileBytes(earlier, 16).valueOr({}), earlierBytes) << "the earlier file stays";
    // Counts the folder's entries; the earlier file is the one. A temporary file left behind by a
    // failed write would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder->path()), {}), 1) << "no other file";
    // These three live outside the writer, so a failure that left one of them changed would affect
    // later drawing.
    EXPECT_FALSE(PVDrawingContext::drawingToBitmap()) << "switches reset";
    EXPECT_EQ(PVSettingsHub::shared().renderingQuality(), quality);
    EXPECT_TRUE(canvas->drawByCompositingAllowed());
  }
}

TEST_F(BitmapWriterTest, TheExportFrameWritesEachBitmapFormatThroughTheWriter)
{
  box(0, {10, 10, 50, 30});
  // The format picks the writer, while the number goes into the job separately, so both columns
  // have to name the same kind of file.
  const struct {
    PVExportFormat format;
    int bitmapType;
    const char* name;
    const char* identified;
  } cases[] = {
      {PVExportFormat::PNG, 4, "job.png", "PNG 144 144"},
      {PVExportFormat::JPEG, 3, "job.jpg", "JPEG 144 144"},
      {PVExportFormat::GIF, 2, "job.gif", "GIF 144 144"},
      {PVExportFormat::BMP, 1, "job.bmp", "BMP3 144 144"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PVExportJob job;
    job.canvas = canvas;
    job.path = pathOf(c.name);
    job.bitmapType = c.bitmapType;
    job.exportRect = {0, 0, 72, 72};
    // 72 points at 144 dpi are 144 pixels, so a job whose resolution was ignored would give 72.
    job.resolution = 144;
    job.colorSpace = ColorSpace::genericRGB();
    const PVExportWriters::Writer& writer = PVExportWriters::writerFor(c.format);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer(job));
    EXPECT_EQ(testsupport::commandOutput("identify -format '%m %w %h' " + job.path), c.identified);
  }
}

}  // namespace
}  // namespace pellmark::testing
