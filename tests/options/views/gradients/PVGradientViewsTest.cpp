/*
 * Checks the gradient rows of the options palette, the colour wells and the type and angle
 * controls, in both directions. edit() gives the canvas context a fill and lays out and validates
 * the rows, which are then read back; clicks and typing are judged by the notifications that
 * GradientPosts collects from the moment it is made. The row views are shared instances that
 * outlive a test, so show() detaches them before it attaches them again, and TearDown detaches
 * them for the last time.
 */
#include "options/OptionsFixture.h"

#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/views/gradients/PVGradientColorWellsControlsView.h"
#include "options/views/gradients/PVGradientTypeControlsView.h"
#include "tools/gradient/PVGradientToolNotifications.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

using namespace pellmark::testing;
using platform::Color;

namespace {

// A gradient of `stops` stops from `start` to `end`.
std::shared_ptr<PVGradientFill> gradient(std::size_t stops, platform::Point start = {0, 0},
                                         platform::Point end = {10, 0}, std::uint64_t type = 0)
{
  // The fill starts with two stops, red and blue, so the loop adds from index 2. With 14 stops the
  // added ones lie at 2/15 to 13/15, inside the range from 0 to 1.
  auto fill = std::make_shared<PVGradientFill>(Color::deviceRGB(1, 0, 0), Color::deviceRGB(0, 0, 1), start, end, type,
                                               nullptr, true);
  for (std::size_t i = 2; i < stops; ++i)
    fill->addGradientColor(std::make_shared<PVGradientColor>(Color::deviceRGB(0, static_cast<double>(i) / stops, 0),
                                                             static_cast<double>(i) / (stops + 1), 0.5, true));
  return fill;
}

// Every post of the gradient tool's notifications, in order.
class GradientPosts {
public:
  // The callbacks capture this, so the object must stay at one address while it listens. tokens_
  // is declared after posts and is therefore destroyed first.
  GradientPosts()
  {
    for (const char* name : {PVGradientTypeChanged, PVGradientAngleChanged, PVGradientColorChanged})
      tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const platform::Notification& n) { posts.push_back(n); }));
  }
  std::vector<platform::Notification> posts;

private:
  std::vector<platform::ObserverToken> tokens_;
};

class GradientViewsTest : public OptionsTest {
protected:
  void TearDown() override
  {
    set.detachFromSuperview();
    OptionsTest::TearDown();
  }
  // Both rows under the title, laid out and validated as the palette does.
  void show()
  {
    set.detachFromSuperview();
    set.setToolControlsViews({&wells(), &type(), &PVHeaderLabelControlsView::sharedControlsView()});
    attach(set, canvas.context.get());
    set.validate();
  }
  void edit(std::shared_ptr<PVGradientFill> fill)
  {
    canvas.context->setGradientToolGradientFill(std::move(fill));
    show();
  }
  std::string comboText() { return type().gradientAngleComboBox()->currentText().toStdString(); }
  void typeAngle(const QString& text)
  {
    QLineEdit* field = type().gradientAngleComboBox()->lineEdit();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Selecting first makes the typed text replace the old angle instead of joining it; Return
    // commits the entry.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  void clickSegment(int segment)
  {
    // Takes the buttons in child order as the segment order, so index 1 is the second segment.
    const QList<QToolButton*> buttons = type().gradientTypeSegmentedControl()->findChildren<QToolButton*>();
    ASSERT_GT(buttons.size(), segment);
    QTest::mouseClick(buttons[segment], Qt::LeftButton);
  }
  static double radians(const platform::Notification& n)
  {
    const double* value = n.userInfoValue<double>(PVGradientAngleNumberKey);
    // A missing angle reads as -1, which matches none of the angles the tests expect.
    return value ? *value : -1;
  }

  TestControlSet set;
  // Made once the interface files can be found.
  PVGradientColorWellsControlsView& wells() { return PVGradientColorWellsControlsView::sharedControlsView(); }
  PVGradientTypeControlsView& type() { return PVGradientTypeControlsView::sharedControlsView(); }
};

}  // namespace

// The strip is 29 high per well plus 10: 14 wells give 416, and 40 stops, capped at 32, give 938.
// Wells that a shorter gradient does not need stay in the list, parked at (1000, 1000).
TEST_F(GradientViewsTest, WellsFollowTheStopsUpToThirtyTwoAndSurplusWellsWaitOutsideDeactivated)
{
  ASSERT_GE(wells().colorWells().size(), 12u);
  struct Case {
    std::size_t stops;
    std::size_t shown;
    double stripHeight;
  };
  edit(gradient(14));
  ASSERT_EQ(wells().colorWells().size(), 14u);
  EXPECT_EQ(wells().controlsView()->frame().height(), 416);
  const double w = wells().controlsView()->frame().width();
  // Wells are 41 by 27 at a pitch of 29 and centred across the strip; the fourteenth starts at 13
  // * 29 + 6 = 383 and ends at 410, 6 short of the strip's height.
  for (std::size_t i = 0; i < 14; ++i)
    EXPECT_EQ(wells().colorWells()[i]->frame(), platform::Rect(std::floor((w - 41) * 0.5), i * 29.0 + 6, 41, 27));
  // An active well among the surplus ones gives the change to three stops something to deactivate.
  PVSetableBorderColorWell* last = wells().colorWells()[13];
  last->activate(true);
  ASSERT_TRUE(last->isActive());
  edit(gradient(3));
  EXPECT_EQ(wells().numActiveColors(), 3u);
  for (std::size_t i = 3; i < 14; ++i)
    EXPECT_EQ(wells().colorWells()[i]->frame().origin, (platform::Point{1000, 1000}));
  EXPECT_FALSE(last->isActive());
  EXPECT_EQ(wells().colorWells().size(), 14u) << "wells are never removed";
  // A file's gradient may have any number of stops.
  edit(gradient(40));
  EXPECT_EQ(wells().numActiveColors(), 32u);
  EXPECT_EQ(wells().colorWells().size(), 32u);
  EXPECT_EQ(wells().controlsView()->frame().height(), 938);
}

TEST_F(GradientViewsTest, AWellsChangePostsItsStopAndColour)
{
  edit(gradient(3));
  GradientPosts heard;
  const Color green = Color::deviceRGB(0, 1, 0);
  wells().colorWells()[1]->acceptColor(green, {});
  ASSERT_EQ(heard.posts.size(), 1u);
  EXPECT_EQ(heard.posts[0].name, PVGradientColorChanged);
  // The sender is compared as a PVActiveCanvas pointer, because the address of a base subobject
  // can differ from that of the whole object.
  EXPECT_EQ(heard.posts[0].object, static_cast<const PVActiveCanvas*>(&canvas));
  ASSERT_NE(heard.posts[0].userInfoValue<std::int64_t>(PVGradientColorNumberKey), nullptr);
  EXPECT_EQ(*heard.posts[0].userInfoValue<std::int64_t>(PVGradientColorNumberKey), 1);
  ASSERT_NE(heard.posts[0].userInfoValue<Color>(PVGradientColorNewColorKey), nullptr);
  EXPECT_EQ(*heard.posts[0].userInfoValue<Color>(PVGradientColorNewColorKey), green);
}

// The slider's value is 90 minus the angle, brought into one turn from 0. An angle of 180° gives
// -90, so 270.
TEST_F(GradientViewsTest, TheAngleShowsInDegreesAndOnTheTurnedSlider)
{
  struct Case {
    platform::Point end;
    const char* text;
    int slider;
  };
  for (const Case c : {Case{{0, 10}, "90°", 0}, Case{{-10, 0}, "180°", 270}, Case{{10, 0}, "0°", 90},
                       Case{{0, -10}, "-90°", 180}}) {
    SCOPED_TRACE(c.text);
    edit(gradient(2, {0, 0}, c.end));
    EXPECT_EQ(comboText(), c.text);
    EXPECT_EQ(type().gradientAngleSlider()->value(), c.slider);
  }
}

TEST_F(GradientViewsTest, SliderAndTypedAnglesArePostedInRadiansAndOnlyTypedOnesAreRequested)
{
  edit(gradient(2, {0, 0}, {0, 10}));
  GradientPosts heard;
  // The slider is about to post 0, so an unchanged 0.25 shows that it leaves the request alone.
  canvas.context->setRequestedGradientAngle(0.25);
  type().gradientAngleSlider()->setValue(90);
  ASSERT_EQ(heard.posts.size(), 1u);
  EXPECT_NEAR(radians(heard.posts[0]), 0, 1e-12);
  EXPECT_EQ(canvas.context->requestedGradientAngle(), 0.25);

  // 450° is posted as 2.5π with its full turn kept, while the slider's 90 - 450 = -360 comes round
  // to 0.
  typeAngle("450");
  ASSERT_EQ(heard.posts.size(), 2u);
  EXPECT_NEAR(radians(heard.posts[1]), 2.5 * std::numbers::pi, 1e-9);
  EXPECT_EQ(type().gradientAngleSlider()->value(), 0);
  EXPECT_NEAR(canvas.context->requestedGradientAngle(), 2.5 * std::numbers::pi, 1e-9);

  // Not a number: refused, and the gradient's angle shown again.
  for (const char* refused : {"abc", "nan", "inf"}) {
    SCOPED_TRACE(refused);
    // The texts nan and inf can parse as floating-point numbers, so a parse check alone would let
    // them through.
    typeAngle(refused);
    EXPECT_EQ(heard.posts.size(), 2u);
    EXPECT_EQ(comboText(), "90°");
    EXPECT_NEAR(canvas.context->requestedGradientAngle(), 2.5 * std::numbers::pi, 1e-9);
  }
}

TEST_F(GradientViewsTest, RadialPostsItsTypeAndHidesTheAngleStripAtTheNextLayout)
{
  edit(gradient(2));
  ASSERT_NE(type().gradientAngleControlsView()->superview(), nullptr);
  GradientPosts heard;
  NotificationCount layouts(kPVToolUINeedsLayout);
  // Segment 1 stands for type 1, the value the radial fill below is made with.
  clickSegment(1);
  ASSERT_EQ(heard.posts.size(), 1u);
  ASSERT_NE(heard.posts[0].userInfoValue<std::int64_t>(PVGradientTypeNumberKey), nullptr);
  EXPECT_EQ(*heard.posts[0].userInfoValue<std::int64_t>(PVGradientTypeNumberKey), 1);
  EXPECT_EQ(layouts.count, 1);
  // The tool answers by making the gradient radial.
  edit(gradient(2, {0, 0}, {10, 0}, 1));
  EXPECT_EQ(type().gradientAngleControlsView()->superview(), nullptr);
  EXPECT_EQ(type().gradientTypeSegmentedControl()->selectedSegment(), 1);
}

TEST_F(GradientViewsTest, WithoutAnEditedGradientEverythingIsDisabledAndNothingIsPosted)
{
  edit(gradient(3));
  wells().colorWells()[0]->activate(true);
  edit(nullptr);
  EXPECT_FALSE(type().gradientTypeSegmentedControl()->isEnabled());
  EXPECT_FALSE(type().gradientAngleSlider()->isEnabled());
  EXPECT_FALSE(type().gradientAngleComboBox()->isEnabled());
  EXPECT_EQ(type().gradientAngleControlsView()->superview(), nullptr);
  // With no wells, only the fixed 10 of the strip's height remains.
  EXPECT_EQ(wells().controlsView()->frame().height(), 10);
  for (const auto& well : wells().colorWells())
    EXPECT_FALSE(well->isActive());
  GradientPosts heard;
  // Disabled controls take no clicks, so the handlers are called directly to show that they hold
  // back by themselves too.
  type().handleGradientTypeSegmentedControl(nullptr);
  type().handleGradientAngleSlider(nullptr);
  type().handleGradientAngleComboBox(nullptr);
  wells().colorWells()[0]->acceptColor(Color::deviceRGB(0, 1, 0), {});
  EXPECT_TRUE(heard.posts.empty());
}
