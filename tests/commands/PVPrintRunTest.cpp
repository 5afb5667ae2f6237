// Printing (the io layer, which this program links): the tiles an area is
// cut into, the guards on unchecked print arguments, a print to a PDF file
// with a marker where the tile puts it, and whole print runs through the
// setup sheet and the print dialog, answered by script, with the printer
// queue replaced by a recorder.
#include "CommandFixtures.h"

#include "io/PVDocumentIOActions.h"
#include "io/PVFourColorwayPrintingView.h"
#include "io/PVPrintOperation.h"
#include "io/PVPrintingView.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVPrintArguments.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/PDFContext.h"
#include "platform/gui/DialogScript.h"
#include "platform/system/PrintQueue.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include "support/PDFFixtures.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace pellmark::testing {
namespace {

using platform::PlistDictionary;
using platform::Rect;

// Sets the printable rectangle and the centring and leaves the rest of PVPrintInfo at its
// defaults. The tests below count on a default sheet of 612 × 792 points, on which {36, 36, 540,
// 720} leaves a margin of 36 on each side.
PVPrintInfo letterWithPrintableArea(const Rect& imageable)
{
  PVPrintInfo info;
  info.imageableBounds = imageable;
  info.horizontallyCentered = true;
  info.verticallyCentered = true;
  return info;
}

// Starts from the default arguments, so the keys not set here keep their usual values. The area is
// in drawing units: at scale 0.5 a width of 1000 takes up 500 points of paper.
PlistDictionary areaArguments(const Rect& area, double scale, double overlap)
{
  PlistDictionary args = defaultPrintArguments();
  args[kPVPrintTypeKey] = kPVPrintArea;
  args[kPVScaleKey] = scale;
  args[kPVAreaOverlapKey] = overlap;
  args[kPVAreaXKey] = area.minX();
  args[kPVAreaYKey] = area.minY();
  args[kPVAreaWidthKey] = area.width();
  args[kPVAreaHeightKey] = area.height();
  return args;
}

// A file that cannot be opened gives an empty vector and no error, so a print that wrote nothing
// shows up in the checks made on the bytes.
std::vector<std::uint8_t> printedBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages and page size as pdfinfo reads them.
std::pair<int, std::string> pdfPagesAndSize(const std::vector<std::uint8_t>& pdf)
{
  // The output needs a named variable: both matches hold iterators into info.output and are still
  // read in the return statement.
  const pdffixtures::ToolRun info = pdffixtures::runOnPDF(pdf, "pdfinfo {pdf}");
  std::smatch pages, size;
  std::regex_search(info.output, pages, std::regex(R"(Pages: +(\d+))"));
  std::regex_search(info.output, size, std::regex(R"(Page size: +([\d.]+ x [\d.]+) pts)"));
  // Without a match the result is 0 pages and an empty size, so a failed pdfinfo run ends in a
  // failed comparison. std::stoi on an empty match would throw instead.
  return {pages.empty() ? 0 : std::stoi(pages[1]), size.empty() ? "" : size[1].str()};
}

// The tiles are as few as will cover the area with their overlaps, then evened out to one size.
// For 1000 across 540 with an overlap of 18, (1000 − 18) / (540 − 18) = 1.88 gives 2 tiles of
// (1000 + 18) / 2 = 509, and the second starts at 509 − 18 = 491. Upwards, 1400 over 720 gives 2
// rows of 709, the second at 20 + 709 − 18 = 711.
TEST(PrintingViewTest, AnAreaIsCutIntoEvenedOverlappingTiles)
{
  const PVPrintInfo info = letterWithPrintableArea({36, 36, 540, 720});
  struct Case {
    const char* what;
    PlistDictionary args;
    int pages;
    Rect first;
    Rect second;
  };
  PlistDictionary onePage = defaultPrintArguments();
  const Case cases[] = {
      {"two tiles across", areaArguments({0, 0, 1000, 700}, 1, 18), 2, {0, 0, 509, 700}, {491, 0, 509, 700}},
      // 500 × 350 paper points fit one page, which shows twice as much drawing.
      {"half scale", areaArguments({0, 0, 1000, 700}, 0.5, 18), 1, {0, 0, 1000, 700}, {}},
      {"rows go up", areaArguments({10, 20, 500, 1400}, 1, 18), 2, {10, 20, 500, 709}, {10, 711, 500, 709}},
      {"an empty area is one empty page", areaArguments({5, 5, 0, 0}, 1, 18), 1, {5, 5, 0, 0}, {}},
      {"one page", onePage, 1, {0, 0, 612, 792}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The view writes what it works out back into the dictionary it is given, so each case hands
    // over a copy of its own; the table is const.
    PlistDictionary args = c.args;
    PVPrintingView view(nullptr, args, info);
    const platform::Result<PVPageRange> range = view.knowsPageRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 1);
    EXPECT_EQ(range->last, c.pages);
    EXPECT_EQ(view.rectForPage(1), c.first);
    // The one-page cases leave their second rectangle empty, and page 2 would lie outside their
    // range.
    if (c.pages > 1) {
      EXPECT_EQ(view.rectForPage(2), c.second);
    }
    // The printable width comes from the print info and is handed back through the arguments, for
    // a single page as well as for tiles.
    EXPECT_EQ(args.number(kPVXImageableSizeKey), 540);
  }
  PlistDictionary twoTiles = areaArguments({0, 0, 1000, 700}, 1, 18);
  PVPrintingView tiled(nullptr, twoTiles, info);
  ASSERT_TRUE(tiled.knowsPageRange());
  EXPECT_EQ(twoTiles.number(kPVPageTileWidthKey), 509);
  EXPECT_EQ(twoTiles.number(kPVNumberTilesInXKey), 2);
  EXPECT_EQ(twoTiles.number(kPVTotalNumberOfTilesKey), 2);

  // One page at half scale shows twice the paper.
  PVPrintInfo halved = info;
  // 612 / 0.5 = 1224 and 792 / 0.5 = 1584. A page print covers the whole paper, not just the
  // printable area, and takes its scale from the print info, where the area cases set theirs in
  // the arguments.
  halved.scalingFactor = 0.5;
  PVPrintingView page(nullptr, onePage, halved);
  ASSERT_TRUE(page.knowsPageRange());
  EXPECT_EQ(page.rectForPage(1), Rect(0, 0, 1224, 1584));
}

TEST(PrintingViewTest, ArgumentsThatCannotBePaginatedAreRefused)
{
  const PVPrintInfo info = letterWithPrintableArea({36, 36, 540, 720});
  const std::pair<const char*, PlistDictionary> cases[] = {
      {"overlap as wide as the page", areaArguments({0, 0, 1000, 700}, 1, 540)},
      {"negative overlap", areaArguments({0, 0, 1000, 700}, 1, -1)},
      {"no scale", areaArguments({0, 0, 1000, 700}, 0, 18)},
      {"more than 10,000 pages", areaArguments({0, 0, 1e6, 1e6}, 1, 18)},
      {"not a number", areaArguments({0, 0, std::nan(""), 700}, 1, 18)},
  };
  for (const auto& [what, arguments] : cases) {
    SCOPED_TRACE(what);
    PlistDictionary args = arguments;
    PVPrintingView view(nullptr, args, info);
    EXPECT_FALSE(view.knowsPageRange());
  }
}

// A colorway view that records where it was asked to draw.
class RecordingColorwayPage : public PVColorwayPrintPage {
public:
  explicit RecordingColorwayPage(Rect bounds) : bounds_(bounds) {}
  double magnification() const override { return magnification_; }
  void setMagnification(double m) override { magnification_ = m; }
  Rect bounds() const override { return bounds_; }
  void setPrintColorChips(bool on) override { chips = on; }
  void drawRect(platform::GraphicsContext& context, const Rect& rect) override
  {
    // The transform has to be read during the call, as it differs from quadrant to quadrant.
    // Mapping the view's own origin gives the point on the page where its corner lands, wherever
    // its bounds start.
    drawnAt = context.transform().transformPoint(bounds_.origin);
    drawnRect = rect;
    // A copy taken during the draw, because the test expects the chips to be switched off again
    // afterwards.
    chipsWhileDrawing = chips;
  }
  // The test expects this value again after the draw, so a magnification changed for printing and
  // not put back would show.
  double magnification_ = 2;
  Rect bounds_;
  bool chips = false;
  bool chipsWhileDrawing = false;
  platform::Point drawnAt;
  Rect drawnRect;
};

// The four views start at different origins, among them a negative one. A quadrant placed without
// regard to its view's own origin would therefore miss its corner.
TEST(PrintingViewTest, FourColorwaysShareThePageInQuadrants)
{
  RecordingColorwayPage views[4] = {
      RecordingColorwayPage(Rect{100, 50, 400, 300}), RecordingColorwayPage(Rect{0, 0, 400, 300}),
      RecordingColorwayPage(Rect{-20, 0, 400, 300}), RecordingColorwayPage(Rect{7, 7, 400, 300})};
  PlistDictionary args = defaultPrintArguments();
  args[kPVScaleKey] = 0.5;
  args[kPVShowColorchipsKey] = true;
  const PVPrintInfo info = letterWithPrintableArea({36, 36, 540, 720});
  PVFourColorwayPrintingView view({&views[0], &views[1], &views[2], &views[3]}, args, info);
  ASSERT_TRUE(view.knowsPageRange());
  EXPECT_EQ(view.rectForPage(1), Rect(0, 0, 540, 720));
  std::unique_ptr<platform::PDFContext> context = platform::PDFContext::create({540, 720});
  // The skip flag has to be off for a direct call of drawRect to reach the four views.
  view.setSkipDrawRect(false);
  view.drawRect(*context, view.rectForPage(1));
  // Cells of 260 × 350 with a gap of 10; each view's origin lands on its
  // quadrant's corner, and each draws a cell's worth of its own points.
  const platform::Point corners[4] = {{0, 0}, {270, 0}, {270, 360}, {0, 360}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(views[i].drawnAt.x, corners[i].x, 1e-9);
    EXPECT_NEAR(views[i].drawnAt.y, corners[i].y, 1e-9);
    // At scale 0.5 a cell of 260 × 350 shows 260 / 0.5 = 520 by 350 / 0.5 = 700 drawing points.
    // The expected origin is the first view's for all four.
    EXPECT_EQ(views[i].drawnRect, Rect(100, 50, 520, 700));
    EXPECT_TRUE(views[i].chipsWhileDrawing);
    EXPECT_FALSE(views[i].chips);
    EXPECT_EQ(views[i].magnification(), 2);
  }
}

// Takes the canvas and the box helper from CommandTest and adds nothing to them.
class PrintToFileTest : public CommandTest {};

// Prints the same two-tile area twice, once whole for the page count and paper size, and once as
// page 2 alone to measure where the tile lands on the paper.
TEST_F(PrintToFileTest, TilesLandOnTheirPagesCentredOnThePaper)
{
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("print-test");
  ASSERT_TRUE(folder);
  // A marker 1 point wide centred on drawing x = 496: 5 points into page 2's tile.
  box(0, {495.5, 100, 1, 500});
  PlistDictionary args = areaArguments({0, 0, 1000, 700}, 1, 18);
  const PVPrintInfo info = letterWithPrintableArea({36, 36, 540, 720});
  PVPrintingView printing(canvas, args, info);
  // Stands between the print operation and the view: paging and scale are passed through
  // unchanged, and the skip flag is lifted for the length of each draw and set again after it.
  // Without this the operation would meet whatever state the flag was left in.
  struct AlwaysDraws : PVPrintableView {
    PVPrintingView& view;
    explicit AlwaysDraws(PVPrintingView& v) : view(v) {}
    platform::Result<PVPageRange> knowsPageRange() override { return view.knowsPageRange(); }
    Rect rectForPage(int page) const override { return view.rectForPage(page); }
    double printScale() const override { return view.printScale(); }
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override
    {
      view.setSkipDrawRect(false);
      view.drawRect(context, rect);
      view.setSkipDrawRect(true);
    }
  } drawing(printing);

  const std::string all = folder->path() + "/all.pdf";
  ASSERT_TRUE(PVPrintOperation(drawing, info, nullptr).writePDFToFile(all));
  const std::vector<std::uint8_t> pdf = printedBytes(all);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  EXPECT_EQ(pdfPagesAndSize(pdf), std::make_pair(2, std::string("612 x 792")));

  // Page 2 alone: the tile (509 wide) is centred, so its left edge is at
  // 51.5 points and the marker 5 points further.
  const std::string second = folder->path() + "/second.pdf";
  // The range includes both ends, so {2, 2} is a single page. The tile keeps its place in the
  // drawing and does not become page 1's.
  ASSERT_TRUE(PVPrintOperation(drawing, info, nullptr).writePDFToFile(second, {2, 2}));
  const std::vector<std::uint8_t> page2 = printedBytes(second);
  EXPECT_EQ(pdfPagesAndSize(page2).first, 1);
  // 144 pixels to the inch is 2 pixels to the point, hence a width of 612 × 2 = 1224.
  const pixeltest::Pixels shown = pdffixtures::toolRendering(page2, 144);
  ASSERT_EQ(shown.width, 1224);
  // The tile is 700 high on paper of 792, so the middle of the page is the middle of the tile,
  // drawing y = 350, well inside the marker.
  const int row = shown.height / 2;
  double sum = 0, weight = 0;
  // Around the marker only: the rest of the page may show the page's outline.
  for (int column = 60; column < 170; ++column) {
    // White counts as 0, so only ink adds to the weighted mean of the columns. The marker is 2
    // pixels wide at about columns 112 and 113, whose mean of 112.5 is within 1 of the expected
    // 113.
    const double darkness = 255 - shown.at(column, row)[0];
    sum += darkness * column;
    weight += darkness;
  }
  // Guards the division below, and fails by itself if the marker was not drawn in these columns.
  ASSERT_GT(weight, 0);
  EXPECT_NEAR(sum / weight, (51.5 + 5) * 2, 1.0);
  // The switch is shared drawing state, so a value left on by writePDFToFile would change later
  // drawing on screen.
  EXPECT_FALSE(PVDrawingContext::drawingToPDF());
}

// Records what reaches the printer.
class RecordingPrintQueue : public platform::PrintQueue {
public:
  platform::Result<void> submit(const Job& job) override
  {
    jobs.push_back(job);
    spoolWasThere = std::filesystem::exists(job.pdfPath);
    pages = spoolWasThere ? pdfPagesAndSize(printedBytes(job.pdfPath)).first : 0;
    if (refusal.empty())
      return {};
    return platform::Failure{refusal};
  }
  std::vector<Job> jobs;
  bool spoolWasThere = false;
  int pages = 0;
  std::string refusal;
};

// Runs the print action on a document with a real window, with dialogs answered by a DialogScript.
// The queue, the resource folder and the rendering quality are shared by the whole process, so
// TearDown has to put each of them back.
class PrintRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Comes first because Qt needs its application object before any widget is made.
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    platform::PrintQueue::install(&queue);
    folder = platform::TemporaryFolder::create("print-run-test");
    ASSERT_TRUE(folder);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    actions = std::make_unique<PVDocumentIOActions>(*document);
    // Differs from the 3 that TearDown sets, so expectRestored can tell the document's earlier
    // value from a fixed one put back after printing.
    PVSettingsHub::shared().setRenderingQuality(1);
    switchesBefore = PVDrawingContext::currentOptions();
  }
  void TearDown() override
  {
    // The actions were made on the document, so they go before it is closed and destroyed.
    actions.reset();
    // TearDown also runs when an assertion in SetUp has failed, and then there may be no document
    // yet.
    if (document)
      document->close();
    document.reset();
    // The installed queue is a member of this fixture, so it must be taken out before the fixture
    // is destroyed.
    platform::PrintQueue::install(nullptr);
    PVSettingsHub::shared().setRenderingQuality(3);
    platform::setResourceFolderOverride({});
  }

  PVGraphicsDocument& model() { return document->graphicsDocument(); }
  // Prints, answering the dialogs as they come up.
  void print(DialogScript& script)
  {
    actions->printShowingPrintPanel(nullptr);
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
  }
  PlistDictionary& args() { return model().printArguments(); }

  // Answers the print dialog with a file.
  static DialogScript::Answer printToFile(const std::string& path)
  {
    return [path](QDialog& dialog) {
      auto& panel = static_cast<QPrintDialog&>(dialog);
      panel.printer()->setOutputFormat(QPrinter::PdfFormat);
      panel.printer()->setOutputFileName(QString::fromStdString(path));
      panel.done(QDialog::Accepted);
    };
  }
  static DialogScript::Answer printToPrinter(int copies)
  {
    return [copies](QDialog& dialog) {
      auto& panel = static_cast<QPrintDialog&>(dialog);
      // Clearing the file name is how QPrinter is told not to print to a file.
      panel.printer()->setOutputFileName({});
      panel.printer()->setCopyCount(copies);
      panel.done(QDialog::Accepted);
    };
  }
  // Compares the rendering quality and the drawing switches with their values from SetUp. The
  // document's scale is not part of this; the tests that change it check it themselves.
  void expectRestored()
  {
    EXPECT_EQ(PVSettingsHub::shared().renderingQuality(), 1u);
    const PVDrawOptions now = PVDrawingContext::currentOptions();
    EXPECT_EQ(now.drawingToPDF, switchesBefore.drawingToPDF);
    EXPECT_EQ(now.suppressHilite, switchesBefore.suppressHilite);
    EXPECT_EQ(now.suppressPageBounds, switchesBefore.suppressPageBounds);
    EXPECT_EQ(now.shadowScale, switchesBefore.shadowScale);
  }

  RecordingPrintQueue queue;
  std::optional<platform::TemporaryFolder> folder;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVDocumentIOActions> actions;
  PVDrawOptions switchesBefore;
};

TEST_F(PrintRunTest, AnAreaPrintedToAFile)
{
  // The other area arguments stay at their defaults. A width of 1000 needs two pages of 540, and a
  // height of 700 fits into 720, so two pages are expected. The queue must stay empty, as a print
  // to a file does not pass through it.
  args()[kPVPrintTypeKey] = kPVPrintArea;
  args()[kPVAreaWidthKey] = 1000.0;
  args()[kPVAreaHeightKey] = 700.0;
  model().printInfo.imageableBounds = Rect{36, 36, 540, 720};
  const std::string path = folder->path() + "/printed.pdf";
  DialogScript script;
  script.click("OK").then(printToFile(path));
  print(script);
  const std::vector<std::uint8_t> pdf = printedBytes(path);
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  EXPECT_EQ(pdfPagesAndSize(pdf), std::make_pair(2, std::string("612 x 792")));
  EXPECT_TRUE(queue.jobs.empty());
  expectRestored();
}

// Three copies are a number in the job and not repeated pages: the PDF still has one page. The
// spool file must exist when the job is submitted and be gone when the print is over.
TEST_F(PrintRunTest, APrinterGetsOnePDFWithTheCopiesAndTitle)
{
  DialogScript script;
  script.click("OK").then(printToPrinter(3));
  print(script);
  ASSERT_EQ(queue.jobs.size(), 1u);
  EXPECT_EQ(queue.jobs[0].copies, 3);
  EXPECT_EQ(queue.jobs[0].title, document->displayName());
  EXPECT_TRUE(queue.spoolWasThere);
  EXPECT_EQ(queue.pages, 1);
  EXPECT_FALSE(std::filesystem::exists(queue.jobs[0].pdfPath));
  expectRestored();
}

TEST_F(PrintRunTest, ARefusedPrintIsReportedAndLeavesNoSpoolFile)
{
  queue.refusal = "the printer is not accepting jobs";
  DialogScript script;
  // The last click answers the alert, the third dialog after the setup sheet and the print dialog.
  // Its headline is expected at index 0 of shown[2] and the queue's own reason at index 1.
  script.click("OK").then(printToPrinter(1)).click("OK");
  print(script);
  ASSERT_EQ(script.shown.size(), 3u);
  EXPECT_EQ(script.shown[2][0], "The document could not be printed.");
  EXPECT_EQ(script.shown[2][1], "the printer is not accepting jobs");
  ASSERT_EQ(queue.jobs.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(queue.jobs[0].pdfPath));
  expectRestored();
}

TEST_F(PrintRunTest, CancellingEitherDialogPutsEverythingBack)
{
  // Set in the print info alone. The 0.8 expected in the arguments further down shows that the
  // print action carries the scale over to them.
  model().printInfo.scalingFactor = 0.8;
  // At the setup sheet, after a new scale was typed: the old one comes back.
  {
    DialogScript script;
    script.then([](QDialog& dialog) {
      auto* scale = dialog.findChild<QLineEdit*>("regularScaleTextField");
      scale->setText("50");
      // QLineEdit does not emit this for text set by code, so without it the sheet would not take
      // in the 50 and there would be nothing to put back.
      Q_EMIT scale->editingFinished();
      dialog.findChild<QPushButton*>("cancelButton")->click();
    });
    print(script);
    EXPECT_EQ(model().printInfo.scalingFactor, 0.8);
    EXPECT_EQ(args().number(kPVScaleKey), 0.8);
  }
  // At the print dialog.
  {
    DialogScript script;
    script.click("OK").then([](QDialog& dialog) { dialog.reject(); });
    print(script);
    expectRestored();
    EXPECT_TRUE(queue.jobs.empty());
  }
}

TEST_F(PrintRunTest, TheScaleAfterAPrint)
{
  // Scaled to the page: the worked-out scale is for this print only.
  args()[kPVPrintTypeKey] = kPVPrintScaledToPage;
  // The drawing is empty, for which the fitted scale is 1, so a scale that was not put back would
  // differ from 0.8.
  model().printInfo.scalingFactor = 0.8;
  {
    DialogScript script;
    script.click("OK").then(printToFile(folder->path() + "/fitted.pdf"));
    print(script);
  }
  EXPECT_EQ(model().printInfo.scalingFactor, 0.8);
  EXPECT_EQ(args().number(kPVScaleKey), 0.8);

  // One page whose scale changed during the print: the page outline follows.
  args()[kPVPrintTypeKey] = kPVPrintPage;
  const Rect before = model().pageBoundsPath().bounds();
  {
    DialogScript script;
    // The change is made while the print dialog is up, and the dialog is then rejected. The new
    // scale stays all the same, and the outline must grow to 612 / 0.5 = 1224.
    script.click("OK").then([this](QDialog& dialog) {
      model().printInfo.scalingFactor = 0.5;
      dialog.reject();
    });
    print(script);
  }
  EXPECT_EQ(model().pageBoundsPath().bounds().width(), 612 / 0.5);
  EXPECT_NE(model().pageBoundsPath().bounds(), before);
}

TEST_F(PrintRunTest, PageSetupWorksWithoutAPrinterAndPrintSetupShowsItsPage)
{
  // No printer is installed where the tests run.
  std::vector<std::string> papers;
  {
    DialogScript script;
    script.then([&papers](QDialog& dialog) {
      auto* paper = dialog.findChild<QComboBox*>("paperSizePopUp");
      auto* orientation = dialog.findChild<QComboBox*>("orientationPopUp");
      // A failed assertion here leaves just this answer, not the test, so the checks after the run
      // are still made.
      ASSERT_NE(paper, nullptr);
      ASSERT_NE(orientation, nullptr);
      for (int item = 0; item < paper->count(); ++item)
        papers.push_back(paper->itemText(item).toStdString());
      EXPECT_EQ(paper->currentText().toStdString().find("Letter") != std::string::npos, true) << "as set up";
      paper->setCurrentIndex(paper->findText("A4"));
      orientation->setCurrentIndex(1);
      dialog.accept();
    });
    actions->runPageLayout(nullptr);
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
  }
  for (const char* common : {"A4", "A3", "A5", "Legal"})
    EXPECT_NE(std::find(papers.begin(), papers.end(), common), papers.end()) << common;
  EXPECT_EQ(model().printInfo.orientation, 1);
  // A4 turned on its side: 297 mm is 841.9 points and 210 mm is 595.3, hence the tolerance of half
  // a point.
  EXPECT_NEAR(model().printInfo.paperSize().width, 842, 0.5);
  EXPECT_NEAR(model().printInfo.paperSize().height, 595, 0.5);
  const Rect page = model().pageBoundsPath().bounds();
  EXPECT_NEAR(page.width(), 842, 0.5);

  // A page print's greyed area is that page, in the user's unit.
  const double factor = PVSettingsHub::shared().unitsScaleFactor();
  DialogScript script;
  script.then([&](QDialog& dialog) {
    const auto shown = [&](const char* name) {
      const QLineEdit* field = dialog.findChild<QLineEdit*>(name);
      return field ? field->text().toStdString() : std::string();
    };
    // std::stod stops at the unit behind the number, so "10.50 in" reads as 10.5. A missing field
    // gives −1, which no page size matches. The 1 % tolerance below allows for the rounding of the
    // text.
    const auto number = [](const std::string& text) { return text.empty() ? -1 : std::stod(text); };
    EXPECT_NEAR(number(shown("widthTextField")), page.width() * factor, 0.01 * page.width() * factor);
    EXPECT_NEAR(number(shown("heightTextField")), page.height() * factor, 0.01 * page.height() * factor);
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("widthTextField")->isEnabled());
    // Cancelling ends the run at the sheet, so the script needs no answer for a print dialog.
    dialog.findChild<QPushButton*>("cancelButton")->click();
  });
  print(script);
}

}  // namespace
}  // namespace pellmark::testing
