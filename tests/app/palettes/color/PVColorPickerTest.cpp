// The colour-chip picker's page in a shown window: the grid's geometry and
// colours, chip clicks, drops on the centre chip, and the controls that keep
// their hue while a colour loses it.
#include "app/PaletteFakes.h"
#include "app/palettes/color/PVColorPicker.h"
#include "app/palettes/color/TNChipView.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"

#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::gui::ColorPanel;

// The picker as the launch registers it: the shared panel's page of mode
// 9999, shown in the panel's window. The page lives as long as the panel, so
// each case puts the grid in the state it needs.
class ColorPickerTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    ColorPanel& panel = ColorPanel::shared();
    // The panel outlives each case, so the page is added only when it has none for this mode. The
    // first case to run adds it and the later ones find it again.
    if (!panel.pageForMode(PVColorPicker::kMode))
      panel.addPage(PVColorPicker::initWithPickerMask(panel.modeMask(), panel));
    picker = dynamic_cast<PVColorPicker*>(panel.pageForMode(PVColorPicker::kMode));
    ASSERT_NE(picker, nullptr);
    panel.setMode(PVColorPicker::kMode);
    ASSERT_EQ(panel.mode(), PVColorPicker::kMode);
    ASSERT_NE(picker->chipView(), nullptr) << "the interface file PVColorPicker";
    // Steps left by an earlier case would still be in the grid. With all three at 0 every chip
    // takes the centre colour, and a case then sets just the steps it needs.
    for (int dimension : {0, 1, 2})
      grid().setStepSize(0, dimension);
    grid().setHoldConstant(TNColorChipGrid::kHoldHue);
    panel.setColor(Color::calibratedWhite(0.5));
    WindowDriver::showAndWait(panel.window());
    driver = std::make_unique<WindowDriver>(panel.window());
    // A chip left under the mouse by an earlier case would already have a tooltip. The tooltip
    // case relies on starting with none.
    picker->chipView()->setChipUnderMouse(nullptr);
  }
  void TearDown() override
  {
    // The driver works on the panel's window, so it goes before the panel is ordered out. The mode
    // goes back to RGB because later cases share this same panel.
    driver.reset();
    ColorPanel::shared().setMode(platform::gui::kRGBModeColorPanel);
    ColorPanel::shared().orderOut();
    PaletteTest::TearDown();
  }

  TNColorChipGrid& grid() const { return picker->chipView()->activeGrid(); }
  // The middle of chip `index` in window coordinates.
  Point windowPointOfChip(int index) const
  {
    // Converting to a null view gives window coordinates, which is what the driver and
    // ScriptedDrag take.
    const Rect r = grid().chip(index).chipRect();
    return picker->chipView()->convertPointToView({r.midX(), r.midY()}, nullptr);
  }
  // Rounding hides the floating-point error of the hue fraction: 30.0 / 360 comes back as exactly
  // 30, so cases can compare with whole degrees.
  static double degrees(const Color& c) { return std::round(c.hueComponent() * 360); }

  platform::gui::Window& window() const { return ColorPanel::shared().window(); }

  PVColorPicker* picker = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(ColorPickerTest, TheGridLiesOnItsPitchAndWithoutStepsEveryChipIsTheCentreColour)
{
  // Chips are numbered row by row, five to a row, so the centre in row 2, column 2 is 2 * 5 + 2 =
  // 12.
  EXPECT_EQ(grid().colorChips().size(), 25u);
  EXPECT_EQ(&grid().centerChip(), &grid().chip(12));
  // Chip 24 is in row 4, column 4, hence four pitches from the origin. The pitch of 39.546 less
  // the chip's 34.476 leaves a gap of 5.07.
  const Rect last = grid().chip(24).chipRect();
  EXPECT_DOUBLE_EQ(last.minX(), 4 * 39.546);
  EXPECT_DOUBLE_EQ(last.minY(), 4 * 39.546);
  EXPECT_DOUBLE_EQ(last.width(), 34.476);
  // The grid's rect reaches two gaps (10.14) beyond the chips on both sides. Its right edge is
  // -10.14 + 212.94 = 202.8, and the last chip ends at 158.184 + 34.476 = 192.66.
  EXPECT_DOUBLE_EQ(grid().rect().minX(), -10.14);
  EXPECT_DOUBLE_EQ(grid().rect().width(), 5 * 39.546 + 15.21);

  const Color centre = Color::calibratedHSB(0.3, 0.6, 0.8);
  for (int hold : {0, 1, 2}) {
    grid().setHoldConstant(hold);
    grid().setCenterColor(centre);
    for (const auto& chip : grid().colorChips())
      EXPECT_EQ(chip->color(), centre) << "hold " << hold;
  }
}

TEST_F(ColorPickerTest, WithBrightnessHeldTheColumnsStepTheHueRoundTheCircle)
{
  grid().setHoldConstant(TNColorChipGrid::kHoldBrightness);
  grid().setCenterColor(Color::calibratedHSB(0, 1, 1));
  // The kHold constants also number the dimension a step belongs to: here brightness is held while
  // the hue gets a step of 30 degrees.
  grid().setStepSize(30.0 / 360, TNColorChipGrid::kHoldHue);
  // Column 2 holds the centre's hue of 0. Column 0 is two steps below it, 0 - 60, which wraps to
  // 300. The saturation step is still 0, so the five rows of a column agree.
  const double expected[] = {300, 330, 0, 30, 60};
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(degrees(grid().chip(row * 5 + column).color()), expected[column]) << column << ", " << row;
}

TEST_F(ColorPickerTest, AClickedChipIsFramedAndGivesThePanelItsColourWithoutMovingTheCentre)
{
  grid().setHoldConstant(TNColorChipGrid::kHoldBrightness);
  grid().setCenterColor(Color::calibratedHSB(0, 1, 1));
  grid().setStepSize(30.0 / 360, TNColorChipGrid::kHoldHue);
  const Color centre = grid().centerColor();
  // Chip 13 is in row 2, column 3, one hue step right of the centre, so its colour is hue 30 at
  // full saturation and brightness.
  driver->move(windowPointOfChip(13));
  driver->click(windowPointOfChip(13));
  TNColorChip& chip = grid().chip(13);
  EXPECT_EQ(grid().selectedChip(), &chip);
  EXPECT_EQ(ColorPanel::shared().color(), chip.color());
  EXPECT_EQ(grid().centerColor(), centre);
  EXPECT_EQ(picker->pickedColorLabel()->text().toStdString(), "H: 30  S: 100%  B: 100%");

  // The click only changes state; the frame has to be drawn before its pixels can be read.
  window().displayIfNeeded();
  const double scale = window().backingScaleFactor();
  const Point corner = picker->chipView()->convertPointToView(
      {chip.chipRect().minX(), chip.chipRect().maxY()}, nullptr);
  // The frame's bands are one point wide at fractional places: probe the
  // pixel whose left edge lies in each band, half way down the chip.
  auto column = [&](double points) { return int(std::floor((corner.x + points) * scale)); };
  // Window y runs upwards and pixel rows run downwards, so the chip's top edge is taken from the
  // content height before half the chip's height is added.
  const int y = int((window().contentHeight() - corner.y + chip.chipRect().height() / 2) * scale);
  // The chip's own colour is about (255, 128, 0). Without a frame, the outer probe would fail on
  // red 255 and the inner one on blue 0.
  const QColor outer = driver->pixel(column(0.5), y);
  const QColor inner = driver->pixel(column(1.5), y);
  EXPECT_LT(std::max({outer.red(), outer.green(), outer.blue()}), 128) << "black outside";
  EXPECT_GT(inner.blue(), 100) << "white inside, where the chip itself has no blue";

  // Changing what is held rebuilds the grid around the selected chip: the centre takes its hue of
  // 30 and the selection moves to the centre chip.
  grid().setHoldConstant(TNColorChipGrid::kHoldSaturation);
  EXPECT_EQ(degrees(grid().centerColor()), 30) << "the grid goes on from the chip picked";
  EXPECT_EQ(grid().selectedChip(), &grid().centerChip());
}

TEST_F(ColorPickerTest, SaturationDraggedToZeroKeepsTheHueControls)
{
  ColorPanel::shared().setColor(Color::calibratedHSB(120.0 / 360, 0.8, 0.9));
  ASSERT_EQ(picker->hueSlider()->value(), 120);
  // While a QSlider is down, setSliderPosition reports a move as a real drag does, so the three
  // values arrive as one held drag and not as separate settings.
  picker->saturationSlider()->setSliderDown(true);
  for (int value : {60, 30, 0})
    picker->saturationSlider()->setSliderPosition(value);
  picker->saturationSlider()->setSliderDown(false);
  EXPECT_EQ(picker->hueSlider()->value(), 120);
  // The picker keeps the hue apart from the colour. At saturation 0 the colour is a grey whose hue
  // reads 0, so a hue taken back from it would lose the 120 degrees.
  EXPECT_DOUBLE_EQ(picker->hue(), 120.0 / 360);
  EXPECT_EQ(grid().centerColor().saturationComponent(), 0);
  EXPECT_EQ(grid().centerColor().hueComponent(), 0) << "a grey's own hue";
}

// Typed into a field as a person does: select, type, Return.
void typeInto(QSpinBox* field, const char* text)
{
  // Selecting everything first makes the typed digits replace the old value instead of joining it,
  // and Return ends the edit.
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

TEST_F(ColorPickerTest, TypedValuesStayAndAClickedChipShowsInTheFields)
{
  // Black has no saturation of its own: the typed one stays all the same.
  ColorPanel::shared().setColor(Color::calibratedWhite(0));
  typeInto(picker->saturationTextField(), "100");
  EXPECT_EQ(picker->saturationTextField()->value(), 100);
  EXPECT_EQ(picker->saturationSlider()->value(), 100);
  EXPECT_DOUBLE_EQ(picker->saturation(), 1);
  typeInto(picker->brightnessTextField(), "50");
  EXPECT_EQ(picker->saturationTextField()->value(), 100);
  EXPECT_EQ(picker->pickedColorLabel()->text().toStdString(), "H: 0  S: 100%  B: 50%");
  // Nor has a grey a hue of its own: a hue typed while S is 0 stays, and
  // the saturation typed next goes on from it.
  ColorPanel::shared().setColor(Color::calibratedWhite(0.5));
  typeInto(picker->hueTextField(), "200");
  EXPECT_EQ(picker->hueTextField()->value(), 200);
  EXPECT_EQ(picker->hueSlider()->value(), 200);
  EXPECT_EQ(picker->saturationTextField()->value(), 0);
  // Once the saturation is above 0 the colour can carry a hue again, and the 200 typed earlier
  // shows up in the panel's colour.
  typeInto(picker->saturationTextField(), "50");
  EXPECT_EQ(picker->hueTextField()->value(), 200);
  EXPECT_EQ(degrees(ColorPanel::shared().color()), 200);

  grid().setHoldConstant(TNColorChipGrid::kHoldBrightness);
  grid().setCenterColor(Color::calibratedHSB(0, 1, 1));
  grid().setStepSize(30.0 / 360, TNColorChipGrid::kHoldHue);
  // Columns now step the hue and rows the saturation. Chip 1 is in row 0, column 1: one hue step
  // below 0 gives 330, and two saturation steps below 1 give 1 - 2 * 0.2 = 0.6.
  grid().setStepSize(0.2, TNColorChipGrid::kHoldSaturation);
  driver->move(windowPointOfChip(1));
  driver->click(windowPointOfChip(1));
  EXPECT_EQ(picker->pickedColorLabel()->text().toStdString(), "H: 330  S: 60%  B: 100%");
  EXPECT_EQ(picker->hueTextField()->value(), 330);
  EXPECT_EQ(picker->saturationTextField()->value(), 60);
  EXPECT_EQ(picker->brightnessTextField()->value(), 100);
  // The next typed value goes on from the chip.
  typeInto(picker->brightnessTextField(), "80");
  EXPECT_EQ(degrees(ColorPanel::shared().color()), 330);
  EXPECT_NEAR(ColorPanel::shared().color().saturationComponent(), 0.6, 1e-6);
}

TEST_F(ColorPickerTest, LabelsAndTooltipsRoundToWholeDegreesAndPercent)
{
  EXPECT_EQ(PVColorPicker::pickedColorLabel(1.0, 1.0, 0.5), "H: 360  S: 100%  B: 50%");
  EXPECT_EQ(PVColorPicker::pickedColorLabel(0.9999, 0.004, 0.006), "H: 360  S: 0%  B: 1%");
  EXPECT_EQ(PVColorPicker::hsbLines(0.5, 0.25, 0.75), "H: 180\nS: 25%\nB: 75%");
  EXPECT_FALSE(picker->chipView()->stringForToolTip()) << "no chip entered yet";
  driver->move(windowPointOfChip(0));
  EXPECT_TRUE(picker->chipView()->stringForToolTip());
}

TEST_F(ColorPickerTest, AColourDroppedOnTheCentreChipRecentresTheGridAndElsewhereIsRefused)
{
  auto written = platform::gui::Pasteboard::forDrag();
  written->declareTypes({platform::gui::kColorPboardType});
  const Color dropped = Color::calibratedRGB(0.2, 0.4, 0.6);
  written->setColor(dropped);
  QMimeData data;
  // The drag gets its own copy of every format the pasteboard wrote, so the drop reads the colour
  // as the pasteboard encodes it.
  for (const QString& format : written->mimeData()->formats())
    data.setData(format, written->mimeData()->data(format));

  // Chip 0 is a corner of the grid. The refusal shows as IgnoreAction, and the centre must be
  // unchanged before the accepted drop on chip 12 is tried.
  EXPECT_EQ(ScriptedDrag::deliver(window(), {windowPointOfChip(0)}, data, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_NE(grid().centerColor(), dropped);
  EXPECT_EQ(ScriptedDrag::deliver(window(), {windowPointOfChip(12)}, data, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(grid().centerColor(), dropped);
  EXPECT_EQ(ColorPanel::shared().color(), dropped);
}

TEST_F(ColorPickerTest, ThePageTakesPartOnlyWithHSBAndNamesItself)
{
  // The factory answers null for a mask of just the three lowest bits, so a caller has to check
  // the result before adding the page.
  EXPECT_EQ(PVColorPicker::initWithPickerMask(0b0111, ColorPanel::shared()), nullptr);
  ASSERT_NE(PVColorPicker::initWithPickerMask(ColorPanel::shared().modeMask(), ColorPanel::shared()), nullptr);
  EXPECT_EQ(picker->buttonToolTip(), "Pell Color Picker");
  EXPECT_FALSE(picker->provideNewButtonImage().isNull()) << "tinyPell";
  EXPECT_TRUE(picker->supportsMode(9999));
  EXPECT_FALSE(picker->supportsMode(99));
}

}  // namespace
}  // namespace pellmark::testing
