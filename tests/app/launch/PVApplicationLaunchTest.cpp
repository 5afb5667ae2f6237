// The application's launch and quit: the temporary folder, the CMYK JPEG
// probe, the splash on its clock, the palette list, the quit's review of
// unsaved documents and its rewrite of the saved settings.
#include "app/launch/PVAboutPanel.h"
#include "app/launch/PVApplicationDelegate.h"
#include "app/launch/PVApplicationWindow.h"
#include "app/menus/PVMainMenu.h"
#include "app/palettes/arrange/PVCursorMagnifier.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "canvas/interfaces/PVDragMagnifier.h"
#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "io/color/PVColorManagementController.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "graphics/kinds/GraphicKeys.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/views/text/PVFontControlsView.h"
#include "options/views/text/PVFontSavedFontInfo.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/PVMenuWithHelp.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"
#include "platform/gui/windows/Window.h"
#include "platform/gui/controls/common/RulerUnits.h"
#include "platform/gui/windows/WindowMenuBar.h"
#include "platform/images/Bitmap.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/images/Image.h"
#include "platform/plist/OpenedPlist.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/FileManagerAdditions.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/FontManager.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

// The alert answerer of the GUI platform's tests.
#include "platform/gui/DialogScript.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;
using pellmark::testing::DialogScript;

namespace {

// The program's resources, for as long as it lives: the delegate reads them
// as it is made.
struct ProgramResources {
  // Starts the GUI application before the resource folder is set, so the fixture members that
  // follow find both in place.
  ProgramResources()
  {
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  }
  // An empty override ends this one, so a test that runs later without this object does not keep
  // reading from the source tree.
  ~ProgramResources() { platform::setResourceFolderOverride({}); }
};

// The order of the members is part of the fixture's contract. `defaults` is opened on a path
// inside `folder`, and `delegate` is given `defaults`, `center` and `runLoop`, so each is declared
// after what it needs. Destruction runs the other way: the delegate goes first, while the
// settings, the centre and the run loop it was given still exist. A new member that the delegate
// uses belongs above it.
class LaunchTest : public ::testing::Test {
protected:
  // Reads `folder`, so it can be called only once that member is made; the initializer of
  // `defaults` already relies on this.
  std::string settingsFile() const { return folder.filePath("settings.ini").toStdString(); }

  ProgramResources resources;
  QTemporaryDir folder;
  platform::UserDefaults defaults{settingsFile()};
  platform::NotificationCenter center;
  platform::RunLoop runLoop;
  // A delegate that has been constructed but not launched: each test decides for itself whether to
  // call applicationDidFinishLaunching() or only the quit.
  PVApplicationDelegate delegate{defaults, 1, center, runLoop};
};

TEST_F(LaunchTest, TemporaryFolderIsThisProcesssOwnEmptyAfterLaunchAndGoneAfterQuit)
{
  // The path is taken before the launch and compared afterwards, which shows that the launch keeps
  // the same folder and empties it instead of making another.
  const std::string before = platform::TemporaryFolder::processFolderPath().value();
  std::ofstream(before + "/left-over.txt") << "from earlier work";
  // A file beside the folder is never the application's to remove.
  const std::string beside = folder.filePath("beside.txt").toStdString();
  std::ofstream(beside) << "not ours";

  delegate.applicationDidFinishLaunching();
  const std::string tmp = delegate.tmpFileDirectory().value();
  EXPECT_EQ(tmp, before);
  EXPECT_TRUE(fs::is_directory(tmp));
  EXPECT_TRUE(fs::is_empty(tmp)) << "emptied, and the probe left nothing";
  struct stat info {};
  ASSERT_EQ(::stat(tmp.c_str(), &info), 0);
  // st_mode also holds the file type bits, so the mask keeps just the permissions: 0700 lets the
  // owner read, write and enter, and gives group and others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
  // this prefix"; whatever follows the last dot is left open.
  EXPECT_EQ(fs::path(tmp).filename().string().rfind("org.pellmark.Pellmark.", 0), 0u);
  EXPECT_TRUE(delegate.invertCMYKJpegsBeforeWriting()) << "our decoder inverts CMYK marked by Adobe's APP14";

  delegate.applicationWillTerminate();
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_TRUE(fs::exists(beside));
  // The about panel is shared by the whole process and the launch puts it on screen, so it is
  // hidden here or it would still be showing when the next test starts.
  PVAboutPanel::sharedPalette().orderOut();
}

TEST_F(LaunchTest, ProbeThatCannotReadItsFileBackAnswersNo)
{
  // The probe has to say yes first. Without that, the no below could come from something other
  // than the blocked file name.
  ASSERT_TRUE(delegate.testForInvertedCMYKJpegWrite());
  // A folder where the probe file should be: it cannot be written.
  const std::string tmp = delegate.tmpFileDirectory().value();
  // The inner folder matters: a directory that has something in it can neither be opened for
  // writing nor be taken away by a plain remove, so the probe can't clear its own way.
  fs::create_directories(tmp + "/JPEGCHECKTMPFILE.jpg/inside");
  EXPECT_FALSE(delegate.testForInvertedCMYKJpegWrite());
  EXPECT_TRUE(fs::exists(tmp + "/JPEGCHECKTMPFILE.jpg/inside")) << "nothing of another's is removed";
  fs::remove_all(tmp + "/JPEGCHECKTMPFILE.jpg");
}

// Both cases walk the same timeline from the launch: 1.49 s just before the splash is due to
// close, 1.50 s closed, 3.49 s still no notification, 3.50 s exactly one. A click hides the splash
// early but must not move the later steps.
TEST_F(LaunchTest, SplashClosesAfterOneAndAHalfSecondsAndReadyFollowsTwoSecondsLater)
{
  auto* splash = PVAboutPanel::sharedPalette().panel();
  ASSERT_NE(splash, nullptr);
  // With the manual clock, time moves only through advanceBy(), so the 10 ms steps on both sides
  // of a deadline are exact and the test doesn't wait. It is switched on before the launch so that
  // the launch's timers are set against it.
  runLoop.useManualClock(0);
  std::vector<double> readyAt;
  const void* readyObject = nullptr;
  auto ready = center.addObserver(kPVUpdateReadyNotification, nullptr, [&](const platform::Notification& n) {
    readyAt.push_back(runLoop.now());
    readyObject = n.object;
  });

  struct Case {
    const char* name;
    bool clickAtHalfSecond;
  };
  for (const Case c : {Case{"untouched", false}, Case{"clicked away", true}}) {
    SCOPED_TRACE(c.name);
    readyAt.clear();
    // The clock is not set back between the cases. The first one uses 1.49 + 0.01 + 1.99 + 0.01 +
    // 10 = 13.5 seconds, so the second starts at 13.5 and its times have to be measured from here.
    const double start = runLoop.now();
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(splash->isVisible());
    if (c.clickAtHalfSecond) {
      runLoop.advanceBy(0.5);
      platform::gui::Event click;
      click.type = platform::gui::EventType::LeftMouseDown;
      splash->mouseDown(click);
      EXPECT_FALSE(splash->isVisible());
      // 0.5 + 0.99 gives the same 1.49 seconds as the other branch, so the checks below serve both
      // cases.
      runLoop.advanceBy(0.99);
    } else {
      runLoop.advanceBy(1.49);
    }
    // At 1.49 s the untouched splash is still up, while the clicked one has been gone for almost a
    // second.
    EXPECT_EQ(splash->isVisible(), !c.clickAtHalfSecond);
    runLoop.advanceBy(0.01);
    EXPECT_FALSE(splash->isVisible());
    runLoop.advanceBy(1.99);
    EXPECT_TRUE(readyAt.empty());
    runLoop.advanceBy(0.01);
    ASSERT_EQ(readyAt.size(), 1u);
    // The clock is a sum of steps such as 0.01 that have no exact binary form, hence a tolerance
    // instead of equality.
    EXPECT_NEAR(readyAt[0] - start, 3.5, 1e-9);
    EXPECT_EQ(readyObject, platform::gui::Application::shared());
    // Ten more seconds would bring out a second notification, for instance one from a timer that
    // the click had left running.
    runLoop.advanceBy(10);
    EXPECT_EQ(readyAt.size(), 1u) << "nothing more is scheduled";
    EXPECT_FALSE(splash->isVisible());
  }
}

// The stored string starts with x, y, width and height, with y at the bottom edge. Keeping the top
// edge means the new y is y + old height - new height: 400 + 300 - 120 = 580 in the first case,
// and -50 + 40 - 10 = -20 in the last. Numbers after the first four are carried over as they are.
// A string with fewer than four, or with a word among them, comes back unchanged.
TEST_F(LaunchTest, QuitRewritesThePanelFramesKeepingTheirTopEdges)
{
  struct Case {
    std::string stored;
    int height;
    std::string rewritten;
  };
  const std::vector<Case> cases = {
      {"10 400 200 300 0 0 1440 877", 120, "10 580 200 120 0 0 1440 877"},
      {"50 100 220 400 0 0 1440 877", 110, "50 390 220 110 0 0 1440 877"},
      {"10 400 200 300", 120, "10 580 200 120"},
      {"10 400", 120, "10 400"},
      {"10 400 wide 300 0 0 1440 877", 120, "10 400 wide 300 0 0 1440 877"},
      {"", 120, ""},
      {"-5 -50 30 40 0 0 1440 877", 10, "-5 -20 30 10 0 0 1440 877"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PVApplicationDelegate::frameStringWithHeight(c.stored, c.height), c.rewritten) << c.stored;

  // One complete frame and one cut short go through the real quit, which must rewrite the first
  // with its top still at 700 and leave the second alone.
  defaults.setString("NSWindow Frame PVToolControlPalette", "10 400 200 300 0 0 1440 877");
  defaults.setString("NSWindow Frame PVTransformsPaletteController", "10 400");
  delegate.applicationWillTerminate();
  // A second object opened on the same file sees what reached the disk; asking `defaults` would
  // also pass if the quit had changed the values in memory and not saved them.
  platform::UserDefaults reread(settingsFile());
  EXPECT_EQ(reread.stringForKey("NSWindow Frame PVToolControlPalette"), "10 580 200 120 0 0 1440 877");
  EXPECT_EQ(reread.stringForKey("NSWindow Frame PVTransformsPaletteController"), "10 400");
  // The quit writes a visibility entry for all 17 tags, 2800 to 2816, including palettes that were
  // not shown.
  for (int tag = 2800; tag <= 2816; ++tag) {
    // objectForKey() tells a missing key from a stored false, and that is the difference this loop
    // is about.
    const auto stored = reread.objectForKey("Palette Visible UITAG: " + std::to_string(tag));
    ASSERT_TRUE(stored.has_value()) << tag;
    EXPECT_EQ(*stored, platform::UserDefaults::Value{false}) << tag;
  }
}

// The same edited document meets the quit twice. After Cancel nothing may have changed: the
// document, the temporary folder and the stored frame are all as before. After Don't Save the
// document is gone and the delegate's quit work has run.
TEST_F(LaunchTest, QuitWithAnEditedDocumentAsksFirst)
{
  platform::gui::DocumentController controller;
  PVGraphicsDocumentController::registerDocumentTypes(controller);
  // This ties the delegate to the controller, so that a quit going through the controller also
  // runs the delegate's own work.
  delegate.setDocumentController(&controller);
  int terminations = 0;
  // The terminator stands in for ending the process: the test counts the calls and lives on to
  // check what happened.
  controller.setTerminator([&] { ++terminations; });
  platform::gui::Document* document = controller.newDocument();
  ASSERT_NE(document, nullptr);
  // Marks the new document as edited; an unchanged one would give the quit nothing to ask about.
  document->updateChangeCount(platform::gui::ChangeKind::Done);
  const std::string tmp = delegate.tmpFileDirectory().value();
  // Serves as a witness: the text changes only if the quit work runs, so it must still read 400
  // and 300 after Cancel and 580 and 120 after Don't Save.
  defaults.setString("NSWindow Frame PVToolControlPalette", "10 400 200 300 0 0 1440 877");

  DialogScript dialogs;
  dialogs.click("Cancel");
  controller.reviewUnsavedDocumentsAndTerminate();
  ASSERT_TRUE(DialogScript::runUntil([&] { return dialogs.finished(); }));
  // The event loop runs on for a moment after the answer, so that a termination or a second alert
  // arriving late would be caught by the checks below.
  DialogScript::runFor(50);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(controller.documents().size(), 1u) << "Cancel keeps the document";
  EXPECT_EQ(terminations, 0) << "and the application";
  EXPECT_TRUE(fs::exists(tmp));
  EXPECT_EQ(defaults.stringForKey("NSWindow Frame PVToolControlPalette"), "10 400 200 300 0 0 1440 877");

  dialogs.click("Don't Save");
  controller.reviewUnsavedDocumentsAndTerminate();
  ASSERT_TRUE(DialogScript::runUntil([&] { return terminations == 1; }));
  EXPECT_TRUE(controller.documents().empty());
  EXPECT_FALSE(fs::exists(tmp)) << "the quit work ran";
  EXPECT_EQ(defaults.stringForKey("NSWindow Frame PVToolControlPalette"), "10 580 200 120 0 0 1440 877");
  EXPECT_TRUE(defaults.objectForKey("Palette Visible UITAG: 2816").has_value());
  // `controller` is local and is destroyed when this body ends, before the fixture's delegate, so
  // the delegate must let go of the pointer now.
  delegate.setDocumentController(nullptr);
}

// A failed save must not stop the rest of the quit: the temporary folder still goes and the frame
// is still rewritten in memory, which is why this test asks `unwritable` itself and does not read
// the file again.
TEST_F(LaunchTest, QuitWithUnwritableSettingsStillDoesItsWork)
{
  // The settings file would be inside a plain file: it cannot be written.
  const std::string blocker = folder.filePath("blocker").toStdString();
  std::ofstream(blocker) << "a file, not a folder";
  platform::UserDefaults unwritable(blocker + "/settings.ini");
  // A second delegate is needed because the fixture's one was already made on settings that can be
  // written.
  PVApplicationDelegate other(unwritable, 1, center, runLoop);
  unwritable.setString("NSWindow Frame PVToolControlPalette", "10 400 200 300 0 0 1440 877");
  const std::string tmp = other.tmpFileDirectory().value();
  other.applicationWillTerminate();
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_EQ(unwritable.stringForKey("NSWindow Frame PVToolControlPalette"), "10 580 200 120 0 0 1440 877");
  // `other` is destroyed at the end of this body while the fixture's delegate lives on, so the hub
  // is pointed back at the one that remains.
  PVSettingsHub::install(&delegate);
}

TEST_F(LaunchTest, MainMenuFileGivesTheCommandsTheirKeysAndActions)
{
  PVMainMenu mainMenu;
  struct Item {
    const char* menu;
    const char* title;
    const char* key;
    const char* action;
  };
  // Save and Save As… differ by the capital letter alone: "s" and "S" are both expected with the
  // plain Command mask, so Shift is expressed by the case of the key and not by a modifier bit.
  const Item items[] = {
      {"File", "New", "n", "newDocument:"},
      {"File", "Open…", "o", "openDocument:"},
      {"File", "Close", "w", "appDelegatePerformClose:"},
      {"File", "Save", "s", "saveDocument:"},
      {"File", "Save As…", "S", "saveDocumentAs:"},
      {"File", "Quit", "q", "terminate:"},
      {"Edit", "Undo", "z", "undo:"},
      {"Edit", "Redo", "y", "redo:"},
      {"Help", "About Pellmark", "", "showAboutPanel:"},
  };
  for (const Item& expected : items) {
    SCOPED_TRACE(expected.title);
    platform::gui::MenuItem* top = mainMenu.menu().itemWithTitle(expected.menu);
    // Stops before the submenu is used: a missing menu, or one without a submenu, would otherwise
    // crash the loop and hide which title failed.
    ASSERT_TRUE(top && top->submenu());
    platform::gui::MenuItem* item = top->submenu()->itemWithTitle(expected.title);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->keyEquivalent(), expected.key);
    // About Pellmark has an empty key, so there is no modifier worth comparing for it.
    if (*expected.key) {
      EXPECT_EQ(item->keyEquivalentModifierMask(), platform::gui::CommandKeyMask);
    }
    EXPECT_EQ(item->action(), expected.action);
    EXPECT_EQ(item->target(), nullptr) << "sent along the responder chain";
  }
  const platform::gui::MenuItem* help = mainMenu.menu().itemWithTitle("Help");
  ASSERT_NE(help, nullptr);
  // The cast succeeds only if the menu loader built the Help submenu as the special class; a plain
  // menu would give null.
  EXPECT_NE(dynamic_cast<platform::gui::PVMenuWithHelp*>(help->submenu()), nullptr);
}

TEST_F(LaunchTest, MakesTheSharedObjectsAndWakesUpOnce)
{
  // Nothing has been called on the delegate yet, so what is checked up to the wake-up below comes
  // from its constructor alone.
  ASSERT_NE(delegate.arrowheadManager(), nullptr);
  EXPECT_FALSE(delegate.arrowheadManager()->arrowheadNames().empty()) << "system arrowheads loaded";
  EXPECT_NE(delegate.lineDashManager(), nullptr);
  EXPECT_NE(delegate.multiPathBrushShader(), nullptr);
  EXPECT_EQ(delegate.fileReadTextSystem(), nullptr) << "made at the first wake-up";
  EXPECT_FALSE(delegate.applicationShouldOpenUntitledFile());

  // The units and the colour panel belong to the process. Both are put into a known state first,
  // alpha off and built-in units only, so that the values found afterwards must come from
  // awakeFromNib().
  platform::gui::RulerUnits::resetToBuiltIns();
  platform::gui::ColorPanel::shared().setShowsAlpha(false);
  delegate.awakeFromNib();
  EXPECT_TRUE(platform::gui::ColorPanel::shared().showsAlpha()) << "the colour panel offers opacity";
  EXPECT_NE(platform::gui::ColorPanel::shared().pageForMode(9999), nullptr) << "the program's own page";
  const auto mm = platform::gui::RulerUnits::unitNamed("Millimeters");
  ASSERT_TRUE(mm.has_value());
  EXPECT_EQ(mm->abbreviation, "mm");
  // The program's own rounded figure is expected: 72 / 25.4 would be about 2.8346, and
  // EXPECT_DOUBLE_EQ would reject that against 2.835.
  EXPECT_DOUBLE_EQ(mm->pointsPerUnit, 2.835);
  EXPECT_EQ(mm->stepUpCycle, std::vector<double>{5.0});
  EXPECT_EQ(mm->stepDownCycle, std::vector<double>{0.2});
  // The pointer is kept so that the second wake-up can be shown to leave the same object in place;
  // a fresh one would have another address.
  PVFileReadTextSystem* textSystem = delegate.fileReadTextSystem();
  EXPECT_NE(textSystem, nullptr);
  delegate.awakeFromNib();
  EXPECT_EQ(delegate.fileReadTextSystem(), textSystem) << "the wake-up work runs once";
  // The hair brushes are in the tool table the engines make tools from.
  for (std::uint64_t type : {9u, 25u, 26u}) {
    std::unique_ptr<PVTool> brushTool = PVToolRegistry::makeTool(type);
    ASSERT_TRUE(brushTool) << type;
    EXPECT_EQ(brushTool->toolType(), type);
    EXPECT_TRUE(brushTool->isBrushTool());
  }
  // Takes the program's units out again, so that later tests in this process start from the
  // built-in table.
  platform::gui::RulerUnits::resetToBuiltIns();
}

TEST_F(LaunchTest, FontRowIsNotMadeAtLaunchBeforeTheSamplesExist)
{
  // Guards the test's premise: the settings file lies in a new folder, so the key that says the
  // samples exist must read as false.
  ASSERT_FALSE(defaults.boolForKey(PVFontControlsView::kFontImagesExistKey));
  // Only a launch with samples makes the shared row.
  const PVFontControlsView* before = PVFontControlsView::sharedControlsViewIfMade();
  delegate.applicationDidFinishLaunching();
  // Compared with the earlier answer and not with null, since another test in the same process may
  // already have made the shared row.
  EXPECT_EQ(PVFontControlsView::sharedControlsViewIfMade(), before);
  delegate.applicationWillTerminate();
  PVAboutPanel::sharedPalette().orderOut();
}

TEST_F(LaunchTest, FontRowIsMadeAtLaunchFromAFullCache)
{
  const std::optional<std::string> cache =
      platform::pellApplicationSupportFolderSubfolder(PVFontControlsView::kFontImagesFolderName);
  ASSERT_TRUE(cache);
  // Fills the cache with one sample for every available font. The results are thrown away because
  // only the files left in the folder matter here.
  for (const std::string& font : platform::FontManager::availableFonts())
    (void)PVFontSavedFontInfo::loadOrDraw(cache, font);
  // The flag is set after the loop, when the samples it speaks of are really there; the launch
  // below goes by it.
  defaults.setBool(PVFontControlsView::kFontImagesExistKey, true);
  // The row is the process's: a text panel shown by an earlier case may have made it.
  const bool madeByThisLaunch = PVFontControlsView::sharedControlsViewIfMade() == nullptr;
  delegate.applicationDidFinishLaunching();
  const PVFontControlsView* row = PVFontControlsView::sharedControlsViewIfMade();
  ASSERT_NE(row, nullptr);
  // The count of drawn samples says something about this launch only if this launch made the row.
  // A row made earlier may have drawn its samples before the cache was full.
  if (madeByThisLaunch) {
    EXPECT_EQ(row->samplesDrawn(), 0u) << "every sample read from the cache, none drawn behind a panel";
  }
  EXPECT_FALSE(row->fontFamilyList().empty());
  delegate.applicationWillTerminate();
  PVAboutPanel::sharedPalette().orderOut();
}

// The table is dense and in tag order: entry i has tag 2800 + i, so index 6 is 2806 and index 16
// is 2816. An entry whose sharedPalette is empty must still take every call below without effect,
// so callers can loop over all tags without asking first.
TEST_F(LaunchTest, PaletteListAnswersEveryTagWhileNoPaletteIsFilledIn)
{
  const auto& entries = PVPaletteList::entries();
  ASSERT_EQ(entries.size(), 17u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int tag = 2800 + static_cast<int>(i);
    EXPECT_EQ(entries[i].tag, tag);
    // Compares addresses: the lookup has to return the table's own entry and not a copy.
    EXPECT_EQ(PVPaletteList::entryForTag(tag), &entries[i]);
    if (entries[i].sharedPalette)
      continue;  // filled in: its own tests cover it
    EXPECT_FALSE(PVPaletteList::exists(tag));
    EXPECT_EQ(PVPaletteList::sharedPalette(tag), nullptr);
    PVPaletteList::orderFront(tag);
    PVPaletteList::validate(tag);
    PVPaletteList::orderOut(tag);
    EXPECT_FALSE(PVPaletteList::isVisible(tag));
  }
  // The tags just below and just above the range must give null, which pins both ends of the
  // lookup.
  EXPECT_EQ(PVPaletteList::entryForTag(2799), nullptr);
  EXPECT_EQ(PVPaletteList::entryForTag(2817), nullptr);
  EXPECT_EQ(PVPaletteList::visibilityKey(2806), "Palette Visible UITAG: 2806");
  // Names at fixed indexes catch an entry that was inserted or moved, which the tag arithmetic
  // above might not show.
  EXPECT_EQ(entries[6].className, std::string("PVToolControlPalette"));
  EXPECT_EQ(entries[16].className, std::string("PVLayerController"));

  // Depends on how far the table is filled in: without a cursor magnifier entry the delegate must
  // answer null, and with one this check does not apply.
  if (!PVPaletteList::entryForTag(PVPaletteList::kCursorMagnifierTag)->sharedPalette) {
    EXPECT_EQ(delegate.getCursorMagnifierIfExists(), nullptr);
  }
  delegate.freezeColorUIUpdates();  // harmless without the design-colours palette
  delegate.thawColorUIUpdates();
}

// A drag from another program grabs the magnifier only while it is shown:
// the palette is never made or shown for a drag.
TEST_F(LaunchTest, ADragGrabsTheMagnifierPaletteOnlyWhileItIsShown)
{
  PVCursorMagnifier& magnifier = PVCursorMagnifier::sharedPalette();
  // Asking for the shared palette above already made it, so from here on only its visibility can
  // change the answer.
  magnifier.orderOut();
  EXPECT_EQ(PVDragMagnifier::magnifierToGrab(), nullptr);
  magnifier.orderFront();
  // Converting to the base type first makes both sides the same kind of pointer; with several base
  // classes the addresses of the parts may differ.
  EXPECT_EQ(PVDragMagnifier::magnifierToGrab(), static_cast<PVDragMagnifier*>(&magnifier));
  magnifier.orderOut();
}

TEST_F(LaunchTest, AboutCommandReachesTheDelegateAlongTheChain)
{
  auto* panel = PVAboutPanel::sharedPalette().panel();
  ASSERT_NE(panel, nullptr);
  // Hidden first, because an earlier launch in this process may have left it showing and the check
  // below would then prove nothing.
  panel->orderOut();
  EXPECT_TRUE(delegate.performAction("showAboutPanel:", nullptr));
  EXPECT_TRUE(panel->isVisible());
  panel->orderOut();
}

TEST_F(LaunchTest, ColorManagementCommandShowsTheSharedPanel)
{
  EXPECT_TRUE(delegate.performAction("showColorManagementPanel:", nullptr));
  // Asked before sharedPalette() is called, so that the panel's existence is put down to the
  // command and not to the test's own access.
  ASSERT_TRUE(PVColorManagementController::exists());
  platform::gui::Window* panel = PVColorManagementController::sharedPalette().colorManagementPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  panel->orderOut();
}

// --- The application window --------------------------------------------------------

TEST(ApplicationWindowTest, ShownWhileNoDocumentWindowIsAndClosingItAsksToQuit)
{
  pellmark::testing::guiTestApplication();
  platform::gui::Menu mainMenu("Main");
  auto file = std::make_unique<platform::gui::Menu>("File");
  file->addItem("Quit", "terminate:", "q");
  mainMenu.addItem("File", "").setSubmenu(std::move(file));
  // Both callbacks capture by reference. Changing this flag does nothing by itself; the window
  // follows it at the next update(), which is why each change below is followed by that call.
  bool documentShown = false;
  int quits = 0;
  PVApplicationWindow applicationWindow(mainMenu, [&] { return documentShown; }, [&] { ++quits; });
  platform::gui::Window& window = applicationWindow.window();
  EXPECT_EQ(window.title(), "Pellmark");
  EXPECT_GT(platform::gui::WindowMenuBar::height(window), 0);

  applicationWindow.update();
  EXPECT_TRUE(window.isVisible());
  documentShown = true;
  applicationWindow.update();
  EXPECT_FALSE(window.isVisible());
  documentShown = false;
  applicationWindow.update();
  EXPECT_TRUE(window.isVisible());

  // Closing only calls the quit callback. The window must not hide itself, or a cancelled quit
  // would leave the user with no window at all.
  window.performClose();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(window.isVisible()) << "the quit decides; a cancelled one keeps the window";
  window.orderOut();
}

// --- Design documents ----------------------------------------------------------------

class DesignDocumentsTest : public ::testing::Test {
protected:
  // Registering the types is what lets the controller match .pl2 and .pl files; without it
  // typeForPath() and openDocument() would know no design files.
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    PVGraphicsDocumentController::registerDocumentTypes(controller);
  }
  // Tests may leave documents open. They are removed here, while the controller and the folder
  // still exist, and the loop ends because each call shortens the list by one.
  void TearDown() override
  {
    while (!controller.documents().empty())
      controller.removeDocument(*controller.documents().back());
  }

  // Only builds the name inside the temporary folder; the file need not exist, which the test of
  // missing files makes use of.
  std::string path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

  // A design file this program wrote, changed by `changes`.
  std::string designFile(const std::string& name, const platform::PlistDictionary& changes = {},
                         std::optional<platform::Color> background = std::nullopt)
  {
    // The document is written through its own property list, so the file is a real one except for
    // the keys in `changes`, which replace or add top-level entries. {{"k129", 2}}, for example,
    // alters that single value and leaves the rest as the program wrote it.
    PVGraphicsDocument document;
    if (background)
      document.design().setBackgroundColor(*background);
    platform::PlistDictionary dict = *document.propertyListRepresentationOfType(kPellmarkFileType);
    for (const auto& [key, value] : changes)
      dict[key] = value;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
    // used in a function that returns a string.
    EXPECT_TRUE(platform::writeBinaryFile(path(name), platform::PlistValue(dict)));
    return path(name);
  }

  // A design file placing `count` copies of one small bitmap, each stored
  // (and read) on its own, in a block near the page's corner.
  std::string picturesFile(const std::string& name, int count)
  {
    std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(2, 2, platform::ColorSpace::deviceRGB(), true);
    // Gives the samples differing values. The 8-bit sum wraps around: 3 + 61 = 64, then 125, 186,
    // 247, and then 308 - 256 = 52.
    std::uint8_t value = 3;
    for (std::uint8_t& sample : bitmap->mutableData())
      sample = value += 61;
    const platform::Image image = platform::Image::withBitmap(std::move(*bitmap));
    PVGraphicsDocument document;
    // Held for the rest of the function, so it covers both the making of the pictures and the
    // writing of the file.
    const ScopedColorwayManager table(document.design().colorwayManager());
    for (int i = 0; i < count; ++i) {
      auto picture = PVFullColorBitmapGraphic::withImage(image);
      // Lays the pictures out in rows of 20, 3 units apart. Picture 25 is in column 5 of row 1, so
      // it goes to (55, 43); the last of 300 goes to (97, 82).
      picture->setXform(platform::AffineTransform::translation(40 + (i % 20) * 3, 40 + (i / 20) * 3));
      picture->resetBounds();
      document.design().graphicsLayer(0)->addGraphic(picture);
    }
    EXPECT_TRUE(platform::writeBinaryFile(path(name),
                                          platform::PlistValue(*document.propertyListRepresentationOfType(kPellmarkFileType))));
    return path(name);
  }

  // Declared before the controller, so the folder and its files outlast it when the fixture is
  // destroyed.
  QTemporaryDir folder;
  platform::gui::DocumentController controller;
};

// Reads the file as raw bytes; the binary mode keeps line ends from being translated. A file that
// can't be opened gives an empty vector and no error.
std::vector<std::uint8_t> bytesOfFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The binary property list with its trailer's top object moved to the
// first placed picture's dictionary: what is left is a well-formed file
// whose top is a graphic, not a document. Nothing when it has no picture.
std::optional<std::vector<std::uint8_t>> withAPictureOnTop(std::vector<std::uint8_t> bytes)
{
  // The trailer's last 32 bytes: ..., object count at 8, top object at 16,
  // each a big-endian 64-bit number.
  const std::size_t trailer = bytes.size() - 32;
  // Builds the number from its highest byte down: each step moves the earlier bytes up by 8 bits
  // and adds the next. Bytes ending in 1, 44 give 1 * 256 + 44 = 300. The bytes passed in must
  // hold at least the 32-byte trailer, since the subtraction above is unsigned.
  std::uint64_t objects = 0;
  for (std::size_t i = 0; i < 8; ++i)
    objects = objects << 8 | bytes[trailer + 8 + i];
  // Tries every object number as the top one. The inner loop writes it back highest byte first,
  // the reverse of the reading above: for 300, byte 6 gets 300 >> 8 = 1 and byte 7 gets 44.
  for (std::uint64_t top = 0; top < objects; ++top) {
    for (std::size_t i = 0; i < 8; ++i)
      bytes[trailer + 16 + i] = static_cast<std::uint8_t>(top >> (56 - 8 * i));
    // Parsed afresh in each round, because the trailer bytes have just changed. The first object
    // whose class name is the bitmap graphic's ends the search.
    const platform::OpenedPlist opened(bytes);
    if (opened.root().entry(kClassNameKey).string() == std::string(PVFullColorBitmapGraphic::kClassName))
      return bytes;
  }
  return std::nullopt;
}

TEST_F(DesignDocumentsTest, BothGenerationsAreKnownByExtensionInAnyCase)
{
  struct Case {
    const char* file;
    const char* type;
    bool writable;
  };
  // Upper and mixed case stand beside lower case, so a comparison of extensions that minds the
  // case would fail here. The older type can be read but is not writable.
  for (const Case c : {Case{"a.pl2", kPellmarkFileType, true}, Case{"A.PL2", kPellmarkFileType, true},
                       Case{"b.pl", kOlderPellmarkFileType, false}, Case{"B.Pl", kOlderPellmarkFileType, false}}) {
    const auto* type = controller.typeForPath(c.file);
    ASSERT_NE(type, nullptr) << c.file;
    EXPECT_EQ(type->name, c.type) << c.file;
    EXPECT_EQ(type->writable, c.writable) << c.file;
  }
  EXPECT_EQ(controller.typeForPath("c.pdf"), nullptr);
  // A document of the older type is written as the current one; the saving test further down
  // relies on this mapping.
  EXPECT_EQ(controller.writableTypeFor(kOlderPellmarkFileType), kPellmarkFileType);
}

TEST_F(DesignDocumentsTest, UnreadableFilesAreReportedOnceAndTheOthersStillOpen)
{
  const std::string good = designFile("good.pl2");
  const std::string later = designFile("later.pl2", {{"k129", std::int64_t{2}}});
  const std::string damaged = path("damaged.pl2");
  std::ofstream(damaged) << "not a design";
  const std::string text = path("notes.txt");
  std::ofstream(text) << "text";

  DialogScript dialogs;
  // One answer for each file that can't be read: later, missing, damaged and text. The good file
  // comes last and must open without using one.
  for (int i = 0; i < 4; ++i)
    dialogs.click("OK");
  for (const std::string& file : {later, path("missing.pl2"), damaged, text, good})
    controller.openDocument(file);
  ASSERT_EQ(controller.documents().size(), 1u);
  // The controller reports the resolved path, and a temporary folder may be reached through a
  // symbolic link, so the expected name is resolved too.
  EXPECT_EQ(controller.documents()[0]->fileName(), fs::canonical(good).string());
  ASSERT_EQ(dialogs.shown.size(), 4u) << "one alert each, the later generation's from the model only";
  // The alerts come in the order in which the files were opened. The first belongs to the later
  // generation and has its own title; the other three share the general wording.
  EXPECT_EQ(dialogs.shown[0][0], "Cannot Read File");
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_NE(dialogs.shown[i][0].find("could not be opened"), std::string::npos) << dialogs.shown[i][0];
}

// A property list that holds no design is no document: another program's
// settings, or a saved document whose trailer names one of its pictures as
// the top object. Opened as an empty document, the pictures would be lost
// without a word; each is refused in words instead, and the file as saved
// opens with all its pictures.
TEST_F(DesignDocumentsTest, APropertyListWithoutADesignIsRefusedAsNoDocument)
{
  // Well formed as a property list and given the .pl2 extension, so neither the parser nor the
  // type lookup can turn it away; only the lack of a design is left as a reason.
  const platform::PlistDictionary settings{{"Name", std::string("Recent Items")},
                                           {"Count", std::int64_t{3}},
                                           {"Shown", true},
                                           {"Paths", platform::PlistArray{std::string("/tmp/a"), std::string("/b")}}};
  ASSERT_TRUE(platform::writeBinaryFile(path("settings.pl2"), platform::PlistValue(settings)));
  const std::string seven = picturesFile("seven.pl2", 7);
  const std::optional<std::vector<std::uint8_t>> pictureOnTop = withAPictureOnTop(bytesOfFile(seven));
  // Stops if no picture was found, because the optional is dereferenced right below.
  ASSERT_TRUE(pictureOnTop);
  std::ofstream(path("picture-on-top.pl2"), std::ios::binary)
      .write(reinterpret_cast<const char*>(pictureOnTop->data()), static_cast<std::streamsize>(pictureOnTop->size()));

  DialogScript dialogs;
  dialogs.click("OK").click("OK");
  EXPECT_EQ(controller.openDocument(path("settings.pl2")), nullptr);
  EXPECT_EQ(controller.openDocument(path("picture-on-top.pl2")), nullptr);
  EXPECT_TRUE(controller.documents().empty());
  ASSERT_EQ(dialogs.shown.size(), 2u);
  for (const std::vector<std::string>& alert : dialogs.shown) {
    // Makes sure that the second text exists before it is read as alert[1].
    ASSERT_GE(alert.size(), 2u);
    EXPECT_NE(alert[0].find("could not be opened"), std::string::npos) << alert[0];
    EXPECT_EQ(alert[1], "The file is damaged or is not a Pellmark document.");
  }

  // The unaltered file opens with all seven pictures, so the refusal above is due to the changed
  // top object and not to the pictures themselves.
  auto* document = dynamic_cast<PVGraphicsDocumentController*>(controller.openDocument(seven));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->graphicsDocument().design().graphicsLayer(0)->getGraphics().size(), 7u);
  EXPECT_EQ(dialogs.shown.size(), 2u) << "the saved file reads without a problem";
}

// Closing lets go of every picture, and each forgets the pixels drawing
// kept for it: that looks at each picture's own entries only, however many
// others are kept, or a document of 20,000 pictures takes minutes to close.
TEST_F(DesignDocumentsTest, ClosingADocumentOfManyPicturesLooksOnlyAtTheirOwnKeptPixels)
{
  constexpr std::size_t kPictures = 300;
  const std::string file = picturesFile("pictures.pl2", static_cast<int>(kPictures));
  platform::ConvertedPixelsCache& cache = platform::ConvertedPixelsCache::shared();
  // The cache is shared by the process and may already hold pixels from other tests, so every
  // count below is taken relative to a starting value.
  const std::size_t entriesBefore = cache.entryCount();
  auto* document = dynamic_cast<PVGraphicsDocumentController*>(controller.openDocument(file));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->graphicsDocument().design().graphicsLayer(0)->getGraphics().size(), kPictures);
  // Entries may arrive after this call returns, since drawing can go on in other threads; the wait
  // below gives them time.
  document->mainView()->display();
  ASSERT_TRUE(DialogScript::runUntil([&] { return cache.entryCount() >= entriesBefore + kPictures; }))
      << "each picture drawn keeps its pixels: " << cache.entryCount() - entriesBefore;

  const std::size_t entriesShown = cache.entryCount();
  // Also a difference, as the counter runs on for the whole process. If just the 300 pictures are
  // kept, the limit below is 600 looks, while walking all remaining entries for each picture would
  // take 300 + 299 + ... + 1 = 45,150.
  const std::size_t visitsBefore = cache.forgetVisitCount();
  DialogScript dialogs;  // nothing is asked: the document is unchanged
  document->window()->performClose();
  // Waits for the document to go and for at least 300 entries to be dropped. The condition adds on
  // the left instead of subtracting, since unsigned counts would wrap around if the cache held
  // fewer entries than expected.
  ASSERT_TRUE(DialogScript::runUntil(
      [&] { return controller.documents().empty() && cache.entryCount() + kPictures <= entriesShown; }));
  // A drawing thread may still keep a tile's pixels while the window
  // closes, and those are forgotten too: the looks are held to twice what
  // was kept, where a walk of every entry for each picture would take
  // hundreds of times as many.
  EXPECT_LE(cache.forgetVisitCount() - visitsBefore, 2 * entriesShown) << "closing looked at other pictures' pixels";
  EXPECT_TRUE(dialogs.shown.empty());

  // The same file opens again as it was.
  auto* again = dynamic_cast<PVGraphicsDocumentController*>(controller.openDocument(file));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->graphicsDocument().design().graphicsLayer(0)->getGraphics().size(), kPictures);
}

TEST_F(DesignDocumentsTest, WindowShowsTheDocumentAndItsActivationReachesTheHub)
{
  platform::UserDefaults defaults{""};
  // The default centre is used here, unlike in LaunchTest, because neither the controller nor the
  // document is handed a centre of its own, and the delegate has to hear what the window
  // announces.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  PVApplicationDelegate delegate{defaults, 1, center};
  const std::string file = designFile("shown.pl2", {}, platform::Color::calibratedRGB(0, 0, 1));
  auto* document = dynamic_cast<PVGraphicsDocumentController*>(controller.openDocument(file));
  ASSERT_NE(document, nullptr);
  platform::gui::Window* window = document->window();
  ASSERT_NE(window, nullptr);
  // The title is the file name without its extension, followed by the colour mode.
  EXPECT_EQ(window->title(), "shown - RGB");
  EXPECT_EQ(window->contentSize().width, 968);
  EXPECT_EQ(window->contentSize().height, 700);
  window->display();
  // Samples the middle pixel of the window's kept image. The limits of 30 and 200 leave room for
  // colour conversion, so pure blue need not come out as exactly 0 and 255.
  const QImage drawn = window->retainedImage();
  const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
  EXPECT_LT(middle.red(), 30) << "the design's blue background fills the window";
  EXPECT_GT(middle.blue(), 200);

  document->updateChangeCount(platform::gui::ChangeKind::Done);
  EXPECT_TRUE(window->isDocumentEdited());

  window->makeMainWindow();
  // Becoming the master view takes the event loop, so the hub's answers are checked only after the
  // wait.
  ASSERT_TRUE(DialogScript::runUntil([&] { return document->mainView()->isMaster(); }));
  EXPECT_EQ(delegate.currentMainView(), static_cast<const PVActiveCanvas*>(document->mainView()));
  EXPECT_EQ(delegate.currentSerialNumRegistry(), document->graphicsDocument().objectSerialNumRegistry());
  EXPECT_EQ(delegate.currentColorwayManager(), document->graphicsDocument().design().colorwayManager());
  EXPECT_DOUBLE_EQ(delegate.scaledHiliteDashLength(), 10);

  // Takes back the Done mark set above, so that closing has no unsaved changes to ask about. The
  // document is closed within the test because the local delegate is destroyed before the
  // fixture's TearDown() runs.
  document->updateChangeCount(platform::gui::ChangeKind::Cleared);
  document->close();
  EXPECT_EQ(delegate.currentMainView(), nullptr) << "a closed document is no longer the canvas";
}

TEST_F(DesignDocumentsTest, OlderGenerationIsSavedBesideItselfAndNeverOverwritesAnotherFile)
{
  // The content is what designFile() always writes; the .pl extension alone makes the controller
  // treat the file as the older type.
  const std::string older = designFile("older.pl");
  std::ifstream in(older, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::string olderBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DialogScript dialogs;
  dialogs.click("OK");  // it is opened knowing that saving upgrades it
  platform::gui::Document* document = controller.openDocument(older);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0][0], "Older File Version");
  EXPECT_EQ(document->fileType(), kOlderPellmarkFileType);

  bool saved = false;
  // No name has to be asked for, because older.pl2 is free, so the callback has already run when
  // saveDocument() returns and `saved` can be checked at once.
  document->saveDocument([&](bool written) { saved = written; });
  EXPECT_TRUE(saved);
  // The new name is the old path with "2" added, which turns older.pl into older.pl2.
  EXPECT_EQ(document->fileName(), fs::canonical(older).string() + "2");
  EXPECT_EQ(document->fileType(), kPellmarkFileType);
  EXPECT_TRUE(fs::exists(older + "2"));
  std::ifstream again(older, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), olderBytes)
      << "the older file stays as it was";

  // Opened again while its upgrade exists: the user is asked for a name.
  const std::string second = designFile("second.pl");
  // Takes the name that the upgrade would use. Its text differs from any design, so even a partial
  // overwrite would show in the last check.
  std::ofstream(second + "2") << "someone else's file";
  dialogs.click("OK");
  platform::gui::Document* secondDocument = controller.openDocument(second);
  ASSERT_NE(secondDocument, nullptr);
  // Dismisses the name panel without choosing a file, which must count as not saved.
  dialogs.then([](QDialog& panel) { panel.reject(); });
  bool answered = false;
  secondDocument->saveDocument([&](bool written) {
    answered = true;
    saved = written;
  });
  // Here the answer depends on the panel, so it comes only while the event loop runs. `answered`
  // is separate from `saved` because a false `saved` alone would not show that the callback was
  // called.
  ASSERT_TRUE(DialogScript::runUntil([&] { return answered; }));
  EXPECT_FALSE(saved);
  // Two warnings about the older version, one for each opened file, and the one panel asking for a
  // name.
  EXPECT_EQ(dialogs.shown.size(), 3u);
  std::ifstream kept(second + "2");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
            "someone else's file");
}

TEST_F(DesignDocumentsTest, DocumentWindowsShowTheMainMenu)
{
  auto& app = pellmark::testing::guiTestApplication();
  platform::gui::Menu mainMenu("Main");
  mainMenu.addItem("File", "").setSubmenu(std::make_unique<platform::gui::Menu>("File"));
  // Set before the document is opened, since its window takes the menu bar from the application's
  // main menu as it is made.
  app.setMainMenu(&mainMenu);
  platform::gui::Document* document = controller.openDocument(designFile("menu.pl2"));
  // Cleared straight away, before any assertion can leave the test early: the application outlives
  // this body, and the local menu doesn't.
  app.setMainMenu(nullptr);
  ASSERT_NE(document, nullptr);
  ASSERT_NE(document->window(), nullptr);
  EXPECT_GT(platform::gui::WindowMenuBar::height(*document->window()), 0);
  // Removed here and not left to TearDown(), which runs after `mainMenu` is destroyed, while the
  // window was built with that menu.
  controller.removeDocument(*document);
}

}  // namespace
