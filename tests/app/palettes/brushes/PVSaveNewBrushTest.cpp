// The save-brush dialog, run application-modal and answered from inside
// its own loop: the first save makes "My Brushes", the remembered library
// is brought into the list, system libraries and names that cannot be
// files are refused with the dialog left open, an existing file is
// replaced only on OK, an object brush without objects writes nothing, a
// library that cannot be made is reported, and the Object menu's "Save
// Brush to Library…" opens it for the active canvas's brush tool only.

#include "app/menus/PVMainMenu.h"
#include "app/palettes/brushes/BrushLibraryFixture.h"
#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "app/palettes/brushes/PVBrushLibrariesController.h"
#include "app/palettes/brushes/PVSaveNewBrushController.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/display/PVDisplayList.h"
#include "platform/gui/DialogScript.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/Workspace.h"
#include "support/gui/ScriptedDrag.h"

#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace pellmark::testing {
namespace {

namespace fs = std::filesystem;

// Drives the shared save dialog as a user would, with real clicks on its buttons, and checks the
// brush files and folders that result. Opening the dialog blocks its caller, so each case hands
// its answers over as a callback that a run-loop timer fires while the dialog is up. Checks inside
// the callback see the open dialog; checks after save() see what remains once it has closed. An
// alert raised by an answer needs a DialogScript alive beforehand, which clicks the alert's button
// and records its title and text in `shown`.
class SaveNewBrushTest : public BrushLibraryTest {
protected:
  void SetUp() override
  {
    BrushLibraryTest::SetUp();
    dialog = &PVSaveNewBrushController::sharedPalette();
    // ASSERT, not EXPECT: a fatal failure in SetUp keeps googletest from running the case, so the
    // cases and helpers use the dialog's parts without testing for null.
    ASSERT_NE(dialog->palettePanel(), nullptr);
    ASSERT_NE(dialog->newLibraryPanel(), nullptr);
    ASSERT_NE(dialog->saveNewBrushTableView(), nullptr);
  }

  // Runs the save of `brush`; `inDialog` answers the dialog from inside its
  // loop. A dialog still open after it is cancelled, and `leftOpen` says so.
  void save(const std::shared_ptr<PVBrush>& brush, const std::function<void()>& inDialog)
  {
    // Cleared on each call, because a case may save more than once and would otherwise read the
    // result of the run before.
    leftOpen = false;
    // The timer has to be set before writeBrushToFile, which returns only when the dialog is
    // answered. The lambda captures by reference, which holds because save() is still on the stack
    // when it fires.
    platform::RunLoop::main().performAfterDelay(0.01, [&] {
      inDialog();
      // A save that went through has already hidden the panel. After a refusal, or a callback that
      // never clicked Save, the panel is still up, and without this Cancel the modal loop would go
      // on waiting and the case would hang.
      if (dialog->palettePanel()->isVisible()) {
        leftOpen = true;
        QTest::mouseClick(dialog->saveNewBrushCancelButton(), Qt::LeftButton);
      }
    });
    dialog->writeBrushToFile(brush);
  }
  void typeName(const std::string& name) const
  {
    dialog->saveNewBrushTextField()->setText(QString::fromStdString(name));
  }
  void clickSave() const { QTest::mouseClick(dialog->saveNewBrushSaveButton(), Qt::LeftButton); }
  // Gives the selected library's path without its ".pbl" extension, or an empty string when no row
  // is selected. The test for a negative row comes before the cast, which would turn -1 into a
  // huge index.
  std::string selectedLibrary() const
  {
    const int row = dialog->saveNewBrushTableView()->selectedRow();
    return row < 0 ? std::string() : dialog->listOfBrushLibraries().libraryNameForIndex(static_cast<std::size_t>(row));
  }
  static std::shared_ptr<PVBrush> smoothBrush()
  {
    auto brush = std::make_shared<PVBrush>();
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(10);
    // Blue on purpose: the first case expects the file to read back as black, which a black brush
    // would satisfy even if its colour had been written.
    brush->setBrushColor(platform::Color::calibratedRGB(0, 0, 1));
    return brush;
  }

  PVSaveNewBrushController* dialog = nullptr;
  bool leftOpen = false;
};

TEST_F(SaveNewBrushTest, TheFirstSaveMakesMyBrushesAndWritesAFileWithItsIcon)
{
  const std::shared_ptr<PVBrush> brush = smoothBrush();
  std::string shownName;
  save(brush, [&] {
    // The case makes no library itself, so "My Brushes" must exist and be selected by the time the
    // dialog is shown, before anything is typed.
    EXPECT_EQ(selectedLibrary(), userLibrary("My Brushes"));
    shownName = dialog->saveNewBrushTextField()->text().toStdString();
    typeName("Ink");
    clickSave();
  });
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(shownName, "New Brush");
  const fs::path file = userFolder / "My Brushes.pbl" / "Ink.pbr";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(brush->brushName(), "Ink") << "the brush saved is the brush given";

  // Reads the file with Python's own plist parser, so a mistake shared by PVBrush's writer and
  // reader still shows. print joins the three values with spaces, and b002 is where the brush's
  // name is expected. Needs python3 on the path.
  QProcess python;
  python.start("python3", {"-c", "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(d['BrushGeneration'], d['FileGeneration'], d['b002'])",
                           QString::fromStdString(file.string())});
  ASSERT_TRUE(python.waitForFinished(10000));
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "2.0 2.1 Ink");
  auto read = PVBrush::brushFromFile(file.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value()->brushColor(), platform::Color::calibratedRGB(0, 0, 0)) << "files hold brushes in black";

  const auto icon = platform::Workspace::iconPathForFile(file.string());
  ASSERT_TRUE(icon);
  EXPECT_EQ(QImage(QString::fromStdString(*icon)).size(), QSize(128, 128)) << "the icon is the 128-pixel thumbnail";
  EXPECT_EQ(PVBrushLibrariesController::sharedPalette().currentBrushLibrary().count(), 1u)
      << "the libraries palette shows the saved brush";
}

TEST_F(SaveNewBrushTest, ARememberedRowPastTheEndSelectsTheLastLibrary)
{
  for (const char* name : {"A.pbl", "B.pbl", "C.pbl"})
    fs::create_directories(userFolder / name);
  save(smoothBrush(), [&] {
    // Three libraries fill rows 0 to 2, so the row chosen is 2. The dialog is then cancelled by
    // save(), yet lastSelectedIndex() must still be 2 afterwards.
    const int last = dialog->saveNewBrushTableView()->numberOfRows() - 1;
    dialog->saveNewBrushTableView()->setSelectedRow(last);
    dialog->handleChooseLibrary();
  });
  EXPECT_EQ(dialog->lastSelectedIndex(), 2);
  const std::string kept = dialog->listOfBrushLibraries().libraryNameForIndex(0);
  // Leaves only the library at index 0, so the remembered index 2 lies past the end of a one-row
  // list and the next dialog must fall back to row 0. The listed names lack the extension, so it
  // is added to find the folder.
  for (const std::string& name : dialog->listOfBrushLibraries().brushLibraryArray())
    if (name != kept)
      fs::remove_all(name + ".pbl");
  save(smoothBrush(), [&] { EXPECT_EQ(selectedLibrary(), kept); });
  EXPECT_TRUE(leftOpen);
  EXPECT_EQ(dialog->selectedBrushFilename(), std::nullopt) << "cancelled: nothing chosen";
}

TEST_F(SaveNewBrushTest, RefusedChoicesLeaveTheDialogOpenWithTheName)
{
  fs::create_directories(userFolder / "Mine.pbl");
  writeBrush(userFolder / "Mine.pbl" / "Taken.pbr");
  struct Case {
    std::string name;
    std::string button;  // the answer to the alert
    std::string message;
  };
  // The first name is refused because its file was written above and the alert is answered with
  // Cancel. The others cannot name a file in the library: a path separator, the parent folder, a
  // leading dot, and 300 letters, past the 255 bytes that common Linux file systems allow a name.
  const Case cases[] = {{"Taken", "Cancel", "Taken already exists."},
                        {"a/b", "OK", "New Brush"},
                        {"..", "OK", "New Brush"},
                        {".x", "OK", "New Brush"},
                        {std::string(300, 'n'), "OK", "New Brush"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each name, so `shown` holds this round's alert alone and its size must be 1.
    DialogScript script;
    script.click(c.button);
    std::string nameAfter;
    save(smoothBrush(), [&] {
      typeName(c.name);
      clickSave();
      // Read straight after the click, while the dialog is still up; save() cancels it as soon as
      // this callback ends.
      nameAfter = dialog->saveNewBrushTextField()->text().toStdString();
    });
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(nameAfter, c.name);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0][0], c.message);
  }
  EXPECT_EQ(fs::file_size(userFolder / "Mine.pbl" / "Taken.pbr") > 0, true);
  // Counts the folder's entries: Taken.pbr is the one file there, so none of the five refusals
  // left anything behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(userFolder / "Mine.pbl"), fs::directory_iterator()), 1);
}

TEST_F(SaveNewBrushTest, AnExistingBrushIsReplacedOnOK)
{
  fs::create_directories(userFolder / "Mine.pbl");
  // Written as shaded while the brush saved is smooth, so the type read back at the end tells the
  // new file from the old one.
  writeBrush(userFolder / "Mine.pbl" / "Taken.pbr", PVBrush::kShaded);
  DialogScript script;
  script.click("OK");
  save(smoothBrush(), [&] {
    typeName("Taken");
    clickSave();
  });
  EXPECT_FALSE(leftOpen);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][1], "A brush filed named Taken already exists inthe brush library " +
                                    userLibrary("Mine.pbl") + ". Replace it ?");
  auto read = PVBrush::brushFromFile((userFolder / "Mine.pbl" / "Taken.pbr").string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value()->brushType(), PVBrush::kSmooth);
}

TEST_F(SaveNewBrushTest, SystemLibrariesAndEmptyObjectBrushesAreRefused)
{
  // A user folder that is a link to the system folder lists system libraries.
  fs::create_directories(systemFolder / "A.pbl");
  // The real folder has to go first, as a symbolic link cannot be made where something already
  // exists.
  fs::remove_all(userFolder);
  fs::create_directory_symlink(systemFolder, userFolder);
  {
    // The braces end this script before the next one is made, so each answers and records only its
    // own alert.
    DialogScript script;
    script.click("OK");
    save(smoothBrush(), [&] { clickSave(); });
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0][0], "System Brush Library");
    EXPECT_EQ(script.shown[0][1], "Cannot Save In System Brush Library");
  }
  // Removes the link itself and leaves the system folder it points to, so that a real user folder
  // can take its place.
  fs::remove(userFolder);
  fs::create_directories(userFolder / "Mine.pbl");
  auto empty = std::make_shared<PVBrush>();
  empty->setBrushType(PVBrush::kObject);
  // The brush has a display list, but an empty one, so the refusal tested is for having no objects
  // and not for lacking a list.
  empty->setGraphicsList(std::make_shared<PVDisplayList>());
  DialogScript script;
  script.click("OK");
  save(empty, [&] {
    typeName("Nothing");
    clickSave();
  });
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][1], "Cannot save object brush with no objects.");
  EXPECT_FALSE(fs::exists(userFolder / "Mine.pbl" / "Nothing.pbr"));
}

TEST_F(SaveNewBrushTest, BothWindowsAreAnsweredByTheirButtonsOnly)
{
  const Qt::WindowFlags dialogFlags = dialog->palettePanel()->surface()->windowFlags();
  const Qt::WindowFlags panelFlags = dialog->newLibraryPanel()->surface()->windowFlags();
  // Qt::CustomizeWindowHint turns off the default title-bar buttons, so a close button appears
  // only if its own hint is set too; both are checked.
  EXPECT_TRUE(dialogFlags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(dialogFlags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(dialogFlags.testFlag(Qt::Tool)) << "the dialog stays a utility panel";
  EXPECT_TRUE(panelFlags.testFlag(Qt::CustomizeWindowHint));
  // Masks all the button hints at once, so close, minimize or maximize alone is enough to fail.
  EXPECT_FALSE(panelFlags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
}

TEST_F(SaveNewBrushTest, NewLibrariesAreMadeSelectedOrTheirFailureShown)
{
  fs::create_directories(userFolder / "Mine.pbl");
  DialogScript script;
  // One OK for each refused name below, "../Out" and "Mine"; "Fresh" is accepted without an alert.
  script.click("OK").click("OK");
  std::vector<bool> panelOpen;
  save(smoothBrush(), [&] {
    // Two modal loops nest here. The click on the New Library button runs the panel's loop and
    // returns only once the panel closes, so its answers are queued before that click. Refused
    // names leave the panel up for the next try, and "Fresh" closes it, giving true, true, false;
    // only then does the selection check after the click run.
    platform::RunLoop::main().performAfterDelay(0.01, [&] {
      dialog->newLibraryTextField()->setText("../Out");
      QTest::mouseClick(dialog->newLibraryOKButton(), Qt::LeftButton);
      panelOpen.push_back(dialog->newLibraryPanel()->isVisible());
      dialog->newLibraryTextField()->setText("Mine");
      QTest::mouseClick(dialog->newLibraryOKButton(), Qt::LeftButton);
      panelOpen.push_back(dialog->newLibraryPanel()->isVisible());
      dialog->newLibraryTextField()->setText("Fresh");
      QTest::mouseClick(dialog->newLibraryOKButton(), Qt::LeftButton);
      panelOpen.push_back(dialog->newLibraryPanel()->isVisible());
    });
    QTest::mouseClick(dialog->newLibraryButton(), Qt::LeftButton);
    EXPECT_EQ(selectedLibrary(), userLibrary("Fresh"));
  });
  EXPECT_EQ(panelOpen, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[0][0], "New Brush Library");
  EXPECT_EQ(script.shown[1][1], "The brush library Mine already exists.");
  EXPECT_TRUE(fs::is_directory(userFolder / "Fresh.pbl"));
  // Where "../Out" would have landed had it been joined to the user folder's path: one level up,
  // beside the folder.
  EXPECT_FALSE(fs::exists(userFolder.parent_path() / "Out.pbl"));
  EXPECT_EQ(dialog->lastSelectedIndex(), dialog->listOfBrushLibraries().indexForLibraryName(userLibrary("Fresh")));
}

TEST_F(SaveNewBrushTest, ALibraryThatCannotBeMadeIsReportedAndThePanelStays)
{
  // Nothing can be made in /proc, whoever runs the case.
  fs::remove_all(userFolder);
  fs::create_directory_symlink("/proc/self/fdinfo", userFolder);
  DialogScript script;
  script.click("OK");
  bool panelOpen = false;
  save(smoothBrush(), [&] {
    EXPECT_FALSE(dialog->saveNewBrushSaveButton()->isEnabled()) << "no library to save in";
    platform::RunLoop::main().performAfterDelay(0.01, [&] {
      dialog->newLibraryTextField()->setText("Fresh");
      QTest::mouseClick(dialog->newLibraryOKButton(), Qt::LeftButton);
      panelOpen = dialog->newLibraryPanel()->isVisible();
      // The failed attempt leaves the panel open, so it must be cancelled here or the click that
      // opened it would never return.
      QTest::mouseClick(dialog->newLibraryCancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->newLibraryButton(), Qt::LeftButton);
  });
  // Taken away before the checks, since a failing ASSERT leaves the case at once and would skip
  // it.
  fs::remove(userFolder);
  EXPECT_TRUE(panelOpen);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][0], "New Brush Library");
  EXPECT_FALSE(script.shown[0][1].empty()) << "the reason";
}

TEST_F(SaveNewBrushTest, ABrushDroppedOnTheBrushTableIsSavedItself)
{
  fs::create_directories(userFolder / "Mine.pbl");
  PVBrushLibrariesController& libraries = PVBrushLibrariesController::sharedPalette();
  libraries.reloadListOfLibraries();
  libraries.orderFront();
  WindowDriver::showAndWait(*libraries.palettePanel());
  PVBrushLibraryTableView& table = *libraries.brushLibraryTableView();
  const QPoint middle = table.mapTo(libraries.palettePanel()->surface(), table.rect().center());
  // Qt's y runs down from the top and the drag's target y runs up from the bottom, so it is
  // flipped: in a panel 400 high, a Qt y of 150 becomes 250.
  const platform::Point target(middle.x(), libraries.palettePanel()->contentHeight() - middle.y());

  const std::shared_ptr<PVBrush> slotBrush = smoothBrush();
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVBrushPboard::write(*pasteboard, slotBrush, "PVBrushButton", false));
  // save() cannot be used, as here the drop itself opens the dialog, from inside the drag call
  // below. The answer is therefore queued before the drag starts, and its Save has to succeed
  // because no Cancel follows it.
  platform::RunLoop::main().performAfterDelay(0.01, [&] {
    typeName("Dropped");
    clickSave();
  });
  {
    ScriptedDrag script(*libraries.palettePanel(), {target});
    EXPECT_EQ(platform::gui::DragSession::dragImageFromWidget(table, QImage(8, 8, QImage::Format_ARGB32_Premultiplied),
                                                              {4, 4}, pasteboard, nullptr),
              platform::gui::kDragOperationCopy);
  }
  libraries.orderOut();
  EXPECT_TRUE(fs::exists(userFolder / "Mine.pbl" / "Dropped.pbr"));
  // The brush put on the pasteboard has taken the typed name, which shows that the drop saved that
  // very object and not a copy.
  EXPECT_EQ(slotBrush->brushName(), "Dropped");
}

TEST_F(SaveNewBrushTest, TheMenuItemSavesTheBrushOfABrushTool)
{
  fs::create_directories(userFolder / "Mine.pbl");
  PVMainMenu main;
  platform::gui::Application& app = guiTestApplication();
  app.setDelegate(delegate.get());
  FakeCanvas canvas;
  canvas.becomeActive();
  canvas.context->setCurrentBrush(smoothBrush());
  platform::gui::Menu& object = *main.menu().itemWithTag(3004)->submenu();
  platform::gui::MenuItem* item = object.itemWithTag(1186);
  ASSERT_NE(item, nullptr);
  // The canvas and its brush stay the same and only the tool type changes, so the item's state
  // must follow the tool. update() is called after each change to have the menu work out the state
  // again.
  canvas.engine.type = 10;
  object.update();
  EXPECT_FALSE(item->isEnabled());
  canvas.engine.type = 9;
  object.update();
  EXPECT_TRUE(item->isEnabled());

  // Queued before sendAction, which opens the dialog and returns only after it has been answered.
  platform::RunLoop::main().performAfterDelay(0.01, [&] {
    typeName("From Menu");
    clickSave();
  });
  EXPECT_TRUE(app.sendAction("saveBrushToLibrary:", nullptr, item));
  EXPECT_TRUE(fs::exists(userFolder / "Mine.pbl" / "From Menu.pbr"));
  canvas.resignActive();
  // The application object outlives this case, so the delegate is detached before the fixture
  // goes.
  app.setDelegate(nullptr);
}

}  // namespace
}  // namespace pellmark::testing
