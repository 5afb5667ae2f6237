// Interface files: custom views from the factory registry, outlets by name,
// controls with actions and tags, the menu bar as a menu, and files that
// are missing or broken.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TestMode.h"

#include <QAbstractButton>
#include <QPushButton>

#include <filesystem>
#include <fstream>

namespace pellmark::testing {
namespace {

using platform::Rect;
using namespace platform::gui;

// Writes interface files into a test folder, loads them into a PanelOwner and checks what the
// owner then holds. Loading builds the widgets, fills the owner's pointers by object name through
// outletTable, connects action names through actionTable and ends with awakeFromInterface.
// ExampleView adds nothing to View: it is there to be made by the factory that the fixture's SetUp
// registers, which has to happen before a load.
class ExampleView : public View {
public:
  using View::View;
};

// Receives the outlets and actions and records what arrives. The pointers start out null, so a
// failed load can be told from one that filled them.
class PanelOwner : public InterfaceOwner {
public:
  QWidget* controlsView = nullptr;
  ExampleView* exampleView = nullptr;
  QPushButton* applyButton = nullptr;
  SegmentedControl* modeControl = nullptr;
  Matrix* unitsMatrix = nullptr;
  std::vector<int> applied;
  std::vector<int> selectedTags;
  // A count rather than a flag, so that being awakened twice would show.
  int awakened = 0;

  // Built on the first call and shared by every PanelOwner, which is why the entries are member
  // pointers and not addresses inside one object. The names must match the widget names in the
  // file; the base class's table is chained in front.
  const OutletTable& outletTable() const override
  {
    static const OutletTable table(&InterfaceOwner::outletTable(),
                                   {{"controlsView", OutletTable::member(&PanelOwner::controlsView)},
                                    {"exampleView", OutletTable::member(&PanelOwner::exampleView)},
                                    {"applyButton", OutletTable::member(&PanelOwner::applyButton)},
                                    {"modeControl", OutletTable::member(&PanelOwner::modeControl)},
                                    {"unitsMatrix", OutletTable::member(&PanelOwner::unitsMatrix)}});
    return table;
  }
  const ActionTable& actionTable() const override
  {
    static const ActionTable table(&Responder::actionTable(),
                                   {{"applyThing:", ActionTable::member(&PanelOwner::applyThing)}});
    return table;
  }
  void awakeFromInterface() override { ++awakened; }
  // Adds one entry to each list per call, so the two stay in step. A tag of -1 stands for no
  // sender, and a selected tag of -1 for a sender that is not a Control; the cast of a null sender
  // is null too.
  void applyThing(ActionSender* sender)
  {
    applied.push_back(sender ? sender->tag() : -1);
    const auto* control = dynamic_cast<const Control*>(sender);
    selectedTags.push_back(control ? control->selectedTag() : -1);
  }
};

// The tests below rely on this file's names, tags, geometry and item order, so change them
// together. The text starts right after the opening parenthesis because an XML declaration may
// have nothing before it. Properties marked stdset="0" are dynamic ones that the Qt classes do not
// declare themselves. In the second action "&amp;&amp;" reads as "&&", which is how Qt writes a
// literal ampersand.
const char* const kPanelFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>PanelOwner</class>
 <widget class="QWidget" name="root">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <widget class="QWidget" name="controlsView">
   <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
   <widget class="ExampleView" name="exampleView">
    <property name="geometry"><rect><x>10</x><y>20</y><width>80</width><height>30</height></rect></property>
   </widget>
   <widget class="QPushButton" name="applyButton">
    <property name="geometry"><rect><x>100</x><y>60</y><width>80</width><height>24</height></rect></property>
    <property name="text"><string>Apply</string></property>
    <property name="action" stdset="0"><string>applyThing:</string></property>
    <property name="tag" stdset="0"><number>7</number></property>
   </widget>
   <widget class="Matrix" name="unitsMatrix">
    <property name="geometry"><rect><x>0</x><y>60</y><width>90</width><height>40</height></rect></property>
    <property name="action" stdset="0"><string>applyThing:</string></property>
    <widget class="QRadioButton" name="inches">
     <property name="geometry"><rect><x>0</x><y>0</y><width>90</width><height>20</height></rect></property>
     <property name="tag" stdset="0"><number>20</number></property>
    </widget>
    <widget class="QRadioButton" name="points">
     <property name="geometry"><rect><x>0</x><y>20</y><width>90</width><height>20</height></rect></property>
     <property name="tag" stdset="0"><number>22</number></property>
    </widget>
   </widget>
   <widget class="SegmentedControl" name="modeControl">
    <property name="geometry"><rect><x>100</x><y>10</y><width>80</width><height>24</height></rect></property>
    <property name="tag" stdset="0"><number>4</number></property>
   </widget>
  </widget>
  <widget class="QMenuBar" name="menuBar">
   <widget class="QMenu" name="menuEdit">
    <property name="title"><string>&amp;Edit</string></property>
    <addaction name="actionCopy"/>
    <addaction name="separator"/>
    <addaction name="actionPasteAs"/>
   </widget>
   <addaction name="menuEdit"/>
  </widget>
  <action name="actionCopy">
   <property name="text"><string>&amp;Copy</string></property>
   <property name="shortcut"><string>Ctrl+C</string></property>
   <property name="action" stdset="0"><string>copy:</string></property>
   <property name="target" stdset="0"><string>firstResponder</string></property>
   <property name="tag" stdset="0"><number>3</number></property>
  </action>
  <action name="actionPasteAs">
   <property name="text"><string>Paste &amp;&amp; Match</string></property>
   <property name="shortcut"><string>Ctrl+Shift+V</string></property>
   <property name="action" stdset="0"><string>applyThing:</string></property>
  </action>
 </widget>
 <customwidgets>
  <customwidget><class>ExampleView</class><extends>QWidget</extends><header>ExampleView.h</header></customwidget>
  <customwidget><class>Matrix</class><extends>QWidget</extends><header>Matrix.h</header></customwidget>
  <customwidget><class>SegmentedControl</class><extends>QWidget</extends><header>SegmentedControl.h</header></customwidget>
 </customwidgets>
</ui>
)";

class InterfaceLoaderTest : public ::testing::Test {
protected:
  // The application comes first, since no widget can exist without it. The ui subfolder must be
  // there before write opens a file in it.
  void SetUp() override
  {
    guiTestApplication();
    folder = *platform::testModeStorageFolder() + "/interface-files";
    std::filesystem::create_directories(folder + "/ui");
    platform::setResourceFolderOverride(folder);
    // The frame is left empty here, as the position comes from the file's geometry.
    InterfaceLoader::registerWidgetClass("ExampleView",
                                         [](QWidget* parent) { return new ExampleView(Rect(), parent); });
  }
  // The override outlives the fixture, so it is reset for the tests that follow.
  void TearDown() override { platform::setResourceFolderOverride({}); }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a load reads it. A file of the same name from an earlier test is overwritten.
  void write(const std::string& name, const std::string& text)
  {
    std::ofstream(folder + "/ui/" + name + ".ui") << text;
  }

  std::string folder;
};

TEST_F(InterfaceLoaderTest, OwnerGetsViewsOutletsAndTaggedActions)
{
  write("PanelOwner", kPanelFile);
  PanelOwner owner;
  ASSERT_TRUE(InterfaceLoader::loadInterface("PanelOwner", owner));
  EXPECT_EQ(owner.awakened, 1);

  ASSERT_NE(owner.controlsView, nullptr);
  // The file's root widget is not counted: its child controlsView is the top-level object, and the
  // check on its parent below shows that it was detached from the root.
  EXPECT_EQ(owner.topLevelObjects().size(), 1u) << "the menu bar became a menu";
  EXPECT_EQ(owner.topLevelObjects().front().get(), owner.controlsView);
  EXPECT_EQ(owner.controlsView->parent(), nullptr);
  ASSERT_NE(owner.exampleView, nullptr) << "the custom class came from its factory";
  // 20 points from the top of a 100-point-high container, 30 high: y up is 50.
  EXPECT_EQ(owner.exampleView->frame(), Rect(10, 50, 80, 30));

  ASSERT_NE(owner.applyButton, nullptr);
  // The click travels from the Qt button through the "applyThing:" action to the owner, carrying
  // the tag 7 from the file.
  owner.applyButton->click();
  EXPECT_EQ(owner.applied, std::vector<int>{7});
  const Control* button = Control::of(owner.applyButton);
  ASSERT_NE(button, nullptr);
  // The file names no target for this button, so the owner becomes the target.
  EXPECT_EQ(button->target(), &owner);
  ASSERT_NE(owner.modeControl, nullptr);
  EXPECT_EQ(owner.modeControl->tag(), 4);

  // The buttons placed in a matrix are its cells, by their tags.
  ASSERT_NE(owner.unitsMatrix, nullptr);
  EXPECT_EQ(owner.unitsMatrix->numberOfCells(), 2);
  ASSERT_NE(owner.unitsMatrix->cellWithTag(22), nullptr);
  // The cell has no action of its own in the file; the matrix does. The matrix is therefore the
  // sender, and its selected tag tells which cell was clicked.
  owner.unitsMatrix->cellWithTag(22)->click();
  EXPECT_EQ(owner.selectedTags.back(), 22);
}

TEST_F(InterfaceLoaderTest, AViewInsideAViewKeepsItsFrame)
{
  // Here the outer view is an ExampleView as well, and the file has no customwidgets section: the
  // registered name is enough to find the factory. The outlet controlsView, a plain QWidget
  // pointer, takes the derived class.
  write("PanelOwner", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>PanelOwner</class>
 <widget class="QWidget" name="root">
  <widget class="ExampleView" name="controlsView">
   <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
   <widget class="ExampleView" name="exampleView">
    <property name="geometry"><rect><x>10</x><y>20</y><width>80</width><height>30</height></rect></property>
   </widget>
  </widget>
 </widget></ui>)");
  PanelOwner owner;
  ASSERT_TRUE(InterfaceLoader::loadInterface("PanelOwner", owner));
  ASSERT_NE(owner.exampleView, nullptr);
  // Placing the outer view first must not lose the inner one's geometry.
  EXPECT_EQ(owner.exampleView->frame(), Rect(10, 50, 80, 30));
  // The same place as Qt counts it, downwards from the outer view's top: 100 - 50 - 30 = 20.
  EXPECT_EQ(owner.exampleView->geometry(), QRect(10, 20, 80, 30));
}

TEST_F(InterfaceLoaderTest, MenuBarBecomesMenusWithActionsTagsAndKeys)
{
  write("PanelOwner", kPanelFile);
  PanelOwner owner;
  ASSERT_TRUE(InterfaceLoader::loadInterface("PanelOwner", owner));
  Menu* bar = owner.interfaceMenu();
  ASSERT_NE(bar, nullptr);
  // The bar itself is a menu whose items each carry a submenu, here the single Edit.
  ASSERT_EQ(bar->numberOfItems(), 1u);
  Menu* edit = bar->itemAt(0)->submenu();
  ASSERT_NE(edit, nullptr);
  // The single "&" in the file marks a mnemonic and is dropped from the title.
  EXPECT_EQ(edit->title(), "Edit");
  // The separator counts as an item, so Paste is at index 2.
  ASSERT_EQ(edit->numberOfItems(), 3u);

  const MenuItem* copy = edit->itemAt(0);
  EXPECT_EQ(copy->title(), "Copy");
  EXPECT_EQ(copy->action(), "copy:");
  EXPECT_EQ(copy->tag(), 3);
  // The file's target "firstResponder" becomes a null target.
  EXPECT_EQ(copy->target(), nullptr) << "sent along the responder chain";
  EXPECT_EQ(copy->keyEquivalent(), "c");
  // Ctrl in the file's shortcut turns into the Command mask.
  EXPECT_EQ(copy->keyEquivalentModifierMask(), std::uint32_t(CommandKeyMask));
  EXPECT_TRUE(edit->itemAt(1)->isSeparatorItem());
  const MenuItem* paste = edit->itemAt(2);
  EXPECT_EQ(paste->title(), "Paste & Match");
  // The Shift of Ctrl+Shift+V shows in the capital letter, where Ctrl+C above gave a small one.
  EXPECT_EQ(paste->keyEquivalent(), "V");
  // Without a target property the item goes to the owner, unlike Copy.
  EXPECT_EQ(paste->target(), &owner);
}

TEST_F(InterfaceLoaderTest, MissingOrBrokenFilesGiveNoObjects)
{
  // Cut off in the middle of a tag, so the XML cannot be read to its end. The file below exists
  // but has no content, which is a different case from a missing one.
  write("Broken", "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"root\"><widget");
  write("Empty", "");
  for (const char* name : {"NoSuchFile", "Broken", "Empty", "../ui/NoSuchFile"}) {
    SCOPED_TRACE(name);
    // A new owner for each name, so nothing left by one load can affect the checks of the next.
    PanelOwner owner;
    EXPECT_FALSE(InterfaceLoader::loadInterface(name, owner));
    EXPECT_TRUE(owner.topLevelObjects().empty());
    EXPECT_EQ(owner.controlsView, nullptr);
    // A failed load must not awaken the owner, whose outlets are still null.
    EXPECT_EQ(owner.awakened, 0);
  }
}

}  // namespace
}  // namespace pellmark::testing
