// The Export commands (the io layer, which this program links): the
// document's export record, the option views in the save panel and what
// they derive from it, the panel refusing choices that make no file, and
// the arguments each format's writer receives; recorders stand in for the
// writers, except where the real PDF writer writes a file.
#include "io/PVDocumentIOActions.h"
#include "io/export/ExportAreaFunctions.h"
#include "io/export/PVExportActions.h"
#include "io/export/PVPDFWriteAccessoryView.h"
#include "io/export/PVTIFFWriteAccessoryView.h"
#include "io/export/PVValidityCheckingSavePanel.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/DialogScript.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/images/ImageDecoder.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include "support/CommandOutput.h"
#include "support/PDFFixtures.h"
#include "support/PixelTestSupport.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace pellmark::testing {
namespace {

using platform::Rect;

constexpr std::array<PVExportFormat, 7> kAllExportFormats = {
    PVExportFormat::TIFF, PVExportFormat::JPEG,       PVExportFormat::GIF, PVExportFormat::BMP,
    PVExportFormat::PNG,  PVExportFormat::PostScript, PVExportFormat::PDF};

void setExportUnits(std::int64_t units)
{
  platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
}

std::vector<std::uint8_t> exportedBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int exportedPageCount(const std::vector<std::uint8_t>& pdf)
{
  const pdffixtures::ToolRun info = pdffixtures::runOnPDF(pdf, "pdfinfo {pdf}");
  std::smatch pages;
  std::regex_search(info.output, pages, std::regex(R"(Pages: +(\d+))"));
  return pages.empty() ? 0 : std::stoi(pages[1]);
}

// The option view's controls in the shown panel that a user could not see
// whole or reach: hidden, without size, outside the panel or the option
// view's own area, lying over one another, or cut short of their text.
std::vector<std::string> hiddenControls(const QDialog& panel)
{
  const QWidget* options = panel.findChild<QWidget*>("accessoryView");
  if (!options)
    return {"no option view"};
  return controlsNotShownWhole(*options, panel);
}

platform::Color ink(double c, double m, double y, double k)
{
  return *platform::Color::fromComponents(platform::ColorSpace::genericCMYK(), {c, m, y, k, 1});
}

// The box around what is not white (any sample below 128), in pixels.
struct InkedBox {
  int left = -1, top = -1, right = -1, bottom = -1;
  friend bool operator==(const InkedBox&, const InkedBox&) = default;
};

InkedBox inkedBox(const pixeltest::Pixels& pixels)
{
  InkedBox box;
  for (int row = 0; row < pixels.height; ++row) {
    for (int column = 0; column < pixels.width; ++column) {
      const std::array<int, 4> p = pixels.at(column, row);
      if (std::min({p[0], p[1], p[2]}) >= 128)
        continue;
      box.left = box.left < 0 ? column : std::min(box.left, column);
      box.top = box.top < 0 ? row : std::min(box.top, row);
      box.right = std::max(box.right, column);
      box.bottom = std::max(box.bottom, row);
    }
  }
  return box;
}

pixeltest::Pixels pixelsOfImageFile(const std::string& path)
{
  pixeltest::Pixels pixels;
  const platform::ImageDecodeResult decoded = platform::decodeImageFile(path);
  const platform::Bitmap* bitmap = decoded ? decoded->firstBitmap() : nullptr;
  if (!bitmap)
    return pixels;
  pixels.width = bitmap->pixelsWide();
  pixels.height = bitmap->pixelsHigh();
  const int samples = bitmap->samplesPerPixel();
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint8_t* row = bitmap->row(y);
    for (int x = 0; x < pixels.width; ++x, row += samples)
      pixels.rgba.insert(pixels.rgba.end(), {row[0], row[1], row[2], samples == 4 ? row[3] : std::uint8_t{255}});
  }
  return pixels;
}

// What a writer was handed, with the drawing switches in force meanwhile.
struct RecordedExport {
  PVExportFormat format;
  PVExportJob job;
  PVDrawOptions switches;
};

class ExportFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    units_ = platform::UserDefaults::standardUserDefaults().integerForKey("Units");
    setExportUnits(2);
    folder = platform::TemporaryFolder::create("export-frame");
    ASSERT_TRUE(folder);
    for (PVExportFormat format : kAllExportFormats) {
      savedWriters_.push_back(PVExportWriters::writerFor(format));
      PVExportWriters::setWriter(format, [this, format](const PVExportJob& job) -> platform::Result<void> {
        recorded.push_back({format, job, PVDrawingContext::currentOptions()});
        return {};
      });
    }
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    actions = std::make_unique<PVExportActions>(*document);
  }
  void TearDown() override
  {
    actions.reset();
    document->close();
    document.reset();
    for (std::size_t i = 0; i < kAllExportFormats.size(); ++i)
      PVExportWriters::setWriter(kAllExportFormats[i], savedWriters_[i]);
    PVDrawingContext::resetContext();
    setExportUnits(units_);
    platform::setResourceFolderOverride({});
  }

  PVGraphicsDocument& model() const { return document->graphicsDocument(); }
  PVFileExportContext& record() const { return *model().fileExportContext(); }
  std::string path(const std::string& name) const { return folder->path() + "/" + name; }
  std::shared_ptr<PVPathGraphic> addBox(const Rect& r)
  {
    auto graphic = PVPathGraphic::make(filledRect(r, platform::Color::deviceRGB(0.2, 0.4, 0.8)));
    model().design().creationLayer()->addGraphic(graphic);
    return graphic;
  }

  // Starts the export and answers its panel (and any alert) by `script`.
  void exportAnswering(PVExportFormat format, DialogScript& script)
  {
    actions->beginExport(format);
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
  }
  // A control of the option view in the open panel.
  template <class W>
  W* control(const char* name) const
  {
    EXPECT_NE(actions->optionView(), nullptr);
    W* widget = actions->optionView() ? actions->optionView()->getView()->findChild<W*>(name) : nullptr;
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Types into a field and leaves it, as Tab would (Return would also
  // press the panel's OK).
  static void type(QLineEdit* field, const QString& text)
  {
    field->selectAll();
    QTest::keyClicks(field, text);
    Q_EMIT field->editingFinished();
  }
  static void choose(QComboBox* popUp, int item)
  {
    popUp->setCurrentIndex(item);
    Q_EMIT popUp->activated(item);
  }
  // Presses OK with `name` chosen; remembers whether the panel stayed open,
  // then closes it.
  DialogScript::Answer okKeepingOpen(const std::string& name, bool& stayedOpen)
  {
    return [this, name, &stayedOpen](QDialog& dialog) {
      static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path(name)));
      dialog.accept();
      stayedOpen = dialog.isVisible();
      dialog.reject();
    };
  }

  std::optional<platform::TemporaryFolder> folder;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVExportActions> actions;
  std::vector<RecordedExport> recorded;

  // The writer the table had before the recorders.
  void useRealWriter(PVExportFormat format)
  {
    const auto at = std::find(kAllExportFormats.begin(), kAllExportFormats.end(), format);
    PVExportWriters::setWriter(format, savedWriters_[static_cast<std::size_t>(at - kAllExportFormats.begin())]);
  }

private:
  std::int64_t units_ = 0;
  std::vector<PVExportWriters::Writer> savedWriters_;
};

// --- The record ------------------------------------------------------------------------------

TEST(ExportRecordTest, ANewDocumentStartsFromTheDefaults)
{
  PVGraphicsDocument document;
  PVFileExportContext& record = *document.fileExportContext();
  EXPECT_EQ(record.exportRect, Rect());
  EXPECT_EQ(record.tileSize, platform::Size());
  EXPECT_EQ(record.tileOverlap, 0);
  EXPECT_EQ(record.margin, 0);
  EXPECT_EQ(record.resolutionDPI, 300);
  EXPECT_EQ(record.jpegQuality, 6);
  EXPECT_FALSE(record.tilePrint);
  EXPECT_TRUE(record.shouldAntiAlias);
  EXPECT_TRUE(record.shouldCompress);
  EXPECT_TRUE(record.shouldDrawBackground);
  EXPECT_TRUE(record.shouldInterlace);
  EXPECT_TRUE(record.shouldDitherTransparency);
  EXPECT_EQ(record.exportWhat, 3u);
  EXPECT_EQ(record.colorModel, 0u);
  // Every view edits this one record.
  EXPECT_EQ(document.fileExportContext(), &record);
}

TEST_F(ExportFrameTest, ATIFFExportStartsFromTheLastJPEGExportsChoices)
{
  {
    DialogScript jpeg;
    jpeg.then([this](QDialog& dialog) {
      choose(control<QComboBox>("exportWhatPopUp"), PVFileExportContext::kArea);
      type(control<QLineEdit>("widthTextField"), "200");
      type(control<QLineEdit>("heightTextField"), "100");
      type(control<QLineEdit>("originXTextField"), "10");
      type(control<QLineEdit>("resolutionTextField"), "150");
      choose(control<QComboBox>("colorModelPopUp"), 2);
      static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path("first.jpg")));
      dialog.accept();
    });
    exportAnswering(PVExportFormat::JPEG, jpeg);
  }
  DialogScript tiff;
  tiff.then([this](QDialog& dialog) {
    EXPECT_EQ(control<QComboBox>("exportWhatPopUp")->currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>("widthTextField")->text().toStdString(), "200 pt");
    EXPECT_EQ(control<QLineEdit>("resolutionTextField")->text().toStdString(), "150");
    EXPECT_EQ(control<QComboBox>("colorModelPopUp")->currentData().toInt(), 2);
    static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path("second.tif")));
    dialog.accept();
  });
  exportAnswering(PVExportFormat::TIFF, tiff);
  ASSERT_EQ(recorded.size(), 2u);
  for (const RecordedExport& exported : recorded) {
    EXPECT_EQ(exported.job.exportRect, Rect(10, 0, 200, 100));
    EXPECT_EQ(exported.job.resolution, 150);
    EXPECT_TRUE(platform::sameColorSpace(exported.job.colorSpace, platform::ColorSpace::genericGray()));
  }
}

TEST_F(ExportFrameTest, ThePNGPanelNeverLeavesCMYKChosen)
{
  addBox({0, 0, 100, 80});
  record().colorModel = PVFileExportContext::kCMYKModel;
  DialogScript script;
  script.then([this](QDialog& dialog) {
    EXPECT_EQ(record().colorModel, PVFileExportContext::kRGBModel);
    EXPECT_EQ(control<QComboBox>("colorModelPopUp")->currentData().toInt(), 0);
    dialog.reject();
  });
  exportAnswering(PVExportFormat::PNG, script);
  for (PVExportFormat later : {PVExportFormat::TIFF, PVExportFormat::JPEG}) {
    DialogScript laterScript;
    laterScript.chooseFile(path("later"));
    exportAnswering(later, laterScript);
  }
  EXPECT_EQ(record().colorModel, PVFileExportContext::kRGBModel);
  ASSERT_EQ(recorded.size(), 2u);
  for (const RecordedExport& exported : recorded)
    EXPECT_EQ(exported.job.colorSpace, model().documentColorSpace());
}

// --- The area --------------------------------------------------------------------------------

TEST_F(ExportFrameTest, TheAreaFollowsWhatIsExported)
{
  addBox({100, 200, 300, 50});
  const Rect drawingWithMargin{90, 190, 320, 70};
  const Rect page = model().pageBoundsPath().bounds();
  struct Case {
    const char* what;
    std::uint64_t exportWhat;
    std::uint64_t shownWhat;
    Rect rect;
    double margin;
    bool areaEnabled;
    bool marginEnabled;
  };
  const Case cases[] = {
      {"the selection, with none, becomes the drawing", 0, 3, drawingWithMargin, 10, false, true},
      {"an area keeps what was typed and drops the margin", 1, 1, {1, 2, 3, 4}, 0, true, false},
      {"the page is the page outline", 2, 2, page, 0, false, false},
      {"the drawing grows by the margin", 3, 3, drawingWithMargin, 10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record().exportWhat = c.exportWhat;
    record().exportRect = {1, 2, 3, 4};
    record().margin = 10;
    PVTIFFWriteAccessoryView view;
    view.setDocument(model(), document->selectionList().get());
    EXPECT_EQ(record().exportWhat, c.shownWhat);
    EXPECT_EQ(record().exportRect, c.rect);
    EXPECT_EQ(record().margin, c.margin);
    auto* popUp = view.getView()->findChild<QComboBox*>("exportWhatPopUp");
    EXPECT_EQ(popUp->currentIndex(), static_cast<int>(c.shownWhat));
    EXPECT_EQ(view.getView()->findChild<QLineEdit*>("widthTextField")->isEnabled(), c.areaEnabled);
    EXPECT_EQ(view.getView()->findChild<QLineEdit*>("marginTextField")->isEnabled(), c.marginEnabled);
  }
}

TEST_F(ExportFrameTest, TheSelectionItemNeedsASelection)
{
  const auto box = addBox({0, 0, 40, 30});
  PVPDFWriteAccessoryView view;
  view.setDocument(model(), document->selectionList().get());
  auto* items = qobject_cast<QStandardItemModel*>(view.getView()->findChild<QComboBox*>("exportWhatPopUp")->model());
  ASSERT_NE(items, nullptr);
  EXPECT_FALSE(items->item(0)->isEnabled());
  EXPECT_TRUE(items->item(3)->isEnabled());

  document->selectionList()->addGraphic(box);
  record().exportWhat = PVFileExportContext::kSelection;
  record().margin = 5;
  view.validate();
  EXPECT_TRUE(items->item(0)->isEnabled());
  EXPECT_EQ(record().exportWhat, PVFileExportContext::kSelection);
  EXPECT_EQ(record().exportRect, Rect(-5, -5, 50, 40));
}

// --- Units -----------------------------------------------------------------------------------

TEST_F(ExportFrameTest, SwitchingUnitsRescalesEveryLengthButTheResolution)
{
  record().exportWhat = PVFileExportContext::kArea;
  record().exportRect = {72, 0, 144, 36};
  record().tilePrint = true;
  record().tileSize = {72, 72};
  record().resolutionDPI = 300;
  setExportUnits(0);
  PVPDFWriteAccessoryView vector;
  vector.setDocument(model(), nullptr);
  PVTIFFWriteAccessoryView bitmap;
  bitmap.setDocument(model(), nullptr);
  const auto shown = [](const PVAccessoryView& view, const char* name) {
    return view.getView()->findChild<QLineEdit*>(name)->text().toStdString();
  };
  EXPECT_EQ(shown(vector, "widthTextField"), "2.00 in");
  EXPECT_EQ(shown(vector, "tileWidthTextField"), "1.00 in");

  setExportUnits(1);
  EXPECT_EQ(shown(vector, "widthTextField"), "5.08 cm");
  EXPECT_EQ(shown(vector, "originXTextField"), "2.54 cm");
  EXPECT_EQ(shown(vector, "tileWidthTextField"), "2.54 cm");
  EXPECT_EQ(shown(bitmap, "heightTextField"), "1.27 cm");
  EXPECT_EQ(shown(bitmap, "resolutionTextField"), "300");

  type(vector.getView()->findChild<QLineEdit*>("widthTextField"), "2");
  EXPECT_NEAR(record().exportRect.width(), 56.69, 0.01);
  EXPECT_EQ(shown(bitmap, "resolutionTextField"), "300");
}

TEST_F(ExportFrameTest, TileFieldsAreBlankAndIgnoredWithoutTiles)
{
  addBox({0, 0, 100, 100});
  record().tileSize = {};
  PVPDFWriteAccessoryView view;
  view.setDocument(model(), nullptr);
  for (const char* name : {"tileWidthTextField", "tileHeightTextField", "overlapTextField"}) {
    const QLineEdit* field = view.getView()->findChild<QLineEdit*>(name);
    EXPECT_EQ(field->text().toStdString(), " ") << name;
    EXPECT_FALSE(field->isEnabled()) << name;
  }
  EXPECT_TRUE(view.isValid());

  QCheckBox* tiles = view.getView()->findChild<QCheckBox*>("tilePrintCheckBox");
  tiles->click();
  EXPECT_TRUE(record().tilePrint);
  EXPECT_TRUE(view.getView()->findChild<QLineEdit*>("tileWidthTextField")->isEnabled());
  DialogScript script;
  script.click("OK");
  EXPECT_FALSE(view.isValid());  // tiles of zero size now count
  EXPECT_TRUE(script.finished());
}

// --- Writing ---------------------------------------------------------------------------------

TEST_F(ExportFrameTest, EachWriterGetsItsFormatsArguments)
{
  model().setDocumentColorSpace(platform::ColorSpace::deviceRGB());
  addBox({0, 0, 100, 80});
  struct Case {
    PVExportFormat format;
    std::uint64_t colorModel;
    int type;
    int resolution;
    double quality;
    bool dither, interlace, background, compress;
    platform::ColorSpacePtr space;
    const char* name;
  };
  const platform::ColorSpacePtr documentSpace = model().documentColorSpace();
  const platform::ColorSpacePtr gray = platform::ColorSpace::genericGray();
  const Case cases[] = {
      {PVExportFormat::TIFF, 2, 0, 150, 1.0, false, false, false, true, gray, "out.tif"},
      {PVExportFormat::JPEG, 0, 3, 150, 0.5, false, false, true, false, documentSpace, "out.jpg"},
      {PVExportFormat::GIF, 2, 2, 72, 1.0, true, false, false, false, documentSpace, "out.gif"},
      {PVExportFormat::BMP, 2, 1, 72, 1.0, false, false, true, false, documentSpace, "out.bmp"},
      {PVExportFormat::PNG, 2, 4, 150, 1.0, false, true, false, false, gray, "out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorded.clear();
    PVFileExportContext& settings = record();
    settings.resolutionDPI = 150.7;
    settings.jpegQuality = 6;
    settings.shouldAntiAlias = false;
    settings.shouldDrawBackground = false;
    settings.colorModel = c.colorModel;
    DialogScript script;
    script.chooseFile(path(c.name));
    exportAnswering(c.format, script);
    ASSERT_EQ(recorded.size(), 1u);
    const PVExportJob& job = recorded[0].job;
    EXPECT_EQ(recorded[0].format, c.format);
    EXPECT_EQ(job.bitmapType, c.type);
    EXPECT_EQ(job.resolution, c.resolution);
    EXPECT_DOUBLE_EQ(job.quality, c.quality);
    EXPECT_EQ(job.ditherTransparency, c.dither);
    EXPECT_EQ(job.interlace, c.interlace);
    EXPECT_FALSE(job.antialias);
    EXPECT_EQ(job.drawBackground, c.background);
    EXPECT_EQ(job.compress, c.compress);
    EXPECT_TRUE(platform::sameColorSpace(job.colorSpace, c.space));
    EXPECT_EQ(job.path, path(c.name));
    EXPECT_EQ(job.exportRect, Rect(0, 0, 100, 80));
    EXPECT_EQ(job.canvas, document->mainView());
  }
}

TEST_F(ExportFrameTest, PDFGetsTheWriterArgumentsAndTheSwitches)
{
  addBox({0, 0, 100, 80});
  record().shouldDrawBackground = false;
  record().exportWhat = PVFileExportContext::kArea;
  record().tilePrint = true;
  record().tileSize = {60, 50};
  record().tileOverlap = 5;
  DialogScript script;
  script.then([this](QDialog& dialog) {
    // Typed into the fields but not entered: OK stores them first.
    for (const char* name : {"widthTextField", "heightTextField"}) {
      QLineEdit* field = control<QLineEdit>(name);
      field->selectAll();
      QTest::keyClicks(field, name[0] == 'w' ? "100" : "80");
    }
    static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path("out.pdf")));
    dialog.accept();
  });
  exportAnswering(PVExportFormat::PDF, script);
  EXPECT_EQ(actions->savePanel().accessoryView(), nullptr);
  ASSERT_EQ(recorded.size(), 1u);
  const platform::PlistDictionary& args = recorded[0].job.writerArgs;
  EXPECT_EQ(args.size(), 12u);
  const std::pair<const char*, double> numbers[] = {{kPVExportOriginXKey, 0},   {kPVExportOriginYKey, 0},
                                                    {kPVExportWidthKey, 100},   {kPVExportHeightKey, 80},
                                                    {kPVExportTileWidthKey, 60}, {kPVExportTileHeightKey, 50},
                                                    {kPVExportOverlapKey, 5}};
  for (const auto& [key, value] : numbers)
    EXPECT_EQ(args.number(key), value) << key;
  const std::pair<const char*, bool> flags[] = {{kPVExportTilePrintKey, true},
                                                {kPVExportIncludeBackgroundKey, false},
                                                {kPVExportSelectionOnlyKey, false},
                                                {kPVExportIgnoreRepeatKey, false},
                                                {kPVExportUsesProgressPanelKey, true}};
  for (const auto& [key, value] : flags)
    EXPECT_EQ(args.boolean(key), value) << key;
  const PVDrawOptions& during = recorded[0].switches;
  EXPECT_TRUE(during.suppressBackground);
  EXPECT_FALSE(during.selectedOnly);
  EXPECT_TRUE(during.suppressHilite);
  EXPECT_TRUE(during.suppressPageBounds);
  EXPECT_FALSE(PVDrawingContext::suppressBackground());
  EXPECT_FALSE(PVDrawingContext::suppressHilite());
}

// --- The panel -------------------------------------------------------------------------------

TEST_F(ExportFrameTest, EachCommandNamesItsPanelAndProposesAName)
{
  struct Case {
    PVExportFormat format;
    const char* title;
    const char* suffix;
  };
  const Case cases[] = {{PVExportFormat::TIFF, "Export TIFF", "tif"},
                        {PVExportFormat::JPEG, "Export JPEG", "jpg"},
                        {PVExportFormat::GIF, "Export GIF", "gif"},
                        {PVExportFormat::BMP, "Export BMP", "bmp"},
                        {PVExportFormat::PNG, "Export PNG", "png"},
                        {PVExportFormat::PostScript, "Export PostScript", "ps"},
                        {PVExportFormat::PDF, "Export PDF", "pdf"}};
  const std::string name = std::filesystem::path(document->displayName()).stem().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DialogScript script;
    std::string proposed, suffix, filesOfType;
    std::vector<std::string> hidden{"the panel did not open"};
    bool accessoryShown = false;
    script.then([&](QDialog& dialog) {
      auto& panel = static_cast<QFileDialog&>(dialog);
      const QStringList chosen = panel.selectedFiles();
      proposed = chosen.isEmpty() ? "" : std::filesystem::path(chosen.front().toStdString()).filename().string();
      suffix = panel.defaultSuffix().toStdString();
      accessoryShown = actions->optionView() && actions->optionView()->getView()->isVisible();
      filesOfType = panel.selectedNameFilter().toStdString();
      hidden = hiddenControls(dialog);
      dialog.reject();
    });
    exportAnswering(c.format, script);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0], (std::vector<std::string>{c.title, c.title}));
    EXPECT_EQ(proposed, name + "." + c.suffix);
    EXPECT_EQ(suffix, c.suffix);
    EXPECT_TRUE(accessoryShown);
    EXPECT_NE(filesOfType.find(std::string("(*.") + c.suffix + ")"), std::string::npos) << filesOfType;
    EXPECT_EQ(hidden, std::vector<std::string>{}) << "every option can be seen and reached";
    EXPECT_EQ(actions->savePanel().accessoryView(), nullptr);
    EXPECT_EQ(actions->optionView(), nullptr);
  }
  EXPECT_TRUE(recorded.empty());
}

TEST_F(ExportFrameTest, ChoicesThatMakeNoFileKeepThePanelOpen)
{
  addBox({0, 0, 100, 80});
  struct Case {
    const char* what;
    PVExportFormat format;
    std::function<void(PVFileExportContext&)> choose;
    std::vector<std::string> alert;
  };
  const Case cases[] = {
      {"an empty bitmap area", PVExportFormat::PNG,
       [](PVFileExportContext& r) {
         r.exportWhat = PVFileExportContext::kArea;
         r.exportRect = {0, 0, 100, 0};
       },
       {"Zero Area", "You have requested an area with zero width or zero height.", "OK"}},
      {"an empty vector area", PVExportFormat::PDF,
       [](PVFileExportContext& r) {
         r.exportWhat = PVFileExportContext::kArea;
         r.exportRect = {0, 0, 0, 80};
       },
       {"Zero Area", "You have requested an area with zero width\nor zero height or a tile with zero width or zero height",
        "OK"}},
      {"a resolution below one dot", PVExportFormat::JPEG, [](PVFileExportContext& r) { r.resolutionDPI = 0.5; },
       {"Invalid Resolution", "The resolution must be at least 1 dot per inch.", "OK"}},
      {"an overlap as large as the tiles", PVExportFormat::PostScript,
       [](PVFileExportContext& r) {
         r.tilePrint = true;
         r.tileSize = {50, 40};
         r.tileOverlap = 40;
       },
       {"Invalid Tiles", "The overlap must be smaller than the tile width and height.", "OK"}},
      {"a negative overlap", PVExportFormat::PDF,
       [](PVFileExportContext& r) {
         r.tilePrint = true;
         r.tileSize = {50, 40};
         r.tileOverlap = -1;
       },
       {"Invalid Tiles", "The overlap must be smaller than the tile width and height.", "OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model().initializeFileExportContext();
    c.choose(record());
    bool stayedOpen = false;
    DialogScript script;
    script.then(okKeepingOpen("refused", stayedOpen)).click("OK");
    exportAnswering(c.format, script);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1], c.alert);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(actions->savePanel().accessoryView(), nullptr);
  }
  // GIF and BMP are written at 72 dots whatever the field says.
  model().initializeFileExportContext();
  record().resolutionDPI = 0;
  DialogScript script;
  script.chooseFile(path("any.gif"));
  exportAnswering(PVExportFormat::GIF, script);
  EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(ExportFrameTest, FormatsWithoutAWriterAreNotOffered)
{
  PVExportWriters::setWriter(PVExportFormat::TIFF, {});
  PVDocumentIOActions io(*document);
  EXPECT_FALSE(io.validateMenuItem(platform::gui::MenuItem("TIFF…", "exportTIFF:")));
  EXPECT_TRUE(io.validateMenuItem(platform::gui::MenuItem("PDF…", "exportPDF:")));
}

// --- The real PDF writer ---------------------------------------------------------------------

TEST_F(ExportFrameTest, APDFExportWritesOnePageATileAndPutsTheSwitchesBack)
{
  useRealWriter(PVExportFormat::PDF);
  addBox({0, 0, 100, 80});
  record().exportWhat = PVFileExportContext::kArea;
  record().exportRect = {0, 0, 100, 80};
  record().tilePrint = true;
  record().tileSize = {60, 100};
  record().tileOverlap = 10;
  DialogScript script;
  script.chooseFile(path("tiles.pdf"));
  exportAnswering(PVExportFormat::PDF, script);
  const std::vector<std::uint8_t> pdf = exportedBytes(path("tiles.pdf"));
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(pdffixtures::passesQpdfCheck(pdf));
  EXPECT_EQ(exportedPageCount(pdf), 2);
  const PVDrawOptions after = PVDrawingContext::currentOptions();
  EXPECT_FALSE(after.drawingToPDF);
  EXPECT_FALSE(after.suppressHilite);
  EXPECT_FALSE(after.suppressPageBounds);
  EXPECT_FALSE(after.suppressBackground);
}

TEST_F(ExportFrameTest, AFileThatCannotBeWrittenIsReported)
{
  useRealWriter(PVExportFormat::PDF);
  addBox({0, 0, 100, 80});
  // A folder that is not there cannot be written, whoever runs the test.
  const std::string target = path("missing/drawing.pdf");
  DialogScript script;
  script.then([&](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(target));
    dialog.accept();
  });
  script.click("OK");
  exportAnswering(PVExportFormat::PDF, script);
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1].at(0), "The file could not be written.");
  EXPECT_FALSE(script.shown[1].at(1).empty());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(PVDrawingContext::suppressHilite());
}

// --- What reaches the files -------------------------------------------------------------------

TEST_F(ExportFrameTest, CMYKChosenInThePanelGivesCMYKFilesThatKeepPureCyan)
{
  useRealWriter(PVExportFormat::TIFF);
  useRealWriter(PVExportFormat::JPEG);
  // What the launch probe finds: readers take Adobe-marked CMYK JPEG as
  // inverted, so the writer inverts first.
  PVSettingsHub& hub = PVSettingsHub::shared();
  const bool invertedJPEG = hub.invertCMYKJpegsBeforeWriting();
  hub.setInvertCMYKJpegsBeforeWriting(true);
  model().setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  model().design().creationLayer()->addGraphic(PVPathGraphic::make(filledRect({0, 0, 72, 36}, ink(1, 0, 0, 0))));
  for (const auto& [format, name] : {std::pair{PVExportFormat::TIFF, "cyan.tif"}, {PVExportFormat::JPEG, "cyan.jpg"}}) {
    SCOPED_TRACE(name);
    // Left at RGB by the last export; the user picks CMYK in the panel.
    record().colorModel = PVFileExportContext::kRGBModel;
    DialogScript script;
    script.then([this, name = name](QDialog& dialog) {
      choose(control<QComboBox>("exportWhatPopUp"), PVFileExportContext::kDrawing);
      QComboBox* colours = control<QComboBox>("colorModelPopUp");
      choose(colours, colours->findText("CMYK"));
      type(control<QLineEdit>("resolutionTextField"), "72");
      static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path(name)));
      dialog.accept();
    });
    exportAnswering(format, script);
    EXPECT_EQ(testsupport::commandOutput("identify -format '%[colorspace] %w %h' " + path(name)), "CMYK 72 36");
    const std::string means = testsupport::commandOutput(
        "identify -format '%[fx:mean.c] %[fx:mean.m] %[fx:mean.y] %[fx:mean.k]' " + path(name));
    std::istringstream inks(means);
    double c = -1, m = -1, y = -1, k = -1;
    inks >> c >> m >> y >> k;
    EXPECT_NEAR(c, 1, 0.01) << means;
    EXPECT_NEAR(m, 0, 0.01) << means;
    EXPECT_NEAR(y, 0, 0.01) << means;
    EXPECT_NEAR(k, 0, 0.01) << means;
  }
  EXPECT_NE(testsupport::commandOutput("tiffinfo " + path("cyan.tif")).find("Photometric Interpretation: separated"),
            std::string::npos);
  hub.setInvertCMYKJpegsBeforeWriting(invertedJPEG);
}

// Each bitmap file records the resolution it was exported at, whatever its
// colour: a file placed elsewhere comes in at the drawing's size. GIF and
// BMP are always made at 72 dpi.
TEST_F(ExportFrameTest, EveryBitmapFormatAndColourRecordsItsResolution)
{
  for (PVExportFormat format : {PVExportFormat::TIFF, PVExportFormat::JPEG, PVExportFormat::PNG,
                                PVExportFormat::GIF, PVExportFormat::BMP})
    useRealWriter(format);
  model().design().creationLayer()->addGraphic(
      PVPathGraphic::make(filledRect({0, 0, 100, 50}, platform::Color::deviceRGB(0.2, 0.4, 0.8))));
  struct Case {
    PVExportFormat format;
    const char* colour;  // the item chosen in the panel; none where it has no choice
    const char* name;
    int width, height;  // in pixels
    double dpi;
  };
  const Case cases[] = {
      {PVExportFormat::TIFF, "RGB", "rgb.tif", 417, 208, 300},
      {PVExportFormat::TIFF, "CMYK", "cmyk.tif", 417, 208, 300},
      {PVExportFormat::TIFF, "Gray", "gray.tif", 417, 208, 300},
      {PVExportFormat::JPEG, "RGB", "rgb.jpg", 417, 208, 300},
      {PVExportFormat::JPEG, "CMYK", "cmyk.jpg", 417, 208, 300},
      {PVExportFormat::JPEG, "Gray", "gray.jpg", 417, 208, 300},
      {PVExportFormat::PNG, "RGB", "rgb.png", 417, 208, 300},
      {PVExportFormat::PNG, "Gray", "gray.png", 417, 208, 300},
      {PVExportFormat::GIF, nullptr, "rgb.gif", 100, 50, 72},
      {PVExportFormat::BMP, nullptr, "rgb.bmp", 100, 50, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script;
    script.then([this, &c](QDialog& dialog) {
      choose(control<QComboBox>("exportWhatPopUp"), PVFileExportContext::kDrawing);
      if (c.colour) {
        QComboBox* colours = control<QComboBox>("colorModelPopUp");
        ASSERT_GE(colours->findText(c.colour), 0);
        choose(colours, colours->findText(c.colour));
      }
      type(control<QLineEdit>("resolutionTextField"), "300");
      static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(path(c.name)));
      dialog.accept();
    });
    exportAnswering(c.format, script);
    const std::string read =
        testsupport::commandOutput("identify -units PixelsPerInch -format '%w %h %x %y' " + path(c.name));
    std::istringstream numbers(read);
    int width = 0, height = 0;
    double x = 0, y = 0;
    numbers >> width >> height >> x >> y;
    EXPECT_EQ(width, c.width) << read;
    EXPECT_EQ(height, c.height) << read;
    // BMP and PNG keep whole dots per metre.
    EXPECT_NEAR(x, c.dpi, 0.05) << read;
    EXPECT_NEAR(y, c.dpi, 0.05) << read;
  }
}

TEST_F(ExportFrameTest, ShadowsInPDFAreAsLargeAsInBitmapsAtEveryZoom)
{
  useRealWriter(PVExportFormat::PDF);
  useRealWriter(PVExportFormat::PNG);
  const auto shape = addBox({20, 80, 40, 40});
  shape->setShadow(platform::Shadow{{40, -40}, 2, platform::Color::black()});
  record().exportWhat = PVFileExportContext::kArea;
  record().exportRect = {0, 0, 160, 140};
  record().resolutionDPI = 72;
  std::vector<InkedBox> boxes;
  for (const double zoom : {1.0, 4.0}) {
    SCOPED_TRACE(zoom);
    document->mainView()->setBoundsByOrigin({0, 0}, zoom);
    // What the window's last redraw at this zoom leaves behind.
    PVDrawingContext::setShadowScaleFactor(zoom);
    const std::string png = path("shadow-at-" + std::to_string(int(zoom)) + ".png");
    const std::string pdf = path("shadow-at-" + std::to_string(int(zoom)) + ".pdf");
    for (const auto& [format, name] : {std::pair{PVExportFormat::PNG, png}, {PVExportFormat::PDF, pdf}}) {
      DialogScript script;
      script.chooseFile(name);
      exportAnswering(format, script);
    }
    const pixeltest::Pixels bitmap = pixelsOfImageFile(png);
    const pixeltest::Pixels page = pdffixtures::toolRendering(exportedBytes(pdf), 72);
    ASSERT_EQ(bitmap.width, 160);
    ASSERT_EQ(page.width, 160);
    boxes.push_back(inkedBox(bitmap));
    boxes.push_back(inkedBox(page));
  }
  // The shadow reaches past the shape's right and bottom edges (at 60 and
  // 60 from the top) in every one of them, as far.
  EXPECT_GT(boxes[0].right, 70);
  EXPECT_GT(boxes[0].bottom, 70);
  for (const InkedBox& box : boxes) {
    EXPECT_EQ(box.left, boxes[0].left);
    EXPECT_EQ(box.top, boxes[0].top);
    EXPECT_NEAR(box.right, boxes[0].right, 1);
    EXPECT_NEAR(box.bottom, boxes[0].bottom, 1);
  }
}

TEST_F(ExportFrameTest, APDFOfACMYKDocumentKeepsEachInkApart)
{
  useRealWriter(PVExportFormat::PDF);
  model().setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  auto black = PVPathGraphic::make(filledRect({10, 10, 40, 40}, ink(0, 0, 0, 1)));
  auto cyan = PVPathGraphic::make(filledRect({70, 30, 40, 40}, ink(1, 0, 0, 0)));
  // Cast down below the cyan square, onto paper.
  cyan->setShadow(platform::Shadow{{0, -25}, 0, ink(0, 0, 0, 1)});
  model().design().creationLayer()->addGraphic(black);
  model().design().creationLayer()->addGraphic(cyan);
  record().exportWhat = PVFileExportContext::kArea;
  record().exportRect = {0, 0, 120, 80};
  DialogScript script;
  script.chooseFile(path("inks.pdf"));
  exportAnswering(PVExportFormat::PDF, script);
  ASSERT_TRUE(std::filesystem::exists(path("inks.pdf")));
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffsep -r72 -o " + path("sep.tif") + " " +
                         path("inks.pdf") + " >/dev/null 2>&1")
                            .c_str()),
            0);
  // Each separation as ink coverage (0 none, 1 full) at a point of the
  // drawing; the page is 80 points high.
  const auto coverage = [this](const char* separation, double x, double y) {
    const std::string file = path(std::string("sep(") + separation + ").tif");
    const std::string value =
        testsupport::commandOutput("convert '" + file + "' -format '%[fx:1-p{" + std::to_string(int(x)) + "," +
                                   std::to_string(int(80 - y)) + "}.r]' info:");
    return value.empty() ? -1.0 : std::stod(value);
  };
  struct Case {
    const char* where;
    double x, y;
    double c, m, y_, k;
  };
  const Case cases[] = {
      {"the black square", 30, 30, 0, 0, 0, 1},
      {"the cyan square", 90, 50, 1, 0, 0, 0},
      {"the shadow below it", 90, 25, 0, 0, 0, 1},
      {"the paper", 60, 75, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_NEAR(coverage("Cyan", c.x, c.y), c.c, 0.02);
    EXPECT_NEAR(coverage("Magenta", c.x, c.y), c.m, 0.02);
    EXPECT_NEAR(coverage("Yellow", c.x, c.y), c.y_, 0.02);
    EXPECT_NEAR(coverage("Black", c.x, c.y), c.k, 0.02);
  }
}

}  // namespace
}  // namespace pellmark::testing
