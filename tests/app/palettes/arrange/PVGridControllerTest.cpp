// The grid palette over shown documents: a spacing typed in centimetres,
// refused spacings, subdivisions below one, the show segment drawing the
// canvas once, another document's grid shown at once, and a unit change
// that reformats without changing the grid.

#include "app/PaletteFakes.h"
#include "app/palettes/arrange/PVGridController.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVGrid.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "support/gui/WindowDriver.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

namespace pellmark::testing {
namespace {

// Fixture with one shown document, its canvas made master, and the grid palette over it. The unit
// starts at 2, points, so typed numbers and stored spacings agree until a test chooses another
// unit.
class GridPaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    savedUnits = platform::UserDefaults::standardUserDefaults().integerForKey("Units");
    platform::UserDefaults::standardUserDefaults().setInteger("Units", 2);
    document = openDocument();
    canvas = document->mainView();
    canvas->setIsMaster(true);
    palette = std::make_unique<PVGridController>();
    ASSERT_NE(palette->palettePanel(), nullptr);
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
  }
  void TearDown() override
  {
    // The canvas stops being master while the palette and the documents still exist, and the
    // palette goes before the documents whose grid it follows. The saved unit is put back because
    // the defaults outlive the fixture.
    canvas->setIsMaster(false);
    palette.reset();
    other.reset();
    document.reset();
    platform::UserDefaults::standardUserDefaults().setInteger("Units", savedUnits);
    PaletteTest::TearDown();
  }

  static std::unique_ptr<PVGraphicsDocumentController> openDocument()
  {
    auto d = std::make_unique<PVGraphicsDocumentController>();
    d->makeWindowControllers();
    WindowDriver::showAndWait(*d->window());
    return d;
  }
  static void setUnits(std::int64_t units)
  {
    platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  static void type(QLineEdit* field, const QString& text)
  {
    ASSERT_NE(field, nullptr);
    field->setText(text);
    // setText clears the modified mark, so it is set again to make the text count as typed before
    // Return commits it.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // A click on a segment's own button, through Qt's event path.
  static void clickSegment(platform::gui::SegmentedControl* control, int segment)
  {
    ASSERT_NE(control, nullptr);
    // findChildren gives the buttons in the order they were added, which is taken here as the
    // order of the segments.
    const QList<QToolButton*> buttons = control->findChildren<QToolButton*>();
    ASSERT_GT(buttons.size(), segment);
    QTest::mouseClick(buttons[segment], Qt::LeftButton);
  }
  static std::string text(QLineEdit* field) { return field ? field->text().toStdString() : "(none)"; }
  PVGrid& grid() { return *canvas->grid(); }

  std::int64_t savedUnits = 0;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVGraphicsDocumentController> other;
  PVGraphicView* canvas = nullptr;
  std::unique_ptr<PVGridController> palette;
};

TEST_F(GridPaletteTest, ASpacingTypedInCentimetresIsStoredInPointsOnBothAxes)
{
  setUnits(1);
  type(palette->spacingTextField(), "1");
  // One inch is 2.54 cm and 72 points, so 1 cm is stored as about 28.35. The one field sets both
  // axes.
  EXPECT_NEAR(grid().horizontalSpacing(), 72 / 2.54, 0.01);
  EXPECT_NEAR(grid().verticalSpacing(), 72 / 2.54, 0.01);
  EXPECT_EQ(text(palette->spacingTextField()), "1.0 cm");
  // The step is in the unit shown: 0.1 cm, not 0.1 points.
  EXPECT_DOUBLE_EQ(palette->spacingStepper()->singleStep(), 0.1);
}

TEST_F(GridPaletteTest, ASpacingOfZeroOrLessOrNoNumberIsRefusedAndTheStoredOneShown)
{
  grid().setHorizontalSpacing(36);
  // The first two are numbers but not positive, the last is no number. Each time the field has to
  // drop the typed text and show 36 again.
  for (const char* typed : {"0", "-5", "abc"}) {
    SCOPED_TRACE(typed);
    type(palette->spacingTextField(), typed);
    EXPECT_DOUBLE_EQ(grid().horizontalSpacing(), 36);
    EXPECT_EQ(text(palette->spacingTextField()), "36 pt");
  }
}

TEST_F(GridPaletteTest, SubdivisionsBelowOneAreStoredAndShownAsOne)
{
  // Storing 4 first makes sure the later 1 comes from the refused 0 and not from a value that was
  // there already.
  type(palette->snapSubdivisionsTextField(), "4");
  EXPECT_EQ(grid().snapSubdivisions(), 4);
  type(palette->snapSubdivisionsTextField(), "0");
  EXPECT_EQ(grid().snapSubdivisions(), 1);
  EXPECT_EQ(text(palette->snapSubdivisionsTextField()), "1");
}

TEST_F(GridPaletteTest, TheShowSegmentShowsTheGridDrawingTheCanvasOnce)
{
  platform::gui::SegmentedControl* show = palette->gridOnOffSegmentedControl();
  ASSERT_FALSE(grid().drawUnder());
  EXPECT_EQ(show->label(0), "Show Grid");
  platform::gui::Window& window = *document->window();
  window.setRecordsPaintPasses(true);
  // Throws away the passes from before the click, so the count covers the click alone.
  window.takePaintPasses();
  clickSegment(show, 0);
  EXPECT_TRUE(grid().drawUnder());
  EXPECT_EQ(show->label(0), "Hide Grid");
  EXPECT_EQ(window.takePaintPasses().size(), 1u) << "one redraw per click";
  window.setRecordsPaintPasses(false);

  clickSegment(palette->snapOnOffSegmentedControl(), 0);
  EXPECT_TRUE(grid().snapToGrid());
  EXPECT_TRUE(palette->snapOnOffSegmentedControl()->isSelected(0));
}

TEST_F(GridPaletteTest, AnotherDocumentShowsItsGridAtOnceAndOnlyItsGridIsFollowed)
{
  grid().setHorizontalSpacing(36);
  other = openDocument();
  PVGraphicView* second = other->mainView();
  // Set before this canvas is master, so the 18 shown below has to come from reading the grid at
  // the switch, not from following a change.
  second->grid()->setHorizontalSpacing(18);
  canvas->setIsMaster(false);
  second->setIsMaster(true);
  EXPECT_EQ(text(palette->spacingTextField()), "18 pt");
  grid().setHorizontalSpacing(50);
  EXPECT_EQ(text(palette->spacingTextField()), "18 pt") << "the first document's grid is no longer followed";
  second->grid()->setHorizontalSpacing(20);
  EXPECT_EQ(text(palette->spacingTextField()), "20 pt");
  // The first canvas is master again at the end, as TearDown expects, and the second gives it up
  // before its document goes.
  second->setIsMaster(false);
  canvas->setIsMaster(true);
}

TEST_F(GridPaletteTest, AUnitChangeReformatsWithoutChangingTheSpacing)
{
  grid().setHorizontalSpacing(72);
  EXPECT_EQ(text(palette->spacingTextField()), "72 pt");
  // Only the text is made anew: 72 / 72 = 1.00 in, while the grid keeps its points.
  setUnits(0);
  EXPECT_EQ(text(palette->spacingTextField()), "1.00 in");
  EXPECT_DOUBLE_EQ(grid().horizontalSpacing(), 72);
  setUnits(7);
  EXPECT_EQ(text(palette->spacingTextField()), "72 pt") << "an unknown unit shows points";
}

}  // namespace
}  // namespace pellmark::testing
