/*
 * Tests the effects rows of the options panel: the strip that opens to show others, and the
 * shadow, blend mode, opacity and soft edges controls in it. A test opens the strip and sets up
 * the context before showing the row, because which rows are on the panel is settled at layout;
 * validating then brings the controls into line with the context and the lent attribute record.
 * Clicks, typed text and slider moves go the other way, into the context, which announces them by
 * change codes. The rows are shared objects, so flags, strip and record are put back after each
 * test.
 */
#include "canvas/interfaces/PVBrushPboardType.h"
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/views/effects/PVBlendModeControlsView.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/effects/PVOpacityControlsView.h"
#include "options/views/effects/PVShadowControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <vector>

using namespace pellmark::testing;

namespace {

void clickEffectsSegment(platform::gui::SegmentedControl* control)
{
  ASSERT_NE(control, nullptr);
  const QList<QToolButton*> buttons = control->findChildren<QToolButton*>();
  ASSERT_FALSE(buttons.empty());
  QTest::mouseClick(buttons[0], Qt::LeftButton);
}

// Selecting the old text first makes the typed text replace it, including a unit such as "pt";
// Return then commits the entry.
void typeIntoEffectsField(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// The change codes the context announced, in order.
class ChangeCodes {
public:
  ChangeCodes()
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            PVToolContextChanged, nullptr, [this](const auto& n) { codes.push_back(toolContextChangeType(n)); }))
  {
  }

  std::vector<std::int64_t> codes;

private:
  // Comes after the vector so that it is made later and destroyed earlier; the handler writes into
  // codes.
  platform::ObserverToken token_;
};

// The shared rows load their interface files when first made: the
// resources must be found before the fixture's members take them.
struct EffectsResourcesFirst {
  EffectsResourcesFirst() { platform::setResourceFolderOverride((sourceFolder() / "resources").string()); }
};

class EffectsViewsTest : public OptionsTest {
protected:
  EffectsResourcesFirst resourcesFirst_;
  PVEffectsControlsView& effects = PVEffectsControlsView::sharedControlsView();
  PVShadowControlsView& shadow = PVShadowControlsView::sharedControlsView();

  void SetUp() override
  {
    OptionsTest::SetUp();
    canvas.context->setHasShadow(false);
    canvas.context->setShadowOffset({0, 0});
  }
  // Detaches first, then undoes what a test may have left in the shared rows. The strip is closed
  // by a click on its disclosure, which is why setStripOpen enables that button: a test may have
  // ended without a context and with the button disabled.
  void TearDown() override
  {
    set.detachFromSuperview();
    lend(nullptr);
    setShowFlags(true, true, true, true);
    setStripOpen(false);
    PVBlendModeControlsView::sharedControlsView().setUsedForBrushesFlag(false);
    PVOpacityControlsView::sharedControlsView().setUsedForBrushesFlag(false);
    OptionsTest::TearDown();
  }

  // Shows the effects row alone in the panel, laid out and validated.
  void show(PVToolContext* context)
  {
    // The rows are taken up anew by attach, so changed show flags or an opened strip appear after
    // the next call of this method, not at once.
    set.detachFromSuperview();
    set.setToolControlsViews({&effects});
    attach(set, context);
    set.validate();
  }
  // The row keeps the pointer, so a record must live as long as it is lent, and a change made to
  // it takes effect at the next layout or validation.
  void lend(const AttributeRecord* record) { effects.setValidateFromAttributeRecord(record); }
  void setShowFlags(bool shadows, bool blendMode, bool opacity, bool softEdges)
  {
    effects.setShowShadows(shadows);
    effects.setShowBlendMode(blendMode);
    effects.setShowOpacity(opacity);
    effects.setShowSoftEdges(softEdges);
  }
  // Opens or closes the strip as a click on the disclosure does.
  void setStripOpen(bool open)
  {
    // A click toggles the strip, so nothing is clicked when it is already in the wanted state;
    // otherwise a second call would undo the first.
    if (effects.controlsVisible() == open || !effects.showControlsButton())
      return;
    effects.showControlsButton()->setEnabled(true);
    QTest::mouseClick(effects.showControlsButton(), Qt::LeftButton);
  }

  TestControlSet set;
};

// A record that allows every effect.
AttributeRecord allowingRecord()
{
  AttributeRecord record;
  record.allowsShadow = record.allowsSoftEdges = record.allowsBlendMode = record.allowsAlpha = true;
  return record;
}

}  // namespace

// The expected views are listed from y = 0 upwards: shadow, blend mode, opacity, soft edges, and
// the row's own strip last. With the strip open and just shadow and opacity asked for, the own
// strip starts at the sum of those two heights. Closed, or open with nothing asked for, it stands
// alone at 0.
TEST_F(EffectsViewsTest, OpenStripStacksTheAskedRowsBelowItsOwnStrip)
{
  struct Case {
    bool open, shadows, blendMode, opacity, softEdges;
  };
  for (const Case& c : {Case{false, true, true, true, true}, Case{true, true, true, true, true},
                        Case{true, false, true, false, true}, Case{true, true, false, true, false},
                        Case{true, false, false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.open << c.shadows << c.blendMode << c.opacity << c.softEdges);
    setShowFlags(c.shadows, c.blendMode, c.opacity, c.softEdges);
    setStripOpen(c.open);
    show(canvas.context.get());
    std::vector<platform::gui::View*> expected;
    if (c.open && c.shadows)
      expected.push_back(shadow.controlsView());
    if (c.open && c.blendMode)
      expected.push_back(PVBlendModeControlsView::sharedControlsView().controlsView());
    if (c.open && c.opacity)
      expected.push_back(PVOpacityControlsView::sharedControlsView().controlsView());
    if (c.open && c.softEdges)
      expected.push_back(effects.softEdgesView());
    expected.push_back(effects.controlsView());
    double y = 0;
    for (platform::gui::View* strip : expected) {
      ASSERT_NE(strip, nullptr);
      EXPECT_EQ(strip->superview(), &set.controlSetView());
      EXPECT_DOUBLE_EQ(strip->frame().origin.y, y);
      y += strip->frame().height();
    }
    // The panel's height is the sum of the strips' heights, which leaves no room for a gap or for
    // a row that was dropped.
    EXPECT_DOUBLE_EQ(set.controlSetView().frame().height(), y);
    for (platform::gui::View* strip : {shadow.controlsView(), effects.softEdgesView()})
      if (std::find(expected.begin(), expected.end(), strip) == expected.end()) {
        EXPECT_EQ(strip->superview(), nullptr);
      }
  }
}

TEST_F(EffectsViewsTest, DisclosurePostsLayoutAndSoftEdgesFollowTheRecord)
{
  show(canvas.context.get());
  NotificationCount layouts(kPVToolUINeedsLayout);
  setStripOpen(true);
  EXPECT_EQ(layouts.count, 1);
  EXPECT_EQ(layouts.object, static_cast<const PVActiveCanvas*>(&canvas));
  // Opening the strip merely requests a layout. Showing the row again carries it out, which brings
  // the soft edges switch onto the panel before it is clicked.
  show(canvas.context.get());
  ChangeCodes changes;
  clickEffectsSegment(effects.softEdgesSegmentedControl());
  EXPECT_TRUE(canvas.context->softEdges());
  EXPECT_EQ(changes.codes, std::vector<std::int64_t>{17});

  AttributeRecord record = allowingRecord();
  record.allowsSoftEdges = false;
  lend(&record);
  set.validate();
  EXPECT_FALSE(effects.softEdgesSegmentedControl()->isEnabled());
  // Without a record the context alone decides, so the switch comes back; without a context,
  // below, even the disclosure is disabled.
  lend(nullptr);
  set.validate();
  EXPECT_TRUE(effects.softEdgesSegmentedControl()->isEnabled());
  show(nullptr);
  EXPECT_FALSE(effects.showControlsButton()->isEnabled());
  EXPECT_FALSE(effects.softEdgesSegmentedControl()->isEnabled());
  canvas.context->setSoftEdges(false);
}

TEST_F(EffectsViewsTest, ShadowOffsetIsShownAsAngleAndLength)
{
  setStripOpen(true);
  canvas.context->setHasShadow(true);
  canvas.context->setShadowOffset({10, -10});
  show(canvas.context.get());
  // The offset (10, -10) points down to the right at -45 degrees, shown as 315, with a length of
  // the square root of 200, about 14.142.
  EXPECT_NEAR(shadow.shownAngle(), 315, 1e-9);
  // The slider counts hundredths of a degree clockwise from straight up: 90 - 315 is -225, which
  // is 135 after a full turn is added, so 13500.
  EXPECT_EQ(shadow.offsetAngleSlider()->value(), 135 * 100);
  EXPECT_NEAR(shadow.shownLength(), 14.142, 1e-3);
  EXPECT_NEAR(shadow.offsetLengthStepper()->value(), 14.142, 1e-3);
  ASSERT_NE(shadow.shadowControlView(), nullptr);
  EXPECT_EQ(shadow.shadowControlView()->superview(), &set.controlSetView());

  // The slider measures clockwise from straight up: 0 is angle 90.
  ChangeCodes changes;
  const double length = shadow.shownLength();
  shadow.offsetAngleSlider()->setValue(0);
  EXPECT_EQ(changes.codes, std::vector<std::int64_t>{8});
  EXPECT_NEAR(shadow.shownAngle(), 90, 1e-9);
  // Turning keeps the length, so at angle 90 the whole of it lies in the height. The width is
  // compared with a tolerance because the cosine of 90 degrees does not come out as exactly 0 in
  // floating point.
  EXPECT_NEAR(canvas.context->shadow().shadowOffset().width, 0, 1e-9 * length);
  EXPECT_NEAR(canvas.context->shadow().shadowOffset().height, length, 1e-9 * length);

  // The length is typed while the angle is still 90, which gives (0, 5); typing 0 for the angle
  // then turns that to (5, 0).
  typeIntoEffectsField(shadow.offsetLengthTextField(), "5");
  typeIntoEffectsField(shadow.offsetAngleTextField(), "0");
  EXPECT_NEAR(canvas.context->shadow().shadowOffset().width, 5, 1e-12);
  EXPECT_NEAR(canvas.context->shadow().shadowOffset().height, 0, 1e-12);
  EXPECT_EQ(shadow.offsetLengthTextField()->text().toStdString(), "5 pt");

  typeIntoEffectsField(shadow.blurRadiusTextField(), "4");
  EXPECT_DOUBLE_EQ(canvas.context->shadow().shadowBlurRadius(), 4);
  EXPECT_EQ(shadow.blurRadiusStepper()->value(), 4);
}

// A panel validates every row at each change of the context: a row whose
// shadow did not change must leave its controls as they are, or Qt draws
// them again each time (the angle's slider, which measures its own way,
// once went through the angle on the way to its value).
TEST_F(EffectsViewsTest, ValidatedAgainTheShadowRowLeavesItsControlsAlone)
{
  setStripOpen(true);
  canvas.context->setHasShadow(true);
  canvas.context->setShadowBlurRadius(3);
  // The offset (-4, 7) has an angle of about 119.745 degrees, which does not fall on one of the
  // slider's hundredths, so a value sent there and back could drift. (0, 5) sits at the slider's
  // zero.
  for (const platform::Size offset : {platform::Size{10, -10}, platform::Size{-4, 7}, platform::Size{0, 5}}) {
    SCOPED_TRACE(testing::Message() << offset.width << ", " << offset.height);
    canvas.context->setShadowOffset(offset);
    show(canvas.context.get());
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved into the
    // vector. The spies are made after the first show, whose changes are legitimate.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractSlider* slider :
         {shadow.offsetAngleSlider(), shadow.offsetLengthSlider(), shadow.blurRadiusSlider()}) {
      ASSERT_NE(slider, nullptr);
      spies.push_back(std::make_unique<QSignalSpy>(slider, &QAbstractSlider::valueChanged));
    }
    for (QLineEdit* field :
         {shadow.offsetAngleTextField(), shadow.offsetLengthTextField(), shadow.blurRadiusTextField()}) {
      ASSERT_NE(field, nullptr);
      spies.push_back(std::make_unique<QSignalSpy>(field, &QLineEdit::textChanged));
    }
    const int sliderAngle = shadow.offsetAngleSlider()->value();
    set.validate();
    for (const auto& spy : spies)
      EXPECT_EQ(spy->count(), 0);
    // Catches a slider that moved while its signals were blocked, which the spy would not notice.
    EXPECT_EQ(shadow.offsetAngleSlider()->value(), sliderAngle);
  }
}

// A refused entry leaves the context untouched, without a change code, and the field goes back to
// the old value. The offset (3, 4) has a length of 5, hence "5 pt".
TEST_F(EffectsViewsTest, TypedBlurAndLengthOutsideTheirRangesAreRefused)
{
  setStripOpen(true);
  canvas.context->setHasShadow(true);
  canvas.context->setShadowOffset({3, 4});
  canvas.context->setShadowBlurRadius(2);
  show(canvas.context.get());
  ChangeCodes changes;
  // "inf" and "nan" can be read as numbers by common parsers, and a nan fails every ordered
  // comparison, so they test more than "abc" does.
  for (const char* refused : {"-1", "abc", "1001", "inf", "nan"}) {
    SCOPED_TRACE(refused);
    typeIntoEffectsField(shadow.offsetLengthTextField(), refused);
    typeIntoEffectsField(shadow.blurRadiusTextField(), refused);
    EXPECT_EQ(shadow.offsetLengthTextField()->text().toStdString(), "5 pt");
    EXPECT_EQ(shadow.blurRadiusTextField()->text().toStdString(), "2 pt");
  }
  // 101 is tried on the blur alone: its upper limit lies below that, while the length is tested
  // just with 1001.
  typeIntoEffectsField(shadow.blurRadiusTextField(), "101");
  typeIntoEffectsField(shadow.offsetAngleTextField(), "abc");
  EXPECT_TRUE(changes.codes.empty());
  EXPECT_DOUBLE_EQ(canvas.context->shadow().shadowBlurRadius(), 2);
  EXPECT_DOUBLE_EQ(canvas.context->shadow().shadowOffset().width, 3);
}

TEST_F(EffectsViewsTest, ShadowSwitchFollowsTheContextWithoutARecordAndTheUserWithAMixedOne)
{
  setStripOpen(true);
  canvas.context->setHasShadow(true);
  show(canvas.context.get());
  EXPECT_TRUE(shadow.shadowShowControlsSegmentedControl()->isSelected(0));

  // Another document's context without a shadow: the switch shows it off,
  // and a click turns the shadow on there.
  std::shared_ptr<PVToolContext> other = PVToolContext::create(canvas.colorInfo);
  other->setOwningView(&canvas);
  // The rows are shared by the documents, so the switch must drop the lit state it had from the
  // first context.
  show(other.get());
  EXPECT_FALSE(shadow.shadowShowControlsSegmentedControl()->isSelected(0));
  EXPECT_EQ(shadow.shadowControlView()->superview(), nullptr);
  NotificationCount layouts(kPVToolUINeedsLayout);
  clickEffectsSegment(shadow.shadowShowControlsSegmentedControl());
  // The click must reach the context now attached. Its layout request is what brings in the detail
  // strip, which was off the panel while the shadow was off.
  EXPECT_TRUE(other->hasShadow());
  EXPECT_EQ(layouts.count, 1);

  // A mixed selection: the detail strip follows the switch at layout, not
  // the context.
  AttributeRecord record = allowingRecord();
  record.mixedAttributes = true;
  lend(&record);
  canvas.context->setHasShadow(false);
  // Set directly, not clicked, as a click would turn on the context's shadow too. Switch and
  // context now disagree, so the layout shows which of them it follows.
  shadow.shadowShowControlsSegmentedControl()->setSelected(true, 0);
  set.detachFromSuperview();
  // Attaches without validating, since the point is what layout alone does with the switch as the
  // user left it.
  attach(set, canvas.context.get());
  EXPECT_EQ(shadow.shadowControlView()->superview(), &set.controlSetView());
  // A record that forbids shadows outweighs the lit switch, and the detail strip goes.
  record.allowsShadow = false;
  set.detachFromSuperview();
  attach(set, canvas.context.get());
  EXPECT_EQ(shadow.shadowControlView()->superview(), nullptr);
  set.validate();
  EXPECT_FALSE(shadow.shadowShowControlsSegmentedControl()->isEnabled());
}

TEST_F(EffectsViewsTest, BlendModeAndOpacityTellBrushPanelsOnlyWhileUsedForBrushes)
{
  setStripOpen(true);
  canvas.context->setBlendMode(0);
  canvas.context->setAlpha(0.25);
  show(canvas.context.get());
  PVBlendModeControlsView& blend = PVBlendModeControlsView::sharedControlsView();
  PVOpacityControlsView& opacity = PVOpacityControlsView::sharedControlsView();
  EXPECT_EQ(opacity.opacityTextField()->text().toStdString(), "25");
  ASSERT_EQ(blend.blendModePopUp()->count(), 16);

  for (bool brushes : {false, true}) {
    SCOPED_TRACE(brushes);
    blend.setUsedForBrushesFlag(brushes);
    opacity.setUsedForBrushesFlag(brushes);
    NotificationCount brushSettings(PVBrushUISettingsChanged);
    ChangeCodes changes;
    const int multiply = blend.blendModePopUp()->findText("Multiply");
    // If the entry were missing, findText would give -1 and its data would read as 0, so this
    // check stops the test in that case too.
    ASSERT_EQ(blend.blendModePopUp()->itemData(multiply).toInt(), 1);
    blend.blendModePopUp()->setCurrentIndex(multiply);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand.
    Q_EMIT blend.blendModePopUp()->activated(multiply);
    // The two passes use different values because a slider set to the value it already has emits
    // nothing: 25 goes to 40, then 40 to 60.
    opacity.opacitySlider()->setValue(brushes ? 60 : 40);
    EXPECT_EQ(canvas.context->blendMode(), 1);
    EXPECT_DOUBLE_EQ(canvas.context->alpha(), brushes ? 0.6 : 0.4);
    EXPECT_EQ(opacity.opacityTextField()->text().toStdString(), brushes ? "60" : "40");
    // One notice from each of the two controls while they serve brushes, none otherwise; the
    // context announces codes 35 and 36 in both passes.
    EXPECT_EQ(brushSettings.count, brushes ? 2 : 0);
    if (brushes) {
      EXPECT_EQ(brushSettings.object, static_cast<const PVActiveCanvas*>(&canvas));
    }
    EXPECT_EQ(changes.codes, (std::vector<std::int64_t>{35, 36}));
    // Back to 0, so that choosing Multiply in the second pass is a change again.
    canvas.context->setBlendMode(0);
  }
}

// Unlike the shadow's fields, this one pulls a number outside its range to the nearest end: 150
// becomes 100 and -5 becomes 0. A percent sign is accepted. The cases run on from one another, so
// "abc" meets a slider already at 0.
TEST_F(EffectsViewsTest, ATypedOpacityMovesTheSliderAndTheContext)
{
  setStripOpen(true);
  canvas.context->setAlpha(0.25);
  show(canvas.context.get());
  PVOpacityControlsView& opacity = PVOpacityControlsView::sharedControlsView();
  const struct {
    const char* typed;
    int slider;  // and the field, in percent
  } cases[] = {{"60", 60}, {"35 %", 35}, {"150", 100}, {"-5", 0}, {"abc", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    typeIntoEffectsField(opacity.opacityTextField(), c.typed);
    EXPECT_EQ(opacity.opacitySlider()->value(), c.slider);
    EXPECT_DOUBLE_EQ(canvas.context->alpha(), c.slider / 100.0);
    EXPECT_EQ(opacity.opacityTextField()->text().toStdString(), std::to_string(c.slider));
  }
}

// A record that forbids alpha and blend mode disables the slider, its field and the pop-up, and
// validating with an allowing record must bring back all three, with no new layout in between.
TEST_F(EffectsViewsTest, OpacityFieldIsEnabledAgainWithTheSlider)
{
  setStripOpen(true);
  show(canvas.context.get());
  PVOpacityControlsView& opacity = PVOpacityControlsView::sharedControlsView();
  AttributeRecord record = allowingRecord();
  record.allowsAlpha = false;
  record.allowsBlendMode = false;
  lend(&record);
  set.validate();
  EXPECT_FALSE(opacity.opacitySlider()->isEnabled());
  EXPECT_FALSE(opacity.opacityTextField()->isEnabled());
  EXPECT_FALSE(PVBlendModeControlsView::sharedControlsView().blendModePopUp()->isEnabled());
  AttributeRecord allowing = allowingRecord();
  lend(&allowing);
  set.validate();
  EXPECT_TRUE(opacity.opacitySlider()->isEnabled());
  EXPECT_TRUE(opacity.opacityTextField()->isEnabled());
  EXPECT_TRUE(PVBlendModeControlsView::sharedControlsView().blendModePopUp()->isEnabled());
}
