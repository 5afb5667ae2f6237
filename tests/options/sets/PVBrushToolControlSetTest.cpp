// The brush tools' panel: its rows by brush type, the widths in the user's
// unit with their bounds, the type pop-up's pick item, the width example's
// edges, the one-value rows' notices, the details block's rows by type and
// its edits, the brush colour well, and the end of apply-brush-to-path
// mode when the user leaves the brush tools.

#include "options/OptionsFixture.h"

#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/sets/PVBrushToolControlSet.h"
#include "options/views/effects/PVBlendModeControlsView.h"
#include "options/views/brushes/PVBrushColorControlsView.h"
#include "options/views/brushes/PVBrushDetailsControlsView.h"
#include "options/views/brushes/PVBrushExtrasControlsView.h"
#include "options/views/brushes/PVBrushShellServices.h"
#include "options/views/brushes/PVBrushParameterControlsViews.h"
#include "options/views/brushes/PVBrushTypeControlsView.h"
#include "options/views/brushes/PVBrushWidthControlsView.h"
#include "options/views/effects/PVOpacityControlsView.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/system/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <algorithm>

namespace pellmark::testing {
namespace {

// Replaces the field's text the way a user would and commits it with Return. The ASSERT ends only
// this helper when the field is null; the calling test runs on.
void typeIntoBrushField(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // Selecting everything first makes the typed text replace the old value and its unit, where it
  // would otherwise be added to it.
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// The user's unit for one case; the one before comes back at its end.
class UnitsForCase {
public:
  // The old value is read before set overwrites it, so cases can nest: the inner object puts back
  // the outer one's unit, and the outer one then restores the unit from before the test.
  explicit UnitsForCase(std::int64_t units) : saved_(defaults().integerForKey("Units")) { set(units); }
  ~UnitsForCase() { set(saved_); }

private:
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static void set(std::int64_t units)
  {
    defaults().setInteger("Units", units);
    // Writing the default is not enough for a panel already on screen; the notification is what
    // announces the new unit.
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  std::int64_t saved_;
};

// Fixture for the panel tests: a smooth brush, 5 to 25 points wide, current in the canvas's
// context. The control set and its rows are shared objects that outlive a test, so whatever a test
// leaves on them has to be undone in TearDown.
class BrushToolControlSetTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(25);
    brush->setMinBrushWidth(5);
    context().setCurrentBrush(brush);
  }
  // The shared panel lets go of the view and the context first, as both belong to the canvas of
  // this test and the panel lives on. The two modes are cleared while the context can still be
  // reached, before the base class tears down.
  void TearDown() override
  {
    set().detachFromSuperview();
    set().setToolContext(nullptr);
    context().setApplyBrushToPathMode(false);
    context().setBrushInspectorHasOnlyPaths(false);
    OptionsTest::TearDown();
  }

  static PVBrushToolControlSet& set() { return PVToolControlSet::sharedControlSet<PVBrushToolControlSet>(); }
  PVToolContext& context() { return *canvas.context; }
  // Detaches before attaching, so that a second call in one test puts the panel up anew for the
  // brush's present type instead of adding to what is there.
  void showPanel()
  {
    set().detachFromSuperview();
    attach(set(), &context());
    set().validate();
  }

  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
};

// Changes the type of one brush, puts the panel up again for each type, and looks for the shared
// row objects in the panel's list by address. Only membership is checked here, not the order of
// the rows.
TEST_F(BrushToolControlSetTest, ThePanelShowsTheRowsOfTheCurrentBrushsType)
{
  PVToolControlsView* width = &PVBrushWidthControlsView::sharedControlsView();
  PVToolControlsView* color = &PVBrushColorControlsView::sharedControlsView();
  PVToolControlsView* hairs = &PVNumHairsControlsView::sharedControlsView();
  PVToolControlsView* shades = &PVNumShadesControlsView::sharedControlsView();
  PVToolControlsView* type = &PVBrushTypeControlsView::sharedControlsView();
  PVToolControlsView* details = &PVBrushDetailsControlsView::sharedControlsView();
  // The two lists together name all six rows, so a row that wrongly stays from the type before is
  // caught as well as one that is missing.
  struct Case {
    std::int64_t brushType;
    std::vector<PVToolControlsView*> shown;
    std::vector<PVToolControlsView*> hidden;
  };
  const Case cases[] = {
      {PVBrush::kSmooth, {details, width, color, type}, {hairs, shades}},
      {PVBrush::kObject, {details, width, type}, {color, hairs, shades}},
      {PVBrush::kMultiHair, {details, width, color, hairs, type}, {shades}},
      {PVBrush::kShaded, {details, width, color, shades, type}, {hairs}},
      {7, {}, {details, width, color, hairs, shades, type}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brushType);
    brush->setBrushType(c.brushType);
    showPanel();
    const auto& list = set().toolControlsViews();
    for (PVToolControlsView* row : c.shown)
      EXPECT_NE(std::find(list.begin(), list.end(), row), list.end()) << row->interfaceName();
    for (PVToolControlsView* row : c.hidden)
      EXPECT_EQ(std::find(list.begin(), list.end(), row), list.end()) << row->interfaceName();
    EXPECT_EQ(list.empty(), c.brushType == 7) << "a type outside 1 to 4 shows an empty panel";
  }
  // The last case left the panel empty, so a known type is put back before the title is read.
  brush->setBrushType(PVBrush::kSmooth);
  showPanel();
  EXPECT_EQ(set().titleText(), "Brush");
}

// Typed text has to come out as a stored width in points, a shown text in the user's unit and the
// right number of notifications. The inner block ends the centimetre case before the point cases
// begin.
TEST_F(BrushToolControlSetTest, WidthsAreShownInTheUsersUnitAndKeptInBounds)
{
  PVBrushWidthControlsView& row = PVBrushWidthControlsView::sharedControlsView();
  {
    UnitsForCase centimetres(1);
    showPanel();
    // 25 points are 25 / 72 of an inch, and times 2.54 that is 0.8819 cm, shown with two decimals.
    EXPECT_EQ(row.brushMaxWidthTextField()->text().toStdString(), "0.88 cm");
    // The slider holds whole numbers, so its positions are steps of a fraction of the unit and are
    // divided back here. The limit of 3.81 cm is 1.5 inches, or 108 points.
    EXPECT_NEAR(row.brushMaxWidthSlider()->maximum() / PVBrushWidthControlsView::kSliderSteps, 3.81, 1e-9);
    EXPECT_DOUBLE_EQ(row.brushMaxWidthStepper()->singleStep(), 0.1);
  }
  UnitsForCase points(2);
  showPanel();
  struct Case {
    const char* name;
    double minimum, maximum;  // before, in points
    bool typedMinimum;
    QString typed;
    double storedMinimum, storedMaximum;
    bool posts;
  };
  // Only the edited width gives way to a bound; the other keeps its value. A minimum of 30 against
  // a maximum of 25 is stored as 25, and a maximum of 4 against a minimum of 12 as 12. Text that
  // is no number changes nothing and posts nothing. "nan" has its own case because Qt's number
  // parsing accepts it as a double.
  const Case cases[] = {
      {"a maximum below half a point", 0, 10, false, "0.2", 0, 0.5, true},
      {"a minimum above the maximum", 5, 25, true, "30", 25, 25, true},
      {"a maximum below the minimum", 12, 25, false, "4", 12, 12, true},
      {"a minimum below nothing", 5, 25, true, "-3", 0, 25, true},
      {"a minimum that is no number", 5, 25, true, "abc", 5, 25, false},
      {"a maximum that is no number", 5, 25, false, "nan", 5, 25, false},
  };
  NotificationCount changes(PVBrushUISettingsChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setMaxBrushWidth(c.maximum);
    context().setMinBrushWidth(c.minimum);
    set().validate();
    // Taken after the setters and the validation, so that only notifications caused by the typing
    // are counted.
    const int before = changes.count;
    typeIntoBrushField(c.typedMinimum ? row.brushMinWidthTextField() : row.brushMaxWidthTextField(), c.typed);
    EXPECT_DOUBLE_EQ(context().minBrushWidth(), c.storedMinimum);
    EXPECT_DOUBLE_EQ(context().maxBrushWidth(), c.storedMaximum);
    const QLineEdit* shown = c.typedMinimum ? row.brushMinWidthTextField() : row.brushMaxWidthTextField();
    const double stored = c.typedMinimum ? c.storedMinimum : c.storedMaximum;
    // The field must be rewritten after every edit, not just after accepted ones: "0.2" becomes
    // "0.5 pt", and "abc" goes back to "5 pt".
    EXPECT_EQ(shown->text(), QString::number(stored) + " pt") << "the row shows what is stored";
    EXPECT_EQ(changes.count - before, c.posts ? 1 : 0);
  }

  // This object nests inside the one for points. On leaving, it is destroyed first and sets 2
  // again, and then the outer one restores the unit from before the test.
  UnitsForCase unknown(7);
  context().setMaxBrushWidth(25);
  showPanel();
  EXPECT_EQ(row.brushMaxWidthTextField()->text().toStdString(), "25 pt") << "points, as the factor is 1";
}

// Draws the width example in a colour that is easy to pick out and measures it along its lowest
// and highest pixel rows.
TEST_F(BrushToolControlSetTest, TheExamplesEdgesAreTheWidthsInScreenPixels)
{
  UnitsForCase points(2);
  brush->setBrushColor(platform::Color::calibratedRGB(1, 0, 0));
  context().setMaxBrushWidth(36);   // 50 pixels at 100 dots an inch
  context().setMinBrushWidth(7.2);  // 10 pixels
  showPanel();
  PVBrushWidthExampleView* example = PVBrushWidthControlsView::sharedControlsView().brushWidthExampleView();
  ASSERT_NE(example, nullptr);
  // The pixel counts below hold only at this resolution, so a different one stops the test here
  // instead of giving puzzling widths.
  ASSERT_DOUBLE_EQ(PVSettingsHub::shared().screenDPI(), 100);
  const platform::Rect r = example->bounds();
  // Counts the red pixels of one row, sampling at pixel centres, hence the half added to the left
  // edge. The test on blue is needed because a white pixel would pass the one on red.
  auto redAcross = [&](double y) {
    int count = 0;
    for (double x = r.minX() + 0.5; x < r.maxX(); x += 1)
      count += pixelAt(*example, {x, y}).red() > 200 && pixelAt(*example, {x, y}).blue() < 100;
    return count;
  };
  // One pixel of tolerance leaves room for slanted or smoothed edges, since the row is sampled
  // half a pixel inside the example.
  EXPECT_NEAR(redAcross(r.minY() + 0.5), 10, 1) << "the bottom edge is the minimum";
  EXPECT_NEAR(redAcross(r.maxY() - 0.5), 50, 1) << "the top edge is the maximum";
}

// Follows the pick item through its life: shown while apply mode is on and only paths are
// selected, without effect when chosen itself, and removed once a real brush type is chosen.
TEST_F(BrushToolControlSetTest, ThePickItemShowsWhileOnlyPathsAreSelectedAndGoesWithARealChoice)
{
  PVBrushTypeControlsView& row = PVBrushTypeControlsView::sharedControlsView();
  // Both flags are set before the panel goes up, so the pop-up is filled with the pick item from
  // the start: four brush types and the item make five entries.
  context().setApplyBrushToPathMode(true);
  context().setBrushInspectorHasOnlyPaths(true);
  canvas.engine.type = 9;
  showPanel();
  QComboBox* popUp = row.brushTypePopUp();
  ASSERT_NE(popUp, nullptr);
  ASSERT_EQ(popUp->count(), 5);
  EXPECT_EQ(popUp->currentText().toStdString(), "Pick a brush to apply to the paths.");
  auto* menu = dynamic_cast<platform::gui::ComboBoxControl*>(platform::gui::Control::attach(popUp));
  EXPECT_EQ(menu->selectedTag(), PVBrushTypeControlsView::kPickABrushTag);

  NotificationCount changes(PVBrushUISettingsChanged);
  // The handler runs with the pick item still selected. Neither the tool nor the flag may change,
  // since no brush has been named yet.
  row.handleBrushTypePopUp(menu);
  EXPECT_EQ(canvas.engine.type, 9) << "choosing the pick item does nothing";
  EXPECT_TRUE(context().brushInspectorHasOnlyPaths());

  auto multiHair = std::make_shared<PVBrush>();
  multiHair->setBrushType(PVBrush::kMultiHair);
  // Makes the multi-hair brush current and then the smooth one again. Choosing the multi-hair type
  // must later bring back this very brush, which the pointer comparison below checks, and not a
  // new one of the same type.
  context().setCurrentBrush(multiHair);
  context().setCurrentBrush(brush);
  // Setting the index in code does not emit QComboBox's activated signal, so the handler is called
  // by hand on the next line.
  popUp->setCurrentIndex(2);
  row.handleBrushTypePopUp(menu);
  EXPECT_EQ(canvas.engine.type, 25);
  EXPECT_EQ(context().currentBrush(), multiHair);
  EXPECT_FALSE(context().brushInspectorHasOnlyPaths());
  EXPECT_EQ(popUp->count(), 4) << "the pick item is gone";
  // At least one notification must come; how many a change of brush, tool and flag causes is left
  // open.
  EXPECT_GE(changes.count, 1);
}

// Checks the order of the two notifications as well as the stored value. One observer appends to
// the same list for each, so the comparison fails when they are swapped, missing or doubled.
TEST_F(BrushToolControlSetTest, AOneValueEditAsksForValidationThenTellsTheCanvas)
{
  brush->setBrushType(PVBrush::kMultiHair);
  showPanel();
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto validation =
      center.addObserver(kPVToolUINeedsValidation, nullptr, [&](const auto&) { posted.push_back("validate"); });
  auto settings = center.addObserver(PVBrushUISettingsChanged, nullptr, [&](const platform::Notification& n) {
    // The sender is compared as a PVActiveCanvas because that base may lie at another address than
    // the canvas object itself, and pointers are all a notification has to compare.
    posted.push_back(n.object == static_cast<const PVActiveCanvas*>(&canvas) ? "settings" : "settings of another");
  });
  typeIntoBrushField(PVNumHairsControlsView::sharedControlsView().countTextField(), "12");
  EXPECT_EQ(brush->numHairs(), 12);
  EXPECT_EQ(posted, (std::vector<std::string>{"validate", "settings"}));
}

// Tells the set which tool type comes next. Types 9 and 24 to 26 keep apply mode on, while 10 and
// 31 end it.
TEST_F(BrushToolControlSetTest, LeavingTheBrushToolsEndsApplyBrushToPathMode)
{
  showPanel();
  struct Case {
    std::int64_t next;
    bool modeStays;
  };
  for (const Case c :
       {Case{24, true}, Case{25, true}, Case{26, true}, Case{9, true}, Case{10, false}, Case{31, false}}) {
    SCOPED_TRACE(c.next);
    // Set again for each case, as a case that ends the mode would leave it off and the next one
    // would then prove nothing.
    context().setApplyBrushToPathMode(true);
    set().endToolSetWithNextToolType(c.next);
    EXPECT_EQ(context().applyBrushToPathMode(), c.modeStays);
  }
}

// Adds the folding of the details block to the panel fixture. The open or folded state sits in a
// shared row and would carry over into the next test.
class BrushDetailsTest : public BrushToolControlSetTest {
protected:
  void TearDown() override
  {
    // Folded while the panel and its context are still in place; the base class detaches both
    // afterwards.
    discloseDetails(false);
    BrushToolControlSetTest::TearDown();
  }
  // Clicks the details block's disclosure button into `on`.
  void discloseDetails(bool on)
  {
    PVBrushDetailsControlsView& row = PVBrushDetailsControlsView::sharedControlsView();
    // Does nothing when there is no button or the block is already in the wanted state, so
    // TearDown can call this however the test ended.
    if (!row.showSlidersButton() || row.slidersVisible() == on)
      return;
    // Checking the button in code emits no click, so its handler is called directly with the
    // control wrapped around it.
    row.showSlidersButton()->setChecked(on);
    row.handleShowSlidersButton(platform::gui::Control::attach(row.showSlidersButton()));
  }
  // Tells only that the row has a superview, not which one. Rows that the panel does not use are
  // expected to have none.
  static bool onPanel(const platform::gui::View* row) { return row && row->superview() != nullptr; }
};

// Discloses the block once, then changes the brush type and checks which rows appear and in what
// order. At the end the panel is detached, and the rows it borrowed must be released and unmarked.
TEST_F(BrushDetailsTest, TheDisclosedBlockShowsTheRowsOfTheBrushsTypeBetweenBlendModeAndItsButton)
{
  PVBrushDetailsControlsView& details = PVBrushDetailsControlsView::sharedControlsView();
  PVBlendModeControlsView& blend = PVBlendModeControlsView::sharedControlsView();
  PVOpacityControlsView& opacity = PVOpacityControlsView::sharedControlsView();
  platform::gui::View* spacing = PVMotifSpacingControlsView::sharedControlsView().controlsView();
  platform::gui::View* align = PVAlignToPathControlsView::sharedControlsView().controlsView();
  platform::gui::View* smoothing = PVSmoothingSliderControlsView::sharedControlsView().controlsView();
  ASSERT_TRUE(details.positionAndWidthView() && details.angleView() && spacing && align && smoothing);

  showPanel();
  EXPECT_TRUE(onPanel(details.controlsView()));
  EXPECT_FALSE(onPanel(details.positionAndWidthView())) << "folded until disclosed";
  // Blend mode and opacity are marked as brush rows only while the disclosed block holds them, so
  // a folded block leaves them unmarked.
  EXPECT_FALSE(blend.usedForBrushes());

  discloseDetails(true);
  struct Case {
    std::int64_t type;
    std::vector<platform::gui::View*> rows;  // bottom first
    std::vector<platform::gui::View*> hidden;
  };
  const Case cases[] = {
      {PVBrush::kSmooth,
       {blend.controlsView(), opacity.controlsView(), smoothing, details.positionAndWidthView(), details.controlsView()},
       {spacing, align, details.angleView()}},
      {PVBrush::kObject,
       {blend.controlsView(), opacity.controlsView(), spacing, align, details.angleView(), details.positionAndWidthView(),
        details.controlsView()},
       {smoothing}},
      {PVBrush::kShaded,
       {blend.controlsView(), opacity.controlsView(), smoothing, details.positionAndWidthView(), details.controlsView()},
       {spacing, align, details.angleView()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    brush->setBrushType(c.type);
    showPanel();
    // Lower than any row can lie, so the first row passes the comparison.
    double below = -1e9;
    for (platform::gui::View* row : c.rows) {
      ASSERT_TRUE(onPanel(row)) << row->objectName().toStdString();
      // Positions are compared in window coordinates, as the rows need not share a superview. Each
      // row has to start strictly above the one before it, so two rows at the same height fail
      // too.
      EXPECT_GT(row->convertPointToView({0, 0}, nullptr).y, below) << "stacked bottom up";
      below = row->convertPointToView({0, 0}, nullptr).y;
    }
    for (platform::gui::View* row : c.hidden)
      EXPECT_FALSE(onPanel(row));
    EXPECT_TRUE(blend.usedForBrushes());
    EXPECT_TRUE(opacity.usedForBrushes());
  }

  set().detachFromSuperview();
  // These two rows are shared with other tools' panels. A mark left behind after detaching would
  // make them act for the brush there.
  EXPECT_FALSE(blend.usedForBrushes()) << "the drawing tools' panels show the rows unmarked";
  EXPECT_FALSE(opacity.usedForBrushes());
  EXPECT_FALSE(onPanel(details.positionAndWidthView()));
  EXPECT_FALSE(onPanel(spacing));
}

// Edits one object brush through each control in turn and expects one change notification from the
// canvas and one request for validation per edit. It ends with refused text, a switch to another
// brush and a panel without a context.
TEST_F(BrushDetailsTest, EachDetailEditStoresItsValueInTheBrushAndTellsTheCanvas)
{
  PVBrushDetailsControlsView& details = PVBrushDetailsControlsView::sharedControlsView();
  PVMotifSpacingControlsView& spacing = PVMotifSpacingControlsView::sharedControlsView();
  PVAlignToPathControlsView& align = PVAlignToPathControlsView::sharedControlsView();
  PVSmoothingSliderControlsView& smoothing = PVSmoothingSliderControlsView::sharedControlsView();
  discloseDetails(true);
  brush->setBrushType(PVBrush::kObject);
  showPanel();

  struct Case {
    const char* name;
    std::function<void()> edit;
    std::function<double()> stored;
    double expected;
  };
  // The jitter and spacing sliders count in hundredths, so 40 is stored as 0.4 and 150 as 1.5.
  // Smoothness is stored as the percentage itself, 64 for 64, and typed fractions are cut, not
  // rounded: 37.8 gives 37. The smoothing row is not on the panel of an object brush, yet its
  // shared view still edits the current brush.
  const Case cases[] = {
      {"position jitter", [&] { details.positionJitterSlider()->setValue(40); }, [&] { return brush->positionJitter(); },
       0.4},
      {"width jitter", [&] { details.widthJitterSlider()->setValue(25); }, [&] { return brush->widthJitter(); }, 0.25},
      {"angle jitter", [&] { details.angleJitterSlider()->setValue(70); }, [&] { return brush->angleJitter(); }, 0.7},
      {"motif spacing", [&] { spacing.motifSpacingSlider()->setValue(150); }, [&] { return brush->motifSpacing(); },
       1.5},
      {"align to path off",
       [&] {
         // Selecting the segment in code does not store anything by itself, so the handler is
         // called by hand; a notification from both would break the count of one.
         align.alignToPathSegmentedControl()->setSelected(false, 0);
         align.handleAlignToPathSegmentedControl(align.alignToPathSegmentedControl());
       },
       [&] { return brush->alignToPath() ? 1.0 : 0.0; }, 0},
      {"smoothness typed, cut to a whole number",
       [&] { typeIntoBrushField(smoothing.smoothingPercentTextField(), "37.8"); },
       [&] { return brush->brushSmoothnessPercent(); }, 37},
      {"smoothness slid", [&] { smoothing.smoothingPercentSlider()->setValue(64); },
       [&] { return brush->brushSmoothnessPercent(); }, 64},
  };
  // Starts with alignment on, so that the case switching it off really changes the brush. The
  // counters are created after this.
  brush->setAlignToPath(true);
  NotificationCount changes(PVBrushUISettingsChanged);
  NotificationCount validations(kPVToolUINeedsValidation);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = changes.count;
    c.edit();
    EXPECT_DOUBLE_EQ(c.stored(), c.expected);
    // Exactly one. A slider emits its change signal only when the value really changes, so a value
    // for a new case must differ from the one its slider already shows.
    EXPECT_EQ(changes.count - before, 1);
    EXPECT_EQ(changes.object, static_cast<const PVActiveCanvas*>(&canvas));
  }
  // Counted over all cases together: seven edits, seven requests.
  EXPECT_EQ(validations.count, static_cast<int>(std::size(cases)));
  EXPECT_EQ(smoothing.smoothingPercentSlider()->value(), 64);
  EXPECT_EQ(smoothing.smoothingPercentTextField()->text(), "64") << "the field follows the slider";

  const int before = changes.count;
  // The refusal must leave the brush alone, bring the field back to 64 and post nothing.
  typeIntoBrushField(smoothing.smoothingPercentTextField(), "nan");
  EXPECT_DOUBLE_EQ(brush->brushSmoothnessPercent(), 64) << "text that is no number is refused";
  EXPECT_EQ(smoothing.smoothingPercentTextField()->text(), "64");
  EXPECT_EQ(changes.count, before);

  // Validation loads another brush's values.
  auto other = std::make_shared<PVBrush>();
  // Of the same type as the brush before, so that only the values differ. An angle jitter of 0.2
  // must load as 20 and a spacing of 0.8 as 80.
  other->setBrushType(PVBrush::kObject);
  other->setAngleJitter(0.2);
  other->setMotifSpacing(0.8);
  other->setAlignToPath(true);
  context().setCurrentBrush(other);
  set().validate();
  EXPECT_EQ(details.angleJitterSlider()->value(), 20);
  EXPECT_EQ(spacing.motifSpacingSlider()->value(), 80);
  EXPECT_TRUE(align.alignToPathSegmentedControl()->isSelected(0));

  set().detachFromSuperview();
  set().validate();
  EXPECT_FALSE(details.angleJitterSlider()->isEnabled()) << "nothing to edit without a context";
  EXPECT_FALSE(smoothing.smoothingPercentTextField()->isEnabled());
}

// One pick in the well has two results: the brush colour goes through the document's colour space,
// and the context's fill colour takes the pick itself. An RGB and a CMYK document are run side by
// side, since only the second shows the conversion.
TEST_F(BrushToolControlSetTest, TheBrushColourWellColoursTheBrushInTheDocumentsSpaceAndTheFillAsChosen)
{
  PVBrushColorControlsView& row = PVBrushColorControlsView::sharedControlsView();
  brush->setBrushColor(platform::Color::calibratedRGB(0, 1, 0));
  showPanel();
  platform::gui::ColorWell* well = row.brushColorWell();
  ASSERT_NE(well, nullptr);
  EXPECT_TRUE(well->isEnabled());
  ASSERT_TRUE(well->color());
  EXPECT_EQ(well->color()->components()[1], 1) << "the well shows the brush colour";

  // A minimal document whose only difference for this test is its colour space and model. It is a
  // local object and has to outlive the context created from it below.
  struct CMYKColorInfo : PVDocumentColorInfo {
    platform::ColorSpacePtr documentColorSpace() const override { return platform::ColorSpace::genericCMYK(); }
    std::int64_t documentColorModel() const override { return kCMYK; }
  } cmyk;
  std::shared_ptr<PVToolContext> cmykContext = PVToolContext::create(cmyk);
  // The new context is not the canvas's own. With the canvas as its owning view, notifications
  // caused through it carry the same sender as in the first case.
  cmykContext->setOwningView(&canvas);
  cmykContext->setCurrentBrush(brush);

  const platform::Color blue = platform::Color::calibratedRGB(0, 0, 1);
  struct Case {
    const char* name;
    PVToolContext* context;
    bool brushMatched;  // the brush colour went through the document's space
  };
  const Case cases[] = {{"an RGB document", &context(), false}, {"a CMYK document", cmykContext.get(), true}};
  NotificationCount changes(PVBrushUISettingsChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both contexts share this brush, so it goes back to green; otherwise the blue of the first
    // case could stand in for a result of the second.
    brush->setBrushColor(platform::Color::calibratedRGB(0, 1, 0));
    set().detachFromSuperview();
    attach(set(), c.context);
    set().validate();
    const int before = changes.count;
    well->takeColorFromPanel(blue);
    EXPECT_EQ(changes.count - before, 1);
    EXPECT_EQ(changes.object, static_cast<const PVActiveCanvas*>(&canvas));
    // The context keeps colours in its document's space itself.
    const std::shared_ptr<PVToolContext> probe = PVToolContext::create(c.context->document());
    // A second context on the same document takes the same blue and serves as the yardstick, so
    // the comparison holds whatever the context does to a fill colour when it stores it.
    probe->setFillColor(blue);
    EXPECT_TRUE(c.context->fillColor() == probe->fillColor()) << "the fill takes the colour as chosen";
    // Kept in a local variable because the span on the next line points into the colour and must
    // not outlive it.
    const platform::Color taken = brush->brushColor();
    const std::span<const double> brushColor = taken.components();
    // Blue that was left alone reads 0, 0, 1 within a thousandth. The trip through CMYK has to
    // move at least one of these three components further than that.
    const bool same = std::abs(brushColor[0]) < 1e-3 && std::abs(brushColor[1]) < 1e-3 &&
                      std::abs(brushColor[2] - 1) < 1e-3;
    EXPECT_EQ(!same, c.brushMatched) << brushColor[0] << " " << brushColor[1] << " " << brushColor[2];
  }

  set().detachFromSuperview();
  set().validate();
  EXPECT_FALSE(well->isEnabled());
}

// The brush box as the panel sees it: one slot, or none when full.
class FakeBrushBox : public PVBrushBox, public PVBrushBoxSlot {
public:
  // The box is its own single slot. The cast is needed because this const method has to hand out a
  // slot that can be written to.
  PVBrushBoxSlot* firstEmptyBrushSlot() const override { return full ? nullptr : const_cast<FakeBrushBox*>(this); }
  // Keeps the pointer it receives, so a test can tell a copy from the current brush by comparing
  // addresses.
  bool setNewBrush(std::shared_ptr<PVBrush> brush) override
  {
    parked = std::move(brush);
    return parked != nullptr;
  }
  bool full = false;
  std::shared_ptr<PVBrush> parked;
};

// Makes a brush stroke graphic with its own smooth brush. That brush's colour is never set, so a
// brush taken from the stroke that shows the fill's colour must have got it from the graphic.
std::shared_ptr<PVGraphic> smoothStroke(const platform::Color& fill)
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kSmooth);
  brush->setMaxBrushWidth(14);
  platform::BezierPath spine;
  spine.moveTo({0, 2});
  spine.lineTo({40, 2});
  return PVMultiPathBrushGraphic::make({platform::BezierPath::withRect({{0, 0}, {40, 5}})}, spine, std::nullopt, fill,
                                       0, 1, PVShadingRule::kConstant, brush, true);
}

// A closed, stroked square with no brush in it: something a brush can be applied to, but from
// which none can be taken.
std::shared_ptr<PVGraphic> plainPath()
{
  PVPathGraphic::Attributes attributes;
  attributes.path = platform::BezierPath::withRect({{0, 0}, {30, 30}});
  attributes.strokeColor = platform::Color::black();
  attributes.isClosed = true;
  return PVPathGraphic::make(attributes);
}

// Adds a brush box under the test's control and an answerer that records the texts of each dialog
// and accepts it. Without the answerer a modal alert would wait for a user.
class BrushExtrasTest : public BrushToolControlSetTest {
protected:
  void SetUp() override
  {
    BrushToolControlSetTest::SetUp();
    PVBrushBox::install(&box);
    platform::gui::DialogAnswerer::setHandler([this](QDialog& dialog, const std::vector<std::string>& texts) {
      alerts.push_back(texts);
      dialog.accept();
    });
  }
  // The handler captures this fixture and the box is one of its members, so both are taken out
  // before the fixture is destroyed.
  void TearDown() override
  {
    platform::gui::DialogAnswerer::setHandler({});
    PVBrushBox::install(nullptr);
    BrushToolControlSetTest::TearDown();
  }
  // Presses the apply segment and runs its handler, which reads the selection at that moment. The
  // selection therefore has to be in place before this is called.
  void turnApplyModeOn()
  {
    PVBrushExtrasControlsView& row = PVBrushExtrasControlsView::sharedControlsView();
    platform::gui::SegmentedControl* apply = row.applyBrushToPathModeSegmentedControl();
    ASSERT_NE(apply, nullptr);
    apply->setSelected(true, 0);
    row.handleApplyBrushToPathModeSegmentedControl(apply);
  }

  FakeBrushBox box;
  std::vector<std::vector<std::string>> alerts;
};

// Turns the mode on with four kinds of selection. A stroke lends its brush, even from inside a
// group; paths alone raise the only-paths flag; text alone brings the alert; an empty selection
// does none of these. The mode itself comes on in all four.
TEST_F(BrushExtrasTest, TurningApplyModeOnTakesTheBrushOfTheFirstStrokeSelected)
{
  const platform::Color green = platform::Color::calibratedRGB(0, 0.5, 0);
  struct Case {
    const char* name;
    std::function<std::vector<std::shared_ptr<PVGraphic>>()> selection;
    bool brushTaken;
    bool onlyPaths;
    bool alert;
  };
  const Case cases[] = {
      {"a grouped smooth stroke and a path",
       [&] {
         auto group = PVGroupGraphic::make();
         group->addGraphic(smoothStroke(green));
         return std::vector<std::shared_ptr<PVGraphic>>{group, plainPath()};
       },
       true, false, false},
      {"paths only",
       [] {
         return std::vector<std::shared_ptr<PVGraphic>>{plainPath(), plainPath()};
       },
       false, true, false},
      {"text only",
       [] {
         platform::TextAttributes attributes;
         attributes.font = platform::Font::systemFont(24);
         return std::vector<std::shared_ptr<PVGraphic>>{
             PVTextGroupGraphic::make(platform::AttributedString("I", attributes), {}, {0, 50}, {0, 50}, 0, {})};
       },
       false, false, true},
      {"nothing", [] { return std::vector<std::shared_ptr<PVGraphic>>{}; }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.selection.clearList();
    for (const auto& graphic : c.selection())
      canvas.select(graphic);
    // Reset only after the selection has been changed. From the second case on, the mode is still
    // on during that change, and the panel may already have taken a brush, switched the tool or
    // raised an alert in response.
    context().setApplyBrushToPathMode(false);
    context().setCurrentBrush(brush);
    canvas.engine.type = 26;
    alerts.clear();
    showPanel();

    turnApplyModeOn();

    EXPECT_TRUE(context().applyBrushToPathMode());
    // Compares pointers, so any brush other than the fixture's own counts as taken.
    EXPECT_EQ(context().currentBrush() != brush, c.brushTaken);
    if (c.brushTaken) {
      EXPECT_EQ(context().currentBrush()->brushType(), PVBrush::kSmooth);
      EXPECT_EQ(context().currentBrush()->brushColor().components()[1], green.components()[1]) << "the stroke's fill";
      // The tool moves from 26, set above, to 9, which is one of the types that keep apply mode
      // on.
      EXPECT_EQ(canvas.engine.type, 9);
    }
    EXPECT_EQ(context().brushInspectorHasOnlyPaths(), c.onlyPaths);
    // An ASSERT because the lines below index into the list, which may be empty.
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0][0], "Cannot apply brush.");
      EXPECT_EQ(alerts[0][1], "Brushes can be applied only to paths and existing brush strokes.");
    }
  }

  // While the mode is on the panel follows the selection.
  canvas.selection.clearList();
  // The last case left the mode on with nothing selected and the fixture's brush current.
  // Selecting a blue stroke must now take its brush without another press of the segment.
  canvas.select(smoothStroke(platform::Color::calibratedRGB(0, 0, 1)));
  EXPECT_EQ(context().currentBrush()->brushColor().components()[2], 1.0);
}

// Posts the undo manager's notifications by hand, with no real undo behind them, and checks
// whether the panel takes the selected stroke's brush again. It should do so only for its own
// canvas and only while the mode is on.
TEST_F(BrushExtrasTest, WhileApplyModeIsOnUndoAndRedoOfItsCanvasReReadTheSelection)
{
  canvas.select(smoothStroke(platform::Color::calibratedRGB(0, 0, 1)));
  showPanel();
  turnApplyModeOn();
  const std::shared_ptr<PVBrush> taken = context().currentBrush();
  // Makes sure that this selection does yield another brush; otherwise the cases expecting no
  // re-read would pass for the wrong reason.
  ASSERT_NE(taken, brush);

  // An undo manager that no canvas here uses. It tells a panel that checks the sender from one
  // that reacts to any undo.
  platform::UndoManager elsewhere;
  struct Case {
    const char* name;
    const char* notification;
    const platform::UndoManager* sender;
    bool modeOn;
    bool reRead;
  };
  const Case cases[] = {
      {"undo of its canvas", platform::UndoManagerDidUndoChange, &canvas.documentUndo, true, true},
      {"redo of its canvas", platform::UndoManagerDidRedoChange, &canvas.documentUndo, true, true},
      {"undo of another canvas", platform::UndoManagerDidUndoChange, &elsewhere, true, false},
      {"undo with the mode off", platform::UndoManagerDidUndoChange, &canvas.documentUndo, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setApplyBrushToPathMode(c.modeOn);
    // Puts the fixture's brush back right before posting, so that a different current brush
    // afterwards can only come from this notification.
    context().setCurrentBrush(brush);
    platform::NotificationCenter::defaultCenter().post(c.notification, c.sender);
    EXPECT_EQ(context().currentBrush() != brush, c.reRead);
  }
}

// Sends the current brush twice, first to a box with a free slot and then to a full one. The
// handler is called with no control, as it takes what it needs from the context.
TEST_F(BrushExtrasTest, SendingToTheBrushBoxParksABlackCopyOrSaysTheBoxIsFull)
{
  PVBrushExtrasControlsView& row = PVBrushExtrasControlsView::sharedControlsView();
  brush->setBrushColor(platform::Color::calibratedRGB(1, 0, 0));
  showPanel();
  row.handleSendBrushToBrushBoxSegmentedControl(nullptr);
  ASSERT_NE(box.parked, nullptr);
  EXPECT_NE(box.parked, brush) << "a copy";
  // The red component is 1 in the current brush and 0 in the parked one, which shows that the
  // blackening was done on the copy.
  EXPECT_EQ(box.parked->brushColor().components()[0], 0);
  EXPECT_EQ(brush->brushColor().components()[0], 1) << "the current brush stays as it was";
  EXPECT_TRUE(alerts.empty());

  box.full = true;
  // Emptied so that a brush parked in spite of the full box would show up in the check below.
  box.parked.reset();
  row.handleSendBrushToBrushBoxSegmentedControl(nullptr);
  EXPECT_EQ(box.parked, nullptr);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0][0], "Brush Box");
  EXPECT_EQ(alerts[0][1], "The Brush Box is currently full.\n You must remove a brush to make room for another.");
}

}  // namespace
}  // namespace pellmark::testing
