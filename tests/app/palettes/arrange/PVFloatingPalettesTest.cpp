// The floating palettes: the base's panel, close box and canvas, the cursor
// readout, the cursor magnifier and the alignment palette.
#include "app/palettes/arrange/PVAlignmentController.h"
#include "app/palettes/arrange/PVCursorMagnifier.h"
#include "app/palettes/arrange/PVCursorReadoutController.h"
#include "app/palettes/bars/PVToolButtonBar.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/PaletteFakes.h"
#include "canvas/interfaces/PVCanvasTextView.h"
#include "canvas/view/PVGraphicView.h"
#include "graphics/services/PVSettingsHub.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/fixtures/ListFixtures.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/windows/View.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

namespace pellmark::testing {
namespace {

// Fixture for palettes that listen to a fake canvas and to posted notices. The unit is kept in the
// shared user defaults, so SetUp puts it back to 0, inches, for tests that don't choose one.
class FloatingPalettesTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    platform::UserDefaults::standardUserDefaults().setInteger("Units", 0);
  }
  // The default is written before the notice goes out, because the notice carries no unit: a
  // listener has to read it from the defaults.
  void setUnits(std::int64_t units)
  {
    platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  // Posts all positions in points, whatever unit is shown; converting them is left to the readout.
  // The notice names no sender.
  void cursorUpdate(double x, double y, double downX, double downY, double dx, double dy)
  {
    platform::NotificationCenter::defaultCenter().post(kPVCursorUpdate, nullptr,
                                                       {{"cursorXPosition", x},
                                                        {"cursorYPosition", y},
                                                        {"mouseDownXPosition", downX},
                                                        {"mouseDownYPosition", downY},
                                                        {"mouseDragXDelta", dx},
                                                        {"mouseDragYDelta", dy}});
  }
  static std::string text(QLineEdit* field) { return field->text().toStdString(); }

  FakeCanvas canvas;
};

TEST_F(FloatingPalettesTest, APaletteFollowsTheActiveCanvasAndForgetsAClosedOne)
{
  PVToolControlPalette palette;
  ASSERT_NE(palette.palettePanel(), nullptr);
  EXPECT_EQ(palette.owningView(), nullptr);
  auto other = std::make_unique<FakeCanvas>();
  canvas.becomeActive();
  EXPECT_EQ(palette.owningView(), &canvas);
  EXPECT_EQ(palette.undoManager(), &canvas.documentUndo);
  other->resignActive();
  EXPECT_EQ(palette.owningView(), &canvas) << "another canvas resigning changes nothing";
  other->becomeActive();
  EXPECT_EQ(palette.owningView(), other.get());
  // Both the owner and its undo manager have to be dropped here; otherwise the palette would keep
  // pointing at a destroyed canvas.
  other.reset();  // its document closed without a resign notice
  EXPECT_EQ(palette.owningView(), nullptr);
  EXPECT_EQ(palette.undoManager(), nullptr);
  EXPECT_EQ(PVApplicationDelegate::activeCanvas(), nullptr);
}

TEST_F(FloatingPalettesTest, PalettesActOnTheHistoryATextEditLendsAndTakeTheOwnBackAfter)
{
  PVToolControlPalette palette;
  PVToolButtonBar bar;
  ASSERT_NE(palette.palettePanel(), nullptr);
  ASSERT_NE(bar.paletteBarPanel(), nullptr);
  canvas.becomeActive();
  platform::UndoManager editorHistory;
  // Sent by the active canvas's engine. On it the palettes ask the canvas again for its undo
  // manager, which is editorHistory while that is lent and documentUndo otherwise.
  const auto editingTextChanged = [&] {
    platform::NotificationCenter::defaultCenter().post(PVEditingTextStateChanged, canvas.activeToolEngine());
  };

  canvas.lentUndo = &editorHistory;
  editingTextChanged();
  EXPECT_EQ(palette.undoManager(), &editorHistory);
  EXPECT_EQ(bar.undoManager(), &editorHistory);
  EXPECT_EQ(bar.paletteBarPanel()->undoManager(), &editorHistory) << "Undo typed in the bar undoes typing";

  canvas.lentUndo = nullptr;
  editingTextChanged();
  EXPECT_EQ(palette.undoManager(), &canvas.documentUndo);
  EXPECT_EQ(bar.paletteBarPanel()->undoManager(), &canvas.documentUndo);
}

TEST_F(FloatingPalettesTest, TheCloseBoxOrdersThePaletteOutAndCommitsATypedValue)
{
  const auto folder = std::filesystem::temp_directory_path() / ("pm-palette-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "ui");
  // A minimal interface file with one field. The palette finds it by the file's name and its panel
  // by the widget name palettePanel; the test looks up the field by name.
  std::ofstream(folder / "ui" / "PVToolControlPalette.ui") << R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>PVToolControlPalette</class>
 <widget class="QWidget" name="topLevelObjects">
  <widget class="QWidget" name="palettePanel">
   <property name="geometry"><rect><x>0</x><y>0</y><width>120</width><height>40</height></rect></property>
   <widget class="QLineEdit" name="field">
    <property name="geometry"><rect><x>4</x><y>4</y><width>100</width><height>24</height></rect></property>
   </widget>
  </widget>
 </widget></ui>)";
  // Set before the palette is made, since the panel is loaded from this folder.
  platform::setResourceFolderOverride(folder.string());
  PVToolControlPalette palette;
  ASSERT_NE(palette.palettePanel(), nullptr);
  palette.orderFront();
  WindowDriver::showAndWait(*palette.palettePanel());
  auto* field = palette.palettePanel()->surface()->findChild<QLineEdit*>("field");
  ASSERT_NE(field, nullptr);
  int committed = 0;
  QObject::connect(field, &QLineEdit::editingFinished, [&] { ++committed; });
  // The field needs the keyboard first: setText alone doesn't emit editingFinished, losing the
  // focus does, so the count goes from 0 to 1 only if closing takes the focus away.
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  field->setText("12");

  palette.palettePanel()->performClose();
  EXPECT_FALSE(palette.isVisible());
  EXPECT_EQ(committed, 1) << "the field let go of the keyboard, which commits its value";
  palette.orderFront();
  EXPECT_TRUE(palette.isVisible());
  std::filesystem::remove_all(folder);
}

TEST_F(FloatingPalettesTest, WithoutItsInterfaceFileAPaletteHasNoPanelAndDoesNothing)
{
  const auto folder = std::filesystem::temp_directory_path() / ("pm-nopalette-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "ui");
  platform::setResourceFolderOverride(folder.string());
  PVCursorReadoutController readout;
  EXPECT_EQ(readout.palettePanel(), nullptr);
  // Called without a panel to show that both do nothing instead of reaching through a null one.
  readout.orderFront();
  readout.orderOut();
  EXPECT_FALSE(readout.isVisible());
  canvas.becomeActive();
  EXPECT_EQ(readout.owningView(), nullptr) << "it observes nothing";
  std::filesystem::remove_all(folder);
}

TEST_F(FloatingPalettesTest, ReadoutShowsPointsInTheUnitAndReexpressesThemWhenTheUnitChanges)
{
  PVCursorReadoutController readout;
  ASSERT_NE(readout.palettePanel(), nullptr);
  canvas.becomeActive();
  readout.orderFront();
  using F = PVCursorReadoutController;

  // Unit 1 shows centimetres: 72 points are one inch, so 2.54 cm.
  setUnits(1);
  cursorUpdate(72, 0, 0, 0, 0, 0);
  EXPECT_EQ(text(readout.field(F::X)), "2.54 cm");

  setUnits(2);
  // The length comes from the two deltas: 30 and 40 give sqrt(900 + 1600) = 50, which unit 2 shows
  // as plain points.
  cursorUpdate(0, 0, 10, 20, 30, 40);
  EXPECT_EQ(text(readout.field(F::DragLength)), "50 pt");
  EXPECT_EQ(text(readout.field(F::MouseDownY)), "20 pt");

  setUnits(0);
  cursorUpdate(72, 144, 0, 0, 0, 0);
  EXPECT_EQ(text(readout.field(F::X)), "1.00 in");
  // No cursor update follows the change, so the readout has to have kept the points themselves: 72
  // gives 25.4 mm and 144 gives 50.8 mm. Converting the shown text instead would carry its
  // rounding along.
  setUnits(3);
  EXPECT_EQ(text(readout.field(F::X)), "25.4 mm") << "re-expressed at once";
  EXPECT_EQ(text(readout.field(F::Y)), "50.8 mm");

  canvas.resignActive();
  EXPECT_FALSE(readout.field(F::X)->isEnabled());
  EXPECT_EQ(text(readout.field(F::X)), "25.4 mm") << "the last values stay";
}

TEST_F(FloatingPalettesTest, ReadoutStartsAndStopsTheCursorUpdatesAndOnlyTakesACanvasWhenShown)
{
  PVCursorReadoutController readout;
  std::vector<std::string> posted;
  // Both observers name this readout as the sender, so notices from another readout, such as the
  // shared one, aren't recorded.
  auto begin = platform::NotificationCenter::defaultCenter().addObserver(
      kPVBeginCursorReadout, &readout, [&](const auto&) { posted.push_back("begin"); });
  auto end = platform::NotificationCenter::defaultCenter().addObserver(kPVEndCursorReadout, &readout,
                                                                       [&](const auto&) { posted.push_back("end"); });
  canvas.becomeActive();
  EXPECT_EQ(readout.owningView(), nullptr) << "a canvas becoming active is not taken while hidden";
  // Showing the readout takes the canvas that is already active; without that it would have no
  // canvas until the next activation.
  readout.orderFront();
  EXPECT_EQ(readout.owningView(), &canvas);
  readout.palettePanel()->performClose();
  EXPECT_FALSE(readout.isVisible());
  EXPECT_EQ(posted, (std::vector<std::string>{"begin", "end"}));
  readout.orderFront();
  // close() skips the asking that performClose() does, so the end notice has to come from the
  // closing itself and not from the close box, or the cursor updates would never be stopped.
  readout.palettePanel()->close();  // closed without asking
  EXPECT_EQ(posted, (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

TEST_F(FloatingPalettesTest, ReadoutShownBeforeADocumentOpensFollowsThePointerOverItsCanvas)
{
  // The shared readout, not a local one: it lives on after the test, which is why it is ordered
  // out again at the end.
  PVCursorReadoutController& readout = PVCursorReadoutController::sharedPalette();
  ASSERT_NE(readout.palettePanel(), nullptr);
  readout.orderFront();  // as a launch that brings the readout back does
  setUnits(0);  // the process's readout may have been left in another unit
  using F = PVCursorReadoutController;
  readout.field(F::X)->clear();

  PVGraphicsDocumentController document;
  document.makeWindowControllers();
  platform::gui::Window* window = document.window();
  ASSERT_NE(window, nullptr);
  WindowDriver::showAndWait(*window);
  PVGraphicView* documentCanvas = document.mainView();
  documentCanvas->setIsMaster(true);
  // From canvas to window coordinates, as the driver moves in those. The check turns the same
  // point back, so it doesn't depend on the canvas's scroll position or zoom.
  const platform::Point pointer = documentCanvas->convertPointToView({144, 72}, nullptr);
  WindowDriver(*window).move(pointer);

  // Parsed rather than compared as text: the pattern keeps at most three decimals, so rounding can
  // shift the value by 0.0005 in, or 0.036 points, well inside the half point allowed.
  const auto inches = platform::gui::NumberFormat::fromPattern("0.00# in")->parse(text(readout.field(F::X)));
  EXPECT_TRUE(inches.has_value()) << "the readout shows \"" << text(readout.field(F::X)) << "\"";
  if (inches) {
    EXPECT_NEAR(*inches * 72, documentCanvas->convertPointFromView(pointer, nullptr).x, 0.5);
  }
  readout.orderOut();
  documentCanvas->setIsMaster(false);
}

TEST_F(FloatingPalettesTest, MagnifierDrawsEachPixelAsAFifteenPointSquareAndFramesTheCentre)
{
  PVCursorMagnifier magnifier;
  ASSERT_NE(magnifier.magnifiedImage(), nullptr);
  canvas.magnificationOverride = 1;  // frames one screen pixel wide
  canvas.becomeActive();
  EXPECT_EQ(canvas.magnifier, &magnifier);
  magnifier.orderFront();
  platform::gui::Window& panel = *magnifier.palettePanel();
  WindowDriver::showAndWait(panel);

  // Red rises by 30 per column and green by 30 per row, from 100 to 220, so a flipped, turned or
  // shifted picture gives wrong colours. Five pixels at 15 points each make a square of 75 points.
  QImage pixels(5, 5, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      pixels.setPixelColor(x, y, QColor(30 * x + 100, 30 * y + 100, 200));
  magnifier.setImage(pixels);
  magnifier.setImage(QImage());  // no pixels: ignored

  const QImage image = panel.retainedImage();
  const double s = panel.backingScaleFactor();
  const platform::gui::View& view = *magnifier.magnifiedImage();
  // The view's top-left corner in the window's image, in points.
  const platform::Point origin = view.convertPointToView({0, view.bounds().height()}, nullptr);
  // View and window coordinates run up from the bottom, image rows down from the top, so the
  // height has to be turned round.
  const double top = panel.contentHeight() - origin.y;
  // Takes points from the view's top-left corner and scales them to the image's pixels, so the
  // same numbers serve at a backing scale of 1 or 2.
  auto at = [&](double x, double yFromTop) {
    return image.pixelColor(static_cast<int>((origin.x + x) * s), static_cast<int>((top + yFromTop) * s));
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const QColor c = at(15 * x + 7.5, 15 * y + 7.5);
      EXPECT_NEAR(c.red(), 30 * x + 100, 3);
      EXPECT_NEAR(c.green(), 30 * y + 100, 3);
    }
  // The centre square's frame: a line one point wide centred on x = 30
  // darkens the square's first column at least by half; the outer frame
  // covers the view's first column and last row.
  EXPECT_LE(at(30, 37.5).red(), 82);
  // x = 28 lies in column 1, which spans 15 to 30 and has red 30 * 1 + 100 = 130. The frame line
  // covers 29.5 to 30.5 and must not reach it.
  EXPECT_NEAR(at(28, 37.5).red(), 130, 3);
  EXPECT_EQ(at(0.5, 37.5), QColor(Qt::black));
  // The rows end at 5 * 15 = 75, so 74.5 is the middle of the last row one point high.
  EXPECT_EQ(at(37.5, 74.5), QColor(Qt::black));

  canvas.resignActive();
  EXPECT_EQ(canvas.magnifier, nullptr) << "a resigned canvas stops feeding it";
}

TEST_F(FloatingPalettesTest, AlignButtonsNeedTwoUnlockedObjectsAndTheGuidesSwitchFollowsTheCanvas)
{
  PVAlignmentController alignment;
  ASSERT_NE(alignment.alignmentButtonsMatrix(), nullptr);
  ASSERT_NE(alignment.alignmentGuidesOnOffSegmentedControl(), nullptr);
  for (int tag = 1179; tag <= 1185; ++tag) {
    QAbstractButton* button = alignment.alignmentButtonsMatrix()->cellWithTag(tag);
    ASSERT_NE(button, nullptr) << tag;
    EXPECT_FALSE(button->icon().isNull()) << tag;
  }
  alignment.orderFront();
  EXPECT_FALSE(alignment.alignmentGuidesOnOffSegmentedControl()->isEnabled()) << "no canvas";
  canvas.becomeActive();
  EXPECT_TRUE(alignment.alignmentGuidesOnOffSegmentedControl()->isEnabled());

  auto unlocked = CountingGraphic::make(platform::Rect(0, 0, 10, 10));
  auto locked = CountingGraphic::make(platform::Rect(20, 0, 10, 10));
  locked->setLocked(true);
  canvas.select(unlocked);
  canvas.select(locked);
  EXPECT_FALSE(alignment.alignmentButtonsMatrix()->isEnabled()) << "one unlocked and one locked";
  // Now two of the three selected are unlocked: the locked one neither counts nor blocks the
  // buttons.
  canvas.select(CountingGraphic::make(platform::Rect(40, 0, 10, 10)));
  EXPECT_TRUE(alignment.alignmentButtonsMatrix()->isEnabled());

  canvas.viewSetAlignmentGuides(true);
  EXPECT_TRUE(alignment.alignmentGuidesOnOffSegmentedControl()->isSelected(0));
  // Segment 1 is the off side. The handler is called directly with the control, so the segment has
  // to be selected first for it to find the new state.
  alignment.alignmentGuidesOnOffSegmentedControl()->setSelected(true, 1);
  alignment.handleAlignmentGuidesOnOffSegmentedControl(alignment.alignmentGuidesOnOffSegmentedControl());
  EXPECT_FALSE(canvas.guides);
}

TEST_F(FloatingPalettesTest, DraggingTheBackgroundMovesThePanel)
{
  PVAlignmentController alignment;
  alignment.orderFront();
  platform::gui::Window& panel = *alignment.palettePanel();
  WindowDriver::showAndWait(panel);
  panel.setFrameOrigin({200, 200});
  const platform::Rect before = panel.frame();
  WindowDriver driver(panel);
  // Between the align buttons and the guides' label: background.
  driver.press({3, 10});
  // From (3, 10) to (33, -10) is 30 to the right and 20 down, as y runs upwards, and the frame's
  // origin has to move by just that. The end point lies below the panel's original bottom edge, so
  // the drag must go on outside it.
  driver.drag({33, -10});
  driver.release({33, -10});
  EXPECT_EQ(panel.frame().origin, (platform::Point{before.minX() + 30, before.minY() - 20}));
}

}  // namespace
}  // namespace pellmark::testing
