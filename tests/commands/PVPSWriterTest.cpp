// The PostScript writer (the io layer, which this program links): the text
// of small drawings against their golden lines, Ghostscript drawing the file
// as the PDF export draws the same area (a page of every kind PostScript
// carries included), the same bytes whatever the locale, and no file at all
// when writing fails.
#include "io/postscript/PVPSWriter.h"

#include "io/export/PVExportWriters.h"
#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/GradientFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "geometry/PVPSStream.h"

#include "EveryKindDrawing.h"

#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include "support/DecimalCommaLocale.h"
#include "support/PDFFixtures.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace pellmark::testing {
namespace {

using platform::PlistDictionary;
using platform::Rect;

// Builds small drawings in a real document controller and canvas, runs PVPSWriter over them and
// judges the outcome as text or as pixels. Text checks write into a PVPSStream in memory; pixel
// checks write a file, read it back and have it rasterised, for comparison with fixed colours or
// with the PDF export. The tests share a fixture that holds one open document and one temporary
// folder, and a document is closed before another takes its place. The resource folder, the
// drawing context's flags, the locale and the file size limit belong to the whole process, so the
// code that changes them also puts them back.
constexpr char kPSProlog[] = "%!PS-Adobe-3.0\n"
                             "%%Creator: Pellmark Rev. 1.0\n"
                             "%Definitions:\n"
                             "/np { newpath } def\n"
                             "/M { moveto } def\n"
                             "/L { lineto } def\n"
                             "/C { curveto } def\n"
                             "/z { closepath } def\n"
                             "/lw { setlinewidth } def\n"
                             "/lc { setlinecap } def\n"
                             "/lj { setlinejoin } def\n"
                             "/d { setdash } def\n"
                             "/s { stroke } def\n"
                             "/f { fill } def\n"
                             "/sc { setcolor } bind def\n"
                             "/SC { /ColorSpace findresource setcolorspace } bind def\n";

// Tiling is switched on by the tile's width alone, so the default empty size gives one untiled
// page. Overlap stays at 0, which keeps page counts plain: a 100 x 50 area in 50 x 50 tiles makes
// 2 pages.
PlistDictionary psArgs(const Rect& area, bool background = true, bool selectionOnly = false,
                       platform::Size tile = {})
{
  const bool tiled = tile.width > 0;
  return PlistDictionary{{"OriginX", area.minX()},
                         {"OriginY", area.minY()},
                         {"Width", area.width()},
                         {"Height", area.height()},
                         {"TilePrint", tiled},
                         {"TileWidth", tile.width},
                         {"TileHeight", tile.height},
                         {"Overlap", 0.0},
                         {"IncludeBackground", background},
                         {"SelectionOnly", selectionOnly},
                         {"IgnoreRepeat", false},
                         {"UsesProgressPanel", false}};
}

// Binary mode keeps the bytes as written, which the locale test compares exactly. A file that
// cannot be opened gives an empty string, so the failure shows in the caller's check of the
// content.
std::string fileText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Chars above 127 keep their bit pattern, since the conversion to an unsigned byte wraps modulo
// 256.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". An empty `what` would match at each position and count size + 1.
int occurrences(const std::string& text, const std::string& what)
{
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Public, so that tables of cases can arrange the fixture in lambdas.
class PSWriterTest : public ::testing::Test {
public:
  void SetUp() override
  {
    // The application must be up before openDocument makes window controllers.
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    folder = platform::TemporaryFolder::create("ps-writer-test");
    // A fatal failure in SetUp keeps the test body from running, so pathOf can dereference the
    // optional folder without a check.
    ASSERT_TRUE(folder);
    openDocument();
  }
  // Runs even after a failed SetUp, when there may be no document yet. The document goes first,
  // while the resource folder it was opened under is still in force.
  void TearDown() override
  {
    closeDocument();
    PVDrawingContext::resetContext();
    platform::setResourceFolderOverride({});
  }
  // Returns void because the ASSERT macros need it. It replaces the pointer without closing the
  // old document, so closeDocument has to come first when one is open.
  void openDocument()
  {
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);  // made on first request
    ASSERT_NE(document->mainView(), nullptr);
  }
  // May be called repeatedly: the reset leaves a null pointer, and a second call then does
  // nothing. TearDown relies on this after tests that have closed the document themselves.
  void closeDocument()
  {
    if (document)
      document->close();
    document.reset();
  }

  // This and canvas() ask the current document on each call. Call them again after openDocument
  // instead of keeping a reference from the document before.
  PVGraphicsDocument& model() const { return document->graphicsDocument(); }
  PVGraphicView& canvas() const { return *document->mainView(); }
  std::string pathOf(const std::string& name) const { return folder->path() + "/" + name; }
  // Hands the same pointer back, so that a test can select the graphic it has just added.
  std::shared_ptr<PVGraphic> addGraphic(std::shared_ptr<PVGraphic> graphic)
  {
    model().design().creationLayer()->addGraphic(graphic);
    return graphic;
  }
  std::shared_ptr<PVGraphic> addBox(const Rect& r, const platform::Color& fill = platform::Color::deviceRGB(0.2, 0.4, 0.8))
  {
    return addGraphic(PVPathGraphic::make(filledRect(r, fill)));
  }
  // The text of the drawing, written into memory.
  std::string textOf(const PlistDictionary& args)
  {
    // The constructor takes a path even here, where the text goes to the stream passed to writePS.
    // The result is checked with EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    PVPSStream out;
    PVPSWriter writer(canvas(), pathOf("memory.ps"), args);
    EXPECT_TRUE(writer.writePS(out));
    return out.text();
  }

  std::optional<platform::TemporaryFolder> folder;
  // Declared after the folder and therefore destroyed before it.
  std::unique_ptr<PVGraphicsDocumentController> document;
};

TEST_F(PSWriterTest, SmallDrawingsGiveTheirGoldenLines)
{
  // One row of the table: `arrange` fills a fresh document and returns the writer's arguments,
  // `present` and `absent` are pieces of text to look for, and `pages` is the expected number of
  // showpage lines.
  struct Case {
    const char* what;
    std::function<PlistDictionary(PSWriterTest&)> arrange;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int pages = 1;
  };
  // Strings that span several lines also pin the order of those lines. In the tiled case the
  // second tile starts at x = 50, hence the translation by -50.000; its y of 0 is negated as well
  // and comes out as -0.000.
  const std::vector<Case> cases{
      {"an empty drawing",
       [](PSWriterTest&) { return psArgs({0, 0, 100, 100}); },
       {std::string(kPSProlog) + "%% Document Color Space: ", "\n[ /DeviceRGB ]\n/Cs0 exch/ColorSpace defineresource pop\n"
                                                              "/displayArray 0 array def\n/objDict 0 dict def\n"
                                                              "/pathDict 0 dict def\n/imageDict 0 dict def\n"
                                                              "/shadingDict 0 dict def\n/clipDict 0 dict def\n"
                                                              "/arrayDict 0 dict def\n/formDict 0 dict def\n"
                                                              "gsave\n\n/Cs0 SC\ngrestore\n/designForm <<\n/FormType 1\n"
                                                              "/BBox [0.000 0.000 0.000 0.000]\n/Matrix matrix\n"
                                                              "/PaintProc {displayArray { cvx exec } forall pop}\n>> def\n",
        "showpage\n%%EOF"},
       {"/PROC"}},
      {"an empty drawing in two tiles",
       [](PSWriterTest&) { return psArgs({0, 0, 100, 50}, true, false, {50, 50}); },
       {"-50.000  -0.000 translate\n", "/BBox [0.000 0.000 0.000 0.000]\n"},
       {},
       2},
      {"200 x 100 at (20, 30), untiled",
       [](PSWriterTest& t) {
         t.addBox({40, 50, 30, 20});
         // The clip path is the exported area, not the box: x runs from 20 to 20 + 200 = 220 and y
         // from 30 to 30 + 100 = 130. The translation moves the corner (20, 30) to the page's
         // origin.
         return psArgs({20, 30, 200, 100});
       },
       {"-20.000  -30.000 translate\nnp\n20.000 30.000 M\n220.000 30.000 L\n220.000 130.000 L\n20.000 130.000 L\nz\n"
        "gsave\nclip\n\n/Cs0 SC\n1.000 1.000 1.000 sc\nclippath f\n"
        "formDict begin\nimageDict begin\nshadingDict begin\narrayDict begin\nclipDict begin\npathDict begin\n"
        "objDict begin\n\n/Cs0 SC\ndesignForm execform\nend end end end end end end\ngrestore\nshowpage\n%%EOF",
        "/displayArray 1 array def\n"},
       {}},
      {"no background",
       [](PSWriterTest& t) {
         // Without a background the colour and fill lines between the clip and the dictionaries
         // drop out, so "clip" is followed directly by "formDict begin".
         t.addBox({40, 50, 30, 20});
         return psArgs({20, 30, 200, 100}, false);
       },
       {"gsave\nclip\nformDict begin\n"},
       {"clippath f"}},
      {"a grey document",
       [](PSWriterTest& t) {
         // A grey document is written with the CMYK device space, so the RGB array must not appear
         // at all.
         t.model().setDocumentColorSpace(platform::ColorSpace::genericGray());
         return psArgs({0, 0, 100, 100});
       },
       {"\n[ /DeviceCMYK ]\n", "  sc\nclippath f\n"},
       {"[ /DeviceRGB ]"}},
      {"one of three graphics selected",
       [](PSWriterTest& t) {
         t.addBox({0, 0, 10, 10});
         std::shared_ptr<PVGraphic> chosen = t.addBox({20, 0, 10, 10});
         t.addBox({40, 0, 10, 10});
         // The array and dictionary are sized for all three graphics, but only the chosen one gets
         // a procedure, numbered from 0 although it was added second. The two unfilled slots stay
         // null, and executing a null object does nothing in PostScript, so designForm can still
         // run through the whole array.
         t.document->selectionList()->addGraphic(chosen);
         return psArgs({0, 0, 100, 100}, true, true);
       },
       {"/displayArray 3 array def\n/objDict 3 dict def\n", "displayArray 0 /PROC0 put\n"},
       {"/PROC1"}},
  };
  for (const Case& c : cases) {
    // A new document for each case, so that graphics, selection and colour space do not carry over
    // to the next one.
    closeDocument();
    openDocument();
    const std::string text = textOf(c.arrange(*this));
    for (const std::string& line : c.present)
      EXPECT_NE(text.find(line), std::string::npos) << c.what << ": missing\n" << line << "\nin\n" << text;
    for (const std::string& line : c.absent)
      EXPECT_EQ(text.find(line), std::string::npos) << c.what << ": has " << line;
    EXPECT_EQ(occurrences(text, "showpage\n"), c.pages) << c.what;
    // "%%EOF" is 5 characters long, so finding it at size - 5 means that nothing follows it, not
    // even a newline.
    EXPECT_EQ(text.rfind("%%EOF"), text.size() - 5) << c.what;
  }
}

TEST_F(PSWriterTest, ABackgroundIsWrittenInTheDocumentsSpace)
{
  // An RGB red in a CMYK document: four components, as "Cs0" takes.
  model().setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  model().design().setBackgroundColor(platform::Color::deviceRGB(1, 0, 0));
  const std::string text = textOf(psArgs({0, 0, 100, 100}));
  // The match begins right after the last colour component, so the text between the preceding
  // newline and this point is the list of components alone.
  const std::size_t fill = text.find("  sc\nclippath f\n");
  ASSERT_NE(fill, std::string::npos) << text;
  const std::size_t lineStart = text.rfind('\n', fill) + 1;
  const std::string line = text.substr(lineStart, fill - lineStart);
  // Each component is printed with one decimal point, so counting the points counts the
  // components: an RGB colour would give 3 instead of 4.
  EXPECT_EQ(occurrences(line + " ", "."), 4) << line;

  // Ghostscript accepts the page.
  const std::string path = pathOf("cmyk.ps");
  ASSERT_TRUE(PVPSWriter(canvas(), path, psArgs({0, 0, 100, 100})).writePS());
  // At 72 dpi a pixel is one point. The final true is passed for PostScript input and left out for
  // PDF.
  const pixeltest::Pixels page = pdffixtures::toolRendering(bytesOf(fileText(path)), 72, true);
  ASSERT_GT(page.width, 0) << "Ghostscript failed on the file";
  // Rows count from the top while the drawing sits at the bottom left of the page, so a point 10
  // above the bottom edge is at height - 10. The limits are wide because the red has gone through
  // CMYK and need not come back as pure 255, 0, 0.
  const std::array<int, 4> red = page.at(10, page.height - 10);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 80);
}

TEST_F(PSWriterTest, ACanvasShowingARepeatWritesNoPages)
{
  // There is a graphic inside the area, so the missing pages come from the repeat mode and not
  // from an empty drawing.
  addBox({40, 50, 30, 20});
  canvas().setInRepeatOnOff(true);
  const std::string text = textOf(psArgs({0, 0, 100, 100}));
  // Switched off before the first ASSERT, which could otherwise leave the test with the mode still
  // on.
  canvas().setInRepeatOnOff(false);
  const std::size_t dictionariesEnd = text.find("/formDict 0 dict def\n");
  ASSERT_NE(dictionariesEnd, std::string::npos) << text;
  // Comparing the whole remainder shows that nothing stands between the last dictionary and the
  // end mark: no form, no page.
  EXPECT_EQ(text.substr(dictionariesEnd), "/formDict 0 dict def\n%%EOF");
  EXPECT_EQ(text.find(kPSProlog), 0u);
}

// Ghostscript's page of the PostScript export of `area`, and pdftoppm's of
// the PDF export, both at 72 dpi and of the area's size.
struct TwoRenderings {
  // Stays empty, with a width of 0, when Ghostscript's page is smaller than the PDF's. Callers
  // notice this by comparing the two widths.
  pixeltest::Pixels ps;
  pixeltest::Pixels pdf;
};

TwoRenderings psAndPDFOf(PSWriterTest& t, const Rect& area)
{
  TwoRenderings out;
  const std::string psPath = t.pathOf("drawing.ps");
  EXPECT_TRUE(PVPSWriter(t.canvas(), psPath, psArgs(area)).writePS());
  const pixeltest::Pixels page = pdffixtures::toolRendering(bytesOf(fileText(psPath)), 72, true);
  const std::string pdfPath = t.pathOf("drawing.pdf");
  // These flags belong to the drawing context as a whole, not to the writer. They are set for the
  // PDF export only and reset right after it, so that later drawing is not affected.
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  EXPECT_TRUE(PVPDFWriter::pdfWriter().writePDFToFile(pdfPath, t.canvas(), psArgs(area)));
  PVDrawingContext::resetContext();
  out.pdf = pdffixtures::toolRendering(bytesOf(fileText(pdfPath)), 72);
  // Without this check the row computed below could be negative. A PDF that failed to render has
  // size 0 and passes it, leaving both pictures empty, so callers also check the PDF's size.
  if (page.width < out.pdf.width || page.height < out.pdf.height)
    return out;
  // The PostScript page has no size of its own: the area lies at its
  // bottom left.
  out.ps.width = out.pdf.width;
  out.ps.height = out.pdf.height;
  // Cuts out the bottom left corner of the PostScript page. With a page 792 pixels high and a PDF
  // 100 high, row 0 is read from row 692 and row 99 from row 791.
  for (int row = 0; row < out.pdf.height; ++row)
    for (int column = 0; column < out.pdf.width; ++column)
      for (int channel : page.at(column, page.height - out.pdf.height + row))
        out.ps.rgba.push_back(static_cast<std::uint8_t>(channel));
  return out;
}

// The mean difference per colour channel of the two pages inside `box`
// (drawing coordinates, y up, of the page at `area`).
double meanDifferenceIn(const TwoRenderings& pages, const Rect& area, const Rect& box)
{
  // The edges are rounded outwards, so that partly covered pixels count, and then clamped to the
  // page. For an area of 170 x 100 at the origin, the box {20, 60, 60, 30} covers columns 20 to 79
  // and rows 10 to 39.
  const int left = std::max(0, static_cast<int>(std::floor(box.minX() - area.minX())));
  const int right = std::min(pages.pdf.width, static_cast<int>(std::ceil(box.maxX() - area.minX())));
  // The y axis turns over here: the box's upper edge, measured down from the top of the area,
  // gives the first row.
  const int top = std::max(0, static_cast<int>(std::floor(area.maxY() - box.maxY())));
  const int bottom = std::min(pages.pdf.height, static_cast<int>(std::ceil(area.maxY() - box.minY())));
  double difference = 0;
  int counted = 0;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      const std::array<int, 4> a = pages.pdf.at(column, row);
      const std::array<int, 4> b = pages.ps.at(column, row);
      // Alpha is left out. A pixel white in one picture and pure red in the other adds 0 + 255 +
      // 255 over 3 channels, a mean of 170.
      for (int channel = 0; channel < 3; ++channel)
        difference += std::abs(a[channel] - b[channel]);
      counted += 3;
    }
  }
  // A box wholly outside the page counts no pixels and gives 0 instead of dividing by zero.
  return counted ? difference / counted : 0;
}

TEST_F(PSWriterTest, GhostscriptDrawsWhatThePDFExportDraws)
{
  addBox({10, 10, 80, 40}, platform::Color::deviceRGB(0.9, 0.2, 0.1));
  auto line = PVPathGraphic::make(strokedLine({{10, 90}, {150, 60}}, platform::Color::deviceRGB(0, 0.5, 0), 6));
  addGraphic(line);
  auto group = PVGroupGraphic::make();
  group->addGraphic(PVPathGraphic::make(filledRect({100, 10, 30, 30}, platform::Color::deviceRGB(0.1, 0.1, 0.7))));
  group->addGraphic(PVPathGraphic::make(filledRect({120, 30, 40, 20}, platform::Color::deviceRGB(0.9, 0.8, 0.1))));
  addGraphic(group);
  // The black is only a starting value; the gradient from red to blue set next replaces it.
  auto shaded = PVPathGraphic::make(filledRect({20, 60, 60, 30}, platform::Color::deviceRGB(0, 0, 0)));
  shaded->setFill(std::static_pointer_cast<PVSpecialFill>(
      gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}})));
  addGraphic(shaded);
  // Four coloured blocks of 15 × 15 pixels, a point each (a smaller
  // picture drawn larger would be smoothed differently by the two readers).
  Bytes samples;
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 30; ++column) {
      // Numbers the blocks row by row: row 20, column 3 gives 1 * 2 + 0 = 2, the blue one. The
      // samples are packed without padding, 30 * 30 * 3 = 2700 bytes.
      const int block = (row / 15) * 2 + column / 15;
      const std::array<std::uint8_t, 3> colors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
      samples.insert(samples.end(), colors[block].begin(), colors[block].end());
    }
  }
  auto image = PVFullColorBitmapGraphic::withImage(
      imageOfSamples(30, 30, platform::ColorSpace::genericRGB(), false, samples));
  // The 30 x 30 picture now covers (130, 60) to (160, 90), inside the exported area.
  image->setXform(platform::AffineTransform::translation(130, 60));
  image->resetBounds();
  addGraphic(image);

  const Rect area{0, 0, 170, 100};
  const TwoRenderings pages = psAndPDFOf(*this, area);
  // The PDF's size is checked first because it is the yardstick for the other picture: two failed
  // renderings would have equal widths of 0.
  ASSERT_EQ(pages.pdf.width, 170);
  ASSERT_EQ(pages.pdf.height, 100);
  ASSERT_EQ(pages.ps.width, pages.pdf.width) << "Ghostscript failed on the file";
  EXPECT_LE(meanDifferenceIn(pages, area, area), 3.0);
}

// A drawing of every kind PostScript carries: over the page, and over each
// graphic's own box, where a kind drawn wrong or left out shows. Smoothed
// edges stay well below the limit (the stencil, smoothed in the PDF and
// not in PostScript, differs most: 5.5); a kind left out differs by 30 or
// more.
TEST_F(PSWriterTest, GhostscriptDrawsEveryKindAsThePDFExportDoes)
{
  // Arrowheads and dashes known by the names the drawing gives, for a
  // document made under them.
  PathHub paths;
  // The document from SetUp was made before the hub existed, so it is replaced by one made after
  // it.
  closeDocument();
  openDocument();
  // A shared_ptr built from null and a deleter still runs the deleter. Locals are destroyed in
  // reverse order, so the document closes before `paths` goes, also when an ASSERT returns early.
  // TearDown then finds no document to close.
  const std::shared_ptr<void> closedFirst(nullptr, [this](void*) { closeDocument(); });
  const everykind::Graphics graphics = everykind::opaqueGraphics();
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    ASSERT_TRUE(graphic);
    addGraphic(graphic);
  }
  const Rect area({0, 0}, everykind::kPage);
  const TwoRenderings pages = psAndPDFOf(*this, area);
  ASSERT_EQ(pages.pdf.width, static_cast<int>(area.width()));
  ASSERT_EQ(pages.ps.width, pages.pdf.width) << "Ghostscript failed on the file";
  EXPECT_LE(meanDifferenceIn(pages, area, area), 3.0);
  // The page's mean alone could hide one small graphic gone wrong among many good ones, so each
  // box is measured separately.
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    const Rect box = graphic->totalBbox();
    EXPECT_LE(meanDifferenceIn(pages, area, box), 10.0)
        << graphic->className() << " at " << box.minX() << ", " << box.minY();
  }
  // Both pictures are kept for comparison by eye, in a folder under the working directory, and
  // only when an expectation has failed.
  if (HasFailure()) {
    std::filesystem::create_directories("pixel-failures");
    pixeltest::writePNG("pixel-failures/every-kind-ps.png", pages.ps);
    pixeltest::writePNG("pixel-failures/every-kind-pdf.png", pages.pdf);
  }
}

TEST_F(PSWriterTest, ASelectionOnlyExportDrawsOnlyTheSelection)
{
  addBox({10, 10, 30, 30}, platform::Color::deviceRGB(1, 0, 0));
  std::shared_ptr<PVGraphic> chosen = addBox({60, 10, 30, 30}, platform::Color::deviceRGB(0, 0, 1));
  document->selectionList()->addGraphic(chosen);
  const std::string path = pathOf("selection.ps");
  // The first true asks for the background, the second for the selection only.
  ASSERT_TRUE(PVPSWriter(canvas(), path, psArgs({0, 0, 100, 50}, true, true)).writePS());
  const pixeltest::Pixels page = pdffixtures::toolRendering(bytesOf(fileText(path)), 72, true);
  ASSERT_GT(page.width, 0);
  // The samples are the centres of the two boxes: 10 + 30 / 2 = 25 and 60 + 30 / 2 = 75, both 25
  // points above the bottom edge.
  const std::array<int, 4> unselected = page.at(25, page.height - 25);
  const std::array<int, 4> selected = page.at(75, page.height - 25);
  EXPECT_GT(unselected[0], 240) << "white where the unselected box lies";
  EXPECT_GT(unselected[1], 240);
  EXPECT_LT(selected[0], 40);
  EXPECT_GT(selected[2], 200);
}

TEST_F(PSWriterTest, TheFileIsTheSameInEveryLocale)
{
  // Fractions in the coordinates, the line width and the area put many decimal points into the
  // file, where a comma would show.
  addBox({10.25, 10.5, 30.125, 20});
  addGraphic(PVPathGraphic::make(strokedLine({{1.5, 2.5}, {50.75, 60.25}}, platform::Color::deviceRGB(0, 0.5, 0), 2.5)));
  const std::string plain = pathOf("plain.ps");
  ASSERT_TRUE(PVPSWriter(canvas(), plain, psArgs({0.5, 0.5, 99.5, 80})).writePS());
  // Made only after the first file has been written, and kept until the test ends, so that just
  // the second export runs under the comma locale.
  DecimalCommaLocale comma;
  if (!comma.active())
    GTEST_SKIP() << "no decimal-comma locale";
  const std::string german = pathOf("comma.ps");
  ASSERT_TRUE(PVPSWriter(canvas(), german, psArgs({0.5, 0.5, 99.5, 80})).writePS());
  EXPECT_EQ(fileText(german), fileText(plain));
}

TEST_F(PSWriterTest, AFailedWriteAnswersNoAndLeavesNoFile)
{
  // Enough graphics for the output to pass both limits below, 1000 bytes and 4096 bytes.
  for (int i = 0; i < 200; ++i)
    addBox({static_cast<double>(i), 0, 10, 10});

  // A sink that fails halfway.
  std::size_t taken = 0;
  // The total only grows, so once a chunk brings it to 1000 that chunk and those after it are
  // refused.
  PVPSStream failing([&taken](std::span<const std::uint8_t> chunk) {
    taken += chunk.size();
    return taken < 1000;
  });
  PVPSWriter toSink(canvas(), pathOf("sink.ps"), psArgs({0, 0, 100, 100}));
  EXPECT_FALSE(toSink.writePS(failing));

  // A file that may grow no larger than 4 kB, as on a full disk.
  const std::string full = pathOf("full.ps");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error instead, so this has to come before the limit is lowered.
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again without special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and judged later, so that the limit and the signal handler are restored
  // before any assertion runs.
  const platform::Result<void> truncated = PVPSWriter(canvas(), full, psArgs({0, 0, 100, 100})).writePS();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  EXPECT_FALSE(truncated);
  // This covers the sink test too: writing to a stream must not have created sink.ps. The check
  // has to come before the locked folder is made in the same place.
  EXPECT_TRUE(std::filesystem::is_empty(folder->path())) << "no file and no temporary left";

  // A folder that cannot be written to.
  const std::string locked = pathOf("locked");
  // Mode 0500 lets the owner list and enter the folder but not create files in it.
  ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
  const platform::Result<void> denied = PVPSWriter(canvas(), locked + "/out.ps", psArgs({0, 0, 100, 100})).writePS();
  // Root is not held back by permission bits, so for root the outcome is not judged.
  if (::geteuid() != 0) {
    EXPECT_FALSE(denied);
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
  ::chmod(locked.c_str(), 0700);
}

// As for PDF, a tiling that makes more than 10,000 pages is refused before
// a byte is written; 10,000 pages exactly are still written.
TEST_F(PSWriterTest, MoreThanTenThousandPagesAreRefusedAndLeaveNoFile)
{
  addBox({10, 10, 20, 20});
  const std::string refused = pathOf("refused.ps");
  // 1010 / 10 = 101 columns by 1000 / 10 = 100 rows make 10,100 pages, one column over the limit.
  // The second export below has 100 by 100, exactly 10,000.
  const platform::Result<void> tooMany =
      PVPSWriter(canvas(), refused, psArgs({0, 0, 1010, 1000}, true, false, {10, 10})).writePS();
  // An ASSERT, because error() on the next line is read only from a failed result.
  ASSERT_FALSE(tooMany);
  EXPECT_NE(tooMany.error().find("10,000 pages"), std::string::npos) << tooMany.error();
  EXPECT_FALSE(std::filesystem::exists(refused));

  const std::string written = pathOf("written.ps");
  ASSERT_TRUE(PVPSWriter(canvas(), written, psArgs({0, 0, 1000, 1000}, true, false, {10, 10})).writePS());
  const std::string text = fileText(written);
  std::size_t pages = 0;
  for (std::size_t at = text.find("showpage"); at != std::string::npos; at = text.find("showpage", at + 1))
    ++pages;
  EXPECT_EQ(pages, 10000u);
}

TEST_F(PSWriterTest, TheExportTableWritesPostScript)
{
  addBox({10, 10, 20, 20});
  // Checked first, so that the writer fetched below is there to be called.
  ASSERT_TRUE(PVExportWriters::hasWriter(PVExportFormat::PostScript));
  PVExportJob job;
  // A plain pointer: the canvas belongs to the fixture's document, which must stay open while the
  // job runs.
  job.canvas = &canvas();
  job.path = pathOf("table.ps");
  job.writerArgs = psArgs({0, 0, 50, 50});
  ASSERT_TRUE(PVExportWriters::writerFor(PVExportFormat::PostScript)(job));
  const std::string text = fileText(job.path);
  EXPECT_EQ(text.find("%!PS-Adobe-3.0\n"), 0u);
  EXPECT_EQ(occurrences(text, "showpage\n"), 1);
}

}  // namespace
}  // namespace pellmark::testing
