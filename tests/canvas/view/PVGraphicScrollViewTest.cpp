// Rulers around the canvas: attaching and detaching the canvas, ruler
// origins that follow the canvas's bounds, units that follow the setting.

#include "canvas/CanvasWindowFixtures.h"

#include "canvas/view/PVGraphicScrollView.h"
#include "graphics/fixtures/HubFixtures.h"
#include "platform/gui/controls/common/RulerUnits.h"
#include "platform/runtime/NotificationCenter.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

// Holds a scroll view that is not yet attached, built around a canvas in a document window. Tests
// attach it themselves, then change the canvas or the settings and post the matching notification,
// because the rulers react to notifications and not to the change itself.
class GraphicScrollViewTest : public DocumentWindowTest {
protected:
  void SetUp() override
  {
    DocumentWindowTest::SetUp();
    PVSettingsHub::install(&hub);
    // The application registers millimetres at start-up.
    platform::gui::RulerUnits::registerUnit({"Millimeters", "mm", 72 / 25.4, {2, 5}, {0.5}});
    // Created last, once the settings hub and the millimetre unit it may need are in place.
    scrollView = std::make_unique<PVGraphicScrollView>(canvas->frame());
  }

  void TearDown() override
  {
    // Detaching first moves the canvas back into the window before its temporary parent is
    // destroyed. The hub is withdrawn only after that, and the unit table, shared by the whole
    // process, is reset so that millimetres do not reach other tests.
    scrollView->detachGraphicView();
    scrollView.reset();
    PVSettingsHub::install(nullptr);
    platform::gui::RulerUnits::resetToBuiltIns();
    DocumentWindowTest::TearDown();
  }

  // What the canvas does after every change of its bounds.
  void scrollCanvasBy(double dx, double dy)
  {
    const Rect b = canvas->bounds();
    canvas->setBoundsOrigin(Point{b.origin.x + dx, b.origin.y + dy});
    platform::NotificationCenter::defaultCenter().post("PVGraphicViewBoundsChanged",
                                                       static_cast<const platform::gui::View*>(canvas));
  }

  void setUnitsSetting(std::int64_t units)
  {
    // The value is stored before the notification goes out, so that a ruler reading the setting in
    // response finds the new one.
    defaults.setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post("PVUnitsChanged", nullptr);
  }

  platform::UserDefaults defaults{""};
  // The hub is built from `defaults`, which must therefore be declared above it.
  FakeHub hub{defaults, 100};
  std::unique_ptr<PVGraphicScrollView> scrollView;
};

TEST_F(GraphicScrollViewTest, AttachingPutsTheRulersAroundTheCanvasInItsPlace)
{
  // Copied before attaching, which gives the canvas a new parent and a smaller frame.
  const Rect canvasFrame = canvas->frame();
  scrollView->attachGraphicView(*canvas);
  EXPECT_EQ(scrollView->superview(), imageArea);
  EXPECT_EQ(scrollView->frame(), canvasFrame);
  EXPECT_EQ(canvas->superview(), scrollView->contentView());
  const double left = scrollView->verticalRuleThickness();
  const double top = scrollView->horizontalRuleThickness();
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_EQ(canvas->frame(), Rect(0, 0, canvasFrame.width() - left, canvasFrame.height() - top));
  // The rulers lie along the top and the left, beside the canvas.
  EXPECT_EQ(scrollView->horizontalRulerView()->frame(),
            Rect(left, canvasFrame.height() - top, canvasFrame.width() - left, top));
  EXPECT_EQ(scrollView->verticalRulerView()->frame(), Rect(0, 0, left, canvasFrame.height() - top));
  // Moving a view to another parent can cost it the keyboard focus, so attaching has to give it
  // back.
  EXPECT_EQ(window->firstResponder(), canvas);
  EXPECT_EQ(canvas->responderResets, 1);
  EXPECT_EQ(scrollView->horizontalRulerView()->clientView(), canvas);
  EXPECT_EQ(scrollView->verticalRulerView()->clientView(), canvas);

  scrollView->windowResized();
  EXPECT_EQ(canvas->windowLayouts, 1);

  // Attached again, it stays in the image area around the canvas.
  scrollView->attachGraphicView(*canvas);
  // By now the canvas's parent is the scroll view's own content view. Taking that as the place to
  // attach to would put the scroll view inside itself.
  EXPECT_EQ(scrollView->superview(), imageArea);
  EXPECT_EQ(canvas->superview(), scrollView->contentView());
}

TEST_F(GraphicScrollViewTest, RulerOriginsFollowTheCanvasBoundsSoTheirZeroStaysAtTheModelOrigin)
{
  canvas->setBounds(Rect(-130, -80, 200, 140));
  scrollView->attachGraphicView(*canvas);
  // The offset is the bounds' origin with its sign reversed. After the scroll below, the origin is
  // (-30, -30) and both offsets are 30.
  EXPECT_EQ(scrollView->horizontalRulerView()->originOffset(), 130);
  EXPECT_EQ(scrollView->verticalRulerView()->originOffset(), 80);

  const Point before = canvas->bounds().origin;
  scrollCanvasBy(100, 50);
  EXPECT_EQ(scrollView->horizontalRulerView()->originOffset(), -(before.x + 100));
  EXPECT_EQ(scrollView->verticalRulerView()->originOffset(), -(before.y + 50));

  // The zero label lies over the canvas's model origin.
  for (PVRulerView* ruler : {scrollView->horizontalRulerView(), scrollView->verticalRulerView()}) {
    const bool horizontal = ruler->orientation() == PVRulerView::Orientation::Horizontal;
    // The model origin is converted into the ruler's own coordinates, where the label must lie;
    // only the coordinate along the ruler counts.
    const Point origin = canvas->convertPointToView(Point{0, 0}, ruler);
    const std::vector<PVRulerView::Tick> ticks = ruler->ticks();
    const auto zero = std::find_if(ticks.begin(), ticks.end(), [](const auto& t) { return t.label == "0"; });
    ASSERT_NE(zero, ticks.end());
    EXPECT_NEAR(zero->location, horizontal ? origin.x : origin.y, 1e-9);
  }

  // Another canvas's bounds are no concern of these rulers.
  RecordingCanvas other(Rect(0, 0, 50, 50));
  platform::NotificationCenter::defaultCenter().post("PVGraphicViewBoundsChanged",
                                                     static_cast<const platform::gui::View*>(&other));
  // Moves the canvas without announcing it. A ruler that answered the other canvas's notification
  // would read the new origin and show 0 instead of 30.
  canvas->setBoundsOrigin(Point{0, 0});
  platform::NotificationCenter::defaultCenter().post("PVGraphicViewBoundsChanged",
                                                     static_cast<const platform::gui::View*>(&other));
  EXPECT_EQ(scrollView->horizontalRulerView()->originOffset(), -(before.x + 100));
}

TEST_F(GraphicScrollViewTest, BothRulersFollowTheUnitSettingAndIgnoreAnUnknownOne)
{
  setUnitsSetting(2);
  scrollView->attachGraphicView(*canvas);
  struct Step {
    std::int64_t setting;
    const char* expected;
  };
  // The order matters: 4 and -1 are unknown, and each follows a known setting whose unit must
  // stay. 0 is a setting in its own right and not a missing one.
  const Step steps[] = {{1, "Centimeters"}, {3, "Millimeters"}, {4, "Millimeters"},
                        {0, "Inches"},      {-1, "Inches"},     {2, "Points"}};
  // The unit was set before attaching, so this shows that attaching reads the current setting
  // without waiting for a notification.
  EXPECT_EQ(scrollView->horizontalRulerView()->measurementUnits(), "Points");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.setting);
    setUnitsSetting(step.setting);
    EXPECT_EQ(scrollView->horizontalRulerView()->measurementUnits(), step.expected);
    EXPECT_EQ(scrollView->verticalRulerView()->measurementUnits(), step.expected);
  }
}

TEST_F(GraphicScrollViewTest, DetachingPutsTheCanvasBackAndShowingAgainReusesTheScrollView)
{
  scrollView->detachGraphicView();  // nothing attached: nothing happens
  EXPECT_EQ(canvas->superview(), imageArea);
  EXPECT_EQ(canvas->responderResets, 0);

  canvas->setBounds(Rect(10, 20, 100, 70));
  scrollView->attachGraphicView(*canvas);
  scrollView->detachGraphicView();
  EXPECT_EQ(canvas->superview(), imageArea);
  EXPECT_EQ(scrollView->superview(), nullptr);
  // Without rulers the canvas fills the image area again, while its bounds, and with them zoom and
  // scroll, are as they were before attaching.
  EXPECT_EQ(canvas->frame(), Rect(Point{}, imageArea->frame().size));
  EXPECT_EQ(canvas->bounds(), Rect(10, 20, 100, 70));
  EXPECT_EQ(window->firstResponder(), canvas);
  // One reset for attaching and one for detaching; the detach at the start, with nothing attached,
  // added none.
  EXPECT_EQ(canvas->responderResets, 2);
  EXPECT_EQ(scrollView->graphicView(), nullptr);
  EXPECT_EQ(scrollView->horizontalRulerView()->clientView(), nullptr);

  // Detached, the scroll view follows nothing.
  scrollCanvasBy(5, 5);
  setUnitsSetting(1);
  // The canvas is at x = 15 by now and the setting asks for centimetres, but the rulers keep the
  // values from when they were attached.
  EXPECT_EQ(scrollView->horizontalRulerView()->originOffset(), -10);
  EXPECT_EQ(scrollView->horizontalRulerView()->measurementUnits(), "Inches");

  // Shown again: the same rulers, the canvas's zoom and scroll kept.
  PVRulerView* ruler = scrollView->horizontalRulerView();
  const platform::Size zoomed = canvas->bounds().size;
  scrollView->attachGraphicView(*canvas);
  EXPECT_EQ(scrollView->horizontalRulerView(), ruler);
  EXPECT_EQ(canvas->bounds().origin, (Point{15, 25}));
  EXPECT_EQ(canvas->bounds().size, zoomed);
  // Attaching catches up with both changes made in the meantime, the scroll to (15, 25) and the
  // new unit, with no further notification.
  EXPECT_EQ(ruler->originOffset(), -15);
  EXPECT_EQ(ruler->measurementUnits(), "Centimeters");
  window->display();  // the rulers draw
}

}  // namespace
}  // namespace pellmark::testing
