// Controls as senders: only the user's changes send the action; segmented
// controls in their three modes; matrices; the adapters of Qt's widgets.

#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "support/gui/GuiTestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace pellmark::testing {
namespace {

using namespace platform::gui;

// Records each action it is sent, with what the sender showed then.
class Recorder : public Responder {
public:
  // Read while the action runs, because a control may look different once the click is over, as a
  // momentary one does.
  struct Sent {
    int tag;
    int selected;
    double value;
  };
  std::vector<Sent> sent;

  const ActionTable& actionTable() const override
  {
    // One table serves all recorders, since it holds member pointers and not objects; names it
    // lacks are left to Responder's table.
    static const ActionTable table(&Responder::actionTable(), {{"changed:", ActionTable::member(&Recorder::changed)}});
    return table;
  }
  void changed(ActionSender* sender)
  {
    auto* control = dynamic_cast<Control*>(sender);
    // A selected tag of -2 marks a sender that is no Control, which keeps it apart from the -1 of
    // a control with nothing selected.
    sent.push_back({sender->tag(), control ? control->selectedTag() : -2, control ? control->doubleValue() : 0});
  }
};

class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override { guiTestApplication(); }

  // Setting the action, target and tag is itself no user change, so cases may call this before the
  // settings they expect to send nothing.
  void target(Control& control, int tag = 0)
  {
    control.setAction("changed:");
    control.setTarget(&recorder);
    control.setTag(tag);
  }

  // A member of the fixture, so it outlives the controls a case makes on its stack and their
  // target pointers stay good.
  Recorder recorder;
};

// Clicks the real tool buttons and compares three views of each click: what the action saw, what
// the control says afterwards and what the buttons show.
TEST_F(ControlsTest, SegmentedControlModes)
{
  using Tracking = SegmentedControl::Tracking;
  struct Click {
    int segment;
    std::vector<bool> selected;  // after the click
    int selectedSegment;         // after the click
    // Differs from selectedSegment only in momentary mode, where the segment is selected while the
    // action runs and none is afterwards.
    int selectedDuringAction;
  };
  struct Case {
    const char* mode;
    Tracking tracking;
    std::vector<Click> clicks;
  };
  // In the select-any run, clicks on 1, 0, 1, 0 leave {1}, {0, 1}, {0} and {} selected, while the
  // selected segment follows the click each time. In select-one, a second click on 1 leaves it on
  // and still sends.
  const std::vector<Case> cases = {
      {"select one",
       Tracking::SelectOne,
       {{1, {false, true, false}, 1, 1}, {1, {false, true, false}, 1, 1}, {2, {false, false, true}, 2, 2}}},
      {"select any",
       Tracking::SelectAny,
       {{1, {false, true, false}, 1, 1},
        {0, {true, true, false}, 0, 0},
        // Turning the clicked one off still names it, so the action knows which changed.
        {1, {true, false, false}, 1, 1},
        {0, {false, false, false}, 0, 0}}},
      {"momentary", Tracking::Momentary, {{2, {false, false, false}, -1, 2}, {0, {false, false, false}, -1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SegmentedControl control;
    control.setTrackingMode(c.tracking);
    control.setSegmentCount(3);
    // Tags 10 to 12 differ from the indexes 0 to 2 and from the control's own tag 5, so a mix-up
    // between them cannot pass.
    for (int i = 0; i < 3; ++i)
      control.setTag(10 + i, i);
    target(control, 5);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(control.selectedTag(), -1);
    // Looked up after the segments are made. The case takes the buttons in the order findChildren
    // gives them as the order of the segments.
    const auto buttons = control.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // Starts the count at nought, so that after click n exactly n + 1 actions must have arrived:
    // one for each click, even one that changes nothing.
    recorder.sent.clear();
    for (std::size_t n = 0; n < c.clicks.size(); ++n) {
      const Click& click = c.clicks[n];
      SCOPED_TRACE("click " + std::to_string(n));
      buttons[click.segment]->click();
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(control.isSelected(i), click.selected[i]) << "segment " << i;
        EXPECT_EQ(buttons[i]->isChecked(), click.selected[i]) << "shown, segment " << i;
      }
      EXPECT_EQ(control.selectedSegment(), click.selectedSegment);
      ASSERT_EQ(recorder.sent.size(), n + 1);
      EXPECT_EQ(recorder.sent.back().tag, 5);
      // The control's double value is its selected segment's index, and its selected tag is that
      // segment's tag: a click on segment 2 sends value 2 and tag 12.
      EXPECT_EQ(recorder.sent.back().value, click.selectedDuringAction);
      EXPECT_EQ(recorder.sent.back().selected, 10 + click.selectedDuringAction);
    }
  }
}

// A segment copies the picture the style last drew of it while it looks
// the same: after each change the control must look as one made afresh in
// that state, whatever it showed before.
TEST_F(ControlsTest, SegmentsDrawnAgainLookAsSegmentsDrawnAfresh)
{
  QImage arrow(12, 12, QImage::Format_ARGB32_Premultiplied);
  arrow.fill(Qt::darkBlue);
  // The defaults are the look the control begins with, and the last change returns to them.
  struct State {
    std::string labels[2] = {"Free", "Fixed"};
    int selected = 0;
    bool secondEnabled = true;
    bool image = false;
    int width = 160;
  };
  // Sets everything each time, changed or not, so the reused control and the fresh one get the
  // same calls and differ only in their past. The count comes first because the labels and images
  // need their segments.
  const auto build = [&](SegmentedControl& control, const State& s) {
    control.setSegmentCount(2);
    control.setLabel(s.labels[0], 0);
    control.setLabel(s.labels[1], 1);
    control.setSelectedSegment(s.selected);
    control.setEnabled(s.secondEnabled, 1);
    control.setImage(s.image ? arrow : QImage(), 0);
    control.resize(s.width, 24);
  };
  // The changes add up, as the state is reset only by the last: "wider" is checked with nothing
  // selected, the second segment disabled, the label "Centre" and the image in place. Going back
  // to the start catches a picture kept from an earlier state.
  const struct Change {
    const char* what;
    std::function<void(State&)> change;
  } changes[] = {
      {"nothing", [](State&) {}},
      {"the other segment selected", [](State& s) { s.selected = 1; }},
      {"none selected", [](State& s) { s.selected = -1; }},
      {"a segment disabled", [](State& s) { s.secondEnabled = false; }},
      {"a label changed", [](State& s) { s.labels[0] = "Centre"; }},
      {"an image added", [](State& s) { s.image = true; }},
      {"wider", [](State& s) { s.width = 220; }},
      {"back as it began", [](State& s) { s = State(); }},
  };
  SegmentedControl drawn;
  State state;
  build(drawn, state);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    drawn.grab();  // drawn as it was, pictures kept
    c.change(state);
    build(drawn, state);
    // Made anew in each round, so it has no earlier picture to copy.
    SegmentedControl fresh;
    build(fresh, state);
    // Compares whole images exactly; both come from the same style in the same run, so no
    // tolerance is needed.
    EXPECT_TRUE(drawn.grab().toImage() == fresh.grab().toImage());
  }
}

TEST_F(ControlsTest, SegmentsKeepTheirOwnAttributesAndCodeSendsNothing)
{
  SegmentedControl control;
  control.setSegmentCount(2);
  // The target is set before the changes below, so an action sent by any of them would be recorded
  // and fail the check near the end.
  target(control);
  control.setLabel("Free", 0);
  control.setToolTip("Constrain figure", 1);
  control.setEnabled(false, 1);
  EXPECT_EQ(control.label(0), "Free");
  EXPECT_EQ(control.toolTip(1), "Constrain figure");
  EXPECT_TRUE(control.isEnabled(0));
  EXPECT_FALSE(control.isEnabled(1));

  // Segment 1 is disabled at this point: that does not stop the program from selecting it.
  control.setSelectedSegment(1);
  EXPECT_TRUE(control.isSelected(1));
  // The value comes first and the segment second, here as in setEnabled and setLabel.
  control.setSelected(true, 0);
  EXPECT_FALSE(control.isSelected(1)) << "select-one keeps one";
  control.setSelectedSegment(-1);
  EXPECT_EQ(control.selectedSegment(), -1);
  control.setState(1);
  EXPECT_EQ(control.state(), 1);
  EXPECT_TRUE(recorder.sent.empty());
  // Removing segments forgets them.
  control.setSegmentCount(1);
  // Index 1 is now past the end, and asking about it gives an empty label and false.
  EXPECT_EQ(control.label(1), "");
  EXPECT_FALSE(control.isSelected(1));
}

TEST_F(ControlsTest, MatrixCellsByTagInRadioAndCheckModes)
{
  Matrix radio(nullptr, Matrix::Mode::Radio);
  for (int tag : {1, 2, 3})
    radio.addCell("cell " + std::to_string(tag), tag);
  target(radio, 9);
  EXPECT_EQ(radio.selectedTag(), -1);
  // Selecting from code moves the selection without sending; only the clicks below count.
  radio.selectCellWithTag(2);
  EXPECT_EQ(radio.selectedTag(), 2);
  EXPECT_TRUE(recorder.sent.empty());
  radio.cellWithTag(3)->click();
  EXPECT_EQ(radio.selectedTag(), 3);
  EXPECT_EQ(radio.stateOfCellWithTag(2), 0);
  // This click changes nothing, yet it sends, which makes the two actions expected below.
  radio.cellWithTag(3)->click();
  EXPECT_EQ(radio.stateOfCellWithTag(3), 1) << "a radio cell clicked again stays on";
  ASSERT_EQ(recorder.sent.size(), 2u);
  // The selected tag is the clicked cell's and the tag is the matrix's own, so an action can tell
  // both which matrix and which cell.
  EXPECT_EQ(recorder.sent[0].selected, 3);
  EXPECT_EQ(recorder.sent[0].tag, 9);

  Matrix check(nullptr, Matrix::Mode::Check);
  for (int tag : {1, 2})
    check.addCell("option", tag);
  target(check);
  check.cellWithTag(1)->click();
  check.cellWithTag(2)->click();
  EXPECT_EQ(check.stateOfCellWithTag(1), 1);
  EXPECT_EQ(check.stateOfCellWithTag(2), 1);
  // Cell 2 is still on here, so the selected tag of 1 below shows that it names the last cell
  // clicked, even one just turned off, and not a cell that is on.
  check.cellWithTag(1)->click();
  EXPECT_EQ(check.stateOfCellWithTag(1), 0);
  EXPECT_EQ(check.selectedTag(), 1) << "the clicked cell";
}

TEST_F(ControlsTest, SlidersSendWhileDraggedButNotWhenSetFromCode)
{
  QSlider slider(Qt::Horizontal);
  slider.setRange(0, 100);
  Control* control = Control::attach(&slider);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Control::attach(&slider), control) << "one adapter per widget";
  target(*control, 2);

  control->setDoubleValue(40);
  EXPECT_EQ(slider.value(), 40);
  EXPECT_TRUE(recorder.sent.empty());

  // A slider held down and moved is a drag by the user to Qt; with tracking on, as by default,
  // each position becomes the value at once.
  slider.setSliderDown(true);
  slider.setSliderPosition(50);
  slider.setSliderPosition(60);
  // Counted before the release, so the case leaves open whether letting go sends once more;
  // afterwards only the last value is checked.
  EXPECT_EQ(recorder.sent.size(), 2u) << "every step of the drag";
  slider.setSliderDown(false);
  ASSERT_FALSE(recorder.sent.empty());
  EXPECT_EQ(recorder.sent.back().value, 60);
}

TEST_F(ControlsTest, ButtonsFieldsAndPopUps)
{
  QCheckBox box("Shadow");
  Control* check = Control::attach(&box);
  target(*check, 1);
  // A third state beside off (0) and on (1), which the adapter must give back as it was set.
  check->setState(-1);
  EXPECT_EQ(check->state(), -1);
  check->setState(1);
  EXPECT_TRUE(box.isChecked());
  EXPECT_TRUE(recorder.sent.empty());
  // The box was on, so the user's click turns it off and sends once.
  box.click();
  EXPECT_EQ(check->state(), 0);
  EXPECT_EQ(recorder.sent.size(), 1u);

  recorder.sent.clear();
  QLineEdit field;
  // attach returns the base type; the cast holds only because a QLineEdit gets this kind of
  // adapter. The same goes for the combo box below.
  auto* text = static_cast<LineEditControl*>(Control::attach(&field));
  // At least two decimals and at most three, then the unit: 0.5 shows as "0.50 in". The C locale
  // keeps the decimal point whatever the machine's settings.
  text->setNumberFormat(NumberFormat::fromPattern("0.00# in", QLocale::c()));
  target(*text);
  text->setDoubleValue(0.5);
  EXPECT_EQ(field.text(), "0.50 in");
  EXPECT_TRUE(recorder.sent.empty());
  // With all selected, the typed text replaces "0.50 in" whole. It has no unit and is still read
  // as 1.25.
  field.selectAll();
  QTest::keyClicks(&field, "1.25");
  QTest::keyClick(&field, Qt::Key_Return);
  // One action for Return and none for the four characters typed before it.
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(recorder.sent[0].value, 1.25);

  recorder.sent.clear();
  QComboBox popUp;
  auto* items = static_cast<ComboBoxControl*>(Control::attach(&popUp));
  target(*items);
  QImage swatch(8, 8, QImage::Format_ARGB32);
  swatch.fill(Qt::green);
  // The last argument is kept as a std::any, so it is passed as a std::string: any_cast below
  // throws if the stored type is another, as a plain literal's would be.
  items->addItem("Inches", 10, swatch, std::string("in"));
  items->addItem("Points", 12, {}, std::string("pt"));
  items->selectItemWithTag(10);
  EXPECT_EQ(items->selectedTag(), 10);
  EXPECT_TRUE(recorder.sent.empty());
  EXPECT_FALSE(popUp.itemIcon(0).isNull());
  // Moves a closed combo box to its next item, which counts as the user's choice, unlike
  // selectItemWithTag above.
  QTest::keyClick(&popUp, Qt::Key_Down);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].selected, 12);
  EXPECT_EQ(std::any_cast<std::string>(items->representedObjectOfItem(items->indexOfSelectedItem())), "pt");
  // An unknown tag is reported by the result.
  EXPECT_FALSE(items->selectItemWithTag(99));
}

TEST_F(ControlsTest, FieldsAndStepsGivenTheValueTheyShowKeepTheirEditing)
{
  QLineEdit field;
  auto* text = static_cast<LineEditControl*>(Control::attach(&field));
  text->setNumberFormat(NumberFormat::fromPattern("0.00# in", QLocale::c()));
  text->setDoubleValue(0.5);
  // A cursor inside the text and the modified mark stand for editing under way. Setting the text
  // again would move the cursor to the end, so position 2 shows that it was left alone.
  field.setCursorPosition(2);
  field.setModified(true);
  text->setDoubleValue(0.5);
  EXPECT_EQ(field.cursorPosition(), 2);
  EXPECT_FALSE(field.isModified());  // shown again by the program: nothing left to send
  text->setDoubleValue(0.75);
  EXPECT_EQ(field.text(), "0.75 in");

  QDoubleSpinBox stepper;
  stepper.setDecimals(2);
  Control* steps = Control::attach(&stepper);
  // Each value as the box rounds it, whether or not it shows it already.
  for (const auto& [value, shown] : {std::pair{1.234, 1.23}, {1.2341, 1.23}, {1.236, 1.24}, {7.0, 7.0}}) {
    // 1.234 and 1.2341 both round to 1.23, so the second comes when the box already shows its
    // result; 1.236 then has to change it to 1.24.
    steps->setDoubleValue(value);
    EXPECT_DOUBLE_EQ(stepper.value(), shown) << value;
    // Formatted in the box's own locale, so the check also holds where the decimal sign is a
    // comma.
    EXPECT_EQ(stepper.cleanText(), stepper.locale().toString(shown, 'f', 2)) << value;
  }
}

// Controls keep the last value they were given worked out (its text, its
// rounding), as panels give the same values at every validation: what they
// show must still follow the format, the decimals and what the user did
// since.
TEST_F(ControlsTest, FieldsAndStepsGivenAValueAgainShowItAfterAnyChange)
{
  QLineEdit field;
  auto* text = static_cast<LineEditControl*>(Control::attach(&field));
  text->setNumberFormat(NumberFormat::fromPattern("0.00# in", QLocale::c()));
  text->setDoubleValue(0.5);
  field.setText("1.25");  // as typed
  // The adapter was last given 0.5 too, but the field shows something else now, so an equal value
  // alone is no reason to skip the update.
  text->setDoubleValue(0.5);
  EXPECT_EQ(field.text(), "0.50 in");
  // Same value, new format: one decimal is required and the second is optional, so 0.5 loses its
  // trailing nought.
  text->setNumberFormat(NumberFormat::fromPattern("0.0# cm", QLocale::c()));
  text->setDoubleValue(0.5);
  EXPECT_EQ(field.text(), "0.5 cm");

  QDoubleSpinBox stepper;
  stepper.setDecimals(2);
  Control* steps = Control::attach(&stepper);
  struct Step {
    int decimals;
    double setByUser;  // before the program's value; NaN for none
    double value, shown;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  // All steps use one box, so each starts from what the last one left. Given 1.234 each time, it
  // must show 1.23, then 1.23 again after the user's 5.0, then 1.2 with one decimal and 1.234 with
  // three; a rounding kept from other decimals would fail.
  for (const Step& s : {Step{2, none, 1.234, 1.23}, Step{2, 5.0, 1.234, 1.23}, Step{1, none, 1.234, 1.2},
                        Step{3, none, 1.234, 1.234}, Step{3, 1.5, 1.234, 1.234}}) {
    SCOPED_TRACE(::testing::Message() << s.decimals << " " << s.setByUser << " " << s.value);
    stepper.setDecimals(s.decimals);
    // NaN equals nothing, itself included, so it has to be asked for with isnan.
    if (!std::isnan(s.setByUser))
      stepper.setValue(s.setByUser);
    steps->setDoubleValue(s.value);
    EXPECT_DOUBLE_EQ(stepper.value(), s.shown);
  }
}

// A widget's adapter is made once and found again for as long as the
// widget lives; a widget made later where a gone one was starts without
// one.
TEST_F(ControlsTest, AnAdapterLivesAsLongAsItsWidget)
{
  // Building each field in the same storage gives all three the same address, so an adapter still
  // filed under a gone widget's address would be found in the second round.
  alignas(QLineEdit) unsigned char place[sizeof(QLineEdit)];
  for (int i = 0; i < 3; ++i) {
    auto* field = new (place) QLineEdit;
    // of only looks, while attach makes an adapter where there is none; hence the null here and
    // the same pointer from both afterwards.
    EXPECT_EQ(Control::of(field), nullptr);
    Control* control = Control::attach(field);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Control::attach(field), control);
    EXPECT_EQ(Control::of(field), control);
    EXPECT_EQ(control->widget(), field);
    // The storage is an array on the stack, so the destructor is called by hand; delete would try
    // to free it.
    field->~QLineEdit();
  }
}

TEST_F(ControlsTest, DisabledAndUntargetedControls)
{
  QCheckBox box;
  Control* check = Control::attach(&box);
  check->setEnabled(false);
  EXPECT_FALSE(box.isEnabled());
  // The result tells whether something took the action: false with no action set and, below, with
  // one that no responder knows.
  EXPECT_FALSE(check->sendAction()) << "no action";
  check->setAction("nobodyAnswersThis:");
  EXPECT_FALSE(check->sendAction()) << "nothing along the chain answers it";
  QWidget plain;
  // A widget of a kind without an adapter gives null, so callers with arbitrary widgets must
  // check.
  EXPECT_EQ(Control::attach(&plain), nullptr);
}

}  // namespace
}  // namespace pellmark::testing
