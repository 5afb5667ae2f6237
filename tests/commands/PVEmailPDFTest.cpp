// E-mail as PDF (the io layer, which this program links): the sheet, the
// attachment written into a private folder of its own, and the mailer
// started with an argument list; a recording mailer in a resources folder
// of the test's writes the arguments it was given to a file.
#include "io/export/PVEmailPDFAreaController.h"
#include "io/export/PVExportActions.h"
#include "io/export/PVPDFEmailer.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVFileExportContext.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/DialogScript.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include "support/PDFFixtures.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/TextFit.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pellmark::testing {
namespace {

using platform::Rect;

// Writes its arguments, each ended by NUL, to "<its folder>/<its name>.args".
constexpr char kRecordingMailer[] = "#!/bin/sh\n"
                                    "printf '%s\\0' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n";

// Splits at the NULs, so spaces, quotes, line breaks and empty arguments come through as they were
// given: "a b", NUL, "Cancel", NUL gives two entries. A file that cannot be opened gives an empty
// list.
std::vector<std::string> recordedArguments(const std::string& file)
{
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(in, argument, '\0');)
    arguments.push_back(argument);
  return arguments;
}

std::vector<std::uint8_t> attachmentBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each case a resources folder in which the mailers are the test's own scripts, so no real
// mail program is started and the recorded arguments show exactly what the program passed on.
class EmailPDFTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    resources = platform::TemporaryFolder::create("email-resources");
    ASSERT_TRUE(resources);
    // The program's own resources (cases after this one may cache cursors
    // and other resources from it), with mailers of the test's own.
    for (const auto& entry : std::filesystem::directory_iterator(sourceFolder() / "resources")) {
      // The mailers folder is left out of the links, since scripts written through a link would
      // land in the program's own resources.
      if (entry.path().filename() != "mailers")
        std::filesystem::create_symlink(entry.path(), resources->path() + "/" + entry.path().filename().string());
    }
    std::filesystem::create_directory(resources->path() + "/mailers");
    recorder = installScript("mailers/Recorder");
    // Where an unchecked "../x" would lead.
    outside = installScript("x");
    platform::setResourceFolderOverride(resources->path());
    savedMailer_ = defaults().stringForKey("Mailer Program");
    defaults().setString("Mailer Program", "Recorder");

    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    // Quotes, spaces, $(id) and -x would be split or changed on the way through a shell, so
    // finding them unchanged in the arguments shows that none was involved.
    document->setFileName(resources->path() + "/a \"b\" $(id) -x.pl2");
    actions = std::make_unique<PVExportActions>(*document);
    PVFileExportContext& record = *model().fileExportContext();
    record.exportWhat = PVFileExportContext::kArea;
    record.exportRect = {10, 20, 150, 90};
    model().design().creationLayer()->addGraphic(
        PVPathGraphic::make(filledRect({30, 40, 50, 30}, platform::Color::deviceRGB(0.2, 0.4, 0.8))));
  }
  void TearDown() override
  {
    // The actions refer to the document they were made with, so they go first.
    actions.reset();
    document->close();
    document.reset();
    if (savedMailer_)
      defaults().setString("Mailer Program", *savedMailer_);
    platform::setResourceFolderOverride({});
    PVDrawingContext::resetContext();
  }

  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  PVGraphicsDocument& model() const { return document->graphicsDocument(); }
  std::string installScript(const std::string& name) const
  {
    const std::string path = resources->path() + "/" + name;
    // The unnamed stream closes here; Linux refuses to run a file that is still open for writing.
    std::ofstream(path) << kRecordingMailer;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // Answers the sheet with its OK button.
  DialogScript& emailWithOK(DialogScript& script)
  {
    script.click("E-mail");
    return script;
  }
  void runEmail(DialogScript& script)
  {
    // The sheet is answered while events are run, so the wait below is what lets the script work
    // through its steps; one left unused fails the case.
    actions->emailPDF();
    EXPECT_TRUE(DialogScript::runUntil([&] { return script.finished(); }));
  }
  // The arguments the recorder at `script` was started with (it runs on
  // its own, so they are waited for).
  static std::vector<std::string> argumentsOf(const std::string& script)
  {
    const std::string file = script + ".args";
    // The recorder writes to a .part file and renames it, so once this name exists the list is
    // complete.
    DialogScript::runUntil([&] { return std::filesystem::exists(file); });
    std::vector<std::string> arguments = recordedArguments(file);
    // Removed so that the next call waits for a new run and does not read this one's arguments.
    std::filesystem::remove(file);
    return arguments;
  }

  std::optional<platform::TemporaryFolder> resources;
  std::string recorder;
  // Lies beside the mailers folder: mailers/../x is this script, which really could run if the
  // name were joined unchecked.
  std::string outside;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVExportActions> actions;

private:
  std::optional<std::string> savedMailer_;
};

TEST_F(EmailPDFTest, TheMailerIsGivenThePathTheNameAndCancelAsTheyAre)
{
  // At magnification 2 the attachment is still the area at real size.
  document->mainView()->setBoundsByOrigin({0, 0}, 2);
  DialogScript script;
  emailWithOK(script);
  runEmail(script);
  const std::vector<std::string> arguments = argumentsOf(recorder);
  ASSERT_EQ(arguments.size(), 3u);
  const std::filesystem::path attachment(arguments[0]);
  EXPECT_TRUE(attachment.is_absolute());
  EXPECT_EQ(attachment.filename().string(), "a \"b\" $(id) -x.pdf");
  EXPECT_EQ(arguments[1], "a \"b\" $(id) -x");
  EXPECT_EQ(arguments[2], "Cancel");

  // The file lies in a private folder of its own inside the process's.
  const std::filesystem::path folder = attachment.parent_path();
  EXPECT_EQ(folder.parent_path().string(), platform::TemporaryFolder::processFolderPath().value());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const pdffixtures::ToolRun pdfinfo = pdffixtures::runOnPDF(attachmentBytes(arguments[0]), "pdfinfo {pdf}");
  EXPECT_NE(pdfinfo.output.find("Pages:           1"), std::string::npos) << pdfinfo.output;
  std::smatch size;
  ASSERT_TRUE(std::regex_search(pdfinfo.output, size, std::regex(R"(Page size: +([\d.]+) x ([\d.]+) pts)")));
  // Width and height of the export area; the magnification, had it counted, would have given 300
  // by 180.
  EXPECT_NEAR(std::stod(size[1]), 150, 0.01);
  EXPECT_NEAR(std::stod(size[2]), 90, 0.01);
}

TEST_F(EmailPDFTest, EachEmailHasAFolderOfItsOwn)
{
  std::vector<std::string> attachments;
  for (int i = 0; i < 2; ++i) {
    DialogScript script;
    emailWithOK(script);
    runEmail(script);
    const std::vector<std::string> arguments = argumentsOf(recorder);
    ASSERT_EQ(arguments.size(), 3u);
    attachments.push_back(arguments[0]);
  }
  // The names are equal, so separate folders are what keeps the second PDF from replacing the
  // first, which its mailer may still be reading.
  EXPECT_NE(std::filesystem::path(attachments[0]).parent_path(), std::filesystem::path(attachments[1]).parent_path());
  EXPECT_EQ(std::filesystem::path(attachments[0]).filename(), std::filesystem::path(attachments[1]).filename());
  for (const std::string& attachment : attachments)
    EXPECT_TRUE(std::filesystem::exists(attachment)) << attachment;
}

TEST_F(EmailPDFTest, AMailerOutsideTheMailersFolderIsRefused)
{
  // In turn a path that climbs out, an absolute path to a program that exists, a hidden name and a
  // name with no file. The refused name has to appear in the message.
  for (const char* name : {"../x", "/bin/sh", ".hidden", "Missing"}) {
    defaults().setString("Mailer Program", name);
    DialogScript script;
    emailWithOK(script).click("OK");
    runEmail(script);
    ASSERT_EQ(script.shown.size(), 2u) << name;
    ASSERT_FALSE(script.shown[1].empty());
    EXPECT_EQ(script.shown[1][0], "The mail program could not be started.") << name;
    EXPECT_NE(std::find(script.shown[1].begin(), script.shown[1].end(), name), script.shown[1].end()) << name;
  }
  // A mailer runs on its own, so its file would turn up late; the pause gives it time before its
  // absence counts.
  DialogScript::runFor(200);
  EXPECT_FALSE(std::filesystem::exists(outside + ".args")) << "nothing was run";
  EXPECT_FALSE(std::filesystem::exists(recorder + ".args"));
}

TEST_F(EmailPDFTest, TheBackgroundBoxLeavesTheBackgroundOut)
{
  model().design().setBackgroundColor(platform::Color::deviceRGB(1, 0, 0));
  DialogScript script;
  // A step of its own, since the box has to be clicked before the button. It is ticked when the
  // sheet opens, so one click clears it.
  script.then([](QDialog& dialog) {
    QCheckBox* box = dialog.findChild<QCheckBox*>("drawBackgroundCheckBox");
    ASSERT_NE(box, nullptr);
    box->click();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
      if (button->text() == "E-mail")
        button->click();
  });
  runEmail(script);
  const std::vector<std::string> arguments = argumentsOf(recorder);
  ASSERT_EQ(arguments.size(), 3u);
  // At 72 dots per inch a pixel is a point. The shape starts at x 30 in an area starting at x 10,
  // so it covers the page from 20 on and (5, 5) shows bare background.
  const pixeltest::Pixels page = pdffixtures::toolRendering(attachmentBytes(arguments[0]), 72);
  ASSERT_GT(page.width, 0);
  EXPECT_TRUE(pixeltest::near(page.at(5, 5), {255, 255, 255, 255}, 2)) << "no red background";
}

TEST_F(EmailPDFTest, TheSheetAsksForOnePageOfTheArea)
{
  PVFileExportContext& record = *model().fileExportContext();
  // Tiling left over in the document's export record must not reach the e-mail: the arguments
  // below report no tiling and zero sizes, while the width still comes from the record.
  record.tilePrint = true;
  record.tileSize = {50, 50};
  record.tileOverlap = 5;
  PVEmailPDFAreaController controller;
  controller.setDocument(model(), nullptr);
  const platform::PlistDictionary& args = controller.getPDFWriterArgs();
  EXPECT_EQ(args.boolean("TilePrint"), false);
  EXPECT_EQ(args.number("TileWidth"), 0);
  EXPECT_EQ(args.number("Overlap"), 0);
  EXPECT_EQ(args.boolean("IgnoreRepeat"), false);
  EXPECT_EQ(args.boolean("SelectionOnly"), false);
  EXPECT_EQ(args.number("Width"), 150);

  // The margin is the field tagged 4.
  record.exportWhat = PVFileExportContext::kDrawing;
  controller.validate();
  QLineEdit* margin = controller.getView()->findChild<QLineEdit*>("marginTextField");
  ASSERT_NE(margin, nullptr);
  margin->setText("12");
  controller.handleTextField(PVEmailPDFAreaController::kMarginTag);
  // The field shows user units and the record holds unscaled ones: at a factor of 0.5, typing 12
  // would store 24.
  EXPECT_NEAR(record.margin * PVSettingsHub::shared().unitsScaleFactor(), 12, 1e-9);
}

// Every label, field and button of the sheet can be read whole: none lies
// over another or is cut short of its text.
TEST_F(EmailPDFTest, TheSheetShowsEveryControlWhole)
{
  DialogScript script;
  // Starts as a failure, so the case cannot pass if the step below does not run or finds no view.
  std::vector<std::string> problems{"the sheet did not open"};
  script.then([&](QDialog& dialog) {
    if (const QWidget* view = dialog.findChild<QWidget*>("accessoryView"))
      problems = controlsNotShownWhole(*view, dialog);
    dialog.reject();
  });
  runEmail(script);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(EmailPDFTest, AnAreaWithoutWidthKeepsTheSheetOpen)
{
  model().fileExportContext()->exportRect = {10, 20, 0, 90};
  DialogScript script;
  // The OK closes the alert and not the sheet, which has to stay open for a corrected area.
  emailWithOK(script).click("OK");
  runEmail(script);
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1][0], "Zero Area");
  ASSERT_NE(actions->emailController(), nullptr) << "the sheet stays";
  // Without this the sheet would still be open at TearDown.
  actions->emailController()->cancelButtonAction();
  EXPECT_EQ(actions->emailController(), nullptr);
  DialogScript::runFor(100);
  EXPECT_FALSE(std::filesystem::exists(recorder + ".args"));
}

TEST_F(EmailPDFTest, UnsafeAttachmentNamesBecomeUntitled)
{
  for (const char* name : {"", ".", "..", "a/b"})
    EXPECT_EQ(PVPDFEmailer::safeAttachmentName(name), "Untitled") << name;
  // The length is given because a plain literal would end at the NUL and pass "a", an acceptable
  // name.
  EXPECT_EQ(PVPDFEmailer::safeAttachmentName(std::string("a\0b", 3)), "Untitled");
  // These characters matter to a shell and not to an argument list, so the name is kept.
  EXPECT_EQ(PVPDFEmailer::safeAttachmentName("-x $(id)"), "-x $(id)");
}

TEST_F(EmailPDFTest, TheAttachmentFoldersGoAtQuit)
{
  DialogScript script;
  emailWithOK(script);
  runEmail(script);
  const std::vector<std::string> arguments = argumentsOf(recorder);
  ASSERT_EQ(arguments.size(), 3u);
  platform::TemporaryFolder::removeProcessFolder();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(arguments[0]).parent_path()));
}

// Children of this process that have ended and were not reaped.
int deadChildren()
{
  int dead = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are no process have no stat file inside and are skipped, as is a process that
    // ends during the walk.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
      continue;
    // "pid (name) state ppid ...": the name may hold anything but the last ")".
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    long parent = 0;
    // For "42 (sh) Z 17" the rest is " Z 17": state Z, ended but not waited for, and parent 17. It
    // counts if this process is 17.
    rest >> state >> parent;
    dead += parent == ::getpid() && state == 'Z';
  }
  return dead;
}

TEST_F(EmailPDFTest, AMailerThatFindsNoMailProgramIsReportedAndReaped)
{
  // As the desktop's mail hand-over ends where no mail program is set up.
  const std::string noMail = resources->path() + "/mailers/NoMail";
  // Starts properly and then fails with status 3, unlike the refused names, which are not started
  // at all; the message differs accordingly.
  std::ofstream(noMail) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(noMail, std::filesystem::perms::owner_all);
  defaults().setString("Mailer Program", "NoMail");
  DialogScript script;
  emailWithOK(script).click("OK");
  runEmail(script);
  ASSERT_EQ(script.shown.size(), 2u);
  ASSERT_EQ(script.shown[1].size(), 3u);
  EXPECT_EQ(script.shown[1][0], "No mail program could take the message.");
  // The match points into the text held by script, which must outlive it.
  const std::smatch written = [&] {
    std::smatch m;
    std::regex_search(script.shown[1][1], m, std::regex(R"(The PDF was written to (/.*\.pdf)\.)"));
    return m;
  }();
  ASSERT_EQ(written.size(), 2u) << script.shown[1][1];
  // The PDF stays although the mail failed, so the person can send it by hand from the path named.
  EXPECT_TRUE(std::filesystem::exists(written[1].str()));
  EXPECT_EQ(deadChildren(), 0);
}

}  // namespace
}  // namespace pellmark::testing
