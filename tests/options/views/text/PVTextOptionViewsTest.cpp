/*
 * Tests the baseline, kerning, ligature, line height and line width rows of the text options. The
 * rows are shared objects that outlive a single case, so the fixture attaches them to the window's
 * content with the canvas's context and afterwards takes both away again. Button clicks travel as
 * commands to the first responder, for which a small recording view stands in. Typed numbers go to
 * the tool context and come back to the text field, stepper and slider. Folding and unfolding is a
 * request for layout, which the tests answer by attaching the row again.
 */
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/views/text/PVTextOptionViews.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

using namespace pellmark::testing;

namespace {

// The first responder while text is edited: notes the text commands it gets.
class TextCommandResponder : public platform::gui::View {
public:
  TextCommandResponder() : View(platform::Rect(0, 0, 10, 10)) {}
  bool acceptsFirstResponder() const override { return true; }
  const platform::gui::ActionTable& actionTable() const override
  {
    using platform::gui::ActionTable;
    // Makes one table entry that records its own command name. The cast holds because the table is
    // handed out by this class alone, so self is one of its objects.
    const auto note = [](const char* command) {
      return std::pair<const std::string, ActionTable::Method>(
          command, [command](platform::gui::Responder& self, platform::gui::ActionSender*) {
            static_cast<TextCommandResponder&>(self).received.push_back(command);
          });
    };
    // Built once and shared by all instances. The base table is passed along, so the entries here
    // come on top of those of View.
    static const ActionTable table(
        &View::actionTable(),
        {note(kCommands[0]), note(kCommands[1]), note(kCommands[2]), note(kCommands[3]), note(kCommands[4]),
         note(kCommands[5]), note(kCommands[6]), note(kCommands[7]), note(kCommands[8]), note(kCommands[9]),
         note(kCommands[10]), note(kCommands[11])});
    return table;
  }

  // The order is that in which the buttons are clicked below: five for baseline, four for kerning,
  // three for ligatures. The received list is compared with it as a whole, so moving an entry
  // breaks the test.
  static constexpr const char* kCommands[] = {
      "raiseBaseline:",  "lowerBaseline:",      "unscript:",        "subscript:",
      "superscript:",    "tightenKerning:",     "loosenKerning:",   "useStandardKerning:",
      "turnOffKerning:", "useAllLigatures:",    "useStandardLigatures:", "turnOffLigatures:"};
  std::vector<std::string> received;
};

void typeIntoTextRowField(QLineEdit* field, const QString& text)
{
  // A failed check leaves only this helper, not the calling test.
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  // Return ends the editing, so the typed text is taken over.
  QTest::keyClick(field, Qt::Key_Return);
}

QAbstractButton* namedButton(PVToolControlsView& row, const char* name)
{
  // The search stays within one row because names repeat: both the kerning and the ligature row
  // have a "noneButton".
  for (const auto& object : row.topLevelObjects())
    if (auto* button = object->findChild<QAbstractButton*>(name))
      return button;
  return nullptr;
}

class TextOptionViewsTest : public OptionsTest {
protected:
  void TearDown() override
  {
    // The shared rows must not keep a context or a superview that belongs to this case. This runs
    // before the base TearDown, while both still exist.
    for (PVToolControlsView* row : attached_) {
      row->setToolContext(nullptr);
      row->detachFromSuperview();
    }
    OptionsTest::TearDown();
  }

  platform::Size attachRow(PVToolControlsView& row)
  {
    // Content is made on first use, so a case may attach rows without preparing a window.
    if (!content_)
      shownContent();
    // A row may still be attached from an earlier call; attaching it anew lets it lay itself out
    // for its current folded or unfolded state.
    row.detachFromSuperview();
    row.setToolContext(canvas.context.get());
    const platform::Size size = row.attachToSuperview(*content_, {0, 0});
    // Runs after the context is set, so the returned row already shows the context's values and
    // has its controls enabled.
    row.validate();
    attached_.push_back(&row);
    return size;
  }

  // Not owned. A row attached several times is listed several times, and TearDown then simply
  // repeats its two calls.
  std::vector<PVToolControlsView*> attached_;
};

TEST_F(TextOptionViewsTest, ShowButtonRevealsTheControlsUnderTheButtonRow)
{
  for (PVTextDisclosureControlsView* row :
       std::initializer_list<PVTextDisclosureControlsView*>{&PVBaselineControlsView::sharedControlsView(),
                                                           &PVKerningControlsView::sharedControlsView(),
                                                           &PVLigatureControlsView::sharedControlsView(),
                                                           &PVLineHeightControlsView::sharedControlsView()}) {
    SCOPED_TRACE(row->interfaceName());
    const platform::Size folded = attachRow(*row);
    ASSERT_NE(row->showControlsButton(), nullptr);
    // Counts the layout requests from here on. The click does not resize the row; it posts one
    // notification with the canvas as its object.
    NotificationCount layout(kPVToolUINeedsLayout);
    row->showControlsButton()->click();
    EXPECT_EQ(layout.count, 1);
    EXPECT_EQ(layout.object, static_cast<const PVActiveCanvas*>(&canvas));
    // Plays the part of whoever answers the layout request.
    const platform::Size unfolded = attachRow(*row);
    // Unfolding adds exactly the revealed row's height: 30 points folded and 24 revealed would
    // make 54.
    EXPECT_DOUBLE_EQ(unfolded.height, folded.height + row->revealedRow()->frame().height());
    EXPECT_EQ(row->revealedRow()->superview(), content_);
    // y grows upwards: the button row sits above the revealed one.
    EXPECT_GT(row->controlsView()->frame().minY(), row->revealedRow()->frame().minY());

    row->showControlsButton()->click();
    EXPECT_DOUBLE_EQ(attachRow(*row).height, folded.height);
    // Folding takes the revealed row out of the view tree instead of just hiding it.
    EXPECT_EQ(row->revealedRow()->superview(), nullptr);
  }
}

TEST_F(TextOptionViewsTest, CommandButtonsReachTheFirstResponderInOrder)
{
  platform::gui::Window editor(platform::Rect(100, 100, 200, 200), platform::gui::WindowKind::Document);
  auto* responder = new TextCommandResponder;
  editor.contentView()->addSubview(responder);
  WindowDriver::showAndWait(editor);
  // Commands go to the first responder, so the editor has to be the key window and its view has to
  // accept that role before any button is clicked.
  editor.makeKeyAndOrderFront();
  ASSERT_TRUE(editor.makeFirstResponder(responder));
  const std::pair<PVToolControlsView*, std::vector<const char*>> rows[] = {
      {&PVBaselineControlsView::sharedControlsView(),
       {"raiseButton", "lowerButton", "unscriptButton", "subscriptButton", "superscriptButton"}},
      {&PVKerningControlsView::sharedControlsView(), {"tightenButton", "loosenButton", "defaultButton", "noneButton"}},
      {&PVLigatureControlsView::sharedControlsView(), {"allButton", "standardButton", "noneButton"}},
  };
  for (const auto& [row, buttons] : rows) {
    // Gives the row its context, without which its buttons would be disabled and a click would do
    // nothing.
    attachRow(*row);
    for (const char* name : buttons) {
      QAbstractButton* button = namedButton(*row, name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(button->isEnabled()) << name;
      button->click();
    }
  }
  EXPECT_EQ(responder->received,
            std::vector<std::string>(std::begin(TextCommandResponder::kCommands), std::end(TextCommandResponder::kCommands)));

  PVBaselineControlsView& baseline = PVBaselineControlsView::sharedControlsView();
  // Without a context both the command buttons and the show button are disabled after validate().
  baseline.setToolContext(nullptr);
  baseline.validate();
  EXPECT_FALSE(namedButton(baseline, "raiseButton")->isEnabled());
  EXPECT_FALSE(baseline.showControlsButton()->isEnabled());
}

TEST_F(TextOptionViewsTest, NegativeLineHeightIsStoredAsZeroInEveryControl)
{
  PVLineHeightControlsView& row = PVLineHeightControlsView::sharedControlsView();
  // Set before attaching, because the row reads the context when it is validated there.
  canvas.context->setLeading(5);
  attachRow(row);
  EXPECT_EQ(row.lineHeightTextField()->text(), "5");
  NotificationCount leading(PVLeadingChanged);
  NotificationCount contextChanged(PVToolContextChanged);
  // The typed -3 is raised to 0 instead of being refused. Field, stepper and slider all have to
  // follow, and one change gives one notification.
  typeIntoTextRowField(row.lineHeightTextField(), "-3");
  EXPECT_DOUBLE_EQ(canvas.context->leading(), 0);
  EXPECT_EQ(row.lineHeightTextField()->text(), "0");
  EXPECT_DOUBLE_EQ(row.lineHeightStepper()->value(), 0);
  EXPECT_DOUBLE_EQ(row.sliderValue(), 0);
  EXPECT_EQ(leading.count, 1);
  EXPECT_EQ(contextChanged.count, 0);

  typeIntoTextRowField(row.lineHeightTextField(), "12.5");
  EXPECT_DOUBLE_EQ(canvas.context->leading(), 12.5);
  EXPECT_DOUBLE_EQ(row.sliderValue(), 12.5);
  // "nan" and "inf" are included because common number parsers accept them. After a refusal the
  // field returns to the stored 12.5.
  for (const char* refused : {"abc", "nan", "inf"}) {
    typeIntoTextRowField(row.lineHeightTextField(), refused);
    EXPECT_DOUBLE_EQ(canvas.context->leading(), 12.5) << refused;
    EXPECT_EQ(row.lineHeightTextField()->text(), "12.5") << refused;
  }
}

TEST_F(TextOptionViewsTest, LineWidthBeyondTheSliderIsKeptAndNonsenseRefused)
{
  PVTextLineWidthControlsView& row = PVTextLineWidthControlsView::sharedControlsView();
  canvas.context->setMaxLineWidth(2);
  attachRow(row);
  EXPECT_DOUBLE_EQ(row.sliderMaximum(), 36);
  // 50 lies beyond the slider's end of 36: the slider stops there, while the context and the
  // stepper keep the full 50. The slider's position must not be written back as the width.
  typeIntoTextRowField(row.lineWidthTextField(), "50");
  EXPECT_DOUBLE_EQ(canvas.context->maxLineWidth(), 50);
  EXPECT_DOUBLE_EQ(row.sliderValue(), 36);
  EXPECT_DOUBLE_EQ(row.lineWidthStepper()->value(), 50);
  // Unlike the line height, a negative width is refused, not raised to zero, so 50 stays in both
  // the context and the field.
  for (const char* refused : {"-2", "abc", "inf"}) {
    typeIntoTextRowField(row.lineWidthTextField(), refused);
    EXPECT_DOUBLE_EQ(canvas.context->maxLineWidth(), 50) << refused;
    EXPECT_EQ(row.lineWidthTextField()->text(), "50") << refused;
  }
  // Clears the context by hand to see the field disabled; TearDown doing so again is harmless.
  row.setToolContext(nullptr);
  row.validate();
  EXPECT_FALSE(row.lineWidthTextField()->isEnabled());
}

}  // namespace
