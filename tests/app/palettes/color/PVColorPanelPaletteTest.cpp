// The shared colour panel among the palettes: Window > Colors, and palettes
// making it continuous when they become key.
#include "app/PaletteFakes.h"
#include "app/palettes/framework/PVPaletteCommands.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "platform/gui/panels/ColorPanel.h"
#include "support/gui/WindowDriver.h"

// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/MenuItem.h"

namespace pellmark::testing {
namespace {

using platform::gui::ColorPanel;

class ColorPanelPaletteTest : public PaletteTest {
protected:
  void TearDown() override
  {
    ColorPanel::shared().orderOut();
    ColorPanel::shared().setContinuous(true);
    PaletteTest::TearDown();
  }

  // The menu as the user sees it: validated, then chosen; answers the
  // check mark shown before the choice.
  bool chooseColors(PVPaletteCommands& commands)
  {
    platform::gui::MenuItem item("Colors", "showPalette:");
    item.setTag(PVPaletteList::kColorPanelTag);
    commands.validateMenuItem(item);
    const bool checked = item.state() == platform::gui::MenuItemState::On;
    commands.showPalette(item, nullptr);
    return checked;
  }
};

TEST_F(ColorPanelPaletteTest, TheColorsItemShowsAndHidesThePanelAndItsCheckMarkFollows)
{
  PVPaletteCommands& commands = delegate->palettes();
  ColorPanel::shared().orderOut();
  EXPECT_FALSE(chooseColors(commands));
  EXPECT_TRUE(ColorPanel::shared().isVisible());
  EXPECT_TRUE(PVPaletteList::isVisible(PVPaletteList::kColorPanelTag));
  EXPECT_TRUE(chooseColors(commands));
  EXPECT_FALSE(ColorPanel::shared().isVisible());
  EXPECT_FALSE(chooseColors(commands)) << "the check mark went with the panel";
}

TEST_F(ColorPanelPaletteTest, APaletteBecomingKeyMakesTheColourPanelContinuous)
{
  PVToolControlPalette palette;
  ASSERT_NE(palette.palettePanel(), nullptr);
  ColorPanel::shared().setContinuous(false);
  WindowDriver::showAndWait(*palette.palettePanel());
  palette.palettePanel()->makeKeyWindow();
  EXPECT_TRUE(ColorPanel::shared().isContinuous());
  palette.orderOut();
}

}  // namespace
}  // namespace pellmark::testing
