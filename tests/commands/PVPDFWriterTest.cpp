// The PDF file writer (the io layer, which this program links): a page for
// each tile with the tile as its media box, refusals answered before any
// file is made, no file left behind when writing fails, the grid exactly
// when the canvas shows it, the same bytes for the same drawing, the
// switches left as they were found, a progress panel naming the file when
// asked, and a page of every kind that pdftoppm and Ghostscript draw as the
// canvas does.
#include "CommandFixtures.h"

#include "io/pdf/PVPDFWriter.h"

#include "io/export/PVBitmapWriter.h"

#include "EveryKindDrawing.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/images/ImageDecoder.h"

#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include "support/PDFFixtures.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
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

// The texts of the labels in shown windows.
std::vector<std::string> shownLabels()
{
  std::vector<std::string> texts;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible())
      for (const QLabel* label : window->findChildren<QLabel*>())
        texts.push_back(label->text().toStdString());
  return texts;
}

// A box that notes, each time it is drawn, what the shown windows say.
class PanelWatchingBox : public PVGraphic {
public:
  static std::shared_ptr<PanelWatchingBox> make(const Rect& box)
  {
    auto graphic = create<PanelWatchingBox>();
    graphic->box_ = box;
    graphic->resetBounds();
    return graphic;
  }
  std::string_view className() const override { return "PVPanelWatchingBox"; }
  void resetBounds() override { setBbox(box_); }
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions&, const Rect&) override
  {
    labelsWhileDrawn = shownLabels();
    context.setFillColor(platform::Color::deviceRGB(0, 0, 0));
    context.fillRect(box_);
  }

  std::vector<std::string> labelsWhileDrawn;

protected:
  friend class PVGraphic;
  PanelWatchingBox() = default;

private:
  Rect box_;
};

bool hasLabel(const std::vector<std::string>& texts, const std::string& text)
{
  return std::find(texts.begin(), texts.end(), text) != texts.end();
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

TEST_F(PDFWriterTest, AProgressPanelNamesTheFileWhileItIsWrittenWhenAsked)
{
  // The panel's window comes from its interface file.
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  const std::shared_ptr<void> noOverrideAfter(nullptr, [](void*) { platform::setResourceFolderOverride({}); });
  auto watcher = PanelWatchingBox::make({10, 10, 20, 20});
  layer(0).addGraphic(watcher);
  for (const bool asked : {true, false}) {
    PlistDictionary args = argsFor({0, 0, 100, 100});
    args["UsesProgressPanel"] = asked;
    watcher->labelsWhileDrawn = {"not drawn"};
    ASSERT_TRUE(write(pathOf("watched.pdf"), args));
    EXPECT_EQ(hasLabel(watcher->labelsWhileDrawn, "Writing pdf file:"), asked);
    EXPECT_EQ(hasLabel(watcher->labelsWhileDrawn, "watched.pdf"), asked);
    EXPECT_FALSE(hasLabel(watcher->labelsWhileDrawn, "not drawn"));
    EXPECT_FALSE(hasLabel(shownLabels(), "Writing pdf file:")) << "the panel is gone afterwards";
  }
}

// How close a reader's page comes to the canvas's own drawing.
struct Fidelity {
  double meanDifference = 0;  // per colour channel, of 255
  double shareWithin8 = 0;    // of pixels whose channels all differ by 8 or less
  // Pixels differing by more than 8 where the canvas's drawing is flat two
  // pixels around: not a smoothed edge, which readers cover each in their
  // own way, but a colour or a shape drawn differently.
  int offEdges = 0;
};

// The largest difference of the colour channels of the pixels at sample
// offsets `i` and `j`.
int channelDistance(const std::vector<std::uint8_t>& a, std::size_t i, const std::vector<std::uint8_t>& b,
                    std::size_t j)
{
  return std::max({std::abs(a[i] - b[j]), std::abs(a[i + 1] - b[j + 1]), std::abs(a[i + 2] - b[j + 2])});
}

bool flatAround(const pixeltest::Pixels& pixels, int x, int y, int reach)
{
  const auto offset = [&](int column, int row) { return (static_cast<std::size_t>(row) * pixels.width + column) * 4; };
  for (int row = std::max(0, y - reach); row <= std::min(pixels.height - 1, y + reach); ++row)
    for (int column = std::max(0, x - reach); column <= std::min(pixels.width - 1, x + reach); ++column)
      if (channelDistance(pixels.rgba, offset(column, row), pixels.rgba, offset(x, y)) > 12)
        return false;
  return true;
}

Fidelity fidelityOf(const pixeltest::Pixels& shown, const pixeltest::Pixels& drawn)
{
  Fidelity fidelity;
  double total = 0;
  std::size_t within = 0;
  for (std::size_t i = 0; i < shown.rgba.size(); i += 4) {
    total += std::abs(shown.rgba[i] - drawn.rgba[i]) + std::abs(shown.rgba[i + 1] - drawn.rgba[i + 1]) +
             std::abs(shown.rgba[i + 2] - drawn.rgba[i + 2]);
    if (channelDistance(shown.rgba, i, drawn.rgba, i) <= 8) {
      ++within;
      continue;
    }
    const int pixel = static_cast<int>(i / 4);
    if (flatAround(drawn, pixel % drawn.width, pixel / drawn.width, 2))
      ++fidelity.offEdges;
  }
  const double pixels = static_cast<double>(shown.rgba.size() / 4);
  fidelity.meanDifference = total / (pixels * 3);
  fidelity.shareWithin8 = static_cast<double>(within) / pixels;
  return fidelity;
}

// The canvas's own drawing of `area` as a bitmap export makes it.
pixeltest::Pixels canvasDrawing(PVGraphicView& canvas, const Rect& area, int dpi, const std::string& path)
{
  PVBitmapWriter writer(canvas, PVBitmapWriter::kPNG, area, dpi, 1, false, false, true, true, false, path,
                        platform::ColorSpace::genericRGB());
  if (!writer.writeBitmap())
    return {};
  platform::ImageDecodeResult image = platform::decodeImageFile(path);
  const platform::Bitmap* bitmap = image ? image->firstBitmap() : nullptr;
  if (!bitmap || bitmap->bitsPerSample() != 8)
    return {};
  pixeltest::Pixels pixels{bitmap->pixelsWide(), bitmap->pixelsHigh(), {}};
  const int samples = bitmap->samplesPerPixel();
  for (int y = 0; y < bitmap->pixelsHigh(); ++y) {
    const std::uint8_t* row = bitmap->row(y);
    for (int x = 0; x < bitmap->pixelsWide(); ++x, row += samples)
      pixels.rgba.insert(pixels.rgba.end(), {row[0], row[1], row[2], samples == 4 ? row[3] : std::uint8_t{255}});
  }
  return pixels;
}

// A page of every kind at a realistic size, drawn at 2 pixels a point by
// pdftoppm and by Ghostscript, against the bitmap export of the same area.
TEST_F(PDFWriterTest, ReadersDrawEveryKindAsTheCanvasDoes)
{
  for (const everykind::Graphics& part : {everykind::opaqueGraphics(), everykind::transparentGraphics()}) {
    for (const std::shared_ptr<PVGraphic>& graphic : part) {
      ASSERT_TRUE(graphic);
      layer(0).addGraphic(graphic);
    }
  }
  const Rect area({0, 0}, everykind::kPage);
  const pixeltest::Pixels drawn = canvasDrawing(*canvas, area, 144, pathOf("canvas.png"));
  ASSERT_EQ(drawn.width, 2 * static_cast<int>(area.width()));

  // As the export frame sets the switches.
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setShadowScaleFactor(72 / PVSettingsHub::shared().screenDPI());
  const std::string path = pathOf("every-kind.pdf");
  const platform::Result<void> written = write(path, argsFor(area));
  PVDrawingContext::setOptions(PVDrawOptions{});
  ASSERT_TRUE(written) << written.error();
  const std::vector<std::uint8_t> pdf = fileBytes(path);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));

  for (const bool ghostscript : {false, true}) {
    const char* reader = ghostscript ? "Ghostscript" : "pdftoppm";
    const pixeltest::Pixels shown = pdffixtures::toolRendering(pdf, 144, ghostscript);
    ASSERT_EQ(shown.width, drawn.width) << reader;
    ASSERT_EQ(shown.height, drawn.height) << reader;
    const Fidelity fidelity = fidelityOf(shown, drawn);
    RecordProperty(std::string(reader) + "MeanDifference", std::to_string(fidelity.meanDifference));
    RecordProperty(std::string(reader) + "ShareWithin8", std::to_string(fidelity.shareWithin8));
    EXPECT_LE(fidelity.meanDifference, 2.0) << reader;
    // Smoothed edges are about 1 % of this page's pixels, and each reader
    // covers them its own way: Ghostscript's differ by more than 8 too
    // often to reach 99.5 %.
    EXPECT_GE(fidelity.shareWithin8, ghostscript ? 0.99 : 0.995) << reader;
    EXPECT_EQ(fidelity.offEdges, 0) << reader;
    if (HasFailure()) {
      std::filesystem::create_directories("pixel-failures");
      pixeltest::writePNG(std::string("pixel-failures/every-kind-") + reader + ".png", shown);
      pixeltest::writePNG("pixel-failures/every-kind-canvas.png", drawn);
      std::ofstream("pixel-failures/every-kind.pdf", std::ios::binary)
          .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    }
  }
}

}  // namespace
}  // namespace pellmark::testing
