// The palette list: the menu items of the 17 palettes, hiding and unhiding
// them all, and their visibility kept across launches.
#include "app/palettes/framework/PVPaletteCommands.h"

// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/MenuItem.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using platform::gui::MenuItem;
using platform::gui::MenuItemState;

// A palette with no window: showing and hiding it only flip a flag, which tests read back and also
// change directly, as a close box would.
class FakePalette : public PVPalette {
public:
  void orderFront() override { visible = true; }
  void orderOut() override { visible = false; }
  void validate() override {}
  bool isVisible() const override { return visible; }
  bool visible = false;
};

// Drives a real command list over fakes that are made on first use. Tests reach it as menus do,
// through tagged items, and then look at which fakes exist, which are visible and how many notices
// were posted.
class PaletteCommandsTest : public ::testing::Test {
protected:
  // Each index gets two functions: one tells whether the palette exists yet, the other makes it if
  // needed and returns it. Keeping them apart lets the tests catch a command that makes a palette
  // just to ask about it.
  PaletteCommandsTest()
  {
    // Index 16 stands for a palette this build does not have.
    for (int i = 0; i < PVPaletteCommands::kCount - 1; ++i)
      list.setPaletteClass(i, {[this, i] { return palettes[std::size_t(i)] != nullptr; },
                               [this, i]() -> PVPalette& {
                                 auto& p = palettes[std::size_t(i)];
                                 if (!p)
                                   p = std::make_unique<FakePalette>();
                                 return *p;
                               }});
    list.setPaletteClass(PVPaletteCommands::kCount - 1, {});
    // Counts the notices and checks that each one carries the hub's address as its object.
    observer = center.addObserver(kPVPalettesDidHideUnhide, nullptr, [this](const auto& n) {
      EXPECT_EQ(n.object, &hub);
      ++hideUnhidePosts;
    });
  }

  // Makes the palette if it does not exist yet, so a test that expects none to be made must ask
  // made() instead.
  FakePalette& palette(int index) { return static_cast<FakePalette&>(list.paletteClass(index).sharedPalette()); }
  // Looks at the array directly and so never makes a palette.
  bool made(int index) const { return palettes[std::size_t(index)] != nullptr; }
  static std::unique_ptr<MenuItem> item(int tag)
  {
    auto item = std::make_unique<MenuItem>("palette", "showPalette:");
    item->setTag(tag);
    return item;
  }
  // The menu as the user sees it: validated, then chosen.
  void choose(int index)
  {
    auto i = item(PVPaletteCommands::kFirstTag + index);
    list.validateMenuItem(*i);
    list.showPalette(*i, nullptr);
  }
  // Uses a fresh item each time, so an On state can only come from this validation and not from an
  // earlier one.
  bool shownInMenu(int index)
  {
    auto i = item(PVPaletteCommands::kFirstTag + index);
    list.validateMenuItem(*i);
    return i->state() == MenuItemState::On;
  }

  platform::UserDefaults defaults{""};
  platform::NotificationCenter center;
  int hub = 0;
  // Must stay below defaults, center and hub: members are built in order of declaration, and the
  // list is given all three.
  PVPaletteCommands list{defaults, center, &hub};
  std::array<std::unique_ptr<FakePalette>, PVPaletteCommands::kCount> palettes;
  platform::ObserverToken observer;
  int hideUnhidePosts = 0;
};

TEST_F(PaletteCommandsTest, ChoosingAnItemTogglesItsPaletteAndTheCloseBoxTurnsTheItemOff)
{
  EXPECT_FALSE(shownInMenu(5));
  choose(5);
  EXPECT_TRUE(palette(5).visible);
  EXPECT_TRUE(shownInMenu(5));
  palette(5).orderOut();  // its close box
  EXPECT_FALSE(shownInMenu(5));
  choose(5);
  EXPECT_TRUE(palette(5).visible) << "the item shows it again";
  choose(5);
  EXPECT_FALSE(palette(5).visible);
}

TEST_F(PaletteCommandsTest, HidingTwiceRestoresExactlyThePalettesVisibleBefore)
{
  for (int i : {0, 3, 8, 11})
    choose(i);
  // The same call hides and unhides by turns; palettesHidden() tells which of the two came last.
  list.hidePalettes();
  EXPECT_TRUE(list.palettesHidden());
  for (int i : {0, 3, 8, 11})
    EXPECT_FALSE(palette(i).visible) << i;
  palette(3).orderFront();  // opened from the menu while hidden
  list.hidePalettes();
  EXPECT_FALSE(list.palettesHidden());
  for (int i : {0, 3, 8, 11})
    EXPECT_TRUE(palette(i).visible) << i;

  // Closed between two hides: not brought back.
  list.hidePalettes();
  list.hidePalettes();
  // Palette 8 is closed while the palettes are showing, so the next hide finds only 0, 3 and 11 to
  // remember, and the unhide after it brings back just those.
  palette(8).orderOut();
  list.hidePalettes();
  list.hidePalettes();
  EXPECT_FALSE(palette(8).visible);
  EXPECT_TRUE(palette(0).visible);
  // Two calls in the first part and four in the second: hiding and unhiding post one notice each.
  EXPECT_EQ(hideUnhidePosts, 6);
  for (int i = 0; i < PVPaletteCommands::kCount; ++i)
    EXPECT_EQ(made(i), i == 0 || i == 3 || i == 8 || i == 11) << "hiding makes no palette, " << i;
}

TEST_F(PaletteCommandsTest, HideItemIsTitledByTheStateAndMissingPalettesAreDisabled)
{
  auto hide = item(PVPaletteCommands::kHidePalettesTag);
  // Validation has three answers: true enables the item, false disables it, and no value means
  // that the tag is not one of the list's own.
  EXPECT_EQ(list.validateMenuItem(*hide), std::optional<bool>(true));
  EXPECT_EQ(hide->title(), "Hide Palettes");
  list.hidePalettes();
  list.validateMenuItem(*hide);
  EXPECT_EQ(hide->title(), "Unhide Palettes");

  auto missing = item(PVPaletteCommands::kFirstTag + 16);
  EXPECT_EQ(list.validateMenuItem(*missing), std::optional<bool>(false));
  list.showPalette(*missing, nullptr);  // nothing to show, nothing breaks
  auto present = item(PVPaletteCommands::kFirstTag + 2);
  EXPECT_EQ(list.validateMenuItem(*present), std::optional<bool>(true));
  auto other = item(1121);
  EXPECT_EQ(list.validateMenuItem(*other), std::nullopt);
  EXPECT_FALSE(made(2)) << "validation makes no palette";
}

TEST_F(PaletteCommandsTest, QuitStoresWhichPalettesAreVisibleAndMakesNone)
{
  defaults.setBool("PVFirstTime", false);
  choose(11);  // the cursor readout
  choose(14);
  // Palette 14 exists but is hidden, so the save must go by visibility and not by existence. Its
  // key ends in 2814, the item's tag: 2800 plus the index.
  palette(14).orderOut();
  list.savePaletteVisibility();
  EXPECT_TRUE(defaults.boolForKey("Palette Visible UITAG: 2811"));
  EXPECT_FALSE(defaults.boolForKey("Palette Visible UITAG: 2814"));
  EXPECT_FALSE(defaults.boolForKey("Palette Visible UITAG: 2801"));
  for (int i = 0; i < PVPaletteCommands::kCount; ++i)
    EXPECT_EQ(made(i), i == 11 || i == 14) << "the quit save makes no palette, " << i;
}

TEST_F(PaletteCommandsTest, ALaterLaunchOpensThePalettesStoredVisibleOnly)
{
  // With this flag off, the launch goes by the stored keys; with it on, it would lay out the
  // first-launch palettes.
  defaults.setBool("PVFirstTime", false);
  defaults.setBool("Palette Visible UITAG: 2811", true);
  defaults.setString("Palette Visible UITAG: 2804", "damaged");
  list.placePalettesAtLaunch(platform::Rect(0, 0, 1440, 877));
  EXPECT_TRUE(palette(11).visible);
  EXPECT_FALSE(made(4)) << "a damaged key reads no";
  EXPECT_FALSE(made(1));
  // Asking through palette() makes number 6 if the launch did not, so this checks only that it is
  // not showing.
  EXPECT_FALSE(palette(6).visible);
}

}  // namespace
