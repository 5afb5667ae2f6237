// The banded TIFF writer (the io layer, which this program links): the
// file's fields as tiffinfo and tiffdump read them, bands as strips, the
// true pixel width, associated alpha without the background, ink kept in
// CMYK, and failures that answer NO with a reason and leave no file.
#include "CommandFixtures.h"
#include "support/CommandOutput.h"

#include "io/export/PVExportWriters.h"
#include "io/export/PVImageTiler.h"
#include "io/export/PVTIFFWriter.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/images/ImageDecoder.h"
#include "platform/images/TIFFStripFile.h"
#include "platform/system/TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace pellmark::testing {
namespace {

using platform::ColorSpace;
using platform::ColorSpacePtr;
using platform::Rect;

// The number a line "  Name: value" (tiffinfo) gives, or -1.
long tiffinfoNumber(const std::string& info, const std::string& name)
{
  // The name goes into the pattern unescaped, so it must hold no regex metacharacters. The match
  // is the first one in the text, and the captured digits become the number: "Image Width: 600"
  // gives 600.
  const std::regex line(name + R"(:\s*(\d+))");
  std::smatch m;
  return std::regex_search(info, m, line) ? std::stol(m[1]) : -1;
}

// The entry count tiffdump shows for a tag, or -1.
long tiffdumpCount(const std::string& dump, const std::string& tag)
{
  // A dump line reads tag, tag number, type name, type number, then the count just before "<".
  // "StripByteCounts (279) LONG (4) 36<" therefore gives 36, the number of strips and not a
  // strip's size.
  const std::regex line(tag + R"( \(\d+\) \w+ \(\d+\) (\d+)<)");
  std::smatch m;
  return std::regex_search(dump, m, line) ? std::stol(m[1]) : -1;
}

// The inks go in the order cyan, magenta, yellow, black, with the alpha last and fixed at 1.
platform::Color pureInk(double c, double m, double y, double k)
{
  return *platform::Color::fromComponents(ColorSpace::genericCMYK(), {c, m, y, k, 1});
}

// Gives each test a canvas from CommandTest and a fresh temporary folder, so a test may take any
// entry in that folder as something its own writes left behind.
class TIFFWriterTest : public CommandTest {
public:
  // The fatal assertion keeps the test body from running without a folder, which is why the
  // helpers below can dereference the optional without asking.
  void SetUp() override
  {
    CommandTest::SetUp();
    folder = platform::TemporaryFolder::create("tiff-writer-test");
    ASSERT_TRUE(folder);
  }
  // The strip failure switch is static and outlives the test. Clearing it here keeps a test that
  // stopped early on a failed assertion from making the strip writes of later tests fail.
  void TearDown() override
  {
    platform::TIFFStripFile::failStripWritesAfter(std::nullopt);
    CommandTest::TearDown();
  }

  std::string pathOf(const std::string& name) const { return folder->path() + "/" + name; }
  // Lists the direct entries only, subfolders and temporary files included, so an empty answer
  // means nothing at all was left.
  std::vector<std::string> folderEntries() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder->path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Tests name only the options they care about and take the defaults for the rest. Designated
  // initializers must follow the order of declaration here, so moving a field breaks the calls
  // that set several.
  struct Options {
    int resolution = 300;
    bool background = true;
    bool compress = true;
    ColorSpacePtr space = ColorSpace::genericRGB();
  };
  // Builds a new writer for each call, so nothing carries over from one export to the next except
  // what the canvas and the static switches hold.
  platform::Result<void> write(const std::string& path, const Rect& area, const Options& o)
  {
    PVTIFFWriter writer(*canvas, area, o.resolution, true, o.compress, o.background, false, path, o.space);
    return writer.writeTIFF();
  }

  std::optional<platform::TemporaryFolder> folder;
};

TEST_F(TIFFWriterTest, BandsBecomeStripsOfTheRightSize)
{
  // The pixel sizes are points × resolution / 72: 144 points at 300 dpi are 600 pixels, 720 points
  // at 600 dpi are 6000. With 168 rows a strip, 6000 rows need 36 strips, as 35 of them cover only
  // 5880.
  box(0, {10, 10, 50, 30});
  const struct {
    Rect area;
    int resolution;
    long width, height, rowsPerStrip, strips;
  } cases[] = {
      {{0, 0, 144, 72}, 300, 600, 300, 300, 1},
      {{0, 0, 720, 720}, 600, 6000, 6000, 168, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string path = pathOf("bands.tif");
    // Compression is off so that a strip's byte count follows from its rows alone. The background
    // is on by default, which leaves three RGB samples and no alpha.
    ASSERT_TRUE(write(path, c.area, {.resolution = c.resolution, .compress = false}));
    const std::string info = testsupport::commandOutput("tiffinfo " + path);
    EXPECT_EQ(tiffinfoNumber(info, "Image Width"), c.width);
    EXPECT_EQ(tiffinfoNumber(info, "Image Length"), c.height);
    EXPECT_EQ(tiffinfoNumber(info, "Rows/Strip"), c.rowsPerStrip);
    const std::string dump = testsupport::commandOutput("tiffdump " + path);
    EXPECT_EQ(tiffdumpCount(dump, "StripByteCounts"), c.strips);
    // The last strip holds the remaining rows, 3 bytes a pixel.
    const std::string strips = testsupport::commandOutput("tiffinfo -s " + path);
    // Strips are numbered from 0, so the last of 36 is listed as "35: [offset, bytes]". The
    // capture takes the second number, the byte count.
    const std::regex lastStrip(std::to_string(c.strips - 1) + R"(: \[\s*\d+,\s*(\d+)\])");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(strips, m, lastStrip));
    // In the large case the last strip has 6000 - 35 × 168 = 120 rows, so 120 × 6000 × 3 =
    // 2,160,000 bytes. In the small case the only strip is also the last and holds all 300 rows.
    EXPECT_EQ(std::stol(m[1]), (c.height - (c.strips - 1) * c.rowsPerStrip) * c.width * 3);
    // An exit status of 0 shows that libtiff can decode the pixels too, where the checks above
    // read only the fields.
    EXPECT_EQ(std::system(("tiff2rgba " + path + " " + pathOf("decoded.tif") + " 2>/dev/null").c_str()), 0);
  }
}

TEST_F(TIFFWriterTest, FieldsFollowTheModelAndTheOptions)
{
  // The sample count is the colour components of the space, plus one for alpha when there is no
  // background: CMYK gives 5 or 4, RGB 4 or 3, gray 2 or 1. The photometric value depends on the
  // space alone: 5 for separated inks, 2 for RGB, 1 for gray where zero is black.
  box(0, {10, 10, 50, 30});
  const struct {
    ColorSpacePtr space;
    bool background;
    bool compress;
    long samples, photometric;
  } cases[] = {
      {ColorSpace::genericCMYK(), false, true, 5, 5}, {ColorSpace::genericRGB(), false, false, 4, 2},
      {ColorSpace::genericGray(), false, true, 2, 1}, {ColorSpace::genericCMYK(), true, false, 4, 5},
      {ColorSpace::genericRGB(), true, true, 3, 2},   {ColorSpace::genericGray(), true, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space->localizedName() + (c.background ? " with background" : " without"));
    const std::string path = pathOf("fields.tif");
    ASSERT_TRUE(write(path, {0, 0, 72, 36}, {.resolution = 600, .background = c.background,
                                             .compress = c.compress, .space = c.space}));
    const std::string dump = testsupport::commandOutput("tiffdump " + path);
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(dump.find("SamplesPerPixel (277) SHORT (3) 1<" + std::to_string(c.samples) + ">"), std::string::npos);
    EXPECT_NE(dump.find("Photometric (262) SHORT (3) 1<" + std::to_string(c.photometric) + ">"), std::string::npos);
    // ExtraSamples 1 means associated alpha. This lookup wants that value and the next one looks
    // for the field by name; together they also rule out a file with a background that carries the
    // field with some other value.
    EXPECT_EQ(dump.find("ExtraSamples (338) SHORT (3) 1<1>") != std::string::npos, !c.background);
    EXPECT_EQ(dump.find("ExtraSamples") != std::string::npos, !c.background);
    EXPECT_EQ(dump.find("Compression (259) SHORT (3) 1<5>") != std::string::npos, c.compress);
    EXPECT_EQ(dump.find("Compression") != std::string::npos, c.compress) << "no field when not compressing";
    // The count of an ASCII field includes the closing NUL: 14 characters and one more make 15.
    EXPECT_NE(dump.find("Software (305) ASCII (2) 15<Pellmark 1.4.1\\0>"), std::string::npos);
    EXPECT_NE(dump.find("ResolutionUnit (296) SHORT (3) 1<2>"), std::string::npos);

    const std::string identified = testsupport::commandOutput("identify -format '%w %h %x %U %[profile:icc]' " + path);
    // The search starts at index 9, inside the third number of "600 300 600", so the space it
    // finds is the one after that number. The unit and the profile name are cut off and appear
    // only in the failure message.
    EXPECT_EQ(identified.substr(0, identified.find(' ', 9)), "600 300 600") << identified;

    const platform::ImageDecodeResult decoded = platform::decodeImageFile(path);
    ASSERT_TRUE(decoded) << decoded.error();
    const platform::Bitmap& bitmap = *decoded->firstBitmap();
    const std::span<const std::uint8_t> profile = bitmap.profileData();
    // The form of std::equal with both ends compares the lengths as well, so an empty or shortened
    // profile fails.
    EXPECT_TRUE(std::equal(profile.begin(), profile.end(), c.space->iccProfileData().begin(),
                           c.space->iccProfileData().end()))
        << "the ICC field holds the space's profile";
    // The decoder answers in points, so the resolution must survive the round trip: 600 pixels at
    // 600 dpi are 72 points, and 300 are 36.
    EXPECT_EQ(decoded->size(), (platform::Size{72, 36})) << "600 dots per inch";
  }
}

TEST_F(TIFFWriterTest, TheFileIsAsWideAsTheAreaAndShowsNothingBesideIt)
{
  // 601 pixels at 300 dpi, with a graphic just right of the area.
  const double width = 601 * 72.0 / 300;
  // The area is 144.24 points wide and the box starts exactly there. Rounding the width up to a
  // further pixel, or to a wider row, would bring part of the box into the image.
  const auto beside = box(0, {width, 0, 20, 20});
  const std::string path = pathOf("narrow.tif");
  ASSERT_TRUE(write(path, {0, 0, width, 20}, {.background = false}));
  EXPECT_EQ(tiffinfoNumber(testsupport::commandOutput("tiffinfo " + path), "Image Width"), 601);
  const platform::ImageDecodeResult decoded = platform::decodeImageFile(path);
  ASSERT_TRUE(decoded) << decoded.error();
  const platform::Bitmap& bitmap = *decoded->firstBitmap();
  ASSERT_EQ(bitmap.pixelsWide(), 601);
  int drawn = 0;
  // Without a background the image is RGBA and the fourth sample is alpha. Counting the pixels
  // where it isn't zero finds anything drawn, whatever its colour.
  for (int y = 0; y < bitmap.pixelsHigh(); ++y)
    for (int x = 0; x < bitmap.pixelsWide(); ++x)
      drawn += bitmap.row(y)[x * bitmap.samplesPerPixel() + 3] != 0;
  EXPECT_EQ(drawn, 0);
  (void)beside;
}

TEST_F(TIFFWriterTest, ACMYKExportKeepsPureBlackInOneInk)
{
  const auto square = box(0, {0, 0, 72, 72});
  square->setFill(pureInk(0, 0, 0, 1));
  const std::string path = pathOf("black.tif");
  // The square covers the whole area and its edges fall on pixel edges at 72 dpi, so no
  // antialiased pixel mixes in the background. Exact means of 0 then say that no pixel has any
  // cyan, magenta or yellow; a detour through RGB could spread the black over all four inks.
  ASSERT_TRUE(write(path, {0, 0, 72, 72}, {.resolution = 72, .space = ColorSpace::genericCMYK()}));
  const std::string means =
      testsupport::commandOutput("identify -format '%[fx:mean.c] %[fx:mean.m] %[fx:mean.y] %[fx:mean.k]' " + path);
  EXPECT_EQ(means, "0 0 0 1");
}

TEST_F(TIFFWriterTest, RGBAlphaIsWrittenAssociated)
{
  const auto square = box(0, {0, 0, 72, 72});
  square->setFill(platform::Color::deviceRGB(0.4, 0.4, 0.4, 0.5));
  const std::string path = pathOf("half.tif");
  ASSERT_TRUE(write(path, {0, 0, 72, 72}, {.resolution = 72, .background = false}));
  // The reader divides associated colour by alpha: straight samples written
  // as associated would come back twice as light.
  const platform::ImageDecodeResult decoded = platform::decodeImageFile(path);
  ASSERT_TRUE(decoded) << decoded.error();
  // The pixel at (10, 10), four bytes each. 0.4 × 255 is 102, stored as about 51 after multiplying
  // by the alpha of one half. Dividing by alpha doubles a rounding error in the stored value, so
  // colour gets more leeway than alpha.
  const std::uint8_t* pixel = decoded->firstBitmap()->row(10) + 10 * 4;
  EXPECT_NEAR(pixel[0], 102, 6);
  EXPECT_NEAR(pixel[3], 128, 1);
}

TEST_F(TIFFWriterTest, FailuresAnswerNoAndLeaveNoFile)
{
  box(0, {10, 10, 50, 30});
  // Taken before the first export, so that the check after the failed one compares with the value
  // the user would have had.
  const std::uint64_t quality = PVSettingsHub::shared().renderingQuality();
  // Set to a value the export could plainly disturb: a resolution of 0 must be refused before the
  // drawing switches are touched, and the flag must still be on afterwards.
  PVDrawingContext::setSuppressShadows(true);

  const auto zero = write(pathOf("zero.tif"), {0, 0, 72, 72}, {.resolution = 0});
  EXPECT_FALSE(zero);
  EXPECT_TRUE(PVDrawingContext::suppressShadows()) << "switches untouched";
  PVDrawingContext::resetContext();

  // 1,000 pixels a band at 100 dpi: five strips, the third refused.
  platform::TIFFStripFile::failStripWritesAfter(2);
  const auto halfway = write(pathOf("halfway.tif"), {0, 0, 2880, 72 * 50}, {.resolution = 100, .compress = false});
  // Cleared before the checks, so the exports that follow fail for their own reasons and not
  // because of this switch.
  platform::TIFFStripFile::failStripWritesAfter(std::nullopt);
  EXPECT_FALSE(halfway);
  EXPECT_TRUE(folderEntries().empty()) << "no file and no temporary file";
  EXPECT_FALSE(PVDrawingContext::drawingToBitmap()) << "switches reset";
  EXPECT_EQ(PVSettingsHub::shared().renderingQuality(), quality);
  EXPECT_TRUE(canvas->drawByCompositingAllowed());

  // 1e9 points at 600 dpi are about 8.3 billion pixels, more than a 32-bit signed integer holds.
  // The reason must quote that limit, 2147483647.
  const auto huge = write(pathOf("huge.tif"), {0, 0, 1e9, 72}, {.resolution = 600});
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().find("2147483647"), std::string::npos);
  EXPECT_TRUE(folderEntries().empty());

  // The folder "missing" was never created, so the file can't be opened however valid the other
  // arguments are.
  const auto nowhere = write(pathOf("missing/out.tif"), {0, 0, 72, 72}, {});
  ASSERT_FALSE(nowhere);
  EXPECT_NE(nowhere.error().find("missing/out.tif"), std::string::npos) << "the reason names the file";

  // The superuser writes into read-only folders.
  if (::geteuid() != 0) {
    // Mode 0500 lets the owner read and enter the folder but not create entries in it, so neither
    // the file nor a temporary one can appear. The mode goes back to 0700 afterwards so that the
    // folder can be removed.
    const std::string locked = pathOf("locked");
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    EXPECT_FALSE(write(locked + "/out.tif", {0, 0, 72, 72}, {}));
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    ::chmod(locked.c_str(), 0700);
  }
}

TEST_F(TIFFWriterTest, TheTilerPlansBandsWithinTheBudget)
{
  const struct {
    int type;
    int width, height, tilesX, tilesY;
  } cases[] = {
      {PVImageTiler::kHorizontalBands, 6000, 168, 1, 36},
      {PVImageTiler::kVerticalBands, 168, 6000, 36, 1},
  };
  // The same 6000 × 6000 pixels are cut both ways under one budget. Vertical bands are the mirror
  // image of horizontal ones, with 168 columns in place of 168 rows and 36 tiles across.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    PVImageTiler tiler(*canvas);
    ASSERT_TRUE(tiler.setUpTiling(600, true, {0, 0}, {720, 720}, c.type, 0, PVTIFFWriter::kBandBytes, false,
                                  ColorSpace::genericRGB(), platform::RenderingIntent::Default));
    EXPECT_EQ(tiler.tileWidthPixels(), c.width);
    EXPECT_EQ(tiler.tileHeightPixels(), c.height);
    EXPECT_EQ(tiler.numTilesX(), c.tilesX);
    EXPECT_EQ(tiler.numTilesY(), c.tilesY);
  }
  PVImageTiler tiler(*canvas);
  EXPECT_FALSE(tiler.setUpTiling(0, true, {0, 0}, {720, 720}, 0, 0, PVTIFFWriter::kBandBytes, false,
                                 ColorSpace::genericRGB(), platform::RenderingIntent::Default));
  // Here the resolution is valid and the tiling type 2 is what gets refused.
  EXPECT_FALSE(tiler.setUpTiling(72, true, {0, 0}, {720, 720}, 2, 0, PVTIFFWriter::kBandBytes, false,
                                 ColorSpace::genericRGB(), platform::RenderingIntent::Default));
  // 600.0000001 points at 72 dpi is 600 pixels, not 601.
  EXPECT_EQ(PVImageTiler::pixelsOf(600.0000001, 72), 600);
}

// Each band is drawn under a clip at its edges, which cuts the graphics
// across them; put together, the bands must still be the pixels of the
// whole area drawn at once.
TEST_F(TIFFWriterTest, BandsPutTogetherAreTheWholeAreaDrawnAtOnce)
{
  using platform::BezierPath;
  using platform::Color;
  // Each graphic gets the same translucent stroke. Where a band edge cuts it, a row painted twice
  // or left out would change the samples, which an opaque stroke could hide.
  auto add = [&](BezierPath path, bool closed, std::optional<Color> fill) {
    PVPathGraphic::Attributes a;
    a.path = std::move(path);
    a.isClosed = closed;
    a.fillColor = fill;
    a.strokeColor = Color::deviceRGB(0.1, 0.5, 0.3, 0.8);
    a.lineWidth = 2.7;
    layer(0).addGraphic(PVPathGraphic::make(a));
  };
  // The fractional coordinates put the outlines between pixels, so the comparison covers
  // antialiased edges and not just flat areas.
  add(BezierPath::withOvalInRect({3.3, 5.1, 40.7, 51.9}), true, Color::deviceRGB(0.9, 0.2, 0.1));
  add(BezierPath::withOvalInRect({20.4, 30.2, 30.1, 21.7}), true, Color::deviceRGB(0.2, 0.3, 0.9, 0.6));
  BezierPath zigzag;
  zigzag.appendPolygon({{5.2, 60.3}, {30.7, 12.1}, {44.9, 58.6}, {60.1, 9.4}});
  add(zigzag, false, std::nullopt);
  // Past the area's right side as well as across bands.
  add(BezierPath::withOvalInRect({55.3, 20.6, 30.2, 33.8}), true, Color::deviceRGB(0.5, 0.5, 0.1));

  for (const ColorSpacePtr& space : {ColorSpace::genericRGB(), ColorSpace::genericCMYK()}) {
    SCOPED_TRACE(space->model() == platform::ColorSpaceModel::CMYK ? "CMYK" : "RGB");
    // The samples of the 300 × 300 pixel area, the bands one under another.
    auto drawnInBands = [&](std::int64_t budget) {
      PVImageTiler tiler(*canvas);
      EXPECT_TRUE(tiler.setUpTiling(300, true, {0, 0}, {72, 72}, PVImageTiler::kHorizontalBands, 0, budget, false,
                                    space, platform::RenderingIntent::Default));
      std::vector<std::uint8_t> samples;
      // The tiler hands out the bands in order and ends with an empty optional, so appending their
      // rows rebuilds the area from one end to the other.
      while (std::optional<PVImageTiler::Tile> tile = tiler.nextTile()) {
        const platform::Bitmap& band = *tile->image.firstBitmap();
        // Counts only the samples that belong to pixels, so any padding at the end of a row stays
        // out of the comparison.
        const auto rowBytes = static_cast<std::size_t>(band.pixelsWide() * band.samplesPerPixel());
        for (int y = 0; y < band.pixelsHigh(); ++y)
          samples.insert(samples.end(), band.row(y), band.row(y) + rowBytes);
      }
      return samples;
    };
    // The budget that admits 6000 × 168 pixels in one band easily holds these 300 × 300, so this
    // drawing has no inner band edges.
    const std::vector<std::uint8_t> whole = drawnInBands(PVTIFFWriter::kBandBytes);
    // 300 rows in bands of 8 make 38 bands, the last with 4 rows, so a short final band is covered
    // as well.
    const std::vector<std::uint8_t> banded = drawnInBands(300 * 4 * 8);  // bands of 8 rows
    // Must be fatal, since the loop below indexes both buffers by the length of the first.
    ASSERT_EQ(banded.size(), whole.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i)
      differing += whole[i] != banded[i];
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(TIFFWriterTest, TheExportFrameWritesTIFFThroughTheWriter)
{
  box(0, {10, 10, 50, 30});
  // Goes through the format table that the export frame uses, so this fails if TIFF has no writer
  // registered, even when the writer itself works.
  const PVExportWriters::Writer saved = PVExportWriters::writerFor(PVExportFormat::TIFF);
  PVExportJob job;
  job.canvas = canvas;
  job.path = pathOf("job.tif");
  job.exportRect = {0, 0, 72, 72};
  job.resolution = 144;
  job.colorSpace = ColorSpace::genericRGB();
  PVExportWriters::Writer written = saved;
  ASSERT_TRUE(written);
  EXPECT_TRUE(written(job));
  // 72 points at 144 dpi are 144 pixels: the job's resolution reached the writer.
  EXPECT_EQ(tiffinfoNumber(testsupport::commandOutput("tiffinfo " + job.path), "Image Width"), 144);
}

}  // namespace
}  // namespace pellmark::testing
