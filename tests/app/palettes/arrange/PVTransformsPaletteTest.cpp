// The transforms palette driven through its own controls over a shown
// document: a move click of one hundredth of an inch, typed sizes about the
// chosen reference point, typed positions, refused sizes and positions, the
// percentage rules, the fields following a drag, the palette without a
// canvas, the sections keeping the top edge, and the unit table.

#include "app/PaletteFakes.h"
#include "app/palettes/arrange/PVTransformsArithmetic.h"
#include "app/palettes/arrange/PVTransformsPaletteController.h"
#include "canvas/interfaces/PVSelectionDragNotifications.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesignLayer.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <string>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using Palette = PVTransformsPaletteController;

// Puts the palette over a real document window with one selected box of 100 by 50 at (100, 100).
// Its centre is (150, 125) and its upper right corner (200, 150); y grows upwards. Many expected
// values below come from these numbers.
class TransformsPaletteTest : public DocumentPaletteTest {
protected:
  void SetUp() override
  {
    DocumentPaletteTest::SetUp();
    savedUnits = platform::UserDefaults::standardUserDefaults().integerForKey("Units");
    platform::UserDefaults::standardUserDefaults().setInteger("Units", 2);
    // A fatal failure inside a helper only leaves that helper. The wrapper ends SetUp as well, so
    // that no palette is made without a window.
    ASSERT_NO_FATAL_FAILURE(showDocumentWindow());
    palette = std::make_unique<Palette>();
    ASSERT_NE(palette->palettePanel(), nullptr);
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    // The controls are worked by real clicks and keys, so each section has to be open. This holds
    // whichever sections were open to begin with, as open() leaves those alone.
    for (int section = 0; section < Palette::kSectionCount; ++section)
      open(section);
    // Comes last, so that the palette is already there to take in the new selection.
    box = addBox({100, 100, 100, 50});
  }
  void TearDown() override
  {
    canvas->setIsMaster(false);
    // The palette goes before the document whose selection it shows, and the canvas has stopped
    // being master before either.
    palette.reset();
    document.reset();
    platform::UserDefaults::standardUserDefaults().setInteger("Units", savedUnits);
    DocumentPaletteTest::TearDown();
  }

  void setUnits(std::int64_t units)
  {
    platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  void open(int section)
  {
    QAbstractButton* button = palette->openCloseButton(section);
    ASSERT_NE(button, nullptr);
    // A click toggles the section, so clicking an open one would close it.
    if (!button->isChecked())
      QTest::mouseClick(button, Qt::LeftButton);
  }
  void close(int section)
  {
    // Unlike open(), this passes over a missing button without failing the test.
    if (QAbstractButton* button = palette->openCloseButton(section); button && button->isChecked())
      QTest::mouseClick(button, Qt::LeftButton);
  }

  // A filled path graphic on the first layer, selected alone.
  std::shared_ptr<PVGraphic> addBox(const Rect& r)
  {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect(r);
    a.fillColor = platform::Color::deviceRGB(1, 0, 0);
    a.isClosed = true;
    auto graphic = PVPathGraphic::make(a);
    selectAlone(graphic);
    return graphic;
  }
  // The path is stroked and not filled, and its bounds leave out the stroke, so a vertical line
  // has a width of exactly 0.
  std::shared_ptr<PVGraphic> addLine(Point from, Point to)
  {
    PVPathGraphic::Attributes a;
    a.path.moveTo(from);
    a.path.lineTo(to);
    a.strokeColor = platform::Color::black();
    a.lineWidth = 1;
    auto graphic = PVPathGraphic::make(a);
    selectAlone(graphic);
    return graphic;
  }
  // Earlier graphics stay on the layer and only the selection is replaced. The immediate post at
  // the end matters because the tests read the fields right afterwards, without running the event
  // loop.
  void selectAlone(const std::shared_ptr<PVGraphic>& graphic)
  {
    canvas->currentDesign()->graphicsLayer(0)->addGraphic(graphic);
    selection().clearList();
    selection().addGraphic(graphic);
    selection().restorePostsNotificationsAndPostImmediate();
  }

  static void type(QLineEdit* field, const QString& text)
  {
    ASSERT_NE(field, nullptr);
    field->setText(text);
    // Set after setText, which clears the flag; otherwise Return would find an unedited field.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
  }
  static void choose(QComboBox* box, const QString& text)
  {
    ASSERT_NE(box, nullptr);
    box->setEditText(text);
    // The same order holds in the combo box: its line edit carries the flag, and setting the text
    // resets it.
    box->lineEdit()->setModified(true);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }
  static void click(platform::gui::Matrix* matrix, int tag)
  {
    ASSERT_NE(matrix, nullptr);
    QTest::mouseClick(matrix->cellWithTag(tag), Qt::LeftButton);
  }
  // A missing field gives a text that matches no expectation, so the comparison fails instead of
  // following a null pointer.
  static std::string text(QLineEdit* field) { return field ? field->text().toStdString() : "(none)"; }

  PVSelectionList& selection() { return *canvas->selectionList(); }
  platform::UndoManager& undo() { return *canvas->undoManager(); }
  Rect boxOf(const std::shared_ptr<PVGraphic>& graphic) const { return graphic->getPath()->bounds(); }
  static void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9)
  {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
  }

  std::int64_t savedUnits = 0;
  std::unique_ptr<Palette> palette;
  std::shared_ptr<PVGraphic> box;
};

TEST_F(TransformsPaletteTest, AMoveClickInInchesMovesOneHundredthOfAnInchAsOneStep)
{
  // The unit has to change before the new palette is made, because the first increment is worked
  // out from the unit in force then.
  setUnits(0);
  // Made afresh: the first increment is one hundredth of the unit.
  palette = std::make_unique<Palette>();
  palette->orderFront();
  open(Palette::kMoveSection);
  EXPECT_EQ(text(palette->moveTextField()), "0.01 in");
  EXPECT_DOUBLE_EQ(palette->moveStepper()->singleStep(), 0.01);
  // Counted first, so that the check below is on the difference and holds whatever the history
  // contains.
  const std::size_t steps = undo().undoStepCount();
  click(palette->moveButtons(), 1);
  // An inch has 72 points, so 0.01 inch is 0.72 points, and button 1 moves to the right: x goes
  // from 100 to 100.72.
  expectRect(boxOf(box), {100.72, 100, 100, 50});
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(undo().undoActionName(), "Move Objects");
}

TEST_F(TransformsPaletteTest, ATypedWidthScalesAboutTheChosenReferencePoint)
{
  struct Case {
    int location;
    const char* label;
    Rect expected;
  };
  // The width doubles, and with the aspect kept the height does too, giving 200 by 100. About the
  // centre (150, 125) the origin becomes (150 - 100, 125 - 50) = (50, 75); about the lower left
  // corner it stays at (100, 100).
  const Case cases[] = {{4, "Center", {50, 75, 200, 100}}, {0, "Lower Left", {100, 100, 200, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Empties the history for each case, so that the count of 1 below can only be the scaling.
    undo().removeAllActions();
    box = addBox({100, 100, 100, 50});
    click(palette->displayedPointMatrix(), c.location);
    EXPECT_EQ(palette->displayedPointLabelTextField()->text().toStdString(), c.label);
    EXPECT_TRUE(palette->constrainAspect());
    type(palette->widthTextField(), "200");
    expectRect(boxOf(box), c.expected);
    EXPECT_EQ(undo().undoStepCount(), 1u);
    EXPECT_EQ(undo().undoActionName(), "Scale Objects");
    EXPECT_EQ(text(palette->widthTextField()), "200 pt");
  }
}

TEST_F(TransformsPaletteTest, ATypedXPutsTheChosenPointThere)
{
  click(palette->displayedPointMatrix(), 8);
  EXPECT_EQ(palette->displayedPointLabelTextField()->text().toStdString(), "Upper Right");
  EXPECT_EQ(text(palette->displayedPointXTextField()), "200 pt");
  type(palette->displayedPointXTextField(), "300");
  // The upper right corner goes from x 200 to 300, so the whole box shifts by 100; its size and
  // its y stay.
  expectRect(boxOf(box), {200, 100, 100, 50});
  EXPECT_EQ(text(palette->displayedPointXTextField()), "300 pt");
}

TEST_F(TransformsPaletteTest, SizesAndPositionsThatAreNoneAreRefusedAndTheFieldsShowTheSelectionAgain)
{
  const std::size_t steps = undo().undoStepCount();
  // A size has to be a finite number above 0, and 0.0001 is too small to count as one. For
  // positions 0 and negative values are legitimate, so the second list leaves them out.
  for (const char* typed : {"0", "-5", "0.0001", "abc", "nan", "inf"}) {
    SCOPED_TRACE(typed);
    type(palette->widthTextField(), typed);
    type(palette->heightTextField(), typed);
    EXPECT_EQ(text(palette->widthTextField()), "100 pt");
    EXPECT_EQ(text(palette->heightTextField()), "50 pt");
  }
  for (const char* typed : {"abc", "nan", "inf"}) {
    SCOPED_TRACE(typed);
    type(palette->displayedPointXTextField(), typed);
    type(palette->displayedPointYTextField(), typed);
    EXPECT_EQ(text(palette->displayedPointXTextField()), "150 pt");
  }
  expectRect(boxOf(box), {100, 100, 100, 50});
  // None of the eighteen entries left an undo step, not even one that changes nothing.
  EXPECT_EQ(undo().undoStepCount(), steps);

  // A vertical line has no width to scale.
  const auto line = addLine({40, 10}, {40, 90});
  // The scale factor would be 50 / 0, so the entry is dropped and the line keeps both its place
  // and its length.
  type(palette->widthTextField(), "50");
  expectRect(boxOf(line), {40, 10, 0, 80});
  EXPECT_EQ(undo().undoStepCount(), steps);
}

TEST_F(TransformsPaletteTest, PercentagesBelowOneBecomeOneAndTheThirdsAreExact)
{
  choose(palette->scaleComboBox(), "0.5");
  EXPECT_EQ(palette->scalePercentage(), 1);
  EXPECT_EQ(palette->scaleComboBox()->currentText().toStdString(), "1%");
  choose(palette->scaleComboBox(), "33.3");
  // Compared exactly: 33.3 is taken as a way of writing one third and becomes 100.0 / 3, not 33.3.
  EXPECT_EQ(palette->scalePercentage(), 100.0 / 3);
  // Button 0 scales the width alone. The height stays at 50 although the aspect switch governs the
  // size fields.
  click(palette->scaleButtons(), 0);
  EXPECT_NEAR(boxOf(box).size.width, 100.0 / 3, 1e-9);
  EXPECT_NEAR(boxOf(box).size.height, 50, 1e-9);
}

TEST_F(TransformsPaletteTest, TheFieldsFollowADraggedRectangleAndThenThePathBoxAgain)
{
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The cast picks the PVActiveCanvas part of the canvas as the sender; a pointer to a base class
  // can differ from one to the whole object.
  center.post(PVSelectionScaledOrMovedByDrag, static_cast<const PVActiveCanvas*>(canvas),
              {{PVTransformedSelectionRectKey, Rect(120, 130, 80, 40)}});
  // The fields show the rectangle sent along and not the graphic, which hasn't moved. The centre
  // is at 120 + 80 / 2 = 160.
  EXPECT_EQ(text(palette->widthTextField()), "80 pt");
  EXPECT_EQ(text(palette->displayedPointXTextField()), "160 pt");
  // A change of the selection's own box ends the preview: the fields go back to the path, 100 wide
  // with its centre at 150.
  center.post(PVSelectionListBboxChanged, &selection());
  EXPECT_EQ(text(palette->widthTextField()), "100 pt");
  EXPECT_EQ(text(palette->displayedPointXTextField()), "150 pt");
}

TEST_F(TransformsPaletteTest, WithoutACanvasEveryControlIsOffAndTheValuesStay)
{
  canvas->setIsMaster(false);
  ASSERT_EQ(palette->owningView(), nullptr);
  palette->validate();
  // The type is spelled out because the controls are pointers to different widget classes, from
  // which no common element type could be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{
           palette->openCloseButton(Palette::kMoveSection), palette->moveButtons(), palette->rotateComboBox(),
           palette->scaleButtons(), palette->offsetTextField(), palette->displayedPointMatrix(),
           palette->widthTextField(), palette->constrainAspectSegmentedControl(),
           palette->scaleLineWidthSegmentedControl(1), palette->scaleLineWidthSegmentedControl(2)}) {
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  // A disabled field keeps its last text; losing the canvas doesn't blank it.
  EXPECT_EQ(text(palette->widthTextField()), "100 pt");
  // Made master again, so that what is disabled below comes from the lock and not from the missing
  // canvas.
  canvas->setIsMaster(true);

  // Locked graphics only: the disclosure and the second line-width switch stay.
  box->setLocked(true);
  palette->validate();
  EXPECT_TRUE(palette->openCloseButton(Palette::kMoveSection)->isEnabled());
  EXPECT_TRUE(palette->scaleLineWidthSegmentedControl(2)->isEnabled());
  EXPECT_FALSE(palette->scaleLineWidthSegmentedControl(1)->isEnabled());
  EXPECT_FALSE(palette->widthTextField()->isEnabled());
}

TEST_F(TransformsPaletteTest, OpeningAndClosingSectionsKeepsTheTopEdge)
{
  platform::gui::Window& panel = *palette->palettePanel();
  const Rect opened = panel.frame();
  close(Palette::kInspectorSection);
  const Rect closed = panel.frame();
  // Frames are measured from the bottom, so maxY is the top edge. Closing a section has to raise
  // the origin by as much as the height shrinks.
  EXPECT_EQ(closed.maxY(), opened.maxY());
  // The body still reports its full height while it is closed, which is also what reopening needs
  // to restore the same frame.
  EXPECT_NEAR(opened.size.height - closed.size.height,
              palette->sectionBody(Palette::kInspectorSection)->frame().size.height, 1e-9);
  EXPECT_FALSE(palette->showsSection(Palette::kInspectorSection));
  open(Palette::kInspectorSection);
  EXPECT_EQ(panel.frame(), opened);
}

TEST_F(TransformsPaletteTest, ANeverPlacedPaletteOpensNearTheScreensTopAndOpenSectionsPointDown)
{
  // Leaves one section closed beside the open ones, so that both arrow directions can be seen.
  close(Palette::kRotateSection);
  const auto arrow = [&](int section) { return qobject_cast<QToolButton*>(palette->openCloseButton(section))->arrowType(); };
  EXPECT_EQ(arrow(Palette::kMoveSection), Qt::DownArrow);
  EXPECT_EQ(arrow(Palette::kRotateSection), Qt::RightArrow);

  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const std::string key = std::string(platform::gui::kSavedFrameKeyPrefix) + "PVTransformsPaletteController";
  const std::optional<std::string> saved = defaults.stringForKey(key);
  // Without a stored frame the next palette counts as never placed. The key must be gone before
  // that palette is made.
  defaults.removeObjectForKey(key);
  palette = std::make_unique<Palette>();
  palette->orderFront();
  const Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  const Rect frame = palette->palettePanel()->frame();
  // Opening every section grows it downwards: it must start near the top,
  // not at the screen's bottom edge, where it finds room first.
  EXPECT_GE(frame.minX(), visible.minX());
  EXPECT_LE(frame.maxX(), visible.maxX());
  EXPECT_LE(frame.maxY(), visible.maxY());
  // The window may start at most 300 points below the top of the usable screen, which leaves the
  // room beneath it for the sections to grow into.
  EXPECT_GT(frame.maxY(), visible.maxY() - 300);
  palette->orderOut();
  // Puts the earlier placement back, if there was one, after the palette has left the screen.
  if (saved)
    defaults.setString(key, *saved);
}

TEST_F(TransformsPaletteTest, EachUnitHasItsFormatAndStepAndAnUnknownOneChangesNeither)
{
  struct Case {
    std::int64_t units;
    const char* suffix;
    int minimumDigits;
    int maximumDigits;
    double step;
  };
  // The last: a unit the table does not know keeps the millimetres'.
  const Case cases[] = {{0, " in", 2, 3, 0.01}, {1, " cm", 1, 2, 0.1}, {2, " pt", 0, 1, 1},
                        {3, " mm", 1, 2, 0.1},  {7, " mm", 1, 2, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    setUnits(c.units);
    // Stops here if there is no format, since the following lines dereference it.
    ASSERT_TRUE(palette->lengthFormat());
    EXPECT_EQ(palette->lengthFormat()->suffix(), c.suffix);
    EXPECT_EQ(palette->lengthFormat()->minimumFractionDigits(), c.minimumDigits);
    EXPECT_EQ(palette->lengthFormat()->maximumFractionDigits(), c.maximumDigits);
    // The move and the width steppers lie in different sections, so this shows that the step
    // reaches both.
    for (QDoubleSpinBox* stepper : {palette->moveStepper(), palette->widthStepper()})
      EXPECT_DOUBLE_EQ(stepper->singleStep(), c.step);
    EXPECT_TRUE(text(palette->widthTextField()).ends_with(c.suffix));
  }
}

// Every location keeps its own point where it was and the rectangle grows
// by the deltas about it.
TEST(TransformsArithmeticTest, AResizeKeepsTheChosenReferencePointFixed)
{
  const Rect before{10, 20, 100, 50};
  for (int location = 0; location < transforms_palette::kReferencePointCount; ++location) {
    SCOPED_TRACE(transforms_palette::referencePointLabel(location));
    // The deltas have different signs and sizes, so mixing up the axes would show. About the
    // centre, location 4, the point (60, 45) stays and the result is 120 by 40 at (60 - 60, 45 -
    // 20) = (0, 25).
    const Rect after = transforms_palette::resizedRect(before, location, 20, -10);
    const Point kept = transforms_palette::referencePoint(before, location);
    const Point now = transforms_palette::referencePoint(after, location);
    EXPECT_DOUBLE_EQ(now.x, kept.x);
    EXPECT_DOUBLE_EQ(now.y, kept.y);
    EXPECT_DOUBLE_EQ(after.size.width, 120);
    EXPECT_DOUBLE_EQ(after.size.height, 40);
  }
}

}  // namespace
}  // namespace pellmark::testing
