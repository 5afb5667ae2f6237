// Import Image and Import Bitmap as Stencil on a document window, with the
// open panels, sheets and alerts answered by script: which reader each file
// goes to, what the user is asked and told, and where the graphics land.

#include "io/import/PVImportActions.h"

#include "model/DesignDrawingFixtures.h"

#include "io/PVDocumentIOActions.h"
#include "io/import/PVImageReader.h"
#include "io/import/PVMaskBitmapObjectColorController.h"
#include "io/postscript/PVPSToPDFConverter.h"

#include "canvas/engine/PVToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVMagnificationText.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVProgressPanel.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "options/views/color/PVStrokeOnlyColorControlsView.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "platform/images/Bitmap.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"
#include "platform/drawing/KeptPDFPages.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/WorkerPool.h"
#include "support/EnvironmentGuard.h"
#include "support/ImageFixtures.h"
#include "support/PDFFixtures.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include "platform/gui/DialogScript.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using pellmark::testing::DialogScript;
using platform::Point;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kCannotImport[] =
    "Couldn't open the file. It may be corrupt or a file\nformat that the program doesn't recognize.";

// The application's lists as far as these files need them.
class ImportHub : public PVSettingsHub {
public:
  std::vector<std::string> importableImageExtensions() const override
  {
    return {"png", "PNG", "jpg", "tif", "pdf", "PDF", "eps", "EPS"};
  }
  std::vector<std::string> importableBitmapExtensions() const override { return {"png", "PNG", "jpg", "tif"}; }
  std::vector<std::string> importablePDFExtensions() const override { return {"pdf", "PDF"}; }
  std::vector<std::string> importablePostScriptExtensions() const override { return {"eps", "EPS", "ps"}; }
};

// A stored preference for the length of a case.
class ScopedPreference {
public:
  ScopedPreference(std::string key, platform::UserDefaults::Value value) : key_(std::move(key))
  {
    platform::UserDefaults::standardUserDefaults().setObject(key_, value);
  }
  ~ScopedPreference() { platform::UserDefaults::standardUserDefaults().removeObjectForKey(key_); }
  ScopedPreference(const ScopedPreference&) = delete;
  ScopedPreference& operator=(const ScopedPreference&) = delete;

private:
  std::string key_;
};

Bytes srgbProfile()
{
  cmsHPROFILE h = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(h, out.data(), &size);
  cmsCloseProfile(h);
  return out;
}

// An RGB picture with a different value in every sample.
Bytes rgbPNG(int width, int height, const Bytes& profile = {})
{
  imagefixtures::PNGDescription png;
  png.width = width;
  png.height = height;
  png.colorType = 2;  // RGB
  png.rows.resize(static_cast<std::size_t>(width * height * 3));
  std::uint8_t value = 11;
  for (std::uint8_t& sample : png.rows)
    sample = value += 37;
  png.iccProfile = profile;
  return imagefixtures::writePNG(png);
}

cairo_status_t appendPDFBytes(void* closure, const unsigned char* data, unsigned int length)
{
  static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A one-page PDF of 100 × 50 points, a red box on it.
Bytes smallPDF()
{
  Bytes pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendPDFBytes, &pdf, 100, 50);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 10, 10, 30, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

Bytes textBytes(const std::string& text)
{
  return Bytes(text.begin(), text.end());
}

std::set<std::string> entriesOf(const std::string& folder)
{
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    names.insert(entry.path().string());
  return names;
}

class PVImportActionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    PVSettingsHub::install(&hub);
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    folder_ = platform::TemporaryFolder::create("io-import");
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    model().setDocumentColorSpace(platform::ColorSpace::genericRGB());
    actions = std::make_unique<PVDocumentIOActions>(*document);
    // Shown and main: its canvas is active, and its engine has a tool.
    pellmark::testing::WindowDriver::showAndWait(*document->window());
  }
  void TearDown() override
  {
    document->window()->orderOut();
    actions.reset();
    document.reset();
    platform::setResourceFolderOverride({});
    PVSettingsHub::install(nullptr);
  }

  std::string write(const std::string& name, const Bytes& bytes)
  {
    const std::string path = folder_->path() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Chooses the files in the open panel, as typed into its name field.
  DialogScript::Answer choosing(const std::vector<std::string>& names)
  {
    return [this, names](QDialog& dialog) {
      auto& panel = static_cast<QFileDialog&>(dialog);
      panel.setDirectory(QString::fromStdString(folder_->path()));
      QString typed;
      for (const std::string& name : names)
        typed += "\"" + QString::fromStdString(name) + "\" ";
      if (auto* field = panel.findChild<QLineEdit*>("fileNameEdit"))
        field->setText(typed);
      dialog.accept();
    };
  }

  // Import Image as the menu sends it, the panel and alerts answered by
  // `script`.
  void importImages(DialogScript& script)
  {
    EXPECT_TRUE(actions->performAction("importImageFromFile:", nullptr));
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
  }

  PVImportActions& imports() { return actions->importActions(); }
  PVGraphicsDocument& model() const { return document->graphicsDocument(); }
  std::vector<std::shared_ptr<PVGraphic>> placed() const { return model().design().creationLayer()->getGraphics(); }
  platform::UndoManager& history() const { return document->undoer()->undoManager(); }
  PVToolEngine& engine() const { return *dynamic_cast<PVToolEngine*>(document->toolEngine()); }
  Point canvasCentre() const
  {
    const platform::Rect bounds = document->mainView()->bounds();
    return {bounds.midX(), bounds.midY()};
  }

  ImportHub hub;
  std::optional<platform::TemporaryFolder> folder_;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVDocumentIOActions> actions;
};

}  // namespace

TEST_F(PVImportActionsTest, ImagesLandCascadedAndCentredInOneUndoStep)
{
  // Sizes that put the cascade's right edge on the first image and its top
  // on the last, so that a union of fewer boxes shows.
  // Named in their order: the panel may list what was typed sorted.
  write("1-wide.png", rgbPNG(40, 20));
  write("2-small.png", rgbPNG(10, 10));
  write("3-tall.png", rgbPNG(12, 30));
  DialogScript script;
  script.then(choosing({"1-wide.png", "2-small.png", "3-tall.png"}));
  importImages(script);

  ASSERT_EQ(placed().size(), 3u);
  EXPECT_EQ(script.shown.size(), 1u);  // the panel, and no alert
  // The cascade is 48 wide (40 of the first) and 66 high (18 × 2 + 30).
  const Point first{canvasCentre().x - 24, canvasCentre().y - 33};
  for (std::size_t i = 0; i < 3; ++i) {
    const Point origin = placed()[i]->bbox().origin;
    EXPECT_NEAR(origin.x, first.x + 18.0 * static_cast<double>(i), 1e-6) << i;
    EXPECT_NEAR(origin.y, first.y + 18.0 * static_cast<double>(i), 1e-6) << i;
  }
  EXPECT_EQ(engine().currentToolType(), 10u);  // the place tool came and went
  EXPECT_EQ(history().undoActionName(), "Import Bitmap");
  ASSERT_TRUE(history().undo());
  EXPECT_TRUE(placed().empty());
  EXPECT_FALSE(history().canUndo());
}

TEST_F(PVImportActionsTest, UnderTheCursorTheImagesWaitForAClick)
{
  const ScopedPreference underCursor("Open Images Under Cursor", platform::UserDefaults::Value{true});
  write("a.png", rgbPNG(8, 8));
  write("b.png", rgbPNG(8, 8));
  DialogScript script;
  script.then(choosing({"a.png", "b.png"}));
  importImages(script);

  ASSERT_EQ(engine().currentToolType(), 11u);
  EXPECT_TRUE(placed().empty());

  PVGraphicView& canvas = *document->mainView();
  const Point target{canvas.bounds().minX() + 50, canvas.bounds().minY() + 60};
  pellmark::testing::WindowDriver driver(*document->window());
  driver.move(canvas.convertPointToView({target.x - 5, target.y - 5}, nullptr));
  driver.click(canvas.convertPointToView(target, nullptr));

  ASSERT_EQ(placed().size(), 2u);
  EXPECT_NEAR(placed()[0]->bbox().minX(), target.x, 1);
  EXPECT_NEAR(placed()[0]->bbox().minY(), target.y, 1);
  EXPECT_NEAR(placed()[1]->bbox().minX(), target.x + 18, 1);
  EXPECT_EQ(engine().currentToolType(), 10u);
}

// The engine cannot push the place tool in the middle of a gesture: the
// images go in directly, at the same place and as the same one step.
TEST_F(PVImportActionsTest, WhileTheEngineIsLockedTheImagesAreAddedDirectly)
{
  const ScopedPreference underCursor("Open Images Under Cursor", platform::UserDefaults::Value{true});
  write("a.png", rgbPNG(20, 20));
  write("b.png", rgbPNG(20, 20));
  engine().lockTool();
  imports().placeImportedImages(imports().imageGraphicsOfFiles({folder_->path() + "/a.png", folder_->path() + "/b.png"}));
  engine().unlockTool();

  ASSERT_EQ(placed().size(), 2u);
  EXPECT_EQ(engine().currentToolType(), 10u);
  // The cascade of two is 38 × 38.
  EXPECT_NEAR(placed()[0]->bbox().minX(), canvasCentre().x - 19, 1e-6);
  EXPECT_NEAR(placed()[1]->bbox().minY(), canvasCentre().y - 19 + 18, 1e-6);
  EXPECT_EQ(history().undoActionName(), "Import Bitmap");
  ASSERT_TRUE(history().undo());
  EXPECT_TRUE(placed().empty());
}

// The extension alone decides the reader, case included.
TEST_F(PVImportActionsTest, EachFileGoesToTheReaderItsExtensionNames)
{
  const Bytes pdf = smallPDF();
  const Bytes eps = textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n"
                              "1 0 0 setrgbcolor 10 10 100 40 rectfill\nshowpage\n");
  struct Case {
    const char* name;
    const Bytes& bytes;
    platform::ImageRepKind kind;
    platform::Size size;
  };
  const Case cases[] = {
      {"file.pdf", pdf, platform::ImageRepKind::PDF, {100, 50}},
      // Not a PDF extension: the image reader draws the page into a bitmap.
      {"file.Pdf", pdf, platform::ImageRepKind::Bitmap, {100, 50}},
      {"Drawing.EPS", eps, platform::ImageRepKind::PDF, {144, 72}},
  };
  const std::set<std::string> scratchBefore = entriesOf(*PVSettingsHub::tmpFileDirectory());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script;  // any alert fails the case
    const auto graphics = imports().imageGraphicsOfFiles({write(c.name, c.bytes)});
    EXPECT_TRUE(script.shown.empty());
    ASSERT_EQ(graphics.size(), 1u);
    const auto& image = dynamic_cast<const PVFullColorBitmapGraphic&>(*graphics[0]);
    EXPECT_EQ(image.nsImageRepType(), c.kind);
    EXPECT_NEAR(image.image().size().width, c.size.width, 0.5);
    EXPECT_NEAR(image.image().size().height, c.size.height, 0.5);
  }
  EXPECT_EQ(entriesOf(*PVSettingsHub::tmpFileDirectory()), scratchBefore);
}

// PostScript that runs for ever or reads the user's files gives no picture:
// each is reported, the panel keeps painting while the converter waits, and
// nothing of either is left behind.
TEST_F(PVImportActionsTest, HostilePostScriptIsReportedAndLeavesNothing)
{
  const std::string secret = "the-secret-is-4711";
  const std::string secretPath = write("secret.txt", textBytes(secret));
  const std::string looping = write("loop.eps", textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{} loop\n"));
  const std::string reading = write(
      "reads.eps", textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 20\n"
                             "/Helvetica findfont 10 scalefont setfont 0 5 moveto\n(" +
                             secretPath + ") (r) file 64 string readstring pop show\nshowpage\n"));
  const PVPSToPDFConverter::Limits limits = PVPSToPDFConverter::conversionLimits();
  PVPSToPDFConverter::setConversionLimits({1.0, limits.memoryBytes});
  const std::set<std::string> scratchBefore = entriesOf(*PVSettingsHub::tmpFileDirectory());

  DialogScript script;
  // The window system's events (the progress panel's paints among them)
  // go on being handled while Ghostscript loops: one posted again at each
  // delivery comes through many times before the first alert.
  QObject receiver;
  int handledBeforeAlert = 0;
  std::function<void()> handle = [&] {
    if (!script.shown.empty())
      return;
    ++handledBeforeAlert;
    QMetaObject::invokeMethod(&receiver, handle, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&receiver, handle, Qt::QueuedConnection);
  bool critical = true;
  const auto ok = [&critical](QDialog& dialog) {
    critical = critical && static_cast<QMessageBox&>(dialog).icon() == QMessageBox::Critical;
    dialog.accept();
  };
  script.then(ok).then(ok);
  const auto graphics = imports().imageGraphicsOfFiles({looping, reading});
  PVPSToPDFConverter::setConversionLimits(limits);

  EXPECT_TRUE(graphics.empty());
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[0][0], "loop.eps");
  EXPECT_EQ(script.shown[1][0], "reads.eps");
  EXPECT_EQ(script.shown[0][1], kCannotImport);
  EXPECT_TRUE(critical);
  // A second of looping: a turn of events every 50 ms or so, where a
  // blocked wait would give none. A heavily loaded machine grants only a
  // few of them, so two turns are proof enough.
  EXPECT_GE(handledBeforeAlert, 2);
  for (const std::string& entry : entriesOf(*PVSettingsHub::tmpFileDirectory())) {
    EXPECT_TRUE(scratchBefore.count(entry)) << entry;
    std::ifstream in(entry, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(secret), std::string::npos) << entry;
  }
}

// A placed page that would draw for hours is drawn in a child stopped when
// the import's time for its pictures runs out, as opening a document does:
// the window keeps painting meanwhile, the picture is kept and shown as a
// placeholder, the alert says why, and copies of it draw nothing again.
TEST_F(PVImportActionsTest, APlacedPageThatDrawsForHoursIsStoppedAndKeptAsAPlaceholder)
{
  write("slow.pdf", pdffixtures::pdfDrawingForHours());
  // The time the import's pictures share, as a document's read gives its
  // pictures theirs; the test's own.
  const platform::ReadBudget::Limits limits = platform::ReadBudget::defaultLimits();
  platform::ReadBudget::setDefaultLimits({limits.bytes, 2});

  DialogScript script;
  QObject receiver;
  // Turns of events while the progress panel shows, that is while the
  // import waits for the page.
  int handledWhileWaiting = 0;
  std::function<void()> handle = [&] {
    if (script.shown.size() > 1)
      return;
    const auto* panel = document->progressPanel().window();
    if (panel && panel->isVisible())
      ++handledWhileWaiting;
    QMetaObject::invokeMethod(&receiver, handle, Qt::QueuedConnection);
  };
  script.then(choosing({"slow.pdf"})).then([&](QDialog& dialog) { dialog.accept(); });
  QMetaObject::invokeMethod(&receiver, handle, Qt::QueuedConnection);
  importImages(script);
  platform::ReadBudget::setDefaultLimits(limits);

  ASSERT_EQ(placed().size(), 1u);
  const auto picture = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(placed().front());
  ASSERT_TRUE(picture && picture->pdfDocument());
  EXPECT_NE(picture->pdfDocument()->drawingProblem(0), "") << "shown as a placeholder";
  EXPECT_NEAR(picture->bbox().width(), 200, 1e-6);
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1].at(0), "Some pictures cannot be drawn and are shown as placeholders.");
  EXPECT_NE(script.shown[1].at(1).find("the page took too long to draw and was stopped"), std::string::npos)
      << script.shown[1].at(1);
  // Two seconds of waiting: a turn of events every 50 ms or so, where a
  // blocked wait gives none. A heavily loaded machine grants only a few.
  EXPECT_GE(handledWhileWaiting, 1);

  // A copy (Duplicate, a copy dropped) takes the stopped page as it is.
  const auto copy = std::dynamic_pointer_cast<PVFullColorBitmapGraphic>(picture->copyMe());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pdfDocument(), picture->pdfDocument());
  EXPECT_EQ(history().undoActionName(), "Import Bitmap");
  ASSERT_TRUE(history().undo());
  EXPECT_TRUE(placed().empty());
}

TEST_F(PVImportActionsTest, PostScriptWithoutAConverterIsReported)
{
  const std::string eps = write("Drawing.eps", textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n"));
  const std::string png = write("fine.png", rgbPNG(4, 4));
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  DialogScript script;
  script.click("OK");
  {
    // No private folder can be made (not even root may make one in /proc),
    // so no converter.
    EnvironmentGuard environment;
    environment.set("TMPDIR", "/proc");
    platform::TemporaryFolder::removeProcessFolder();
    graphics = imports().imageGraphicsOfFiles({eps, png});
  }
  platform::TemporaryFolder::removeProcessFolder();

  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][0], "Drawing.eps");
  EXPECT_EQ(graphics.size(), 1u);
}

TEST_F(PVImportActionsTest, ADamagedFileIsReportedByNameAndTheOthersArePlaced)
{
  write("one.png", rgbPNG(6, 6));
  Bytes damaged = rgbPNG(6, 6);
  damaged.resize(damaged.size() / 2);
  write("damaged.png", damaged);
  write("three.png", rgbPNG(6, 6));
  DialogScript script;
  script.then(choosing({"one.png", "damaged.png", "three.png"})).click("OK");
  importImages(script);

  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1][0], "damaged.png");
  EXPECT_EQ(script.shown[1][1], kCannotImport);
  EXPECT_EQ(placed().size(), 2u);
}

// Files whose colour information is damaged decode by a guess: each is
// imported all the same, and its damage told in a warning of its own, named
// by the file, as Import Image reads it and as a stencil import does.
TEST_F(PVImportActionsTest, PicturesDecodedByAGuessArePlacedWithAWarningEach)
{
  Bytes cmyk;
  for (int i = 0; i < 8 * 8; ++i)
    cmyk.insert(cmyk.end(), {20, 200, 60, 5});
  const Bytes jpeg = imagefixtures::writeJPEG({8, 8, 4, cmyk, true});
  const std::size_t adobe = imagefixtures::adobeMarkerOffset(jpeg);
  ASSERT_LT(adobe, jpeg.size());
  Bytes noAdobeData = jpeg;
  noAdobeData[adobe + 3] = 2;  // the marker's length: no data
  Bytes shortAdobe = jpeg;
  shortAdobe[adobe + 3] = 13;  // a byte short of its fixed part
  Bytes transform3 = jpeg;
  transform3[adobe + 15] = 3;
  Bytes rgba;
  for (int i = 0; i < 8 * 8; ++i)
    rgba.insert(rgba.end(), {200, 30, 90, static_cast<std::uint8_t>(i * 4)});
  Bytes noExtraSamples = imagefixtures::writeTIFF({8, 8, 4, 8, 2, 2, false, 0, rgba});  // RGB, unassociated alpha
  ASSERT_TRUE(imagefixtures::setTIFFTagCount(noExtraSamples, 338, 0));
  Bytes noPhotometric = imagefixtures::writeTIFF({8, 8, 4, 8, 5, -1, false, 0, cmyk});  // separated
  ASSERT_TRUE(imagefixtures::setTIFFTagCount(noPhotometric, 262, 0));
  struct Damaged {
    const char* name;
    const Bytes& bytes;
    const char* note;
  };
  const Damaged files[] = {
      {"1-adobe-2.jpg", noAdobeData, "A JPEG picture is damaged: its Adobe marker is damaged"},
      {"2-adobe-13.jpg", shortAdobe, "A JPEG picture is damaged: its Adobe marker is damaged"},
      {"3-transform-3.jpg", transform3, "A JPEG picture is damaged: its colour transform 3 is unknown"},
      {"4-extra-samples.tif", noExtraSamples, "A TIFF picture is damaged: its ExtraSamples tag holds 0 values"},
      {"5-photometric.tif", noPhotometric, "A TIFF picture is damaged: its Photometric tag holds 0 values"},
  };
  std::vector<std::string> names;
  for (const Damaged& file : files) {
    write(file.name, file.bytes);
    names.push_back(file.name);
  }
  names.push_back("6-fine.png");
  write(names.back(), rgbPNG(6, 6));

  DialogScript script;
  script.then(choosing(names));
  for (std::size_t i = 0; i < std::size(files); ++i)
    script.click("OK");
  importImages(script);
  ASSERT_EQ(placed().size(), std::size(files) + 1) << "every picture placed";
  ASSERT_EQ(script.shown.size(), std::size(files) + 1) << "the panel and one warning each, none for the fine file";
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(script.shown[i + 1][0], files[i].name);
    EXPECT_NE(script.shown[i + 1][1].find(files[i].note), std::string::npos) << script.shown[i + 1][1];
  }
  EXPECT_EQ(history().undoActionName(), "Import Bitmap");

  // A stencil is made from the same reading, and warned of the same way.
  DialogScript stencil;
  stencil.click("OK");
  const auto stencils = imports().stencilGraphicsOfFiles({write("stencil.tif", noExtraSamples)});
  EXPECT_EQ(stencils.size(), 1u);
  ASSERT_EQ(stencil.shown.size(), 1u);
  EXPECT_EQ(stencil.shown[0][0], "stencil.tif");
}

TEST_F(PVImportActionsTest, BitmapsAreMatchedAsThePreferenceSays)
{
  // One profile for the file and the document: each profile made carries
  // the second it was made in, and two made a second apart differ.
  const Bytes profile = srgbProfile();
  const std::string tagged = write("tagged.png", rgbPNG(6, 4, profile));
  const std::string untagged = write("untagged.png", rgbPNG(6, 4));
  const Bytes taggedSamples = [&] {
    const auto image = PVImageReader::imageViaImageIOWithContentsOfFile(tagged);
    const auto data = image->firstBitmap()->data();
    return Bytes(data.begin(), data.end());
  }();
  const auto srgb = platform::ColorSpace::fromICCProfileData(profile);
  struct Case {
    const char* name;
    std::int64_t preference;
    platform::ColorSpacePtr documentSpace;
    std::string file;
    const char* answer;  // nothing when no question is expected
    platform::ColorSpaceModel model;
  };
  const Case cases[] = {
      {"asked, not matched", 2, platform::ColorSpace::genericCMYK(), tagged, "Don't Color Match",
       platform::ColorSpaceModel::RGB},
      {"asked, matched", 2, platform::ColorSpace::genericCMYK(), tagged, "Color Match", platform::ColorSpaceModel::CMYK},
      {"no profile is asked about", 2, srgb, untagged, "Don't Color Match", platform::ColorSpaceModel::RGB},
      {"the document's own profile", 2, srgb, tagged, nullptr, platform::ColorSpaceModel::RGB},
      {"never", 1, platform::ColorSpace::genericCMYK(), tagged, nullptr, platform::ColorSpaceModel::RGB},
      {"always", 3, platform::ColorSpace::genericCMYK(), tagged, nullptr, platform::ColorSpaceModel::CMYK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedPreference preference("ShouldMatchImages", platform::UserDefaults::Value{c.preference});
    model().setDocumentColorSpace(c.documentSpace);
    DialogScript script;
    if (c.answer)
      script.click(c.answer);
    const auto graphics = imports().imageGraphicsOfFiles({c.file, c.file});
    ASSERT_EQ(graphics.size(), 2u);
    // Once for each image.
    ASSERT_EQ(script.shown.size(), c.answer ? 2u : 0u);
    if (c.answer) {
      EXPECT_EQ(script.shown[0][0], "Color Space Mismatch");
    }
    const auto& image = dynamic_cast<const PVFullColorBitmapGraphic&>(*graphics[0]).image();
    EXPECT_EQ(image.firstBitmap()->colorSpaceModel(), c.model);
    // Matched or not, the picture keeps its size in points.
    EXPECT_EQ(image.size(), (platform::Size{6, 4}));
    if (c.file == tagged && c.model == platform::ColorSpaceModel::RGB) {
      const auto data = image.firstBitmap()->data();
      EXPECT_EQ(Bytes(data.begin(), data.end()), taggedSamples);
    }
  }
}

TEST_F(PVImportActionsTest, StencilsTakeTheColourChosenOnTheSheet)
{
  write("mask.png", rgbPNG(8, 8));
  PVToolContext& context = *document->toolContext();
  const platform::Color before = context.stencilColor();
  {
    DialogScript script;
    script.click("Cancel");
    EXPECT_TRUE(actions->performAction("importBitmapFromFileAsStencil:", nullptr));
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
    DialogScript::runFor(50);
    EXPECT_EQ(script.shown.size(), 1u);  // the sheet, and no open panel
    EXPECT_EQ(context.stencilColor(), before);
  }
  const platform::Color chosen = platform::Color::deviceRGB(0.2, 0.6, 0.3);
  DialogScript script;
  script
      .then([&chosen](QDialog& dialog) {
        auto* well = dynamic_cast<platform::gui::ColorWell*>(dialog.findChild<QWidget*>("maskBitmapObjectColorWell"));
        ASSERT_NE(well, nullptr);
        well->setColor(chosen);
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
          if (button->text() == "OK")
            button->click();
      })
      .then(choosing({"mask.png"}));
  actions->importActions().importBitmapFromFileAsStencil();
  EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished() && !placed().empty(); }));

  const auto sameColour = [](const platform::Color& a, const platform::Color& b) {
    for (std::size_t i = 0; i < 4; ++i)
      if (std::abs(a.component(i) - b.component(i)) > 1e-3)
        return false;
    return true;
  };
  EXPECT_TRUE(sameColour(context.stencilColor(), chosen));
  ASSERT_EQ(placed().size(), 1u);
  const auto& stencil = dynamic_cast<const PVOneColorBitmapGraphic&>(*placed()[0]);
  EXPECT_FALSE(stencil.isNonColorway());
  ASSERT_TRUE(stencil.fillColor());
  EXPECT_TRUE(sameColour(*stencil.fillColor(), chosen));
}

// Interface files name their wells by class. Whoever loads such a file
// registers the wells first: a program linked statically holds a well's
// source only where code names its class, so no registration may be left
// to the well's own source or to whatever was loaded before.
TEST_F(PVImportActionsTest, OwnersOfWellsMakeThemWhateverWasRegisteredBefore)
{
  const std::shared_ptr<PVToolContext> context = document->toolContext()->shared_from_this();
  struct Case {
    const char* name;
    std::function<QObject*()> loadWell;  // the well the owner's file made
  };
  std::unique_ptr<PVMaskBitmapObjectColorController> sheet;
  // A row of its own, not the shared one that may be loaded already.
  struct StrokeControls : PVStrokeOnlyColorControlsView {
    using PVToolControlsView::loadControls;
  };
  std::unique_ptr<StrokeControls> controls;
  const Case cases[] = {
      {"stencil sheet",
       [&]() -> QObject* {
         sheet = std::make_unique<PVMaskBitmapObjectColorController>(context);
         return sheet->colorWell();
       }},
      {"tool controls",
       [&]() -> QObject* {
         controls = std::make_unique<StrokeControls>();
         controls->loadControls();
         return controls->strokeColorWell();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As a program that never named the wells' classes in code would have it.
    for (const char* wellClass : {"PVSetableBorderColorWell", "PVColorWell", "PVSmallAreaColorWell",
                                  "PVAllowsGradientColorWell", "PVOpaqueOnlyColorWell", "PVGradientOnlyColorWell"})
      platform::gui::InterfaceLoader::registerWidgetClass(wellClass, [](QWidget*) -> QWidget* { return nullptr; });
    EXPECT_NE(dynamic_cast<PVColorWell*>(c.loadWell()), nullptr);
  }
}

// The canvas draws a full display in tiles on the worker pool: tiles met
// by one placed PDF or EPS picture draw it at once. Typed magnifications
// and scroll steps over imported pictures, the pool at 2 and 4 threads,
// must show what one thread drawing the whole canvas shows.
TEST_F(PVImportActionsTest, PlacedPDFAndEPSPicturesZoomedAndScrolledOnThreadsShowWhatOneThreadDraws)
{
  write("1-picture.pdf", design_drawing::placedPDFData());
  write("2-drawing.eps", textBytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 160 90\n"
                                   "0 0.5 0.3 setrgbcolor 0 0 160 30 rectfill\n"
                                   "0.9 0.4 0 setrgbcolor 80 60 25 0 360 arc fill\n"
                                   "0 0 0.6 setrgbcolor /Helvetica-Bold findfont 28 scalefont setfont\n"
                                   "10 40 moveto (EPS) show showpage\n"));
  DialogScript script;
  script.then(choosing({"1-picture.pdf", "2-drawing.eps"}));
  importImages(script);
  ASSERT_EQ(placed().size(), 2u);
  PVGraphicView& canvas = *document->mainView();
  platform::gui::Window& window = *document->window();

  const auto oneThreadDraws = [&] {
    const platform::ScopedWorkerThreads one(1);
    canvas.display();
    return window.retainedImage();
  };
  const auto zoomTo = [&](const char* typed) {
    const std::optional<double> factor = PVMagnificationText::zoomFactor(typed, canvas.magnification());
    ASSERT_TRUE(factor) << typed;
    canvas.zoomViewByFactor(*factor, true);
  };
  struct Step {
    const char* magnification;  // typed into the view bar, or a scroll step
    platform::Point scroll;
  };
  const Step steps[] = {{"50", {}},  {"75", {}},  {"100", {}}, {nullptr, {40, -25}}, {"150", {}},
                        {"200", {}}, {nullptr, {-60, 30}},     {"50", {}},  {"200", {}}, {"100", {}}};
  for (const int threads : {2, 4}) {
    const platform::ScopedWorkerThreads pool(threads);
    const std::uint64_t spreadBefore = platform::WorkerPool::spreadJobCount();
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << (step.magnification ? step.magnification : "scroll"));
      // The tiles, not an earlier drawing, draw the pictures.
      platform::KeptPDFPages::forgetAll();
      if (step.magnification)
        zoomTo(step.magnification);
      else
        canvas.scrollByOffset(step.scroll, 0, {});
      window.displayIfNeeded();
      const QImage shown = window.retainedImage();
      const QImage alone = oneThreadDraws();
      ASSERT_EQ(shown.size(), alone.size());
      int worst = 0;
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          const QRgb p = shown.pixel(x, y), q = alone.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
      }
      // Gradients may round a level apart where a tile's edge starts a row.
      EXPECT_LE(worst, 2);
    }
    EXPECT_GT(platform::WorkerPool::spreadJobCount(), spreadBefore) << "drawn on one thread only";
  }
}
