// The preferences window driven through its toolbar and its bound controls:
// the menu key opens the pane shown last (also once the settings are read
// anew), a pane switch keeps the top-left corner, each control stores its
// key through its transformer and refuses what it cannot take, a unit
// change is announced once, and the mailers offered are those that can run.

#include "app/PaletteFakes.h"
#include "app/launch/PVPreferenceTransformers.h"
#include "app/menus/PVMainMenu.h"
#include "app/panels/PVPreferencesController.h"
#include "geometry/KeyedArchiving.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/widgets/SelectableToolbar.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/Application.h"
#include "support/gui/WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pellmark::testing {
namespace {

using platform::UserDefaults;
using Preferences = PVPreferencesController;

// Every key the panes write, put back after each case.
const char* const kBoundKeys[] = {"Units", "Initial Window Size", "NewDocumentColorModelChoice",
                                  "Open Images Under Cursor", "Max LineWidth", "Dragged Objects Opacity",
                                  "Background Color", "Temp Graphics Color", "Attention Color", "Guideline Color",
                                  "Text Hilite Color", "Stroke Color", "Fill Color", "ColorMatchRenderingIntent",
                                  "ShouldMatchImages", "Mailer Program", "Screen DPI", "Half Pick Trap",
                                  "View Undo Levels", "Draw Undo Levels", "Mouse And Trackball",
                                  "Antialiased Rendering", Preferences::kLastPreferenceViewKey};

// Works the shared preferences window by toolbar tag and control name, then compares the user
// defaults with what was typed or chosen. Window and defaults are both shared by the process, so
// the window is released and the bound keys are removed around each case; a case may count on none
// of them having been stored by another.
class PreferencesTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    // Removed here as well as in TearDown, since a settings file or another suite may have left
    // values behind.
    for (const char* key : kBoundKeys)
      defaults().removeObjectForKey(key);
    // Has to come before a case opens the window, whose controls convert their values through
    // these transformers.
    registerPreferenceTransformers(defaults());
  }
  void TearDown() override
  {
    // The window goes first, so that no control bound to the keys is left when they are removed.
    Preferences::releaseShared();
    for (const char* key : kBoundKeys)
      defaults().removeObjectForKey(key);
    PaletteTest::TearDown();
  }

  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  // Shows the window if there is one and asserts nothing itself; a missing window comes to light
  // in the case that uses it.
  static Preferences& open()
  {
    Preferences& preferences = Preferences::sharedPalette();
    if (preferences.window())
      WindowDriver::showAndWait(*preferences.window());
    return preferences;
  }
  static void clickPane(Preferences& preferences, int tag)
  {
    // The tag is an index into the toolbar identifiers, in pane order: 0 is General, 1 Colors, 2
    // Email. It isn't range-checked, so a caller has to pass a tag that exists.
    QToolButton* button = preferences.toolbar()->buttonForItem(Preferences::toolbarItemIdentifiers()[tag]);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  template <class W>
  static W* control(Preferences& preferences, const char* name)
  {
    // A wrong name or a wrong widget type records a failure and returns null; `type` and `choose`
    // check for that null before they use the control.
    auto* w = dynamic_cast<W*>(preferences.controlNamed(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void type(QLineEdit* field, const QString& text)
  {
    ASSERT_NE(field, nullptr);
    field->setText(text);
    // setText leaves the field marked as unmodified, unlike a user's typing, so the mark is set
    // before Return commits the text.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
  }
  static void choose(QComboBox* box, int item)
  {
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(item);
    // QComboBox sends `activated` only for a user's choice, not for setCurrentIndex, so the signal
    // is emitted here.
    Q_EMIT box->activated(item);
  }
};

TEST_F(PreferencesTest, TheMenuKeyOpensThePaneShownLastAlsoWhenTheSettingsAreReadAnew)
{
  PVMainMenu main;
  platform::gui::Application& app = guiTestApplication();
  // The action is sent below with no target, so the application has to find who answers it; the
  // fixture's delegate is set for that and taken off again at the end of the case.
  app.setDelegate(delegate.get());
  platform::gui::MenuItem* item = nullptr;
  // Walks the submenus to any depth and finds the item by its key, so the case doesn't depend on
  // the item's title or place. The lambda is held in a std::function because it has to call
  // itself.
  std::function<void(platform::gui::Menu&)> find = [&](platform::gui::Menu& menu) {
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
      if (platform::gui::MenuItem* candidate = menu.itemAt(i)) {
        if (candidate->keyEquivalent() == ",")
          item = candidate;
        if (candidate->submenu())
          find(*candidate->submenu());
      }
  };
  find(main.menu());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->action(), "showPreferencesPanel:");
  ASSERT_TRUE(app.sendAction(item->action(), nullptr, item));
  ASSERT_TRUE(Preferences::exists());
  Preferences& preferences = Preferences::sharedPalette();
  ASSERT_NE(preferences.window(), nullptr);
  EXPECT_EQ(preferences.currentTag(), 0) << "nothing stored: General";
  EXPECT_EQ(preferences.window()->title(), "General Preferences");
  EXPECT_EQ(preferences.toolbar()->identifier(), "PVPMPreferencesToolbarIdentifier");

  clickPane(preferences, 1);
  EXPECT_EQ(preferences.window()->title(), "Colors Preferences");
  EXPECT_EQ(preferences.currentView(), preferences.paneView(1));
  EXPECT_EQ(preferences.toolbar()->selectedItemIdentifier(), "PVPMColorsToolbarItemIdentifier");
  // Written to disk first, because the second UserDefaults below reads the file and not the values
  // the first one holds in memory.
  ASSERT_TRUE(defaults().synchronize());
  // What a new process reads: the settings file itself.
  UserDefaults reread(defaults().settingsFile());
  EXPECT_EQ(reread.integerForKey(Preferences::kLastPreferenceViewKey), 1);

  // The controller goes, and its current tag with it, so the new one can know pane 1 only from the
  // stored key.
  Preferences::releaseShared();
  ASSERT_TRUE(app.sendAction(item->action(), nullptr, item));
  EXPECT_EQ(Preferences::sharedPalette().currentTag(), 1);
  EXPECT_EQ(Preferences::sharedPalette().window()->title(), "Colors Preferences");
  EXPECT_TRUE(Preferences::sharedPalette().window()->isVisible());
  app.setDelegate(nullptr);
}

TEST_F(PreferencesTest, SwitchingFromATallPaneToAShortOneKeepsTheTopLeftCorner)
{
  Preferences& preferences = open();
  clickPane(preferences, 1);
  const platform::Rect tall = preferences.window()->frame();
  clickPane(preferences, 2);
  const platform::Rect small = preferences.window()->frame();
  // The panes must differ clearly in height; with equal heights the corner would stay in place by
  // itself and the checks below would show nothing.
  EXPECT_LT(small.height(), tall.height() - 100);
  EXPECT_DOUBLE_EQ(small.origin.x, tall.origin.x);
  // The frame's origin is its bottom-left corner, so the top edge is origin plus height. A pane
  // 150 points shorter must therefore raise origin.y by 150 to keep the top where it was.
  EXPECT_DOUBLE_EQ(small.origin.y + small.height(), tall.origin.y + tall.height());
  EXPECT_EQ(preferences.window()->title(), "Email Preferences");
}

TEST_F(PreferencesTest, EachControlStoresItsKeyAtOnceThroughItsTransformer)
{
  Preferences& preferences = open();
  struct Field {
    const char* control;
    const char* typed;
    const char* key;
    UserDefaults::Value stored;
  };
  // The rows run in order on one window, and two of them share a key: typing the width 800 gives
  // {800, 700} with the height untouched, and the height 600 then keeps the 800 stored just
  // before. Opacity is typed in percent and stored as a fraction, 50 as 0.5. The undo levels are
  // expected as integers, the other single numbers as doubles.
  const Field fields[] = {
      {"draggedObjectsOpacityField", "50", "Dragged Objects Opacity", 0.5},
      {"initialWindowWidthField", "800", "Initial Window Size", std::string("{800, 700}")},
      {"initialWindowHeightField", "600", "Initial Window Size", std::string("{800, 600}")},
      {"maxLineWidthField", "12.5", "Max LineWidth", 12.5},
      {"screenDPIField", "120", "Screen DPI", 120.0},
      {"halfPickTrapField", "7", "Half Pick Trap", 7.0},
      {"viewUndoLevelsField", "25", "View Undo Levels", std::int64_t{25}},
      {"drawUndoLevelsField", "1000", "Draw Undo Levels", std::int64_t{1000}},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.control);
    type(control<QLineEdit>(preferences, f.control), f.typed);
    // Read straight after Return, with the window still open, so a value kept back until closing
    // would fail here.
    EXPECT_EQ(defaults().objectForKey(f.key), f.stored);
  }
  // The field shows the stored 0.5 turned back into percent, not the bare "50" that was typed.
  EXPECT_EQ(control<QLineEdit>(preferences, "draggedObjectsOpacityField")->text().toStdString(), "50 %");

  struct Choice {
    const char* control;
    int item;
    const char* key;
    UserDefaults::Value stored;
  };
  // The stored number need not be the item's index: item 2 of the colour model popup stores 3, and
  // item 2 of the image matching popup stores 0. That is why each row gives both.
  const Choice choices[] = {
      {"unitsPopup", 1, "Units", std::int64_t{1}},
      {"newDocumentColorModelPopup", 2, "NewDocumentColorModelChoice", std::int64_t{3}},
      {"renderingIntentPopup", 3, "ColorMatchRenderingIntent", std::int64_t{3}},
      {"matchImagesPopup", 2, "ShouldMatchImages", std::int64_t{0}},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.control);
    choose(control<QComboBox>(preferences, c.control), c.item);
    EXPECT_EQ(defaults().objectForKey(c.key), c.stored);
  }

  QCheckBox* antialiased = control<QCheckBox>(preferences, "antialiasedRenderingCheckbox");
  // SetUp removed the key, so the checked state comes from the registered default; the click then
  // has to store an explicit false.
  ASSERT_TRUE(antialiased->isChecked()) << "registered on";
  QTest::mouseClick(antialiased, Qt::LeftButton);
  EXPECT_EQ(defaults().objectForKey("Antialiased Rendering"), UserDefaults::Value{false});

  auto* guideline = control<platform::gui::ColorWell>(preferences, "guidelineColorWell");
  const platform::Color green = platform::Color::deviceRGB(0, 0.5, 0);
  guideline->acceptColor(green, {5, 5});
  // The colour is stored as archived data, so it is unarchived and compared as a colour; the case
  // doesn't depend on the bytes of the archive.
  const std::optional<UserDefaults::Data> data = defaults().dataForKey("Guideline Color");
  ASSERT_TRUE(data);
  const std::optional<platform::Color> back = unarchiveColor(*data);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, green);
}

TEST_F(PreferencesTest, ValuesOutsideTheirRangesOrNotNumbersAreRefusedAndTheStoredOneShown)
{
  Preferences& preferences = open();
  struct Case {
    const char* control;
    const char* typed;
    const char* key;
  };
  // The rows cover a number under the range (0, -1), one over it (401, 21, 150), a fraction where
  // whole levels are wanted (2.5) and text that is no number.
  const Case cases[] = {{"screenDPIField", "0", "Screen DPI"},        {"screenDPIField", "abc", "Screen DPI"},
                        {"screenDPIField", "401", "Screen DPI"},      {"halfPickTrapField", "21", "Half Pick Trap"},
                        {"viewUndoLevelsField", "2.5", "View Undo Levels"},
                        {"draggedObjectsOpacityField", "150", "Dragged Objects Opacity"},
                        {"maxLineWidthField", "-1", "Max LineWidth"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.typed);
    QLineEdit* field = control<QLineEdit>(preferences, c.control);
    // Text and stored value are both taken before typing. The stored one is compared as an
    // optional, so the check holds whether or not the key has a value at this point.
    const QString before = field->text();
    const std::optional<UserDefaults::Value> stored = defaults().objectForKey(c.key);
    type(field, c.typed);
    EXPECT_EQ(defaults().objectForKey(c.key), stored) << "nothing written";
    // The refused text must give way to the former one, or the field would show a value that isn't
    // in the settings.
    EXPECT_EQ(field->text(), before);
  }
}

TEST_F(PreferencesTest, AUnitChangeIsAnnouncedOnceWithTheHubAsObject)
{
  Preferences& preferences = open();
  // Gathers the object of each announcement, so one comparison with a list of one checks both the
  // number and the sender. Declared before the observer token, it is destroyed after it and
  // outlives the callback that refers to it.
  std::vector<const void*> senders;
  platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
      kPVUnitsChanged, nullptr, [&](const auto& n) { senders.push_back(n.object); });
  choose(control<QComboBox>(preferences, "unitsPopup"), 3);
  EXPECT_EQ(senders, std::vector<const void*>{static_cast<const PVSettingsHub*>(&PVSettingsHub::shared())});
  EXPECT_EQ(PVSettingsHub::shared().units(), 3);
}

TEST_F(PreferencesTest, OnlyMailersWhoseScriptAndProgramExistAreOffered)
{
  QTemporaryDir resources;
  QTemporaryDir bin;
  ASSERT_TRUE(resources.isValid() && bin.isValid());
  const std::filesystem::path root = resources.path().toStdString();
  // Copied into a string, since the pointer from getenv may not outlast the setenv below. The PATH
  // then holds only the empty temporary folder, so an xdg-email installed on the machine running
  // the case can't be found.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  platform::setResourceFolderOverride(root.string());
  ::setenv("PATH", bin.path().toLocal8Bit().constData(), 1);
  EXPECT_TRUE(Preferences::availableEmailPrograms().empty()) << "no mailer scripts";

  const auto executable = [](const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its permissions change.
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  };
  executable(root / "mailers" / "Mail");
  executable(root / "mailers" / "Eudora");
  EXPECT_TRUE(Preferences::availableEmailPrograms().empty()) << "xdg-email is not on the PATH";
  executable(std::filesystem::path(bin.path().toStdString()) / "xdg-email");
  // Mail now has both its script and its program. Eudora has a script too but is still left out,
  // so a script alone is not enough.
  EXPECT_EQ(Preferences::availableEmailPrograms(), std::vector<std::string>{"Mail"});

  ::setenv("PATH", savedPath.c_str(), 1);
  // PATH and the resource folder hold for the whole process and are put back by hand. The checks
  // made after changing them are EXPECTs, which go on after a failure, so these lines are still
  // reached.
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
}

}  // namespace
}  // namespace pellmark::testing
