/*
 * Exercises single option rows by clicking and typing through Qt, then checking both the stored
 * value and what the row shows. The fixture puts the rows under test into a control set of its
 * own, backed by a dictionary that tests can fill before show() and inspect afterwards. An edit
 * travels from the widget to the context or the dictionary; a value written directly there reaches
 * the widget at the next validate(). The rows, the user defaults and the notification centre are
 * shared across tests, so changed units and limits are put back at the end.
 */
#include "options/OptionsFixture.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/views/paths/PVBezierSegmentTypeControlsView.h"
#include "options/views/shapes/PVCenterCornerControlsView.h"
#include "options/views/shapes/PVConstrainAngleControlsView.h"
#include "options/views/shapes/PVConstrainProportionsControlsView.h"
#include "options/views/shapes/PVConstrainProportionsSingleSegmentControlsView.h"
#include "options/views/shapes/PVDrawCWCCWControlsView.h"
#include "options/views/paths/PVEqualWingsControlsView.h"
#include "options/views/color/PVEyedropperPickControlsView.h"
#include "options/views/shapes/PVHVOrientationControlsView.h"
#include "options/views/paths/PVKeepJoinAngleOnEditControlsView.h"
#include "options/views/copies/PVNumCopiesControlsView.h"
#include "options/views/copies/PVPathDistributeControlsView.h"
#include "options/views/copies/PVRotateObjectsControlsView.h"
#include "options/views/stroke/PVScaleLineWidthControlsView.h"
#include "options/views/paths/PVSmoothJoinControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/system/UserDefaults.h"
#include "tools/paths/PVPathToolInfo.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <numbers>

using namespace pellmark::testing;
using platform::gui::SegmentedControl;

namespace {

// A click on segment `segment`, through Qt's own event path.
void clickSegment(SegmentedControl* control, int segment)
{
  ASSERT_NE(control, nullptr);
  // Segments are found as the control's tool buttons, taking their child order to be the segment
  // order.
  const QList<QToolButton*> buttons = control->findChildren<QToolButton*>();
  // The index must be within the list before it is used below; a failure returns from this helper
  // and not from the test.
  ASSERT_GT(buttons.size(), segment);
  QTest::mouseClick(buttons[segment], Qt::LeftButton);
}

// Replaces the whole text and commits with Return, so a row sees the same events as from a user.
// Rows with a combo box pass its line edit.
void typeInto(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Fixture with a control set and dictionary of its own, so that rows can be tested in any
// combination without a real panel.
class SmallOptionViewsTest : public OptionsTest {
protected:
  // `rows` under the title, with the canvas's context and a dictionary of
  // the panel's own.
  void show(PVToolControlSet::ViewList rows)
  {
    // The title goes in last and ends up on top, so the list runs from the bottom row upwards.
    rows.push_back(&PVHeaderLabelControlsView::sharedControlsView());
    set.setToolControlsViews(rows);
    // The dictionary is assigned before attaching, so that the rows already have it when the set
    // is validated.
    set.setOwnToolInfo(&info);
    attach(set, canvas.context.get());
    set.validate();
  }
  void TearDown() override
  {
    set.detachFromSuperview();
    // The context outlives this fixture's members, so it must not keep a pointer to the dictionary
    // that is about to go.
    canvas.context->setToolInfo(nullptr);
    OptionsTest::TearDown();
  }

  // Declared before the set that points to it: members are destroyed in reverse order, so the
  // dictionary outlasts the set.
  PVToolInfo info;
  TestControlSet set;
};

// Reads an option as an integer, which lets on/off options and choices share one comparison: off
// is 0 and on is 1.
std::int64_t entryOf(const PVToolContext& context, const char* key)
{
  return PVPathToolInfo::integerEntry(&context, key);
}

}  // namespace

// Runs one script over all the simple switch rows: click to value, value to segment, and disabled
// when there is no context.
TEST_F(SmallOptionViewsTest, SwitchesAndChoicesWriteTheirOptionShowItAndAreDisabledWithoutAContext)
{
  struct Case {
    const char* name;
    PVSegmentedOptionControlsView* view;
    // A toggle has a single segment that is on or off; otherwise the row has two segments and one
    // of them is selected.
    bool toggle;
    // The option's value shown by segment 0 and 1 (a toggle: off, on).
    std::array<std::int64_t, 2> valueFor;
    // Options live in context properties or in dictionary entries; this pair of functions hides
    // the difference from the loop.
    std::function<std::int64_t(PVToolContext&)> get;
    std::function<void(PVToolContext&, std::int64_t)> set;
  };
  // Builds the getter and setter for a dictionary entry. Both go through the context's current
  // tool info, so they can run only after show() has installed one. The setter stores a
  // std::int64_t even for on/off options.
  auto key = [](const char* k) {
    return std::pair{[k](PVToolContext& c) { return entryOf(c, k); },
                     [k](PVToolContext& c, std::int64_t v) { (*c.toolInfo())[k] = v; }};
  };
  const auto [cwGet, cwSet] = key(PVToolInfoDrawClockwise);
  const auto [rotateGet, rotateSet] = key(PVToolInfoRotateObjects);
  const auto [typeGet, typeSet] = key(PVToolInfoNextSegmentType);
  const auto [keepGet, keepSet] = key(PVToolInfoKeepJoinAngle);
  // The order in valueFor matters: draw clockwise and shear orientation use {1, 0}, meaning that
  // their segment 0 stands for the value 1.
  const std::vector<Case> cases = {
      {"centre or corner",
       &PVCenterCornerControlsView::sharedControlsView(),
       true,
       {0, 1},
       [](PVToolContext& c) { return std::int64_t{c.fromCenter()}; },
       [](PVToolContext& c, std::int64_t v) { c.setFromCenter(v != 0); }},
      {"aspect, two segments",
       &PVConstrainProportionsControlsView::sharedControlsView(),
       false,
       {0, 1},
       [](PVToolContext& c) { return std::int64_t{c.constrainAspect()}; },
       [](PVToolContext& c, std::int64_t v) { c.setConstrainAspect(v != 0); }},
      {"aspect, one segment",
       &PVConstrainProportionsSingleSegmentControlsView::sharedControlsView(),
       true,
       {0, 1},
       [](PVToolContext& c) { return std::int64_t{c.constrainAspect()}; },
       [](PVToolContext& c, std::int64_t v) { c.setConstrainAspect(v != 0); }},
      {"draw clockwise", &PVDrawCWCCWControlsView::sharedControlsView(), false, {1, 0}, cwGet, cwSet},
      {"rotate objects", &PVRotateObjectsControlsView::sharedControlsView(), true, {0, 1}, rotateGet, rotateSet},
      {"shear orientation",
       &PVHVOrientationControlsView::sharedControlsView(),
       false,
       {1, 0},
       [](PVToolContext& c) { return static_cast<std::int64_t>(c.orientation()); },
       [](PVToolContext& c, std::int64_t v) { c.setOrientation(static_cast<std::uint64_t>(v)); }},
      {"segment type", &PVBezierSegmentTypeControlsView::sharedControlsView(), false, {0, 1}, typeGet, typeSet},
      {"keep join angle", &PVKeepJoinAngleOnEditControlsView::sharedControlsView(), true, {0, 1}, keepGet, keepSet},
      {"scale line width",
       &PVScaleLineWidthControlsView::sharedControlsView(),
       true,
       {0, 1},
       [](PVToolContext& c) { return std::int64_t{c.scaleLineWidth()}; },
       [](PVToolContext& c, std::int64_t v) { c.setScaleLineWidth(v != 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show({c.view});
    PVToolContext& context = *canvas.context;
    SegmentedControl* control = c.view->segmentedControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isEnabled());

    // Starts from a known value. Writing to the context does not touch the widget, hence the
    // validate() that follows.
    c.set(context, c.valueFor[0]);
    c.view->validate();
    // For value 0 of the pair a toggle must be off, while a choice must have segment 0 selected.
    EXPECT_EQ(control->isSelected(0), !c.toggle);
    // Click → value.
    clickSegment(control, c.toggle ? 0 : 1);
    // For draw clockwise the value was 1 with segment 0 selected, so a click on segment 1 must
    // store 0.
    EXPECT_EQ(c.get(context), c.valueFor[1]);
    // Value → segment.
    c.set(context, c.valueFor[0]);
    c.view->validate();
    EXPECT_EQ(control->isSelected(0), !c.toggle);
    // The second value goes in without a click, which proves that the row reads the option and
    // does not merely remember its last click.
    c.set(context, c.valueFor[1]);
    c.view->validate();
    EXPECT_EQ(control->isSelected(c.toggle ? 0 : 1), true);

    set.detachFromSuperview();
    // Attached again with no context, the row has nothing to edit and must turn itself off.
    attach(set, nullptr);
    set.validate();
    EXPECT_FALSE(control->isEnabled());
    // Leaves the set detached, so that the next case's show() starts afresh.
    set.detachFromSuperview();
  }
}

// Covers the switch that reveals the step row, and the step field, which stores exact radians but
// shows rounded degrees.
TEST_F(SmallOptionViewsTest, AngleStepShowsWholeDegreesAndRefusesWhatIsNotAPositiveNumber)
{
  PVConstrainAngleControlsView& row = PVConstrainAngleControlsView::sharedControlsView();
  PVToolContext& context = *canvas.context;
  context.setConstrainAngle(false);
  context.setConstrainAngleIncrement(std::numbers::pi / 2);
  show({&row});
  // The height with the step row hidden, used below to check that switching on adds exactly that
  // row.
  const double off = set.controlSetView().frame().height();

  // Counts layout requests from here on. The click must ask for one layout, and the test then
  // performs it itself by attaching again.
  NotificationCount layouts(kPVToolUINeedsLayout);
  clickSegment(row.constrainOnOffSegmentedControl(), 0);
  EXPECT_TRUE(context.constrainAngle());
  EXPECT_EQ(layouts.count, 1);
  set.detachFromSuperview();
  const double on = attach(set, &context).height;
  EXPECT_EQ(on, off + row.angleIncrementControlsView()->frame().height());
  // The step row lies below the switch.
  EXPECT_LT(row.angleIncrementControlsView()->frame().minY(), row.controlsView()->frame().minY());
  set.validate();
  EXPECT_EQ(row.angleIncrementComboBox()->currentText().toStdString(), "90°");

  NotificationCount validations(kPVToolUINeedsValidation);
  typeInto(row.angleIncrementComboBox()->lineEdit(), "22.5");
  // The typed 22.5 degrees are kept in full, about 0.3927 radians, although the field goes on to
  // show a rounded 23°.
  EXPECT_DOUBLE_EQ(context.constrainAngleIncrement(), 22.5 * std::numbers::pi / 180);
  // The edit has to request validation at least once; further requests are allowed.
  EXPECT_GE(validations.count, 1);
  set.validate();
  EXPECT_EQ(row.angleIncrementComboBox()->currentText().toStdString(), "23°");
  // Zero, negative and non-numeric input must leave the step alone and bring the old text back.
  // The stored value stays 22.5, so restoring the rounded text must not write 23 into it.
  for (const char* refused : {"0", "-5", "abc"}) {
    SCOPED_TRACE(refused);
    typeInto(row.angleIncrementComboBox()->lineEdit(), refused);
    EXPECT_DOUBLE_EQ(context.constrainAngleIncrement(), 22.5 * std::numbers::pi / 180);
    EXPECT_EQ(row.angleIncrementComboBox()->currentText().toStdString(), "23°");
  }
  context.setConstrainAngle(false);
}

// Spacing is stored in points and converted for display, so the same entry is checked in
// millimetres and then in inches.
TEST_F(SmallOptionViewsTest, PathSpacingIsShownInTheUsersUnitRefusesNoSpacingAndSurvivesAUnitChange)
{
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The unit is an application-wide default; it is saved here and restored at the end.
  const std::int64_t units = defaults.integerForKey("Units");
  defaults.setInteger("Units", 3);  // millimetres
  PVPathDistributeControlsView& row = PVPathDistributeControlsView::sharedControlsView();
  info[PVToolInfoMotifSpacing] = 72.0;
  info[PVToolInfoAlignToPath] = true;
  show({&row});
  // 72 points are one inch, or 25.4 mm.
  EXPECT_EQ(row.spacingTextField()->text().toStdString(), "25.4 mm");
  EXPECT_DOUBLE_EQ(row.spacingStepper()->singleStep(), 0.1);
  // The slider ends at 50.8 mm, which is 144 points.
  EXPECT_NEAR(row.spacingSliderMaximum(), 50.8, 0.01);
  EXPECT_NEAR(row.spacingSliderValue(), 25.4, 0.01);
  EXPECT_TRUE(row.alignToPathSegmentedControl()->isSelected(0));

  typeInto(row.spacingTextField(), "50.8");
  // 50.8 mm divided by 25.4 and multiplied by 72 gives 144 points, within the rounding of the
  // conversion.
  EXPECT_NEAR(std::any_cast<double>(info[PVToolInfoMotifSpacing]), 144, 1e-3);
  // A spacing must be greater than zero. Refused input keeps the 144 points and puts their text
  // back in the field.
  for (const char* refused : {"0", "-5", "abc"}) {
    SCOPED_TRACE(refused);
    typeInto(row.spacingTextField(), refused);
    EXPECT_NEAR(std::any_cast<double>(info[PVToolInfoMotifSpacing]), 144, 1e-3);
    EXPECT_EQ(row.spacingTextField()->text().toStdString(), "50.8 mm");
  }

  // A larger unit lowers the slider's maximum before the spacing is shown in
  // it: the clamped old value must not come back as a new spacing.
  info[PVToolInfoMotifSpacing] = 140.0;
  // Puts the slider at about 49.4 mm, a number far above what the same length measures in inches.
  show({&row});
  defaults.setInteger("Units", 0);  // inches
  // The test posts the unit change itself, so that the rows react before they are laid out again.
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  show({&row});
  // The narrow tolerance catches a clamped slider value written back: 2 in, for instance, would
  // have become 144 points in place of 140.
  EXPECT_NEAR(std::any_cast<double>(info[PVToolInfoMotifSpacing]), 140, 1e-9);
  // 140 points divided by 72 are 1.944 inches.
  EXPECT_EQ(row.spacingTextField()->text().toStdString(), "1.944 in");

  clickSegment(row.alignToPathSegmentedControl(), 0);
  EXPECT_FALSE(std::any_cast<bool>(info[PVToolInfoAlignToPath]));
  // Posting again after restoring the default brings the shared rows back to the user's unit as
  // well.
  defaults.setInteger("Units", units);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
}

// Checks the limits on typed copies and that field, stepper and dictionary stay in step.
TEST_F(SmallOptionViewsTest, CopiesStayBetweenThePanelsMinimumAndOneThousand)
{
  PVNumCopiesControlsView& row = PVNumCopiesControlsView::sharedControlsView();
  // The row is shared between panels, so its minimum is remembered and put back in the last line.
  const std::int64_t minimum = row.minimumCopies();
  row.setMinimumCopies(3);
  info[PVToolInfoNumCopies] = std::int64_t{5};
  show({&row});
  EXPECT_EQ(row.numCopiesTextField()->text().toStdString(), "5");
  struct Typed {
    const char* text;
    std::int64_t stored;
  };
  // The entries build on each other: 1 is raised to 3, 5000 is cut to 1000, and abc changes
  // nothing, so 1000 is still expected there. Reordering them changes the expected values.
  for (const Typed& t : {Typed{"1", 3}, Typed{"5000", 1000}, Typed{"abc", 1000}, Typed{"12", 12}}) {
    SCOPED_TRACE(t.text);
    typeInto(row.numCopiesTextField(), t.text);
    EXPECT_EQ(std::any_cast<std::int64_t>(info[PVToolInfoNumCopies]), t.stored);
    EXPECT_EQ(row.numCopiesTextField()->text().toStdString(), std::to_string(t.stored));
  }
  // The row hands out its stepper as a more general type; the cast gives null if it is not a spin
  // box.
  auto* stepper = qobject_cast<QSpinBox*>(row.numCopiesStepper());
  ASSERT_NE(stepper, nullptr);
  // The stepper must have followed the typed 12, or the step up would start from a stale number
  // and not store 13.
  EXPECT_EQ(stepper->value(), 12);
  stepper->stepUp();
  EXPECT_EQ(std::any_cast<std::int64_t>(info[PVToolInfoNumCopies]), 13);
  row.setMinimumCopies(minimum);
}

// Equal wings depends on two things, a curve as the next segment and smooth join being on; the
// test removes each in turn.
TEST_F(SmallOptionViewsTest, LinesDisableTheJoinRowsAndACurveEnablesSmoothJoinAtOnce)
{
  PVBezierSegmentTypeControlsView& type = PVBezierSegmentTypeControlsView::sharedControlsView();
  PVSmoothJoinControlsView& smooth = PVSmoothJoinControlsView::sharedControlsView();
  PVEqualWingsControlsView& wings = PVEqualWingsControlsView::sharedControlsView();
  info = PVPathToolInfo::startingValues();
  // Equal wings is switched on before the panel is shown, so that its clearing can be observed
  // further down.
  info[PVToolInfoEqualWings] = true;
  show({&type, &smooth, &wings});
  EXPECT_TRUE(smooth.segmentedControl()->isEnabled());
  EXPECT_TRUE(wings.segmentedControl()->isSelected(0));
  // Each validation request validates the panel, as the palette does.
  const platform::ObserverToken revalidate = platform::NotificationCenter::defaultCenter().addObserver(
      kPVToolUINeedsValidation, nullptr, [this](const auto&) { set.validate(); });

  // Segment 0 chooses a line. The observer above validates the set during the click, so the rows
  // can be checked straight away.
  clickSegment(type.segmentedControl(), 0);
  EXPECT_EQ(entryOf(*canvas.context, PVToolInfoNextSegmentType), 0);
  EXPECT_FALSE(smooth.segmentedControl()->isEnabled());
  // The two rows react differently to being disabled: smooth join goes on showing its setting,
  // while equal wings shows none.
  EXPECT_TRUE(smooth.segmentedControl()->isSelected(0));  // kept
  EXPECT_FALSE(wings.segmentedControl()->isEnabled());
  EXPECT_FALSE(wings.segmentedControl()->isSelected(0));  // cleared

  clickSegment(type.segmentedControl(), 1);
  EXPECT_TRUE(smooth.segmentedControl()->isEnabled());
  EXPECT_TRUE(wings.segmentedControl()->isEnabled());
  // This click turns smooth join off again. The next segment is still a curve, yet equal wings
  // must be disabled.
  clickSegment(smooth.segmentedControl(), 0);
  EXPECT_EQ(entryOf(*canvas.context, PVToolInfoSmoothJoin), 0);
  EXPECT_FALSE(wings.segmentedControl()->isEnabled());
}

// The setting belongs to the context, so moving one row between two contexts must change what it
// shows.
TEST_F(SmallOptionViewsTest, ScaleLineWidthShowsEachDocumentsOwnSetting)
{
  PVScaleLineWidthControlsView& row = PVScaleLineWidthControlsView::sharedControlsView();
  OptionsCanvas second;
  canvas.context->setScaleLineWidth(true);
  second.context->setScaleLineWidth(false);
  show({&row});
  EXPECT_TRUE(row.segmentedControl()->isSelected(0));
  // The context is swapped without a new layout; validating is enough for the row to show the
  // second canvas's setting.
  set.setToolContext(second.context.get());
  set.validate();
  EXPECT_FALSE(row.segmentedControl()->isSelected(0));
  // The second canvas ends with this test body, before TearDown, so the set must not be left
  // pointing to its context.
  set.setToolContext(canvas.context.get());
}

// The picks are bits of one word. Each switch must change its own bit and leave the others,
// starting once from all bits set and once from none.
TEST_F(SmallOptionViewsTest, EyedropperSwitchesEditTheirOwnBitOfThePickRecord)
{
  PVEyedropperPickControlsView& row = PVEyedropperPickControlsView::sharedControlsView();
  // A reference to the context's own record, so the effect of each click can be read without
  // fetching it again.
  PVEyedropperPick& pick = *canvas.context->eyedropperPick();
  show({&row});
  // The expected values below assume that all picks start on.
  ASSERT_EQ(pick.word, PVEyedropperPick::kAllPicks);

  // Line cap off clears bit 5 only.
  clickSegment(row.pickSwitch(4), 0);
  EXPECT_EQ(pick.word, PVEyedropperPick::kAllPicks & ~(1u << 5));
  clickSegment(row.clearSegmentedControl(), 0);
  EXPECT_EQ(pick.word, 0u);
  // Clearing must also show in the switches at once, as no validate() is called in between.
  for (int tag = 0; tag < PVEyedropperPickControlsView::kSwitchCount; ++tag)
    EXPECT_FALSE(row.pickSwitch(tag)->isSelected(0));
  // Then line join on leaves exactly bit 6.
  clickSegment(row.pickSwitch(3), 0);
  EXPECT_EQ(pick.word, 1u << 6);
  clickSegment(row.pickAllSegmentedControl(), 0);
  EXPECT_EQ(pick.word, PVEyedropperPick::kAllPicks);
  // Pick all acts as a push button, so it must not stay selected after the click.
  EXPECT_FALSE(row.pickAllSegmentedControl()->isSelected(0));

  set.detachFromSuperview();
  // Without a context there is no record to edit, so the pick switches and the clear button are
  // disabled.
  attach(set, nullptr);
  set.validate();
  EXPECT_FALSE(row.pickSwitch(0)->isEnabled());
  EXPECT_FALSE(row.clearSegmentedControl()->isEnabled());
}
