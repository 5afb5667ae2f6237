/*
 * Checks the stroke row: width, cap, join, arrowheads, dashes and the drawn width example. Tests
 * set stroke values on the canvas context, lay the row out through show() and read the controls
 * back, or click and type and read the context. Strips for cap, join and arrows appear only if the
 * row was told to have them and its details are open. The row is a shared instance, so the
 * resource folder and line style managers are set up before it is asked for, and TearDown puts its
 * switches and the unit back.
 */
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContextChanged.h"
#include "options/OptionsFixture.h"
#include "options/views/stroke/PVLineStylePanels.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/system/UserDefaults.h"

#include <QComboBox>
#include <QTest>

using namespace pellmark::testing;

namespace {

// Does its work in the constructor so that, as a member, it can run ahead of a later member's
// initialiser.
struct StrokeResourcesFirst {
  StrokeResourcesFirst()
  {
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    installLineStyleManagers();
  }
};

// Records -1 for a dash request and the given end for an arrowhead, so one list holds both kinds
// in order.
class RecordingLineStylePanels : public PVLineStylePanels {
public:
  void showNewLineDashPanel() override { opened.push_back(-1); }
  void showNewArrowheadPanel(int whichEnd) override { opened.push_back(whichEnd); }
  std::vector<int> opened;
};

void chooseItem(QComboBox* popUp, int index)
{
  ASSERT_NE(popUp, nullptr);
  popUp->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so it is sent
  // by hand.
  Q_EMIT popUp->activated(index);
}

class StrokeViewTest : public OptionsTest {
protected:
  // Must stay declared before row: members are initialised in that order, and row's initialiser is
  // what asks for the shared view.
  StrokeResourcesFirst resourcesFirst_;
  PVNewStrokeControlsView& row = PVNewStrokeControlsView::sharedControlsView();

  void SetUp() override
  {
    OptionsTest::SetUp();
    units_ = defaults().integerForKey("Units");
    canvas.context->setIsStroked(true);
    canvas.context->setMaxLineWidth(72);
  }
  void TearDown() override
  {
    set.detachFromSuperview();
    // A record can be a local of the test that set it, so the longer-lived row is told to drop it.
    row.setValidateFromAttributeRecord(nullptr);
    row.setHasArrows(false);
    row.setHasLineCap(false);
    row.setHasLineJoin(false);
    setDetails(false);
    setUnits(units_);
    OptionsTest::TearDown();
  }

  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static void setUnits(std::int64_t units)
  {
    defaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  void show(PVToolContext* context)
  {
    set.detachFromSuperview();
    set.setToolControlsViews({&row});
    attach(set, context);
    set.validate();
  }
  void setDetails(bool open)
  {
    // The button toggles, so a click is sent only for a change of state. It is enabled first
    // because a row without a context disables it, and a disabled widget ignores the click.
    if (row.showDetails() == open || !row.showDetailsButton())
      return;
    row.showDetailsButton()->setEnabled(true);
    QTest::mouseClick(row.showDetailsButton(), Qt::LeftButton);
  }
  static void typeWidth(QLineEdit* field, const QString& text)
  {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  TestControlSet set;
  std::int64_t units_ = 2;
};

}  // namespace

TEST_F(StrokeViewTest, WidthIsShownInTheUsersUnit)
{
  struct Unit {
    std::int64_t code;
    const char* shown;
    double step, sliderMaximum;
  };
  setDetails(true);
  // One width of 72 points in four units; the slider's end of 108 points is 1.5 in, 3.81 cm or
  // 38.1 mm.
  for (const Unit& u : {Unit{0, "1.00 in", 0.01, 1.5}, Unit{1, "2.54 cm", 0.1, 3.81}, Unit{2, "72 pt", 1, 108},
                        Unit{3, "25.4 mm", 0.1, 38.1}}) {
    SCOPED_TRACE(u.shown);
    setUnits(u.code);
    show(canvas.context.get());
    EXPECT_EQ(row.lineWidthTextField()->text().toStdString(), u.shown);
    EXPECT_DOUBLE_EQ(row.lineWidthStepper()->singleStep(), u.step);
    EXPECT_NEAR(row.sliderMaximum(), u.sliderMaximum, 0.01);
  }
  setUnits(1);
  // 2 cm are 2 / 2.54 * 72 = 56.693 points. The slider and the stepper work in the shown unit, so
  // they read 2.
  typeWidth(row.lineWidthTextField(), "2");
  EXPECT_NEAR(canvas.context->maxLineWidth(), 56.693, 1e-3);
  EXPECT_NEAR(row.sliderValue(), 2, 1e-9);
  EXPECT_NEAR(row.lineWidthStepper()->value(), 2, 1e-9);
  // 5000 is a proper number but too large a width, so it is refused like the others and not cut
  // down to a limit.
  for (const char* refused : {"-1", "abc", "inf", "5000"}) {
    SCOPED_TRACE(refused);
    typeWidth(row.lineWidthTextField(), refused);
    EXPECT_NEAR(canvas.context->maxLineWidth(), 56.693, 1e-3);
    EXPECT_EQ(row.lineWidthTextField()->text().toStdString(), "2.0 cm");
  }
  // A change of unit while shown reformats at once.
  setUnits(2);
  EXPECT_EQ(row.lineWidthTextField()->text().toStdString(), "56.7 pt");
}

TEST_F(StrokeViewTest, ControlsAreEnabledByStrokeAndTheRecord)
{
  // Caps and arrowheads belong to open ends, so a record that allows only closed strokes turns
  // those off and leaves join and dashes.
  AttributeRecord closedPaths;
  closedPaths.allowsStroke = true;
  closedPaths.allowsOpenStroke = false;
  struct Case {
    const char* name;
    const AttributeRecord* record;
    bool stroked, hasContext;
    bool width, cap, join, arrows, dash, disclosure;
  };
  for (const Case& c : {Case{"no record", nullptr, true, true, true, true, true, true, true, true},
                        Case{"closed paths", &closedPaths, true, true, true, false, true, false, true, true},
                        Case{"unstroked", nullptr, false, true, false, false, false, false, false, true},
                        Case{"no context", nullptr, true, false, false, false, false, false, false, false}}) {
    SCOPED_TRACE(c.name);
    canvas.context->setIsStroked(c.stroked);
    row.setValidateFromAttributeRecord(c.record);
    show(c.hasContext ? canvas.context.get() : nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{row.lineWidthSlider(), row.lineWidthTextField(),
                                                      row.lineWidthStepper()})
      EXPECT_EQ(w->isEnabled(), c.width);
    EXPECT_EQ(row.lineWidthExampleView()->exampleEnabled(), c.width);
    EXPECT_EQ(row.lineCapMatrix()->isEnabled(), c.cap);
    EXPECT_EQ(row.lineJoinMatrix()->isEnabled(), c.join);
    EXPECT_EQ(row.startArrowPopUp()->isEnabled(), c.arrows);
    EXPECT_EQ(row.endArrowPopUp()->isEnabled(), c.arrows);
    EXPECT_EQ(row.dashTypePopUp()->isEnabled(), c.dash);
    // Without a stroke the details can still be opened or closed; only a missing context turns the
    // button off.
    EXPECT_EQ(row.showDetailsButton()->isEnabled(), c.disclosure);
  }
}

TEST_F(StrokeViewTest, DetailsAddTheStripsTheSetAsksFor)
{
  row.setHasLineJoin(true);
  row.setHasArrows(true);
  show(canvas.context.get());
  // Measured with the details closed, as the basis for the sum below. The dash and exact width
  // strip is part of that sum though no switch asks for it.
  const double compact = set.controlSetView().frame().height();
  NotificationCount layouts(kPVToolUINeedsLayout);
  setDetails(true);
  EXPECT_EQ(layouts.count, 1);
  EXPECT_EQ(layouts.object, static_cast<const PVActiveCanvas*>(&canvas));
  show(canvas.context.get());
  EXPECT_EQ(row.lineCapControlsView()->superview(), nullptr);
  EXPECT_EQ(row.lineJoinControlsView()->superview(), &set.controlSetView());
  EXPECT_EQ(row.arrowsControlsView()->superview(), &set.controlSetView());
  EXPECT_DOUBLE_EQ(set.controlSetView().frame().height(),
                   compact + row.lineJoinControlsView()->frame().height() +
                       row.arrowsControlsView()->frame().height() +
                       row.dashAndExactWidthControlsView()->frame().height());

  // A cap cell stores its tag and asks for validation.
  row.setHasLineCap(true);
  show(canvas.context.get());
  NotificationCount validations(kPVToolUINeedsValidation);
  QTest::mouseClick(row.lineCapMatrix()->cellWithTag(1), Qt::LeftButton);
  EXPECT_EQ(canvas.context->lineCapStyle(), 1u);
  EXPECT_EQ(validations.count, 1);
  set.validate();
  EXPECT_EQ(row.lineCapMatrix()->stateOfCellWithTag(1), 1);
  EXPECT_EQ(row.lineCapMatrix()->stateOfCellWithTag(0), 0);
  canvas.context->setLineCapStyle(0);
}

TEST_F(StrokeViewTest, PopUpsSelectByNameAndAddNewOpensThePanel)
{
  setDetails(true);
  row.setHasArrows(true);
  canvas.context->setLineDashName(std::nullopt);
  show(canvas.context.get());
  // Item 0 stands for no dash pattern, while a name that no item carries gives -1 instead of
  // showing a wrong pattern.
  EXPECT_EQ(row.dashTypePopUp()->currentIndex(), 0);
  canvas.context->setLineDashName(std::string("2 6 6"));
  set.validate();
  ASSERT_GT(row.dashTypePopUp()->currentIndex(), 0);
  auto* dashes = dynamic_cast<platform::gui::ComboBoxControl*>(platform::gui::Control::attach(row.dashTypePopUp()));
  ASSERT_NE(dashes, nullptr);
  // The item holds its name as a std::string in a std::any. The pointer form of any_cast is
  // checked first because the value form throws on another type.
  const std::any chosen = dashes->representedObjectOfItem(dashes->indexOfSelectedItem());
  ASSERT_NE(std::any_cast<std::string>(&chosen), nullptr);
  EXPECT_EQ(std::any_cast<std::string>(chosen), "2 6 6");
  canvas.context->setLineDashName(std::string("from another program"));
  set.validate();
  EXPECT_EQ(row.dashTypePopUp()->currentIndex(), -1);
  canvas.context->setLineDashName(std::nullopt);

  // An arrowhead added to the manager joins both menus before "Add New".
  const int before = row.endArrowPopUp()->count();
  platform::BezierPath head;
  head.moveTo({0, 0});
  head.lineTo({-4, 2});
  head.lineTo({-4, -2});
  head.closePath();
  const std::string name = "Test Head " + std::to_string(before);
  ASSERT_TRUE(PVSettingsHub::shared().arrowheadManager()->addArrowheadWithName(name, head));
  for (QComboBox* popUp : {row.startArrowPopUp(), row.endArrowPopUp()}) {
    ASSERT_EQ(popUp->count(), before + 1);
    EXPECT_EQ(popUp->itemText(popUp->count() - 1).toStdString(), "Add New Arrowhead");
  }
  canvas.context->setEndArrowName(name);
  set.validate();
  const int current = row.endArrowPopUp()->currentIndex();
  // If the menu had 10 items, Add New stood at 9; the new head now takes 9 and Add New moves to
  // 10.
  EXPECT_EQ(current, before - 1);

  RecordingLineStylePanels panels;
  // The recorder is a local, so it is taken out again with nullptr before the test ends.
  PVLineStylePanels::install(&panels);
  chooseItem(row.endArrowPopUp(), row.endArrowPopUp()->count() - 1);
  EXPECT_EQ(panels.opened, std::vector<int>{1});
  // Add New is a command, not a value: the menu goes back to the head in use, whether or not
  // panels are installed.
  EXPECT_EQ(row.endArrowPopUp()->currentIndex(), current);
  EXPECT_EQ(canvas.context->endArrowName(), name);
  PVLineStylePanels::install(nullptr);
  chooseItem(row.endArrowPopUp(), row.endArrowPopUp()->count() - 1);
  EXPECT_EQ(panels.opened.size(), 1u);
  EXPECT_EQ(row.endArrowPopUp()->currentIndex(), current);
  canvas.context->setEndArrowName(std::nullopt);
}

TEST_F(StrokeViewTest, ExampleDrawsTheWidthAtRealSize)
{
  canvas.context->setMaxLineWidth(10);
  canvas.context->setStrokeColor(platform::Color::deviceRGB(1, 0, 0));
  show(canvas.context.get());
  PVNewLineWidthExampleView& example = *row.lineWidthExampleView();
  // At 100 dots per inch a width of 10 points covers 10 * 100 / 72 = 13.889 units; another density
  // would give another width.
  ASSERT_DOUBLE_EQ(PVSettingsHub::shared().screenDPI(), 100);
  EXPECT_NEAR(example.exampleLineWidth(), 13.889, 1e-3);
  const double mid = example.bounds().midX();
  const double y = example.bounds().midY();
  const double half = 13.889 / 2;
  // One device pixel in view units. The samples lie that far inside and outside each edge, which
  // pins both edges of the drawn line to about a pixel.
  const double pixel = 1 / panel_->backingScaleFactor();
  EXPECT_EQ(pixelAt(example, {mid - half + pixel, y}), QColor(255, 0, 0));
  EXPECT_EQ(pixelAt(example, {mid + half - pixel, y}), QColor(255, 0, 0));
  EXPECT_NE(pixelAt(example, {mid - half - pixel, y}), QColor(255, 0, 0));
  EXPECT_NE(pixelAt(example, {mid + half + pixel, y}), QColor(255, 0, 0));

  canvas.context->setIsStroked(false);
  set.validate();
  const QColor grey = pixelAt(example, {1, y});
  EXPECT_NEAR(grey.red(), 170, 2);
  EXPECT_EQ(grey.red(), grey.blue());
  canvas.context->setIsStroked(true);
}
