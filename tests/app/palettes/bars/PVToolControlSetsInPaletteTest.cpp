/*
 * Puts the real tool control palette on a fake canvas, shows one tool type after another, and
 * checks which option rows the panel lists, how they are stacked, what title they carry and
 * whether their texts fit. A case writes the stroke, closed or path tool state into the canvas
 * context, calls showOn, and reads the outcome back through listedRows, rowsStackedInListOrder and
 * titleShown. The rows are shared instances that pass from panel to panel, so what one panel does
 * to a row can show up in the next, and tests that open a row's details put them back. Expected
 * lists run from the bottom row up, so the title row comes last in each.
 */
#include "app/PaletteFakes.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/bars/PVToolControlPaletteContentView.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/framework/PVSeparatorControlsView.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "options/sets/PVToolControlSets.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/shapes/PVConstrainProportionsControlsView.h"
#include "options/views/shapes/PVConstrainProportionsSingleSegmentControlsView.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/paths/PVPathToolTypeControlsView.h"
#include "options/views/effects/PVShadowControlsView.h"
#include "options/views/effects/PVBlendModeControlsView.h"
#include "options/views/effects/PVOpacityControlsView.h"
#include "support/gui/TextFit.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace pellmark::testing;

namespace {

using Names = std::vector<std::string>;

// A panel of the effects and stroke rows that leaves their options as the
// last panel gave them.
class PlainRowsSet : public PVToolControlSet {
public:
  PlainRowsSet()
  {
    // Bottom first, like the other lists: effects lie lowest and the header on top. These are the
    // addresses of the shared rows that the registered panels use too, so the rows arrive here in
    // whatever state those panels left them.
    setToolControlsViews({&PVEffectsControlsView::sharedControlsView(), &PVNewStrokeControlsView::sharedControlsView(),
                          &PVHeaderLabelControlsView::sharedControlsView()});
  }
};

// Holds one palette and one fake canvas for each test. The context belongs to the canvas, so state
// set on it lasts through a whole test, across repeated showOn calls, until something sets it
// again.
class ToolControlSetsInPaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    // The sets are registered before the palette is built, so a lookup by class name can already
    // find them when the first tool is shown.
    registerToolControlSets();
    palette = std::make_unique<PVToolControlPalette>();
    // A fatal failure in SetUp keeps the test body from running, which is why the tests use
    // palettePanel() without checking it again.
    ASSERT_NE(palette->palettePanel(), nullptr);
  }
  void TearDown() override
  {
    // The palette goes before the base fixture takes down what it set up, the reverse of the order
    // in SetUp. A test may have reset it already; a second reset of an empty pointer does nothing.
    palette.reset();
    PaletteTest::TearDown();
  }

  // Shows the panel for a tool type. The canvas gets its type before it becomes active, and
  // setTool comes last, when the panel is already up. Context state that the panel should reflect
  // has to be set before this call.
  void showOn(std::int64_t type)
  {
    canvas.engine.type = type;
    canvas.becomeActive();
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    palette->setTool(static_cast<std::uint64_t>(type));
  }

  // The listed rows' class names, bottom first; and whether every row that
  // has a view lies in the panel's container, each above the one before.
  Names listedRows() const
  {
    // Stays empty when there is no current set, so a comparison with an expected list fails with a
    // readable message instead of a crash.
    Names names;
    if (PVToolControlSet* set = palette->currentToolControlSet())
      for (const PVToolControlsView* row : set->toolControlsViews())
        names.push_back(row->interfaceName());
    return names;
  }
  bool rowsStackedInListOrder() const
  {
    PVToolControlSet* set = palette->currentToolControlSet();
    if (!set)
      return false;
    // Starting below zero lets the bottom row lie at 0. The comparison is strict, so rows at 0, 40
    // and 40 fail at the third one, since 40 <= 40.
    double lastY = -1;
    for (const PVToolControlsView* row : set->toolControlsViews()) {
      const platform::gui::View* view = row->controlsView();
      // The one separator instance stands at several places in a list, so its view has no single
      // position to compare. A row that has no view is passed over as well.
      if (row == &PVSeparatorControlsView::sharedControlsView() || !view)
        continue;
      if (view->superview() != &set->controlSetView() || view->frame().minY() <= lastY)
        return false;
      lastY = view->frame().minY();
    }
    return true;
  }
  // Gives an empty string while the header has no label, which then differs from every expected
  // title.
  std::string titleShown() const
  {
    QLabel* label = PVHeaderLabelControlsView::sharedControlsView().headerLabelTextField();
    return label ? label->text().toStdString() : std::string();
  }
  // A null view counts as detached, so EXPECT_FALSE(attached(...)) also passes for a view that was
  // never made.
  static bool attached(const platform::gui::View* view) { return view && view->superview(); }

  // Declared before the palette, so the canvas would outlive it even without the explicit reset in
  // TearDown.
  FakeCanvas canvas;
  std::unique_ptr<PVToolControlPalette> palette;
};

// Short names that keep the lists below readable. They must stay above those lists: constants in
// one file are initialised from top to bottom, and the lists copy these strings.
const std::string R = "PVSeparatorControlsView";
const std::string X = "PVDisplayExampleControlsView";
const std::string T = "PVHeaderLabelControlsView";

// Works on a copy, so the named lists stay as they are. No separator has to go with the stroke
// row, because it shares its section with the colour row: in kBox, effects, separator, stroke,
// colours becomes effects, separator, colours.
Names withoutStroke(Names names)
{
  std::erase(names, "PVNewStrokeControlsView");
  return names;
}

// One panel to show: the tool type, the context state to apply first, and the rows and title
// expected afterwards. The name only labels failures.
struct PanelCase {
  const char* name;
  std::int64_t type;
  std::function<void(PVToolContext&)> state;
  Names rows;
  const char* title;
};

// Also opens the path, so a case that uses this starts from a known closed state whatever ran
// before it.
void stroked(PVToolContext& c)
{
  c.setIsStroked(true);
  c.setClosed(false);
}
// Leaves the closed flag as the case before set it. "freehand open unstroked" therefore relies on
// following "freehand open"; placed right after a closed case it would get the closed list.
void unstroked(PVToolContext& c)
{
  c.setIsStroked(false);
}
void closedStroked(PVToolContext& c)
{
  c.setIsStroked(true);
  c.setClosed(true);
}
void closedUnstroked(PVToolContext& c)
{
  c.setIsStroked(false);
  c.setClosed(true);
}
// Combines a stroke state with the path tool last chosen. Both arguments are captured by value, so
// the returned function can be kept in the static table after this call has ended.
std::function<void(PVToolContext&)> lastPathTool(std::uint64_t type, void (*more)(PVToolContext&) = stroked)
{
  return [type, more](PVToolContext& c) {
    more(c);
    c.setLastPathToolType(type);
  };
}

const Names kBox = {"PVCenterCornerControlsView", "PVConstrainProportionsControlsView", R,
                    "PVRoundRectCornerControlsView", R, "PVEffectsControlsView", R, "PVNewStrokeControlsView",
                    "PVSFColorWellsAndButtonsControlsView", R, X, R, T};
const Names kOval = {"PVCenterCornerControlsView", "PVConstrainProportionsControlsView", R, "PVEffectsControlsView", R,
                     "PVNewStrokeControlsView", "PVSFColorWellsAndButtonsControlsView", R, X, R, T};
const Names kPolygon = {"PVCenterCornerControlsView", "PVConstrainProportionsSingleSegmentControlsView", R,
                        "PVEffectsControlsView", R, "PVNewStrokeControlsView", "PVSFColorWellsAndButtonsControlsView",
                        R, "PVPolygonStarControlsView", R, X, R, T};
const Names kFreehandClosed = {"PVEffectsControlsView", R, "PVSmoothingControlsView", R, "PVNewStrokeControlsView",
                               "PVSFColorWellsAndButtonsControlsView", R, "PVOpenClosedControlsView", R, X, R, T};
// Differs from kFreehandClosed in one row: an open path has PVStrokeOnlyColorControlsView where a
// closed one has PVSFColorWellsAndButtonsControlsView. The stroke row stays even when the path is
// unstroked, so both open cases expect this same list.
const Names kFreehandOpen = {"PVEffectsControlsView", R, "PVSmoothingControlsView", R, "PVNewStrokeControlsView",
                             "PVStrokeOnlyColorControlsView", R, "PVOpenClosedControlsView", R, X, R, T};
const Names kPenClosed = {"PVEffectsControlsView", R, "PVKeepJoinAngleOnEditControlsView", "PVEqualWingsControlsView",
                          "PVSmoothJoinControlsView", R, "PVNewStrokeControlsView",
                          "PVSFColorWellsAndButtonsControlsView", R, "PVOpenClosedControlsView",
                          "PVBezierSegmentTypeControlsView", R, X, R, "PVPathToolTypeControlsView", R, T};
// The same swap of the colour row as for freehand; the other rows match kPenClosed.
const Names kPenOpen = {"PVEffectsControlsView", R, "PVKeepJoinAngleOnEditControlsView", "PVEqualWingsControlsView",
                        "PVSmoothJoinControlsView", R, "PVNewStrokeControlsView", "PVStrokeOnlyColorControlsView", R,
                        "PVOpenClosedControlsView", "PVBezierSegmentTypeControlsView", R, X, R,
                        "PVPathToolTypeControlsView", R, T};
// Shared by the path tools that have no options of their own: cut, add, delete and corner show
// just the chooser under the title.
const Names kChooser = {"PVPathToolTypeControlsView", R, T};

// The table is built at the first call, and so after the lists it copies. Its order matters,
// because the test runs all entries on one context and unstroked does not set the closed flag.
const std::vector<PanelCase>& panelCases()
{
  static const std::vector<PanelCase> cases = {
      {"box stroked", 2, stroked, kBox, "Draw Box"},
      {"box unstroked", 2, unstroked, withoutStroke(kBox), "Draw Box"},
      {"oval stroked", 4, stroked, kOval, "Draw Oval"},
      {"oval unstroked", 4, unstroked, withoutStroke(kOval), "Draw Oval"},
      {"polygon stroked", 14, stroked, kPolygon, "Polygon or Star"},
      {"polygon unstroked", 14, unstroked, withoutStroke(kPolygon), "Polygon or Star"},
      {"line", 5, unstroked,
       {"PVEffectsControlsView", R, "PVNewStrokeControlsView", "PVStrokeOnlyColorControlsView", R, X, R, T},
       "Draw Line"},
      {"arc", 13, stroked,
       {"PVEffectsControlsView", R, "PVNewStrokeControlsView", "PVStrokeOnlyColorControlsView", R,
        "PVConstrainAngleControlsView", "PVAngleReadoutControlsView", R, X, R, T},
       "Draw Arc"},
      {"freehand closed stroked", 12, closedStroked, kFreehandClosed, "Draw Freehand"},
      {"freehand closed unstroked", 12, closedUnstroked, withoutStroke(kFreehandClosed), "Draw Freehand"},
      {"freehand open", 12, stroked, kFreehandOpen, "Draw Freehand"},
      {"freehand open unstroked", 12, unstroked, kFreehandOpen, "Draw Freehand"},
      {"pen closed stroked", 31, lastPathTool(31, closedStroked), kPenClosed, "Path Tools"},
      {"pen closed unstroked", 31, lastPathTool(31, closedUnstroked), withoutStroke(kPenClosed), "Path Tools"},
      {"pen open", 31, lastPathTool(31), kPenOpen, "Path Tools"},
      {"edit control points", 29, lastPathTool(29),
       {"PVKeepJoinAngleOnEditControlsView", R, "PVPathToolTypeControlsView", R, T}, "Path Tools"},
      {"cut path", 28, lastPathTool(28), kChooser, "Path Tools"},
      {"add control point", 30, lastPathTool(30), kChooser, "Path Tools"},
      {"delete control point", 32, lastPathTool(32), kChooser, "Path Tools"},
      {"corner", 33, lastPathTool(33), kChooser, "Path Tools"},
      // The path panel follows the path tool last chosen, whatever the type.
      {"pen panel on the corner tool's type", 33, lastPathTool(31), kPenOpen, "Path Tools"},
      {"line multi-copy", 18, stroked, {"PVNumCopiesControlsView", R, T}, "Line Multi-Copy"},
      {"circle multi-copy", 19, stroked,
       {"PVDrawCWCCWControlsView", "PVRotateObjectsControlsView", "PVNumCopiesControlsView", R, T},
       "Circle Multi-Copy"},
      {"fan multi-copy", 20, stroked,
       {"PVConstrainAngleControlsView", "PVAngleReadoutControlsView", R, "PVRotateObjectsControlsView",
        "PVNumCopiesControlsView", R, T},
       "Fan Multi-Copy"},
      {"path multi-copy", 23, stroked, {"PVPathDistributeControlsView", R, T}, "Path Multi-Copy"},
      {"move/scale/rotate", 8, stroked,
       {"PVScaleLineWidthControlsView", "PVCenterCornerControlsView", "PVConstrainProportionsSingleSegmentControlsView",
        R, "PVConstrainAngleControlsView", "PVAngleReadoutControlsView", R, T},
       "Move/Scale/Rotate"},
      {"shear", 22, stroked,
       {"PVConstrainAngleControlsView", "PVAngleReadoutControlsView", R, "PVHVOrientationControlsView", R, T},
       "Shear Objects"},
      {"measure angle", 17, stroked, {"PVAngleReadoutControlsView", R, T}, "Measure Angle"},
      {"measure distance", 16, stroked, {"PVDistanceReadoutControlsView", R, T}, "Measure Distance"},
      {"box zoom", 3, stroked, {"PVZoomReadoutControlsView", R, T}, "Box Zoom"},
      {"scroll", 1, stroked, {"PVViewLowerLeftReadoutControlsView", R, T}, "Scroll"},
      {"eyedropper", 15, stroked, {"PVEyedropperPickControlsView", R, T}, "Eyedropper"},
      {"gradient", 34, stroked,
       {"PVGradientColorWellsControlsView", R, "PVGradientTypeControlsView", R, T}, "Edit Gradient Fill"},
      {"pick/move", 10, stroked, {"PVObjectAttributesControlsView", R, T}, "Pick / Move"},
      {"duplicate", 6, stroked, {T}, "Duplicate Objects"},
      {"net pick", 7, stroked, {T}, "Net Pick"},
  };
  return cases;
}

}  // namespace

TEST_F(ToolControlSetsInPaletteTest, EveryPanelStacksItsListBottomFirstUnderItsTitle)
{
  for (const PanelCase& c : panelCases()) {
    SCOPED_TRACE(c.name);
    // The state goes in before the panel is shown, so the layout made by showOn already sees it.
    c.state(*canvas.context);
    showOn(c.type);
    // Ends the whole test, not just this case, as the checks below have nothing to look at without
    // a set.
    ASSERT_NE(palette->currentToolControlSet(), nullptr);
    EXPECT_EQ(listedRows(), c.rows);
    EXPECT_TRUE(rowsStackedInListOrder());
    // Each separator in the list needs a view of its own from the one shared row. kBox has five,
    // so five must be in use; a higher number would mean that the panel before did not give its
    // views back.
    EXPECT_EQ(PVSeparatorControlsView::sharedControlsView().numInUse(), std::count(c.rows.begin(), c.rows.end(), R));
    EXPECT_EQ(titleShown(), c.title);
  }
}

// Every text of every panel fits its control, at the default font and, run
// again with QT_SCALE_FACTOR=1.5, at one and a half times the size.
TEST_F(ToolControlSetsInPaletteTest, EveryPanelsTextsFitTheirControls)
{
  // Neither state closes the path, so the path panels are measured with their open rows.
  std::vector<std::function<void(PVToolContext&)>> states = {stroked, unstroked};
  // Walks the palette's own table rather than panelCases(), so a tool type added there is measured
  // here without a change to this test.
  for (const auto& [type, className] : PVToolControlPalette::toolControlSets()) {
    for (const auto& state : states) {
      SCOPED_TRACE(className);
      state(*canvas.context);
      showOn(static_cast<std::int64_t>(type));
      QWidget* surface = palette->palettePanel()->surface();
      for (const QWidget* w : surface->findChildren<QWidget*>()) {
        // Rows hidden for this state and widgets without width have no room for text and would
        // give false failures.
        if (w->isVisibleTo(surface) && w->width() > 0) {
          // Comparing with an empty string makes a failure print the text that was cut off.
          EXPECT_EQ(clippedText(*w), "");
        }
      }
    }
  }
}

TEST_F(ToolControlSetsInPaletteTest, EachToolTypeFindsItsRegisteredSet)
{
  // Every tool type has its set now.
  const std::vector<std::uint64_t> unbuilt = {};
  for (const auto& [type, className] : PVToolControlPalette::toolControlSets()) {
    SCOPED_TRACE(className);
    // The check works both ways: a type listed in unbuilt must have no set, and one that is not
    // listed must have one. With the list empty, a set is expected for each type.
    const bool expected = std::find(unbuilt.begin(), unbuilt.end(), type) == unbuilt.end();
    EXPECT_EQ(PVToolControlSetRegistry::sharedControlSetNamed(className) != nullptr, expected);
  }
}

TEST_F(ToolControlSetsInPaletteTest, SetsLabelTheSharedSegmentedRowsForTheirPanel)
{
  auto& centerCorner = PVCenterCornerControlsView::sharedControlsView();
  auto& proportions = PVConstrainProportionsControlsView::sharedControlsView();
  auto& single = PVConstrainProportionsSingleSegmentControlsView::sharedControlsView();
  struct Case {
    std::int64_t type;
    PVSegmentedOptionControlsView* row;
    Names labels;
    std::string toolTip;
    std::string centerCornerLabel;
  };
  // Types 2 and 4 share one row, 14 and 8 another, so each panel has to replace the labels of the
  // one before: after "Rect" and "Square", type 4 must show "Oval" and "Circle". Type 8 comes last
  // and must also change the centre label.
  for (const Case& c :
       {Case{2, &proportions, {"Rect", "Square"}, "Choose whether to draw square or rectangle.", "Draw From Center"},
        Case{4, &proportions, {"Oval", "Circle"}, "Choose whether to draw circle or oval.", "Draw From Center"},
        Case{14, &single, {"Equal W & H"}, "Constrain figure to have equal width and height.", "Draw From Center"},
        Case{8, &single, {"Preserve Shape"}, "Preserve shape when scaling selection.", "Scale From Center"}}) {
    SCOPED_TRACE(c.type);
    showOn(c.type);
    ASSERT_NE(c.row->segmentedControl(), nullptr);
    // Only the segments named in the case are compared; further ones would go unnoticed.
    for (std::size_t i = 0; i < c.labels.size(); ++i)
      EXPECT_EQ(c.row->segmentedControl()->label(static_cast<int>(i)), c.labels[i]);
    // The qualified call reads the tooltip of the widget as a whole, whatever the control's own
    // class declares under that name.
    EXPECT_EQ(c.row->segmentedControl()->QWidget::toolTip().toStdString(), c.toolTip);
    ASSERT_NE(centerCorner.segmentedControl(), nullptr);
    EXPECT_EQ(centerCorner.segmentedControl()->label(0), c.centerCornerLabel);
  }
}

TEST_F(ToolControlSetsInPaletteTest, StrokeAndClosedChangesChangeThePanelAtTheNextLayout)
{
  auto& stroke = PVNewStrokeControlsView::sharedControlsView();
  // A missing name gives the length of the list, which is greater than any real index. That is why
  // the full list is compared before the indexes are.
  const auto rowIndex = [this](const std::string& name) {
    const Names rows = listedRows();
    return std::find(rows.begin(), rows.end(), name) - rows.begin();
  };
  stroked(*canvas.context);
  showOn(2);
  // No showOn or layoutPalette follows: changing the flag has to be enough for the list to lose
  // the row and for its view to leave the panel.
  canvas.context->setIsStroked(false);
  EXPECT_EQ(listedRows(), withoutStroke(kBox));
  EXPECT_FALSE(attached(stroke.controlsView()));
  canvas.context->setIsStroked(true);
  EXPECT_EQ(listedRows(), kBox);
  // In kBox the stroke row has index 7 and effects index 5; the frames must agree, with the larger
  // y higher up.
  EXPECT_GT(rowIndex("PVNewStrokeControlsView"), rowIndex("PVEffectsControlsView"));
  EXPECT_GT(stroke.controlsView()->frame().minY(),
            PVEffectsControlsView::sharedControlsView().controlsView()->frame().minY());

  // With the details open, closing a freehand path hides cap and arrows.
  const bool detailsWereShown = stroke.showDetails();
  // A click toggles the details, so it is sent only when the state differs from the one wanted.
  // The button is enabled first because Qt ignores clicks on a disabled one.
  const auto setDetails = [&](bool open) {
    if (stroke.showDetails() != open && stroke.showDetailsButton()) {
      stroke.showDetailsButton()->setEnabled(true);
      QTest::mouseClick(stroke.showDetailsButton(), Qt::LeftButton);
    }
  };
  // The context is stroked and still open from the start of the test, so the open list is due.
  showOn(12);
  setDetails(true);
  EXPECT_EQ(listedRows(), kFreehandOpen);
  EXPECT_TRUE(attached(stroke.lineCapControlsView()));
  EXPECT_TRUE(attached(stroke.arrowsControlsView()));
  canvas.context->setClosed(true);
  EXPECT_EQ(listedRows(), kFreehandClosed);
  EXPECT_FALSE(attached(stroke.lineCapControlsView()));
  EXPECT_FALSE(attached(stroke.arrowsControlsView()));
  canvas.context->setClosed(false);
  EXPECT_EQ(listedRows(), kFreehandOpen);
  EXPECT_TRUE(attached(stroke.arrowsControlsView()));
  // The stroke row is shared, so details left open would carry over into later tests.
  setDetails(detailsWereShown);
}

TEST_F(ToolControlSetsInPaletteTest, AfterTheEyedropperAPanelThatLeavesTheRowsAloneShowsThemWhole)
{
  // Lives on the stack while the registry and the palette can both refer to it, so both must let
  // go of it before the test returns.
  PlainRowsSet plain;
  PVToolControlSetRegistry::registerControlSet("PVTextToolControlSet", [&plain]() -> PVToolControlSet& { return plain; });
  auto& stroke = PVNewStrokeControlsView::sharedControlsView();
  auto& effects = PVEffectsControlsView::sharedControlsView();
  // The oval panel hides the stroke rows first.
  showOn(4);
  showOn(15);
  // Type 4 lists stroke and effects, type 15 lists neither, and this one brings them back through
  // plain, which sets no options. The parts checked below are attached only if no limit from an
  // earlier panel still holds.
  showOn(21);
  const bool detailsWereShown = stroke.showDetails();
  const bool effectsWereShown = effects.controlsVisible();
  // The caller passes the current state, read anew at each call, so the same helper opens the rows
  // and later puts them back.
  const auto open = [](QAbstractButton* button, bool shown, bool wanted) {
    if (button && shown != wanted) {
      button->setEnabled(true);
      QTest::mouseClick(button, Qt::LeftButton);
    }
  };
  open(stroke.showDetailsButton(), stroke.showDetails(), true);
  open(effects.showControlsButton(), effects.controlsVisible(), true);
  EXPECT_TRUE(attached(stroke.lineCapControlsView()));
  EXPECT_TRUE(attached(stroke.lineJoinControlsView()));
  EXPECT_TRUE(attached(stroke.arrowsControlsView()));
  EXPECT_TRUE(attached(effects.softEdgesView()));
  EXPECT_TRUE(attached(effects.shadowControlsView().controlsView()));
  EXPECT_TRUE(attached(effects.blendModeControlsView().controlsView()));
  open(stroke.showDetailsButton(), stroke.showDetails(), detailsWereShown);
  open(effects.showControlsButton(), effects.controlsVisible(), effectsWereShown);
  // The palette goes first, as plain may still be its current set; then an empty function replaces
  // the factory that refers to plain. The checks above are not fatal, so a failed one does not
  // skip this.
  palette.reset();
  PVToolControlSetRegistry::registerControlSet("PVTextToolControlSet", {});
}

TEST_F(ToolControlSetsInPaletteTest, ThePathChooserPicksTheListOfTheNextLayout)
{
  stroked(*canvas.context);
  canvas.context->setLastPathToolType(31);
  showOn(31);
  ASSERT_EQ(listedRows(), kPenOpen);
  auto& chooser = PVPathToolTypeControlsView::sharedControlsView();
  ASSERT_NE(chooser.pathToolTypeMatrix(), nullptr);
  // Choosing the cell with tag 1401 must store 29 as the last path tool, the value the "edit
  // control points" case uses.
  QAbstractButton* edit = chooser.pathToolTypeMatrix()->cellWithTag(1401);
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(canvas.context->lastPathToolType(), 29u);
  // The tool type is still 31 here; only the last path tool has changed. The new list shows that
  // the layout goes by the context and not by the type.
  palette->layoutPalette();
  EXPECT_EQ(listedRows(), (Names{"PVKeepJoinAngleOnEditControlsView", R, "PVPathToolTypeControlsView", R, T}));
  canvas.context->setLastPathToolType(31);
}
