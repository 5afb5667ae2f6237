// The menu class interface files name for a Help menu: it takes the help
// and submenu actions of its items itself and does nothing with them; its
// other items and every plain menu keep their targets.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/menus/PVMenuWithHelp.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TestMode.h"

#include <filesystem>
#include <fstream>

namespace pellmark::testing {
namespace {

using namespace platform::gui;

// Loads an interface file with a plain File menu and a PVMenuWithHelp, and checks who each item's
// action goes to. The owner answers both "helpRequested:" and "showAbout:" and records each call,
// so an empty record proves that the help menu kept an action for itself. The fixture writes the
// file to the test storage, points the resource lookup at it and loads it with the owner; the
// tests then examine the resulting menus.
class HelpMenuOwner : public InterfaceOwner {
public:
  std::vector<std::string> received;
  const ActionTable& actionTable() const override
  {
    static const ActionTable table(&Responder::actionTable(),
                                   {{"helpRequested:", ActionTable::member(&HelpMenuOwner::helpRequested)},
                                    {"showAbout:", ActionTable::member(&HelpMenuOwner::showAbout)}});
    return table;
  }
  void helpRequested(ActionSender*) { received.push_back("helpRequested:"); }
  void showAbout(ActionSender*) { received.push_back("showAbout:"); }
};

// The help action stands in both menus on purpose: under File it must go to the owner, under Help
// to the menu itself, so only the menu's class can make the difference. The submenu inside Help is
// a plain QMenu, to show that the class is not passed down to it.
const char* const kHelpMenuFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>HelpMenuOwner</class>
 <widget class="QWidget" name="root">
  <widget class="QMenuBar" name="menuBar">
   <widget class="QMenu" name="menuFile">
    <property name="title"><string>File</string></property>
    <addaction name="actionFileHelp"/>
   </widget>
   <widget class="PVMenuWithHelp" name="menuHelp">
    <property name="title"><string>Help</string></property>
    <widget class="QMenu" name="menuTopics">
     <property name="title"><string>Topics</string></property>
    </widget>
    <addaction name="actionHelp"/>
    <addaction name="menuTopics"/>
    <addaction name="actionAbout"/>
   </widget>
   <addaction name="menuFile"/>
   <addaction name="menuHelp"/>
  </widget>
  <action name="actionFileHelp">
   <property name="text"><string>Help on Files</string></property>
   <property name="action" stdset="0"><string>helpRequested:</string></property>
  </action>
  <action name="actionHelp">
   <property name="text"><string>Pellmark Help</string></property>
   <property name="shortcut"><string>Ctrl+Shift+H</string></property>
   <property name="action" stdset="0"><string>helpRequested:</string></property>
  </action>
  <action name="actionAbout">
   <property name="text"><string>About</string></property>
   <property name="action" stdset="0"><string>showAbout:</string></property>
  </action>
 </widget>
 <customwidgets>
  <customwidget><class>PVMenuWithHelp</class><extends>QMenu</extends><header>PVMenuWithHelp.h</header></customwidget>
 </customwidgets>
</ui>
)";

class PVMenuWithHelpTest : public ::testing::Test {
protected:
  // The order matters: the file has to be written and the override set before the loader looks the
  // interface up by name. The fatal checks keep the tests from using menus that were not built.
  void SetUp() override
  {
    guiTestApplication();
    const std::string folder = *platform::testModeStorageFolder() + "/help-menu-files";
    std::filesystem::create_directories(folder + "/ui");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before it is loaded.
    std::ofstream(folder + "/ui/HelpMenuOwner.ui") << kHelpMenuFile;
    platform::setResourceFolderOverride(folder);
    ASSERT_TRUE(InterfaceLoader::loadInterface("HelpMenuOwner", owner));
    ASSERT_NE(owner.interfaceMenu(), nullptr);
    // Guards the two itemAt calls below, which are dereferenced directly.
    ASSERT_EQ(owner.interfaceMenu()->numberOfItems(), 2u);
    file = owner.interfaceMenu()->itemAt(0)->submenu();
    // The cast gives null if the loader made a plain menu of the custom widget.
    help = dynamic_cast<PVMenuWithHelp*>(owner.interfaceMenu()->itemAt(1)->submenu());
    ASSERT_NE(help, nullptr);
  }
  // The override applies to the whole process and would otherwise send later tests to this folder.
  void TearDown() override { platform::setResourceFolderOverride({}); }

  HelpMenuOwner owner;
  Menu* file = nullptr;
  PVMenuWithHelp* help = nullptr;
};

TEST_F(PVMenuWithHelpTest, TheHelpMenuTakesItsHelpAndSubmenuActionsAndDoesNothingWithThem)
{
  EXPECT_EQ(help->title(), "Help");
  ASSERT_EQ(help->numberOfItems(), 3u);
  MenuItem& helpItem = *help->itemAt(0);
  // The cast brings both sides to the same base pointer type for the comparison.
  EXPECT_EQ(helpItem.target(), static_cast<Responder*>(help));
  EXPECT_TRUE(Menu::validateItem(helpItem));

  Event e;
  e.type = EventType::KeyDown;
  // Matches the Ctrl+Shift+H of the file: Qt's Ctrl is the Command flag here, and with Shift the
  // letter is a capital.
  e.characters = e.charactersIgnoringModifiers = "H";
  e.modifierFlags = CommandKeyMask | ShiftKeyMask;
  // Handled and without effect are different things: the key counts as used, though nothing
  // reaches the owner.
  EXPECT_TRUE(owner.interfaceMenu()->performKeyEquivalent(e));
  // Called directly, as the item that carries a submenu has no key of its own in the file.
  EXPECT_TRUE(help->performAction("submenuAction:", help->itemAt(1)));
  EXPECT_TRUE(owner.received.empty()) << "the owner answers help too, but the menu keeps its own";

  EXPECT_EQ(help->itemAt(1)->submenu()->title(), "Topics");
  EXPECT_EQ(help->itemAt(1)->submenu()->supermenu(), help);
  EXPECT_EQ(help->itemAt(2)->target(), &owner) << "an action the menu does not answer keeps the owner";
}

TEST_F(PVMenuWithHelpTest, PlainMenusKeepTheOwnerAsTargetOfEveryItem)
{
  EXPECT_EQ(dynamic_cast<PVMenuWithHelp*>(file), nullptr);
  EXPECT_EQ(dynamic_cast<PVMenuWithHelp*>(help->itemAt(1)->submenu()), nullptr);
  // The action name is the same as that of the first Help item, but this menu leaves it with the
  // owner.
  EXPECT_EQ(file->itemAt(0)->target(), &owner);
}

}  // namespace
}  // namespace pellmark::testing
