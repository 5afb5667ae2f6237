// Where the palettes go at the first launch, and which are stored visible
// at quit: on a main screen whose visible frame is 1440 × 877 (the run of
// this program with the screen file beside this test).
#include "app/palettes/arrange/PVCursorMagnifier.h"
#include "app/palettes/arrange/PVCursorReadoutController.h"
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "app/PaletteFakes.h"
#include "platform/gui/windows/DisplayScreen.h"

namespace pellmark::testing {
namespace {

class PalettePlacementTest : public PaletteTest {};

TEST_F(PalettePlacementTest, AFirstLaunchLinesTheOptionPaletteAndTheBarsUpUnderTheTop)
{
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  if (screen->visibleFrame() != platform::Rect(0, 0, 1440, 877))
    GTEST_SKIP() << "runs on the 1440 × 877 screen only";
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool("PVFirstTime", true);
  PVPaletteCommands& palettes = delegate->palettes();

  palettes.placePalettesAtLaunch();

  const platform::Rect t = PVToolControlPalette::sharedPalette().palettePanel()->frame();
  const platform::Rect v = PVViewPalette::sharedPalette().paletteBarPanel()->frame();
  const platform::Rect b = PVToolButtonBar::sharedPalette().paletteBarPanel()->frame();
  EXPECT_EQ(t.maxY(), 872);
  EXPECT_EQ(t.minX(), 10);
  EXPECT_EQ(v.origin, (platform::Point{t.width() + 20, 877 - v.height() - 5}));
  EXPECT_EQ(b.origin, (platform::Point{t.width() + v.width() + 30, 877 - b.height() - 5}));
  for (PVPalette* p : std::initializer_list<PVPalette*>{
           &PVToolControlPalette::sharedPalette(), &PVViewPalette::sharedPalette(), &PVToolButtonBar::sharedPalette()})
    EXPECT_TRUE(p->isVisible());
  platform::UserDefaults onDisk(defaults.settingsFile());
  EXPECT_FALSE(onDisk.boolForKey("PVFirstTime")) << "written at once";

  // Quit with the readout shown and the magnifier never opened.
  PVCursorReadoutController::sharedPalette().orderFront();
  palettes.savePaletteVisibility();
  EXPECT_TRUE(defaults.boolForKey("Palette Visible UITAG: 2811"));
  EXPECT_FALSE(defaults.boolForKey("Palette Visible UITAG: 2804"));
  EXPECT_FALSE(PVCursorMagnifier::exists());

  // The delegate made the bars documents dock.

  EXPECT_EQ(dockableToolBars(), (std::vector<PVDockableBar*>{PVViewPalette::sharedPalette().paletteBarPanel(),
                                                             PVToolButtonBar::sharedPalette().paletteBarPanel()}));
}

}  // namespace
}  // namespace pellmark::testing
