/*
 * Tests the panel rows that show and change the stroke and fill colours, driving real controls
 * against a canvas's context. A test sets the context's paint, puts a row into the fixture's
 * control set, lays it out and validates it, then clicks the switch or hands a colour to a well.
 * The change travels from the control to the context, whose notification is recorded together with
 * the fill type at that moment. The rows are shared between tests, so they must be detached and
 * lose their lent attribute record when a test ends.
 */
#include "graphics/paint/PVGradientFill.h"
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "options/views/color/PVStrokeFillColorWellsControlsView.h"
#include "options/views/color/PVStrokeOnlyColorControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/panels/ColorPanel.h"

#include <QTest>
#include <QToolButton>

using namespace pellmark::testing;
using platform::Color;

namespace {

// Each change the context announced, with the fill type it had then.
struct AnnouncedChange {
  std::int64_t code;
  std::uint64_t fillType;
  bool operator==(const AnnouncedChange&) const = default;
};

// Reads the fill type inside the handler, so an entry shows whether the type was already right
// when listeners were told. Changes of other contexts are recorded too, since the observer names
// no sender, yet the type comes from the context given here, which must outlive this object.
class AnnouncedChanges {
public:
  explicit AnnouncedChanges(const PVToolContext& context)
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            PVToolContextChanged, nullptr,
            [this, &context](const auto& n) { changes.push_back({toolContextChangeType(n), context.fillType()}); }))
  {
  }

  std::vector<AnnouncedChange> changes;

private:
  // Declared after the vector, so it is made once the vector exists and destroyed before it; the
  // handler writes into that vector.
  platform::ObserverToken token_;
};

// Makes a new object at each call, so a test has to compare the values of two gradients, not their
// pointers.
std::shared_ptr<PVGradientFill> blueToWhite()
{
  return std::make_shared<PVGradientFill>(Color::calibratedRGB(0, 0, 1), Color::calibratedRGB(1, 1, 1),
                                          platform::Point{0, 0}, platform::Point{72, 0}, PVGradientFill::kAxial,
                                          platform::ColorSpace::genericRGB(), true);
}

// The shared rows load their interface files when first made.
struct ColorResourcesFirst {
  ColorResourcesFirst() { platform::setResourceFolderOverride((sourceFolder() / "resources").string()); }
};

class ColorViewsTest : public OptionsTest {
protected:
  // Must stay above row: members are initialised in order of declaration, and row's initialiser
  // may be what first makes the shared row and loads its interface file.
  ColorResourcesFirst resourcesFirst_;
  PVSFColorWellsAndButtonsControlsView& row = PVSFColorWellsAndButtonsControlsView::sharedControlsView();

  void SetUp() override
  {
    OptionsTest::SetUp();
    canvas.context->setStrokeColor(Color::deviceRGB(1, 0, 0));
    canvas.context->setFillColor(Color::deviceRGB(0, 1, 0));
    canvas.context->setFillType(1);
  }
  void TearDown() override
  {
    set.detachFromSuperview();
    // The row keeps the pointer it was lent, and the records are locals of the tests, so it is
    // cleared before another test validates the row.
    row.setValidateFromAttributeRecord(nullptr);
    OptionsTest::TearDown();
  }

  void show(PVToolControlsView& shown, PVToolContext* context)
  {
    set.detachFromSuperview();
    set.setToolControlsViews({&shown});
    attach(set, context);
    set.validate();
  }
  // Writes the paint straight into the context and then shows the row, so the switch and the wells
  // start in step with it.
  void setPaint(bool stroked, bool filled)
  {
    canvas.context->setIsStroked(stroked);
    canvas.context->setIsFilled(filled);
    show(row, canvas.context.get());
  }
  void click(int segment)
  {
    // The segments are found as child buttons, with the segment number as index. The size is
    // checked first, since a missing button would put the index out of range.
    const QList<QToolButton*> buttons = row.strokeFillSegementedControl()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[segment], Qt::LeftButton);
  }

  TestControlSet set;
};

}  // namespace

// Clicking the one lit segment is refused: with stroke on and fill off, a click on stroke leaves
// both as they were and announces nothing. Other clicks flip their own paint, announced as code 0
// for fill and 1 for stroke.
TEST_F(ColorViewsTest, StrokeFillSwitchNeverTurnsBothOff)
{
  constexpr int kStroke = PVSFColorWellsAndButtonsControlsView::kStrokeSegment;
  constexpr int kFill = PVSFColorWellsAndButtonsControlsView::kFillSegment;
  struct Case {
    bool stroked, filled;
    int clicked;
    bool strokedAfter, filledAfter;
    std::vector<std::int64_t> codes;
  };
  for (const Case& c : {Case{true, false, kStroke, true, false, {}}, Case{true, false, kFill, true, true, {0}},
                        Case{true, true, kFill, true, false, {0}}, Case{true, true, kStroke, false, true, {1}},
                        Case{false, true, kFill, false, true, {}}}) {
    SCOPED_TRACE(::testing::Message() << c.stroked << c.filled << " click " << c.clicked);
    setPaint(c.stroked, c.filled);
    AnnouncedChanges announced(*canvas.context);
    NotificationCount layouts(kPVToolUINeedsLayout);
    click(c.clicked);
    EXPECT_EQ(canvas.context->isStroked(), c.strokedAfter);
    EXPECT_EQ(canvas.context->isFilled(), c.filledAfter);
    // The switch is checked as well as the context: after a refused click the segment must still
    // be lit, although the user has just pressed it.
    EXPECT_EQ(row.strokeFillSegementedControl()->isSelected(kStroke), c.strokedAfter);
    EXPECT_EQ(row.strokeFillSegementedControl()->isSelected(kFill), c.filledAfter);
    std::vector<std::int64_t> codes;
    for (const AnnouncedChange& change : announced.changes)
      codes.push_back(change.code);
    EXPECT_EQ(codes, c.codes);
    // A layout is requested once per click, including the refused ones that changed no paint.
    EXPECT_EQ(layouts.count, 1);
    EXPECT_EQ(layouts.object, static_cast<const PVActiveCanvas*>(&canvas));
  }
}

TEST_F(ColorViewsTest, AGradientInTheFillWellIsAnnouncedOnceWithItsFillType)
{
  setPaint(true, true);
  AnnouncedChanges announced(*canvas.context);
  row.fillColorWell()->setGradientFillAndSendAction(blueToWhite());
  // The context starts at fill type 1. A single entry whose type is already 2 shows that listeners
  // hear of the gradient and the new type together, not in two steps.
  EXPECT_EQ(announced.changes, (std::vector<AnnouncedChange>{{10, 2}}));
  EXPECT_TRUE(canvas.context->gradientFill()->hasSameValuesAs(*blueToWhite()));

  // Fill off, a gradient in the well: turning fill on makes it type 2.
  canvas.context->setFillType(1);
  setPaint(true, false);
  // Puts the gradient into the well without sending its action, so the context still has type 1
  // until the click turns fill on and takes what the well holds.
  row.fillColorWell()->setGradientFill(blueToWhite());
  announced.changes.clear();
  click(PVSFColorWellsAndButtonsControlsView::kFillSegment);
  EXPECT_EQ(announced.changes, (std::vector<AnnouncedChange>{{0, 2}}));

  // A plain colour taken by the well makes it type 1 again, code 2.
  announced.changes.clear();
  row.fillColorWell()->acceptColor(Color::deviceRGB(0, 0, 1), {4, 4});
  EXPECT_EQ(announced.changes, (std::vector<AnnouncedChange>{{2, 1}}));
}

// A well leaves for two separate reasons, tested in turn: the record forbids its paint though the
// context has it on, or the record allows it and the context has it off. In both it is moved to
// kAwayOrigin and hidden.
TEST_F(ColorViewsTest, WellsOfPaintThatIsOffOrNotAllowedGoAwayHidden)
{
  constexpr platform::Point away = PVSFColorWellsAndButtonsControlsView::kAwayOrigin;
  setPaint(true, true);
  EXPECT_EQ(row.strokeColorWell()->frame().origin, row.strokeColorWellFrameOrigin());
  EXPECT_EQ(row.fillColorWell()->frame().origin, row.fillColorWellFrameOrigin());
  EXPECT_TRUE(row.fillColorWell()->isVisible());
  EXPECT_EQ(row.strokeColorWell()->color(), Color::deviceRGB(1, 0, 0));
  // The stroke well shows the stroke colour in the panel.
  const QColor shown = pixelAt(*row.strokeColorWell(), platform::Point{row.strokeColorWell()->bounds().midX(), row.strokeColorWell()->bounds().midY()});
  EXPECT_GT(shown.red(), 200);
  EXPECT_LT(shown.green(), 60);

  AttributeRecord closedPaths;
  closedPaths.allowsStroke = true;
  closedPaths.allowsFill = false;
  row.setValidateFromAttributeRecord(&closedPaths);
  set.validate();
  EXPECT_FALSE(row.strokeFillSegementedControl()->isEnabled(PVSFColorWellsAndButtonsControlsView::kFillSegment));
  EXPECT_TRUE(row.strokeFillSegementedControl()->isEnabled(PVSFColorWellsAndButtonsControlsView::kStrokeSegment));
  EXPECT_EQ(row.fillColorWell()->frame().origin, away);
  EXPECT_FALSE(row.fillColorWell()->isVisible());
  EXPECT_FALSE(row.fillColorWell()->isEnabled());

  // Changes the record in place. The row holds a pointer to it, so the next validate sees the new
  // value without the record being lent again.
  closedPaths.allowsFill = true;
  canvas.context->setIsStroked(false);
  set.validate();
  EXPECT_EQ(row.strokeColorWell()->frame().origin, away);
  EXPECT_FALSE(row.strokeColorWell()->isVisible());
  EXPECT_EQ(row.fillColorWell()->frame().origin, row.fillColorWellFrameOrigin());

  // The record goes first, so that the missing context alone accounts for the disabled controls.
  row.setValidateFromAttributeRecord(nullptr);
  show(row, nullptr);
  EXPECT_FALSE(row.strokeFillSegementedControl()->isEnabled(0));
  EXPECT_FALSE(row.strokeFillSegementedControl()->isEnabled(1));
  EXPECT_FALSE(row.strokeColorWell()->isEnabled());
}

TEST_F(ColorViewsTest, StrokeWellsSetTheStrokeColourAndEveryRowDeactivatesItsWells)
{
  PVStrokeOnlyColorControlsView& strokeOnly = PVStrokeOnlyColorControlsView::sharedControlsView();
  PVStrokeFillColorWellsControlsView& both = PVStrokeFillColorWellsControlsView::sharedControlsView();
  struct Shown {
    const char* name;
    PVToolControlsView* row;
    PVColorWell* stroke;
    platform::gui::ColorWell* fill;
  };
  // Both paints are on because the row with the switch sends away the well of a paint that is off.
  canvas.context->setIsStroked(true);
  canvas.context->setIsFilled(true);
  for (const Shown& s : {Shown{"stroke only", &strokeOnly, strokeOnly.strokeColorWell(), nullptr},
                         Shown{"both wells", &both, both.strokeColorWell(), both.fillColorWell()},
                         Shown{"with switch", &row, row.strokeColorWell(), row.fillColorWell()}}) {
    SCOPED_TRACE(s.name);
    ASSERT_NE(s.stroke, nullptr);
    show(*s.row, canvas.context.get());
    EXPECT_TRUE(s.stroke->isEnabled());
    AnnouncedChanges announced(*canvas.context);
    s.stroke->acceptColor(Color::deviceRGB(0, 0, 1), {4, 4});
    EXPECT_EQ(announced.changes.size(), 1u);
    EXPECT_EQ(announced.changes.front().code, 3);
    EXPECT_EQ(canvas.context->strokeColor(), Color::deviceRGB(0, 0, 1));
    // Back to red, so that the blue given to the next row's well is again a change to announce.
    canvas.context->setStrokeColor(Color::deviceRGB(1, 0, 0));

    for (platform::gui::ColorWell* well : {static_cast<platform::gui::ColorWell*>(s.stroke), s.fill}) {
      if (!well)
        continue;
      well->activate(true);
      // Checks that the well really became active, or the check after deactivateColorWells would
      // pass without proving anything.
      ASSERT_TRUE(well->isActive());
      s.row->deactivateColorWells();
      EXPECT_FALSE(well->isActive());
    }
    show(*s.row, nullptr);
    EXPECT_FALSE(s.stroke->isEnabled());
  }
  // The colour panel is shared by the whole process, so it is put away here and not left to later
  // tests.
  platform::gui::ColorPanel::shared().orderOut();
}
