// The tool button bar: a button per tool and the two family buttons.
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/PaletteFakes.h"
#include "graphics/brushes/PVBrush.h"
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>

namespace pellmark::testing {
namespace {

// Fixture for the tests below. The bar is made after the base fixture is ready and dropped before
// the base is torn down; SetUp stops on a bar with no matrix, because the helpers use it
// unchecked.
class ToolButtonBarTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    bar = std::make_unique<PVToolButtonBar>();
    ASSERT_NE(bar->toolButtonMatrix(), nullptr);
  }
  void TearDown() override
  {
    bar.reset();
    PaletteTest::TearDown();
  }
  QAbstractButton* button(int tag) const { return bar->toolButtonMatrix()->cellWithTag(tag); }
  std::vector<int> buttonsOn() const
  {
    // Collects the tags of all checked buttons, so comparing it with a one-element list fails both
    // when a second button stays on and when none is.
    std::vector<int> on;
    for (QAbstractButton* b : bar->toolButtonMatrix()->findChildren<QAbstractButton*>())
      if (b->isChecked())
        on.push_back(bar->toolButtonMatrix()->tagOfCell(b));
    return on;
  }

  FakeCanvas canvas;
  std::unique_ptr<PVToolButtonBar> bar;
};

TEST_F(ToolButtonBarTest, TheButtonOfTheCurrentToolOrItsFamilyIsTheOneOn)
{
  canvas.becomeActive();
  // Tools 26 and 9 light the one brush family button and 29 lights the path family button, while
  // 21 and 34 light the button carrying their own number as its tag.
  const std::pair<std::int64_t, int> cases[] = {{26, PVToolButtonBar::kBrushFamilyTag},
                                                {9, PVToolButtonBar::kBrushFamilyTag},
                                                {29, PVToolButtonBar::kPathFamilyTag},
                                                {21, 21},
                                                {34, 34}};
  for (const auto& [tool, on] : cases) {
    SCOPED_TRACE(tool);
    canvas.engine.setTool(tool);
    EXPECT_EQ(buttonsOn(), std::vector<int>{on});
  }
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 34, 2900, 2901}) {
    ASSERT_NE(button(type), nullptr) << "a button for " << type;
    EXPECT_FALSE(button(type)->icon().isNull()) << "with its icon, " << type;
  }
}

TEST_F(ToolButtonBarTest, ButtonsSelectTheirToolAndThePathFamilyTheLastPathTool)
{
  canvas.becomeActive();
  // The first path family click comes before any path tool is recorded and gives 31; once 29 is
  // recorded as the last one, the same button gives 29.
  button(14)->click();
  button(PVToolButtonBar::kPathFamilyTag)->click();
  canvas.context->setLastPathToolType(29);
  button(PVToolButtonBar::kPathFamilyTag)->click();
  EXPECT_EQ(canvas.engine.toolsSet, (std::vector<std::int64_t>{14, 31, 29}));
}

TEST_F(ToolButtonBarTest, TheBrushFamilyGivesTheBrushTheFillColourFirstAndKeepsTheToolForATypeWithNone)
{
  canvas.becomeActive();
  const platform::Color red = platform::Color::calibratedRGB(1, 0, 0);
  canvas.context->setFillColor(red);
  auto brush = PVBrush::defaultShadedBrush();
  canvas.context->setCurrentBrush(brush);
  std::optional<platform::Color> colourAtSwitch;
  // The hook runs inside the tool switch and samples the brush's colour at that moment. A colour
  // set only after the switch would not be red here.
  canvas.engine.onSetTool = [&](std::int64_t) { colourAtSwitch = brush->brushColor(); };
  button(PVToolButtonBar::kBrushFamilyTag)->click();
  EXPECT_EQ(canvas.engine.toolsSet, std::vector<std::int64_t>{26});
  ASSERT_TRUE(colourAtSwitch);
  EXPECT_NEAR(colourAtSwitch->toRGBA().red, 1, 1e-6);
  EXPECT_NEAR(colourAtSwitch->toRGBA().green, 0, 1e-6);

  // Neither type has a brush tool. The list still holds just the 26 from the click above, so these
  // clicks must add nothing to it.
  for (std::int64_t type : {5, 99}) {
    SCOPED_TRACE(type);
    auto odd = std::make_shared<PVBrush>();
    odd->setBrushType(type);
    canvas.context->setCurrentBrush(odd);
    button(PVToolButtonBar::kBrushFamilyTag)->click();
    EXPECT_EQ(canvas.engine.toolsSet, std::vector<std::int64_t>{26}) << "no switch to tool 0";
    EXPECT_EQ(canvas.engine.type, 26);
  }
}

TEST_F(ToolButtonBarTest, WithoutACanvasEveryButtonIsDisabled)
{
  for (QAbstractButton* b : bar->toolButtonMatrix()->findChildren<QAbstractButton*>())
    EXPECT_FALSE(b->isEnabled());
  // The same button follows the canvas both ways: enabled when one becomes active, disabled again
  // when it resigns.
  canvas.becomeActive();
  EXPECT_TRUE(button(10)->isEnabled());
  canvas.resignActive();
  EXPECT_FALSE(button(10)->isEnabled());
}

}  // namespace
}  // namespace pellmark::testing
