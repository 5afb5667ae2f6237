// The PDF file writer (the io layer, which this program links): a page for
// each tile with the tile as its media box, refusals answered before any
// file is made, no file left behind when writing fails, the grid exactly
// when the canvas shows it, the same bytes for the same drawing, and the
// switches left as they were found.
#include "CommandFixtures.h"

#include "io/pdf/PVPDFWriter.h"

#include "graphics/display/PVDrawingContext.h"

#include "platform/system/TemporaryFolder.h"

#include "support/PDFFixtures.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace pellmark::testing {
namespace {

using platform::PlistDictionary;
using platform::Rect;

PlistDictionary argsFor(const Rect& area, bool tiled = false, platform::Size tile = {}, double overlap = 0)
{
  return PlistDictionary{{"OriginX", area.minX()},   {"OriginY", area.minY()},    {"Width", area.width()},
                         {"Height", area.height()},  {"TilePrint", tiled},        {"TileWidth", tile.width},
                         {"TileHeight", tile.height}, {"Overlap", overlap},       {"IgnoreRepeat", false},
                         {"UsesProgressPanel", false}};
}

std::vector<std::uint8_t> fileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The media boxes pdfinfo reads, as rectangles.
std::vector<Rect> mediaBoxes(const std::vector<std::uint8_t>& pdf)
{
  const pdffixtures::ToolRun info = pdffixtures::runOnPDF(pdf, "pdfinfo -f 1 -l 9 -box {pdf}");
  std::vector<Rect> boxes;
  const std::regex media(R"(MediaBox: +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+))");
  for (std::sregex_iterator it(info.output.begin(), info.output.end(), media), end; it != end; ++it) {
    const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]);
    boxes.push_back({x0, y0, std::stod((*it)[3]) - x0, std::stod((*it)[4]) - y0});
  }
  return boxes;
}

class PDFWriterTest : public CommandTest {
public:
  void SetUp() override
  {
    CommandTest::SetUp();
    folder = platform::TemporaryFolder::create("pdf-writer-test");
    ASSERT_TRUE(folder);
    box(0, {30, 40, 60, 30});
  }
  void TearDown() override
  {
    grid.setDrawOver(false);
    CommandTest::TearDown();
  }

  std::string pathOf(const std::string& name) const { return folder->path() + "/" + name; }
  platform::Result<void> write(const std::string& path, const PlistDictionary& args)
  {
    return PVPDFWriter::pdfWriter().writePDFToFile(path, *canvas, args);
  }

  std::optional<platform::TemporaryFolder> folder;
};

TEST_F(PDFWriterTest, APageForEachTileWithTheTileAsItsMediaBox)
{
  const std::string single = pathOf("single.pdf");
  ASSERT_TRUE(write(single, argsFor({20, 30, 100, 50})));
  const std::vector<std::uint8_t> one = fileBytes(single);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(one));
  EXPECT_EQ(mediaBoxes(one), (std::vector<Rect>{{20, 30, 100, 50}}));

  const std::string tiled = pathOf("tiled.pdf");
  ASSERT_TRUE(write(tiled, argsFor({0, 0, 200, 100}, true, {80, 80}, 10)));
  const std::vector<std::uint8_t> six = fileBytes(tiled);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(six));
  // Rows from the bottom, each from the left; the last of each row and the
  // second row are cut back to the area.
  EXPECT_EQ(mediaBoxes(six), (std::vector<Rect>{{0, 0, 80, 80},
                                                {70, 0, 80, 80},
                                                {140, 0, 60, 80},
                                                {0, 70, 80, 30},
                                                {70, 70, 80, 30},
                                                {140, 70, 60, 30}}));
  // The box's colour shows on the first page, drawn where it lies.
  const pixeltest::Pixels page = pdffixtures::toolRendering(six, 72);
  ASSERT_EQ(page.width, 80);
  EXPECT_TRUE(pixeltest::near(page.at(50, 80 - 55), {51, 102, 204, 255}, 3));
  EXPECT_TRUE(pixeltest::near(page.at(10, 70), {255, 255, 255, 255}, 0)) << "white beside the box";

  ASSERT_TRUE(write(tiled, argsFor({0, 0, 200, 100}, true, {80, 80}, 10)));
  EXPECT_EQ(fileBytes(tiled), six) << "the same drawing gives the same bytes";
}

TEST_F(PDFWriterTest, IgnoringTheRepeatWritesTheDesignOnceAndPutsTheRepeatBack)
{
  const PlistDictionary plain = argsFor({0, 0, 200, 100});
  const std::string once = pathOf("once.pdf");
  ASSERT_TRUE(write(once, plain));

  ASSERT_TRUE(design.repeat(0));
  canvas->setInRepeatOnOff(true);
  const std::int64_t repeatType = canvas->currentInRepeatType();
  ASSERT_NE(repeatType, 0);
  PlistDictionary ignoring = plain;
  ignoring["IgnoreRepeat"] = true;
  const std::string ignored = pathOf("ignored.pdf");
  const platform::Result<void> written = write(ignored, ignoring);
  EXPECT_EQ(canvas->currentInRepeatType(), repeatType) << "the canvas shows its repeat again";
  const std::string repeated = pathOf("repeated.pdf");
  const platform::Result<void> withRepeat = write(repeated, plain);
  canvas->setInRepeatOnOff(false);
  ASSERT_TRUE(written);
  ASSERT_TRUE(withRepeat);
  EXPECT_EQ(fileBytes(ignored), fileBytes(once));
  EXPECT_NE(fileBytes(repeated), fileBytes(once)) << "the repeat shows unless it is ignored";
}

TEST_F(PDFWriterTest, WhatCannotBeWrittenIsRefusedAndLeavesNoFile)
{
  struct Case {
    const char* what;
    PlistDictionary args;
  };
  const std::vector<Case> cases{
      {"a tile no wider than the overlap", argsFor({0, 0, 200, 100}, true, {10, 80}, 10)},
      {"an empty area", argsFor({0, 0, 0, 100})},
      {"more than 10,000 pages", argsFor({0, 0, 20000, 20000}, true, {10, 10}, 0)},
      {"a page past what readers take", argsFor({0, 0, 20000, 100})},
  };
  for (const Case& c : cases) {
    const std::string path = pathOf("refused.pdf");
    const platform::Result<void> written = write(path, c.args);
    EXPECT_FALSE(written) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
  const platform::Result<void> tilesSuggested = write(pathOf("wide.pdf"), argsFor({0, 0, 20000, 100}));
  ASSERT_FALSE(tilesSuggested);
  EXPECT_NE(tilesSuggested.error().find("tiles"), std::string::npos);

  // A folder that cannot be written to: no file, and the reason.
  const std::string locked = pathOf("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  const platform::Result<void> denied = write(locked + "/out.pdf", argsFor({0, 0, 100, 100}));
  if (::geteuid() != 0) {
    EXPECT_FALSE(denied);
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
  ::chmod(locked.c_str(), 0700);
  const platform::Result<void> vanished = write(pathOf("gone/out.pdf"), argsFor({0, 0, 100, 100}));
  EXPECT_FALSE(vanished);
  EXPECT_FALSE(vanished.error().empty());
}

TEST_F(PDFWriterTest, PagesShowTheGridWhenTheCanvasDoesAndLeaveTheSwitches)
{
  grid.setGridColor(platform::Color::deviceRGB(0, 0, 0));
  grid.setHorizontalSpacing(10);
  // As the export sets them.
  PVDrawingContext::setSuppressBackground(true);
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  const PVDrawOptions before = PVDrawingContext::currentOptions();
  const auto inkedPixels = [&](bool shown) {
    grid.setDrawOver(shown);
    const std::string path = pathOf(shown ? "grid.pdf" : "plain.pdf");
    EXPECT_TRUE(write(path, argsFor({100, 100, 50, 50})));
    const pixeltest::Pixels page = pdffixtures::toolRendering(fileBytes(path), 72);
    int inked = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        inked += page.at(x, y)[0] < 128 ? 1 : 0;
    return inked;
  };
  EXPECT_GT(inkedPixels(true), 200) << "the grid's lines cross the empty area";
  EXPECT_EQ(inkedPixels(false), 0);
  EXPECT_EQ(PVDrawingContext::currentOptions(), before);
  PVDrawingContext::setOptions(PVDrawOptions{});
}

}  // namespace
}  // namespace pellmark::testing
