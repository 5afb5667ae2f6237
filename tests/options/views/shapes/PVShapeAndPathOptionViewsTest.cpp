/*
 * Drives the option rows for polygons and stars, rounded corners, smoothing, path tools and open
 * or closed paths by clicks and typing, and checks what reaches the tool context or the canvas.
 * show() attaches a row to a given context and validates it; reshow() detaches first and returns
 * the new height, because a strip that is switched on or off comes or goes only at the next
 * layout. The rows are shared between tests, so the tests choose their starting state explicitly
 * and put back settings that would linger.
 */
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/OptionsFixture.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/views/shapes/PVOpenClosedControlsView.h"
#include "options/views/paths/PVPathToolTypeControlsView.h"
#include "options/views/shapes/PVPolygonStarControlsView.h"
#include "options/views/shapes/PVRoundRectCornerControlsView.h"
#include "options/views/shapes/PVSmoothingControlsView.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/system/UserDefaults.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <numbers>

using namespace pellmark::testing;
using platform::gui::SegmentedControl;

namespace {

// Segments are found by the order of the control's child buttons. A failed ASSERT leaves only this
// helper, not the test that called it.
void clickSegmentOf(SegmentedControl* control, int segment)
{
  ASSERT_NE(control, nullptr);
  const QList<QToolButton*> buttons = control->findChildren<QToolButton*>();
  ASSERT_GT(buttons.size(), segment);
  QTest::mouseClick(buttons[segment], Qt::LeftButton);
}

void typeText(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// The user picks the pop-up item with `tag`.
void choose(QComboBox* popUp, int tag)
{
  ASSERT_NE(popUp, nullptr);
  // findData gives -1 for a tag the menu lacks, which the assertion catches before the index is
  // used.
  const int index = popUp->findData(tag);
  ASSERT_GE(index, 0);
  popUp->setCurrentIndex(index);
  // QComboBox emits activated only for the user's own choice, so setCurrentIndex alone would not
  // send it.
  Q_EMIT popUp->activated(index);
}

std::vector<platform::Point> vertices(const platform::BezierPath& path)
{
  std::vector<platform::Point> points;
  for (int i = 0; i < path.elementCount(); ++i) {
    const platform::BezierPath::Element element = path.element(i);
    // The first point of a move or a line is its vertex, so this suits paths with straight sides.
    // The close element adds none, and a closed hexagon gives 6 points.
    if (element.kind != platform::PathElement::ClosePath)
      points.push_back(element.points[0]);
  }
  return points;
}

class ShapeAndPathOptionViewsTest : public OptionsTest {
protected:
  // Does not detach, so a test that goes on to a second context has to detach first.
  void show(PVToolControlsView& row, PVToolContext* context)
  {
    set.setToolControlsViews({&row, &PVHeaderLabelControlsView::sharedControlsView()});
    attach(set, context);
    set.validate();
  }
  double reshow(PVToolControlsView& row)
  {
    set.detachFromSuperview();
    set.setToolControlsViews({&row, &PVHeaderLabelControlsView::sharedControlsView()});
    const double height = attach(set, canvas.context.get()).height;
    set.validate();
    return height;
  }
  void TearDown() override
  {
    set.detachFromSuperview();
    // The row's own dictionary can still be the context's tool info at this point, and the row
    // lives on after the test.
    canvas.context->setToolInfo(nullptr);
    OptionsTest::TearDown();
  }

  TestControlSet set;
};

}  // namespace

TEST_F(ShapeAndPathOptionViewsTest, TemplateIsAPolygonOrStarWithAVertexStraightUp)
{
  PVPolygonStarControlsView& row = PVPolygonStarControlsView::sharedControlsView();
  show(row, canvas.context.get());
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kPolygonTag);
  ASSERT_NE(row.numSidesLabel(), nullptr);
  EXPECT_EQ(row.numSidesLabel()->text().toStdString(), "Sides");
  typeText(row.numSidesTextField(), "6");
  row.setRadius(40);
  // The panel's dictionary is the context's tool info, with the template.
  ASSERT_EQ(canvas.context->toolInfo(), row.ownToolInfo());
  const auto* path = toolInfoValue<platform::BezierPath>(*row.ownToolInfo(), PVToolInfoPath);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(*toolInfoValue<double>(*row.ownToolInfo(), PVToolInfoRadius), 40);
  const std::vector<platform::Point> hexagon = vertices(*path);
  ASSERT_EQ(hexagon.size(), 6u);
  // Vertices run counterclockwise from straight up in steps of 60°: the second is at (-40 sin 60°,
  // 40 cos 60°), about (-34.64, 20).
  EXPECT_NEAR(hexagon[0].x, 0, 1e-9);
  EXPECT_NEAR(hexagon[0].y, 40, 1e-9);
  EXPECT_NEAR(hexagon[1].x, -40 * std::sin(std::numbers::pi / 3), 1e-9);
  EXPECT_NEAR(hexagon[1].y, 20, 1e-9);

  // A radius that is no positive number leaves the template alone.
  for (double bad : {0.0, -3.0, std::nan("")})
    row.setRadius(bad);
  // NaN fails every ordered comparison, so a test for zero or less alone would have accepted it.
  EXPECT_EQ(*toolInfoValue<double>(*row.ownToolInfo(), PVToolInfoRadius), 40);

  // Regular stars put the inner vertices where every second side crosses.
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kRegularStarTag);
  EXPECT_EQ(row.numSidesLabel()->text().toStdString(), "Points") << "a star counts its points";
  struct Star {
    const char* sides;
    double ratio;
  };
  // The ratio for n points is cos(2π/n) / cos(π/n): 0.3090 / 0.8090 = 0.3820 for five. Four gives
  // 0, and three would give -1 but is held at 0. Three comes last because the refused entries
  // below must leave it standing.
  for (const Star& star : {Star{"5", 0.3820}, Star{"6", 0.5774}, Star{"4", 0}, Star{"3", 0}}) {
    SCOPED_TRACE(star.sides);
    typeText(row.numSidesTextField(), star.sides);
    EXPECT_NEAR(row.innerRadius() / row.radius(), star.ratio, 1e-4);
    // The slider is in percent; half a unit of tolerance allows for whole numbers, such as 38 for
    // 38.2.
    EXPECT_NEAR(row.innerRadiusSlider()->value(), star.ratio * 100, 0.5);
  }
  for (const char* refused : {"2", "101", "abc"}) {
    SCOPED_TRACE(refused);
    typeText(row.numSidesTextField(), refused);
    EXPECT_EQ(row.numSides(), 3);
    EXPECT_EQ(row.numSidesTextField()->text().toStdString(), "3");
  }

  // A custom star of five sides: ten vertices, alternately 40 and 20 out.
  typeText(row.numSidesTextField(), "5");
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kCustomStarTag);
  // 50 is a percentage of the outer radius: half of 40 puts the inner vertices, at the odd
  // indexes, 20 out.
  typeText(row.innerRadiusTextField(), "50");
  const std::vector<platform::Point> star =
      vertices(*toolInfoValue<platform::BezierPath>(*row.ownToolInfo(), PVToolInfoPath));
  ASSERT_EQ(star.size(), 10u);
  EXPECT_NEAR(std::hypot(star[1].x, star[1].y), 20, 1e-9);
  EXPECT_NEAR(std::hypot(star[2].x, star[2].y), 40, 1e-9);
  // The row is shared, so it is left as a hexagon for whatever runs next.
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kPolygonTag);
  typeText(row.numSidesTextField(), "6");
}

TEST_F(ShapeAndPathOptionViewsTest, CustomStarShowsTheInnerRadiusRowAndPolygonHidesIt)
{
  PVPolygonStarControlsView& row = PVPolygonStarControlsView::sharedControlsView();
  show(row, canvas.context.get());
  // Sets a known kind before measuring, since the shared row keeps its last choice.
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kPolygonTag);
  const double polygon = reshow(row);
  NotificationCount layouts(kPVToolUINeedsLayout);
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kCustomStarTag);
  EXPECT_EQ(layouts.count, 1);
  EXPECT_EQ(reshow(row), polygon + row.innerRadiusControlsView()->frame().height());
  choose(row.polygonStarPopUp(), PVPolygonStarControlsView::kPolygonTag);
  EXPECT_EQ(reshow(row), polygon);

  set.detachFromSuperview();
  // With the tool info cleared and no context attached, the row must not put its dictionary back.
  canvas.context->setToolInfo(nullptr);
  show(row, nullptr);
  EXPECT_FALSE(row.polygonStarPopUp()->isEnabled());
  EXPECT_EQ(canvas.context->toolInfo(), nullptr);
}

TEST_F(ShapeAndPathOptionViewsTest, CornerRadiusIsShownInTheUsersUnitRefusesANegativeOneAndSurvivesAUnitChange)
{
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The unit is saved by hand, as the fixture here does not restore it. Code 3 is millimetres: the
  // 18 points set below are 18 / 72 * 25.4 = 6.35 mm, and the slider's maximum of 254 mm is ten
  // inches or 720 points.
  const std::int64_t units = defaults.integerForKey("Units");
  defaults.setInteger("Units", 3);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  PVRoundRectCornerControlsView& row = PVRoundRectCornerControlsView::sharedControlsView();
  canvas.context->setRoundRect(false);
  canvas.context->setRoundRectCornerRadius(18);
  show(row, canvas.context.get());
  const double square = set.controlSetView().frame().height();
  clickSegmentOf(row.roundCornerOnOffSegmentedControl(), 0);
  EXPECT_TRUE(canvas.context->roundRect());
  EXPECT_EQ(reshow(row), square + row.roundCornerControlsView()->frame().height());
  EXPECT_EQ(row.roundCornerRadiusTextField()->text().toStdString(), "6.35 mm");
  EXPECT_NEAR(row.sliderMaximum(), 254, 0.01);
  EXPECT_DOUBLE_EQ(row.roundCornerRadiusStepper()->singleStep(), 0.1);

  typeText(row.roundCornerRadiusTextField(), "12.7");
  // 12.7 mm is half an inch, so 36 points.
  EXPECT_NEAR(canvas.context->roundRectCornerRadius(), 36, 1e-9);
  for (const char* refused : {"-1", "abc"}) {
    SCOPED_TRACE(refused);
    typeText(row.roundCornerRadiusTextField(), refused);
    EXPECT_NEAR(canvas.context->roundRectCornerRadius(), 36, 1e-9);
    EXPECT_EQ(row.roundCornerRadiusTextField()->text().toStdString(), "12.7 mm");
  }

  // A larger unit lowers the slider's maximum before the radius is shown in
  // it: the slider must not pass its clamped old value on as a new radius.
  canvas.context->setRoundRectCornerRadius(700);
  // 700 points are 246.9 mm, within the old maximum of 254 but far beyond 10, the same length in
  // inches, so the change of unit forces the clamping.
  reshow(row);
  defaults.setInteger("Units", 0);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  reshow(row);
  EXPECT_NEAR(canvas.context->roundRectCornerRadius(), 700, 1e-9);
  EXPECT_EQ(row.roundCornerRadiusTextField()->text().toStdString(), "9.722 in");

  canvas.context->setRoundRect(false);
  defaults.setInteger("Units", units);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
}

TEST_F(ShapeAndPathOptionViewsTest, SmoothingTakesWholePercentagesUpToAHundred)
{
  PVSmoothingControlsView& row = PVSmoothingControlsView::sharedControlsView();
  canvas.context->setSmoothingOn(false);
  show(row, canvas.context.get());
  // Segment 0 is on; the percentage strip joins only when reshow() lays the row out again.
  clickSegmentOf(row.smoothingOnOffSegmentedControl(), 0);
  EXPECT_TRUE(canvas.context->smoothingOn());
  reshow(row);
  ASSERT_NE(row.smoothingControlsView()->superview(), nullptr);
  typeText(row.smoothingPercentTextField(), "40");
  EXPECT_EQ(canvas.context->smoothingPercent(), 40);
  EXPECT_EQ(row.smoothingPercentSlider()->value(), 40);
  // 150 and -1 lie outside 0 to 100, and refusing them keeps 40 instead of moving to the nearer
  // end.
  for (const char* refused : {"150", "-1", "abc"}) {
    SCOPED_TRACE(refused);
    typeText(row.smoothingPercentTextField(), refused);
    EXPECT_EQ(canvas.context->smoothingPercent(), 40);
  }
  canvas.context->setSmoothingOn(false);
}

TEST_F(ShapeAndPathOptionViewsTest, PathChooserPicksToolsAndOffersCloseAndJoinByTheSelection)
{
  PVPathToolTypeControlsView& row = PVPathToolTypeControlsView::sharedControlsView();
  show(row, canvas.context.get());
  platform::gui::Matrix* matrix = row.pathToolTypeMatrix();
  ASSERT_NE(matrix, nullptr);
  EXPECT_FALSE(matrix->cellWithTag(PVPathToolTypeControlsView::kClosePathTag)->isEnabled());

  auto group = PVGroupGraphic::make();
  for (double x : {0.0, 20.0, 40.0})
    group->addGraphic(PVPathGraphic::make(strokedLine({{x, 0}, {x + 10, 10}}, platform::Color::black(), 1)));
  canvas.select(group);  // the selection's change validates the row
  EXPECT_TRUE(matrix->cellWithTag(PVPathToolTypeControlsView::kClosePathTag)->isEnabled());
  EXPECT_FALSE(matrix->cellWithTag(PVPathToolTypeControlsView::kJoinPathsTag)->isEnabled());
  // Join becomes available with these two lines, separate graphics that share the end point (10,
  // 60), and not with three lines inside one group.
  canvas.select(PVPathGraphic::make(strokedLine({{0, 50}, {10, 60}}, platform::Color::black(), 1)));
  canvas.select(PVPathGraphic::make(strokedLine({{10, 60}, {20, 50}}, platform::Color::black(), 1)));
  EXPECT_TRUE(matrix->cellWithTag(PVPathToolTypeControlsView::kJoinPathsTag)->isEnabled());

  QTest::mouseClick(matrix->cellWithTag(1401), Qt::LeftButton);
  // A tool cell reaches both the context, which remembers the choice, and the engine, which takes
  // the type.
  EXPECT_EQ(canvas.context->lastPathToolType(), 29u);
  EXPECT_EQ(canvas.engine.type, 29);
  set.validate();
  EXPECT_TRUE(matrix->cellWithTag(1401)->isChecked());
  EXPECT_FALSE(matrix->cellWithTag(1400)->isChecked());

  QTest::mouseClick(matrix->cellWithTag(PVPathToolTypeControlsView::kClosePathTag), Qt::LeftButton);
  QTest::mouseClick(matrix->cellWithTag(PVPathToolTypeControlsView::kJoinPathsTag), Qt::LeftButton);
  EXPECT_EQ(canvas.actions.run, (std::vector<std::string>{"close", "join"}));
  // Close and Join run an action and leave the remembered tool as it was.
  EXPECT_EQ(canvas.context->lastPathToolType(), 29u);
}

TEST_F(ShapeAndPathOptionViewsTest, OpenPathsAreAlwaysStroked)
{
  PVOpenClosedControlsView& row = PVOpenClosedControlsView::sharedControlsView();
  // Starts closed and unstroked so that one click on segment 0 has both to open the path and to
  // turn the stroke on.
  canvas.context->setClosed(true);
  canvas.context->setIsStroked(false);
  show(row, canvas.context.get());
  EXPECT_TRUE(row.segmentedControl()->isSelected(1));
  NotificationCount layouts(kPVToolUINeedsLayout);
  clickSegmentOf(row.segmentedControl(), 0);
  EXPECT_FALSE(canvas.context->closed());
  EXPECT_TRUE(canvas.context->isStroked());
  EXPECT_EQ(layouts.count, 1);
}
