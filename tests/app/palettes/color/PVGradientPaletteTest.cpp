// The gradient palette and its stop editor over a shown document, driven by
// scripted mouse steps in the palette's panel: the editor's geometry and
// hit rules, adding, moving, reordering and removing stops with their undo
// steps, mix points (a zero-length band among them), recolouring through a
// stop's well, the angle controls, the type control, the undo bracket and
// the active well.

#include "app/PaletteFakes.h"
#include "app/palettes/color/PVEditGradientFillView.h"
#include "app/palettes/color/PVGradientColorPanelController.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "commands/PVGraphicViewActions.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVSmallAreaColorWell.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/runtime/RunLoop.h"
#include "support/gui/WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using GradientPanel = PVGradientColorPanelController;

// The target of the test's gradient wells: keeps what each action brought.
class WellActions : public platform::gui::Responder {
public:
  // One entry for each action, in the order they came, so the size counts how often the wells
  // notified their target.
  std::vector<std::shared_ptr<PVGradientFill>> received;
  void take(platform::gui::ActionSender* sender)
  {
    // An action from a sender of another class is ignored and adds no entry.
    if (auto* well = dynamic_cast<PVAllowsGradientColorWell*>(sender))
      received.push_back(well->gradientFill());
  }
  const platform::gui::ActionTable& actionTable() const override
  {
    // The table is built once and chained to the base class's, so inherited actions still resolve.
    // The name must match the one addWell gives its wells, or their actions do not reach take.
    static const platform::gui::ActionTable table(
        &Responder::actionTable(), {{"wellAction:", platform::gui::ActionTable::member(&WellActions::take)}});
    return table;
  }
};

std::shared_ptr<PVGradientFill> blackToWhite()
{
  // The line runs from (0, 0) to (100, 0): angle 0, length 100, centre (50, 0). The angle cases
  // count on these numbers. Each call makes a new fill, so cases can change theirs freely.
  return std::make_shared<PVGradientFill>(Color::calibratedRGB(0, 0, 0), Color::calibratedRGB(1, 1, 1), Point{0, 0},
                                          Point{100, 0}, PVGradientFill::kAxial, platform::ColorSpace::genericRGB(),
                                          true);
}

class GradientPaletteTest : public DocumentPaletteTest {
protected:
  void SetUp() override
  {
    DocumentPaletteTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(showDocumentWindow());
    palette = &GradientPanel::sharedPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    ASSERT_NE(palette->editGradientView(), nullptr);
    palette->orderFront();
    // Without an owning view the palette's controls are disabled and the editor is parked out of
    // sight, so the canvas is handed over before any case uses them.
    palette->newOwningView(canvas);
    // The palette is shared between cases; this replaces whatever gradient it shows with a known
    // one of two stops.
    palette->setCurrentGradient(blackToWhite());
    WindowDriver::showAndWait(*palette->palettePanel());
    driver = std::make_unique<WindowDriver>(*palette->palettePanel());
    // The wells get a window of their own, apart from the palette's panel and the document, so
    // that they can be destroyed separately in TearDown.
    wells = std::make_unique<platform::gui::Window>(platform::Rect(600, 100, 200, 80),
                                                    platform::gui::WindowKind::Document);
    wells->setContentView(new platform::gui::View(platform::Rect(0, 0, 200, 80)));
  }
  void TearDown() override
  {
    // The palette refers to its active well by a plain pointer. The well is deactivated while it
    // still exists, before the window that holds it is destroyed.
    if (PVAllowsGradientColorWell* well = palette->activeWell())
      well->deactivateForGradient();
    wells.reset();
    driver.reset();
    palette->orderOut();
    closeDocumentWindow();
    palette->owningViewResigned(palette->owningView());
    // The button state belongs to the main run loop and outlasts a case. One that stopped at a
    // failed assertion could leave it down, and the next case's edits would then count as part of
    // a held drag.
    platform::RunLoop::main().setMouseButtonDown(false);
    platform::RunLoop::main().runUntilIdle();
    // An activated well brings the colour panel up; later cases expect it gone.
    if (platform::gui::ColorPanel::exists())
      platform::gui::ColorPanel::shared().orderOut();
    DocumentPaletteTest::TearDown();
  }

  PVEditGradientFillView& editor() { return *palette->editGradientView(); }
  // Looked up on each call, because a new gradient, another active well or another document puts a
  // different object in place. A reference kept across such a change refers to the old one.
  PVGradientFill& gradient() { return *palette->currentGradient(); }
  // The palette records its edits in the undo manager of the document it serves, so steps are
  // counted and undone through the canvas.
  platform::UndoManager& undo() { return *canvas->undoManager(); }
  PVGraphicViewActions& actions() { return *dynamic_cast<PVGraphicViewActions*>(canvas->canvasActions()); }
  std::vector<double> stopTs()
  {
    // The values come in the order of the gradient's own stop list, so comparing them also checks
    // that the list is sorted.
    std::vector<double> ts;
    for (const auto& stop : gradient().gradientColors())
      ts.push_back(stop->tValue());
    return ts;
  }
  // A point of the editor (its own coordinates) in the panel's window.
  Point at(Point inEditor) { return editor().convertPointToView(inEditor, nullptr); }
  // The t value sets the height along the strip; dx moves the point sideways from the line, in
  // points, for the cases that drag a stop off the strip.
  Point atT(double t, double dx = 0) { return at({editor().lineXCoord() + dx, editor().lineYCoordForTValue(t)}); }
  void pressDragRelease(Point from, const std::vector<Point>& path)
  {
    // With an empty path this is a plain click, released where it was pressed. Running the loop
    // until idle afterwards lets work left for the end of the gesture finish before a case counts
    // undo steps.
    driver->press(from);
    for (const Point& p : path)
      driver->drag(p);
    driver->release(path.empty() ? from : path.back());
    platform::RunLoop::main().runUntilIdle();
  }
  // A stop at t made by a press on the strip.
  void addStopAt(double t) { pressDragRelease(atT(t), {}); }
  PVAllowsGradientColorWell& addWell(double x, const std::shared_ptr<PVGradientFill>& fill)
  {
    auto* well = new PVAllowsGradientColorWell(platform::Rect(x, 20, 40, 30));
    // No interface file loads this well, so the wake-up call that loading would make is made by
    // hand before the well is set up.
    well->awakeFromNib();
    well->setAction("wellAction:");
    well->setTarget(&wellActions);
    // The content view takes the well over, so the returned reference holds until TearDown resets
    // the wells window.
    wells->contentView()->addSubview(well);
    well->setGradientFill(fill);
    return *well;
  }

  GradientPanel* palette = nullptr;
  std::unique_ptr<WindowDriver> driver;
  std::unique_ptr<platform::gui::Window> wells;
  // The wells have this as their target. Members are destroyed in reverse order, so this would go
  // before the window; TearDown therefore resets the window first.
  WellActions wellActions;
};

// --- The stop editor --------------------------------------------------------------------------

TEST_F(GradientPaletteTest, TheEditorsGeometryComesFromItsBounds)
{
  ASSERT_EQ(editor().bounds().width(), 100);
  ASSERT_EQ(editor().bounds().height(), 212);
  // The height of 212 leaves 6 points free at each end of the strip. Across, the strip's 63, a gap
  // of 10 and the well's 27 make up the width of 100, which puts the wells at x = 73.
  const platform::Rect strip = editor().gradientRect();
  EXPECT_EQ(strip.origin.x, 0);
  EXPECT_EQ(strip.origin.y, 6);
  EXPECT_DOUBLE_EQ(strip.width(), 63);
  EXPECT_EQ(strip.height(), 200);
  EXPECT_DOUBLE_EQ(editor().colorWellWidth(), 27);
  EXPECT_EQ(editor().colorWells()[0]->frame().origin.x, 73);
  EXPECT_EQ(editor().colorWells()[0]->frame().height(), 12);
  // Two stops, two wells in place; the rest parked.
  EXPECT_EQ(editor().colorWells()[1]->frame().origin.y, std::floor(206 - 6 + 0.5));
  // An x of 1000 lies far outside the view's width of 100. Wells without a stop are parked there
  // and stay in the list for later stops.
  EXPECT_EQ(editor().colorWells()[2]->frame().origin.x, 1000);
}

TEST_F(GradientPaletteTest, StopsShowSquaresTheLastATriangleAndEachBandItsMixPoint)
{
  // Red to blue has no white anywhere, so a white pixel can come only from a marker. The usual
  // black to white would blur that near its upper end.
  palette->setCurrentGradient(std::make_shared<PVGradientFill>(
      Color::calibratedRGB(1, 0, 0), Color::calibratedRGB(0, 0, 1), Point{0, 0}, Point{100, 0}, PVGradientFill::kAxial,
      platform::ColorSpace::genericRGB(), true));
  // Away from the band's mix point, which a press would take instead.
  addStopAt(0.3);
  ASSERT_EQ(gradient().gradientColors().size(), 3u);
  platform::gui::Window& panel = *palette->palettePanel();
  const auto isWhite = [&](Point inEditor) {
    const Point p = at(inEditor);
    // An image one point wide and high, centred on the probe, is enough; a null image counts as
    // not white.
    const QImage pixel = panel.imageFromRect(platform::Rect(p.x - 0.5, p.y - 0.5, 1, 1));
    return !pixel.isNull() && pixel.pixelColor(0, 0) == QColor(255, 255, 255);
  };
  const auto offset = [](Point p, double dx, double dy) { return Point{p.x + dx, p.y + dy}; };
  const Point middle = editor().stopPoint(1);
  const Point end = editor().stopPoint(2);
  // The probes come in pairs that tell shapes apart. An offset of (-3, 3) from the end stop would
  // be white if the marker were a square, and (3, 3) from the mix point if it were not round.
  const struct {
    const char* what;
    Point where;
    bool white;
  } probes[] = {
      {"the middle stop's square, near its corner", offset(middle, 2.5, 2.5), true},
      {"the end triangle, inside", offset(end, 0, -2), true},
      {"the end triangle, where a square's corner would be", offset(end, -3, 3), false},
      {"the first band's mix point", editor().mixPoint(1), true},
      {"beside the mix point's round marker", offset(editor().mixPoint(1), 3, 3), false},
  };
  for (const auto& probe : probes)
    EXPECT_EQ(isWhite(probe.where), probe.white) << probe.what;
}

TEST_F(GradientPaletteTest, APressOnTheEndTriangleAddsAStopThatTheSamePressDrags)
{
  // The press, drag and release are sent one by one here, because the state between the press and
  // the drag is part of what is checked.
  driver->press(atT(1));
  // The end stop itself stays at 1. The press puts the new stop a little below it, at 0.95, and
  // goes straight on to dragging that one.
  EXPECT_EQ(stopTs(), (std::vector<double>{0, 0.95, 1}));
  EXPECT_EQ(editor().editState(), PVEditGradientFillView::kDraggingStop);
  driver->drag(atT(0.5));
  driver->release(atT(0.5));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(stopTs(), (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(undo().undoActionName(), "Change Gradient Fill");

  // Just outside the strip's width: nothing is added.
  pressDragRelease(atT(0.3, editor().gradientRect().width() / 2 + 0.5), {});
  EXPECT_EQ(gradient().gradientColors().size(), 3u);
}

TEST_F(GradientPaletteTest, ANewStopTakesTheColourTheGradientHasThere)
{
  struct Case {
    const char* name;
    std::vector<double> ts;  // stops besides 0 and 1, black below, white from the first
    double at;
    double expectedGrey;
  };
  // In the narrow band, plain interpolation would give 0.00002 / 0.00005 = 0.4. The expected 0.5
  // shows that so short a band is not divided out but takes the even mix of its two ends.
  const Case cases[] = {
      {"half-way between black and white", {}, 0.5, 0.5},
      {"a band of 0.00005: the half-way mix", {0.4, 0.40005}, 0.40002, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fill = blackToWhite();
    if (!c.ts.empty()) {
      fill->addGradientColor(std::make_shared<PVGradientColor>(Color::calibratedRGB(0, 0, 0), c.ts[0], 0.5, true));
      fill->addGradientColor(std::make_shared<PVGradientColor>(Color::calibratedRGB(1, 1, 1), c.ts[1], 0.5, true));
    }
    palette->setCurrentGradient(fill);
    const auto stop = editor().addNewColorAtT(c.at);
    ASSERT_TRUE(stop);
    EXPECT_NEAR(stop->nsColor().component(0), c.expectedGrey, 1e-6);
    EXPECT_NEAR(stop->nsColor().component(1), c.expectedGrey, 1e-6);
    // The new stop must have as many components as its neighbours, so that it fits in with the
    // colours already in the gradient.
    EXPECT_EQ(stop->nsColor().numberOfComponents(), fill->gradientColors().front()->nsColor().numberOfComponents());
    EXPECT_EQ(undo().undoActionName(), "Change Gradient Fill") << "the bracket names the step last";
  }
}

TEST_F(GradientPaletteTest, DraggingAStopAboveItsNeighbourReordersStopsAndWells)
{
  addStopAt(0.3);
  addStopAt(0.6);
  ASSERT_EQ(stopTs(), (std::vector<double>{0, 0.3, 0.6, 1}));
  // The stop's colour serves as its identity: positions and indexes change during the drag, while
  // the grey it got at 0.3 goes with it.
  const Color lowerColour = gradient().gradientColors()[1]->nsColor();
  // The path crosses the neighbour at 0.6, so the dragged stop goes from index 1 to index 2 while
  // the button is still down. Its well has to follow, or it would show and edit the wrong stop.
  pressDragRelease(atT(0.3), {atT(0.5), atT(0.8)});
  EXPECT_NEAR(stopTs()[2], 0.8, 0.01);
  EXPECT_EQ(gradient().gradientColors()[2]->nsColor(), lowerColour);
  EXPECT_EQ(editor().colorWells()[2]->color(), lowerColour);
  EXPECT_GT(editor().colorWells()[2]->frame().origin.y, editor().colorWells()[1]->frame().origin.y);
}

TEST_F(GradientPaletteTest, DraggingAStopSidewaysWarnsThenRemovesItAndUndoBringsItBack)
{
  addStopAt(0.4);
  // The strip is 63 wide, so a quarter is 15.75. The first drag is 17.75 off the line and only
  // warns; the second is 33.5 off, past half the width of 31.5, and removes the stop.
  const double quarter = editor().gradientRect().width() / 4;
  driver->press(atT(0.4));
  driver->drag(atT(0.45, quarter + 2));
  EXPECT_TRUE(editor().drawsWarningMarker());
  EXPECT_EQ(gradient().gradientColors().size(), 3u);
  driver->drag(atT(0.45, 2 * quarter + 2));
  EXPECT_EQ(gradient().gradientColors().size(), 2u) << "past half the width the stop goes at once";
  // Coming back to the strip in the same drag does not revive the removed stop.
  driver->drag(atT(0.6));
  driver->release(atT(0.6));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(gradient().gradientColors().size(), 2u);
  undo().undo();
  // A single undo brings the stop back at 0.4, where the press found it, and not at the 0.45 it
  // had been dragged to.
  EXPECT_EQ(stopTs(), (std::vector<double>{0, 0.4, 1}));
}

TEST_F(GradientPaletteTest, AStopPressRecordsNothingAndAMixPointPressRecordsOneStep)
{
  addStopAt(0.4);
  std::size_t steps = undo().undoStepCount();
  pressDragRelease(atT(0.4), {});
  EXPECT_EQ(undo().undoStepCount(), steps);

  const Point mix = editor().convertPointToView(editor().mixPoint(1), nullptr);
  pressDragRelease(mix, {});
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
  // The press just made recorded a step, so the count is taken again before the drag is measured.
  steps = undo().undoStepCount();
  // Dragged, it stays within 0.13 to 0.87 of its band.
  pressDragRelease(editor().convertPointToView(editor().mixPoint(1), nullptr), {atT(0.39)});
  // The band runs from 0 to 0.4, so t = 0.39 would be a fraction of 0.39 / 0.4 = 0.975, which is
  // cut to 0.87. The fraction is kept on the band's upper stop, here index 1.
  EXPECT_NEAR(gradient().gradientColors()[1]->equalMixFraction(), 0.87, 1e-9);
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
}

TEST_F(GradientPaletteTest, AZeroLengthBandsMixPointDoesNotMove)
{
  // The first stop moved up to the second's t: their band has no length,
  // while its mix point, drawn from the line's start, can still be pressed.
  auto fill = blackToWhite();
  fill->addGradientColor(std::make_shared<PVGradientColor>(Color::calibratedRGB(1, 0, 0), 0.5, 0.5, true));
  fill->setTValue(0.5, *fill->gradientColors().front());
  palette->setCurrentGradient(fill);
  ASSERT_EQ(stopTs(), (std::vector<double>{0.5, 0.5, 1}));
  const std::size_t steps = undo().undoStepCount();
  driver->press(editor().convertPointToView(editor().mixPoint(1), nullptr));
  EXPECT_EQ(editor().editState(), PVEditGradientFillView::kDraggingMixPoint);
  driver->drag(atT(0.4));
  driver->release(atT(0.4));
  platform::RunLoop::main().runUntilIdle();
  // A position within the band is a fraction of its length, and with a length of 0 there is none
  // to work out. The stop keeps the 0.5 it was made with.
  EXPECT_EQ(gradient().gradientColors()[1]->equalMixFraction(), 0.5);
  EXPECT_EQ(undo().undoStepCount(), steps + 1) << "a mix-point press records its step all the same";
}

TEST_F(GradientPaletteTest, ThePointerEnteringTheEditorMakesItFirstResponderAndLeavingClearsIt)
{
  platform::gui::Window& panel = *palette->palettePanel();
  // Another window is key at the start, so the panel can be key later only because the pointer
  // entered the editor.
  document->window()->makeKeyWindow();
  // A corner of the panel away from the editor.
  const platform::Rect editorInPanel = editor().convertRectToView(editor().bounds(), nullptr);
  const platform::Size size = panel.contentSize();
  Point outside{1, 1};
  // The last of these corners that lies outside the editor is used. The starting value may itself
  // lie inside, which is why the result is asserted below.
  for (const Point corner : {Point{1, 1}, Point{size.width - 1, 1}, Point{1, size.height - 1}})
    if (!platform::pointInRect(corner, editorInPanel))
      outside = corner;
  ASSERT_FALSE(platform::pointInRect(outside, editorInPanel));
  driver->move(outside);
  ASSERT_NE(panel.firstResponder(), &editor());
  // The arrow is set first so that the grab cursor checked below cannot be one left over from an
  // earlier move.
  platform::gui::Cursor::arrowCursor().set();

  // The move that enters already reaches the editor: over the end triangle
  // it shows the grab cursor, with no click in the panel.
  driver->move(at(editor().stopPoint(1)));
  EXPECT_TRUE(panel.isKeyWindow());
  EXPECT_EQ(panel.firstResponder(), &editor());
  EXPECT_TRUE(platform::gui::Cursor::current().isSameAs(PVCursors::grabbedCornerCursor()));

  driver->move(outside);
  // The window being its own first responder means that no view in it has the focus.
  EXPECT_EQ(panel.firstResponder(), &panel);
}

TEST_F(GradientPaletteTest, TheThirteenthStopMakesAThirteenthWell)
{
  // Eleven stops at 1/12 to 11/12, with the two ends, make thirteen, so the last one uses the well
  // at index 12.
  for (int i = 1; i <= 11; ++i)
    editor().addNewColorAtT(i / 12.0);
  EXPECT_EQ(gradient().gradientColors().size(), 13u);
  ASSERT_GE(editor().colorWells().size(), 13u);
  EXPECT_NE(editor().colorWells()[12]->frame().origin.x, 1000);
  // Going back to two stops parks the extra well and keeps it in the list, so index 12 can still
  // be read.
  palette->setCurrentGradient(blackToWhite());
  EXPECT_EQ(editor().colorWells()[12]->frame().origin.x, 1000);
}

TEST_F(GradientPaletteTest, TenColourChangesThroughAStopsWellAreOneStep)
{
  // Two stops are in place, so index 1 is the white end stop and its well.
  PVSmallAreaColorWell& well = *editor().colorWells()[1];
  const Color before = gradient().gradientColors()[1]->nsColor();
  const std::size_t steps = undo().undoStepCount();
  well.activate(true);
  platform::RunLoop& loop = platform::RunLoop::main();
  // The button held down in the run loop joins the ten colours into one run. Releasing it and
  // letting the loop go idle closes that run as a single undo step.
  loop.setMouseButtonDown(true);
  for (int i = 1; i <= 10; ++i) {
    platform::gui::ColorPanel::shared().setColor(Color::calibratedRGB(i / 10.0, 0, 0));
    loop.runUntilIdle();
  }
  loop.setMouseButtonDown(false);
  loop.runUntilIdle();
  well.deactivate();
  ASSERT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(gradient().gradientColors()[1]->nsColor().component(0), 1);
  undo().undo();
  EXPECT_EQ(gradient().gradientColors()[1]->nsColor(), before);
}

// --- The palette ---------------------------------------------------------------------------------

TEST_F(GradientPaletteTest, OpeningShowsTheDocumentsGradientAndNoDocumentDisablesTheControls)
{
  auto other = std::make_unique<PVGraphicsDocumentController>();
  other->makeWindowControllers();
  ASSERT_NE(other->window(), nullptr);
  WindowDriver::showAndWait(*other->window());
  PVGraphicView* second = other->mainView();
  ASSERT_NE(second, nullptr);
  // Each document's tool context keeps its own gradient. The pointer comparisons below check that
  // the palette shows that very object, not one with equal values.
  const auto saved = other->toolContext()->savedGradientPanelGradientFill();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->startColor().components()[0], 0) << "a new tool context's black to white";
  // Each document, when its canvas becomes the active one.
  canvas->setIsMaster(false);
  second->setIsMaster(true);
  EXPECT_EQ(palette->currentGradient(), saved);
  second->setIsMaster(false);
  canvas->setIsMaster(true);
  EXPECT_EQ(palette->currentGradient(), document->toolContext()->savedGradientPanelGradientFill());
  EXPECT_NE(palette->currentGradient(), saved);

  // Once the canvas has resigned, the palette has no document to edit for. It disables its
  // controls and moves the editor to the parking x of 1000; a new owning view reverses both.
  palette->owningViewResigned(canvas);
  EXPECT_FALSE(palette->gradientAngleSlider()->isEnabled());
  EXPECT_FALSE(palette->gradientTypeSegmentedControl()->isEnabled());
  EXPECT_EQ(editor().frame().origin.x, 1000);
  palette->newOwningView(canvas);
  EXPECT_TRUE(palette->gradientAngleSlider()->isEnabled());
  EXPECT_NE(editor().frame().origin.x, 1000);
}

TEST_F(GradientPaletteTest, TheAngleFieldAndSliderTurnTheGradientAboutItsCentre)
{
  QComboBox& field = *palette->gradientAngleComboBox();
  // Setting the text alone commits nothing; the Return key sent to the combo box's line edit does,
  // as it would for a person typing.
  const auto type = [&](const QString& text) {
    field.setEditText(text);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    platform::RunLoop::main().runUntilIdle();
  };
  type("30");
  // The ends turn about (50, 0) and the length of 100 is kept, so 30 degrees puts them near (6.7,
  // -25) and (93.3, 25).
  const Point s = gradient().startPoint();
  const Point e = gradient().endPoint();
  EXPECT_NEAR(std::hypot(e.x - s.x, e.y - s.y), 100, 1e-9);
  EXPECT_NEAR((s.x + e.x) / 2, 50, 1e-9);
  EXPECT_NEAR(std::atan2(e.y - s.y, e.x - s.x) * 180 / M_PI, 30, 1e-9);
  // The slider runs against the angle and starts at 90 degrees: its value is 90 less the angle,
  // taken round the circle, so 30 gives 60.
  EXPECT_EQ(palette->gradientAngleSlider()->value(), 60);

  // Qt's and C's number parsers can read inf and nan as numbers, so a check that the text parses
  // would not stop them. Refused text returns to the last good angle and leaves the gradient as it
  // was.
  for (const char* refused : {"abc", "inf", "nan"}) {
    type(refused);
    EXPECT_EQ(field.currentText(), "30°") << refused;
    EXPECT_NEAR(std::atan2(gradient().endPoint().y - gradient().startPoint().y,
                           gradient().endPoint().x - gradient().startPoint().x) * 180 / M_PI,
                30, 1e-9);
  }

  struct SliderCase {
    int slider;
    double degrees;
  };
  // Read backwards, the angle is 90 less the slider's value: 0 gives 90, and 300 gives -210, which
  // is the same direction as 150.
  for (const SliderCase c : {SliderCase{0, 90}, SliderCase{300, 150}}) {
    palette->gradientAngleSlider()->setValue(c.slider);
    platform::RunLoop::main().runUntilIdle();
    const Point a = gradient().startPoint();
    const Point b = gradient().endPoint();
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI, c.degrees, 1e-9) << c.slider;
  }
}

TEST_F(GradientPaletteTest, AHeldSliderRunIsOneStepThatRestoresBothEndPoints)
{
  PVAllowsGradientColorWell& well = addWell(20, blackToWhite());
  well.activateForGradient();
  ASSERT_EQ(palette->activeWell(), &well);
  // Activating the well may already have sent actions. Clearing the list here makes the count
  // below that of the slider run alone.
  wellActions.received.clear();
  const Point startBefore = gradient().startPoint();
  const Point endBefore = gradient().endPoint();
  const std::size_t steps = undo().undoStepCount();
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.setMouseButtonDown(true);
  for (int i = 1; i <= 20; ++i) {
    // The values go from 10 to 200, each different from the one before, because QSlider reports a
    // change only when its value really changes.
    palette->gradientAngleSlider()->setValue(10 * i);
    loop.runUntilIdle();
  }
  loop.setMouseButtonDown(false);
  loop.runUntilIdle();
  EXPECT_EQ(wellActions.received.size(), 21u) << "20 moves, and the step's closing hand-over";
  ASSERT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(undo().undoActionName(), "Change Gradient Fill");
  // The run ends at slider 200, an angle of 90 - 200 = -110 degrees, so the start point's x is now
  // about 67.1. Redo has to bring it back there.
  const Point startAfter = gradient().startPoint();

  // While the step replays, colour updates are frozen, coalesced undos and
  // well notifications off; all three are on again after.
  std::vector<bool> duringUndo;
  // A null sender listens to every poster of this notification. The flags are read inside the
  // callback because they are off only while the undo is running.
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      PVGFColorWellGradientChanged, nullptr, [&](const auto&) {
        duringUndo = {palette->allowActiveWellNotifications(), actions().postsCoalescedUndos()};
      });
  undo().undo();
  // The vector starts empty, so two false values also prove that the notification arrived during
  // the undo.
  EXPECT_EQ(duringUndo, (std::vector<bool>{false, false}));
  EXPECT_TRUE(palette->allowActiveWellNotifications());
  EXPECT_TRUE(actions().postsCoalescedUndos());
  EXPECT_NEAR(gradient().startPoint().x, startBefore.x, 1e-9);
  EXPECT_NEAR(gradient().endPoint().y, endBefore.y, 1e-9);
  // The undo reaches the active well as well as the palette, although the well's notifications are
  // off while it runs.
  EXPECT_TRUE(well.gradientFill()->hasSameValuesAs(*blackToWhite()));
  undo().redo();
  EXPECT_NEAR(gradient().startPoint().x, startAfter.x, 1e-9);
}

TEST_F(GradientPaletteTest, AnOpenAngleRunIsRecordedInItsOwnDocumentWhenAnotherBecomesActive)
{
  const std::size_t steps = undo().undoStepCount();
  platform::RunLoop::main().setMouseButtonDown(true);
  // The loop is not run here, so the angle run is still open when the canvas stops being the
  // active one.
  palette->gradientAngleSlider()->setValue(300);
  canvas->setIsMaster(false);
  platform::RunLoop::main().setMouseButtonDown(false);
  platform::RunLoop::main().runUntilIdle();
  // The step is looked for in the first canvas's own undo manager. The palette must close the run
  // against the view it was made for and not against whichever is active when the button goes up.
  EXPECT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(undo().undoActionName(), "Change Gradient Fill");
  canvas->setIsMaster(true);
}

TEST_F(GradientPaletteTest, RadialDisablesTheAngleControls)
{
  platform::gui::SegmentedControl& type = *palette->gradientTypeSegmentedControl();
  // Segment 1 is radial. The handler is called directly, with the control as its sender, once the
  // selection is in place.
  type.setSelectedSegment(1);
  palette->handleGradientTypeSegmentedControl(&type);
  EXPECT_TRUE(gradient().isRadial());
  EXPECT_FALSE(palette->gradientAngleSlider()->isEnabled());
  EXPECT_EQ(undo().undoActionName(), "Change Gradient Fill");
  // Undo has to restore the controls along with the gradient: the slider is enabled again as soon
  // as the type is back to axial.
  undo().undo();
  EXPECT_FALSE(gradient().isRadial());
  EXPECT_TRUE(palette->gradientAngleSlider()->isEnabled());
}

TEST_F(GradientPaletteTest, TheActiveWellFollowsActivationDropsAndClosing)
{
  PVAllowsGradientColorWell& a = addWell(20, blackToWhite());
  auto red = blackToWhite();
  red->setStartColor(Color::calibratedRGB(1, 0, 0));
  PVAllowsGradientColorWell& b = addWell(100, red);
  // There is one active well at a time, so activating the second deactivates the first, and the
  // palette loads the second one's red gradient.
  a.activateForGradient();
  b.activateForGradient();
  EXPECT_FALSE(a.isActiveForGradient());
  EXPECT_EQ(palette->activeWell(), &b);
  EXPECT_EQ(gradient().startColor().components()[0], 1);
  // Since the palette works on a copy, an edit reaches the well only when the palette hands it
  // over.
  EXPECT_NE(palette->currentGradient().get(), b.gradientFill().get()) << "the palette edits a copy";

  // A new gradient in the active well (a drop) reloads the palette.
  auto blue = blackToWhite();
  blue->setStartColor(Color::calibratedRGB(0, 0, 1));
  b.setGradientFill(blue);
  EXPECT_EQ(gradient().startColor().components()[2], 1);
  EXPECT_EQ(gradient().startColor().components()[0], 0);

  // Hiding the palette keeps its active well, so showing it again goes on with the same one.
  // Closing the panel ends the connection on both sides.
  palette->orderOut();
  EXPECT_EQ(palette->activeWell(), &b);
  palette->orderFront();
  palette->palettePanel()->close();
  EXPECT_EQ(palette->activeWell(), nullptr);
  EXPECT_FALSE(b.isActiveForGradient());
}

}  // namespace
}  // namespace pellmark::testing
