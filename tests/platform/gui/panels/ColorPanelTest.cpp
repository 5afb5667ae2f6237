// The shared colour panel and the plain colour well, driven through their
// windows: activation, what the wells hear while a slider is dragged, the
// pages' colour spaces, and colours dropped and dragged.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/ScriptedDrag.h"

#include <QAbstractButton>
#include <QMimeData>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using namespace platform::gui;

// Counts the actions of the wells it is the target of.
class WellActionCounter : public Responder {
public:
  // Tests set this back to 0 when their own preparations might already have sent an action.
  int count = 0;
  const ActionTable& actionTable() const override
  {
    static const ActionTable table(&Responder::actionTable(),
                                   {{"wellChanged:", ActionTable::member(&WellActionCounter::wellChanged)}});
    return table;
  }
  void wellChanged(ActionSender*) { ++count; }
};

// Two wells in a shown window: A at window (20, 20), B at (100, 20), 40 × 30.
class ColorPanelTest : public WindowTest {
protected:
  // The panel is shared by the whole process, so its continuous flag and mode are set here rather
  // than assumed. Both wells report to the same counter, which therefore cannot tell which of them
  // sent an action.
  void SetUp() override
  {
    WindowTest::SetUp();
    panel().setContinuous(true);
    panel().setMode(kRGBModeColorPanel);
    // Loops over the addresses of the two members, so that each pass fills in one of them and can
    // choose its x by comparing addresses.
    for (ColorWell** well : {&wellA, &wellB}) {
      *well = new ColorWell(Rect(well == &wellA ? 20 : 100, 20, 40, 30));
      content->addSubview(*well);
      (*well)->setAction("wellChanged:");
      (*well)->setTarget(&actions);
    }
  }
  // The panel outlives the wells, so they are taken off it before the base tears the window down.
  // Its settings are then put back and it is hidden, so that the next test meets it as this one
  // did.
  void TearDown() override
  {
    wellA->deactivate();
    wellB->deactivate();
    panel().setContinuous(true);
    panel().setMode(kRGBModeColorPanel);
    panel().orderOut();
    WindowTest::TearDown();
  }

  static ColorPanel& panel() { return ColorPanel::shared(); }

  // Presses on `slider`'s knob and drags it right in `steps` moves of 8
  // pixels, then lets go, through the panel's window.
  void dragSlider(QSlider& slider, int steps)
  {
    Window& panelWindow = panel().window();
    // The knob's place is asked of the style below, so the slider must have been laid out at its
    // real size first.
    WindowDriver::showAndWait(panelWindow);
    WindowDriver panelDriver(panelWindow);
    // Filled in by hand, because QSlider's own initStyleOption is protected. The style needs the
    // range and position to say where the knob is.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    const QRect knob = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    const QPoint start = slider.mapTo(panelWindow.surface(), knob.center());
    // Qt's y runs down and the window's runs up, so the content height turns one into the other.
    auto windowPoint = [&](QPoint qt) { return Point{double(qt.x()), panelWindow.contentHeight() - qt.y()}; };
    panelDriver.press(windowPoint(start));
    // Counts from 1, so each step moves the pointer: ten steps end 80 pixels right of the start.
    for (int i = 1; i <= steps; ++i)
      panelDriver.drag(windowPoint(start + QPoint(8 * i, 0)));
    // Lets go where the last drag ended, so the release itself moves the slider no further.
    panelDriver.release(windowPoint(start + QPoint(8 * steps, 0)));
  }

  // The bytes of a colour as another program would offer them (no key of
  // this process).
  static std::unique_ptr<QMimeData> foreignColorData(const Color& color)
  {
    auto written = Pasteboard::forDrag();
    // The type is declared first, and the colour is then written under it.
    written->declareTypes({kColorPboardType});
    EXPECT_TRUE(written->setColor(color));
    auto data = std::make_unique<QMimeData>();
    // Copies the bare bytes format by format into a fresh object, so the receiver has to decode
    // them.
    for (const QString& format : written->mimeData()->formats())
      data->setData(format, written->mimeData()->data(format));
    return data;
  }

  WellActionCounter actions;
  ColorWell* wellA = nullptr;
  ColorWell* wellB = nullptr;
};

TEST_F(ColorPanelTest, ActivatingAWellTakesItsColourAndDeactivatesTheOther)
{
  wellA->setColor(Color::calibratedRGB(1, 0, 0));
  wellB->setColor(Color::calibratedRGB(0, 0, 1));
  // The middle of well A, which spans x 20 to 60 and y 20 to 50; the later click at x 120 is the
  // middle of B.
  driver->click({40, 35});
  EXPECT_TRUE(wellA->isActive());
  EXPECT_EQ(panel().color(), Color::calibratedRGB(1, 0, 0));
  EXPECT_TRUE(panel().isVisible());

  driver->pause(1000);
  driver->click({120, 35});
  EXPECT_FALSE(wellA->isActive());
  EXPECT_TRUE(wellB->isActive());
  // The list holds B alone, so activating a well by a click pushes the other out.
  EXPECT_EQ(panel().activeWells(), std::vector<ColorWell*>{wellB});
  EXPECT_EQ(panel().color(), Color::calibratedRGB(0, 0, 1));
  EXPECT_EQ(actions.count, 0) << "activation is no change of colour";

  // A change made in the panel goes to the active well only, and that well sends its action once.
  panel().setColor(Color::calibratedRGB(0, 1, 0));
  EXPECT_EQ(wellB->color(), Color::calibratedRGB(0, 1, 0));
  EXPECT_EQ(wellA->color(), Color::calibratedRGB(1, 0, 0));
  EXPECT_EQ(actions.count, 1);
}

TEST_F(ColorPanelTest, ASliderDragReachesTheActiveWellAtEveryStepOnlyWhileContinuous)
{
  for (bool continuous : {true, false}) {
    SCOPED_TRACE(continuous ? "continuous" : "at the release");
    wellA->setColor(Color::calibratedRGB(0, 0, 0));
    wellA->activate(true);
    panel().setContinuous(continuous);
    // Set to zero after the colour and the activation, so only the drag is counted.
    actions.count = 0;
    dragSlider(*panel().slider(kRGBModeColorPanel, 0), 10);
    // Ten moves give ten actions while continuous. Otherwise the moves are silent and the release
    // sends one. The press on the knob adds nothing in either case.
    EXPECT_EQ(actions.count, continuous ? 10 : 1);
    const std::optional<Color> taken = wellA->color();
    ASSERT_TRUE(taken);
    // The bound is loose because how far 80 pixels carry the slider depends on its width and
    // style.
    EXPECT_GT(taken->component(0), 0.3) << "the red slider moved the well's red";
    EXPECT_EQ(taken->component(1), 0);
    // Leaves the panel without a well, so the next pass can set the starting colour before
    // activating it again.
    wellA->deactivate();
  }
}

TEST_F(ColorPanelTest, EachPageGivesColoursOfItsOwnSpace)
{
  struct Case {
    int mode;
    platform::ColorSpaceModel model;
  };
  for (const Case& c : {Case{kGrayModeColorPanel, platform::ColorSpaceModel::Gray},
                        Case{kRGBModeColorPanel, platform::ColorSpaceModel::RGB},
                        Case{kCMYKModeColorPanel, platform::ColorSpaceModel::CMYK},
                        Case{kHSBModeColorPanel, platform::ColorSpaceModel::RGB}}) {
    SCOPED_TRACE(c.mode);
    // Starts each pass from an RGB colour, so a gray or CMYK result must come from that page's
    // slider and not from the pass before. The HSB page has no model of its own and gives RGB.
    panel().setColor(Color::calibratedRGB(0.2, 0.4, 0.6));
    panel().setMode(c.mode);
    EXPECT_EQ(panel().mode(), c.mode);
    // Moves relative to the present value, because a Qt slider sends no change when it is set to
    // the value it already has.
    panel().slider(c.mode, 0)->setValue(panel().slider(c.mode, 0)->value() + 100);
    EXPECT_EQ(panel().color().colorSpaceModel(), c.model);
  }
  panel().setMode(kCMYKModeColorPanel);
  // The slider counts in thousandths: 500 becomes 0.5. Index 3 is the fourth component, black.
  panel().slider(kCMYKModeColorPanel, 3)->setValue(500);
  EXPECT_EQ(panel().color().colorSpace(), platform::ColorSpace::deviceCMYK());
  EXPECT_DOUBLE_EQ(panel().color().component(3), 0.5);
}

TEST_F(ColorPanelTest, OpacityIsOfferedOnlyOnceShownAndOtherwiseColoursAreOpaque)
{
  ASSERT_FALSE(panel().showsAlpha()) << "a case before left the opacity shown";
  panel().setColor(Color::calibratedRGB(0.5, 0.5, 0.5));
  panel().slider(kRGBModeColorPanel, 1)->setValue(900);
  EXPECT_EQ(panel().color().alphaComponent(), 1);
  // isVisibleTo asks whether the slider would show if the panel's surface did, so the panel need
  // not be open.
  EXPECT_FALSE(panel().opacitySlider()->isVisibleTo(panel().window().surface()));

  panel().setShowsAlpha(true);
  EXPECT_TRUE(panel().opacitySlider()->isVisibleTo(panel().window().surface()));
  // A quarter of the slider's thousand steps, hence an alpha of 0.25.
  panel().opacitySlider()->setValue(250);
  EXPECT_DOUBLE_EQ(panel().color().alphaComponent(), 0.25);
  // The panel is shared, and the check at the top of this test would fail on a second run if the
  // opacity stayed shown.
  panel().setShowsAlpha(false);
}

// A page of the program's own, as the application registers one.
class RecordingPage : public ColorPanelPage {
public:
  std::vector<Color> heard;
  // Shows that the panel asked the page for its view.
  int requests = 0;
  QWidget view;
  // The number under which the panel files the page: the test uses it to find the button and to
  // switch to the page.
  int currentMode() const override { return 77; }
  QImage provideNewButtonImage() override { return QImage(16, 16, QImage::Format_ARGB32_Premultiplied); }
  std::string buttonToolTip() override { return "Recording Page"; }
  QWidget* provideNewView(bool) override
  {
    ++requests;
    view.resize(200, 150);
    return &view;
  }
  void setColor(const Color& color) override { heard.push_back(color); }
};

TEST_F(ColorPanelTest, ARegisteredPageHearsEveryChangeAndShowsUnderItsButton)
{
  // The panel is shared by the whole program: this page stays registered.
  static RecordingPage* page = nullptr;
  // Registers the page once per process, even if the test is repeated. The raw pointer is kept
  // because addPage takes over ownership.
  if (!page) {
    auto made = std::make_unique<RecordingPage>();
    page = made.get();
    panel().addPage(std::move(made));
  }
  QAbstractButton* button = panel().buttonForMode(77);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Recording Page");
  panel().setMode(77);
  EXPECT_EQ(panel().mode(), 77);
  EXPECT_GE(page->requests, 1);
  // Forgets what switching to the page may have sent, so that just the next two changes are
  // counted.
  page->heard.clear();
  panel().setColor(Color::calibratedWhite(0.3));
  // The change comes from the slider of a page that is not showing, and the registered page must
  // hear it as well.
  panel().slider(kRGBModeColorPanel, 0)->setValue(10);
  ASSERT_EQ(page->heard.size(), 2u);
  EXPECT_EQ(page->heard.front(), Color::calibratedWhite(0.3));
  EXPECT_EQ(page->heard.back(), panel().color());
  panel().setMode(123456);
  EXPECT_EQ(panel().mode(), 77) << "an unknown mode changes nothing";
}

TEST_F(ColorPanelTest, DroppedColoursFromAnotherProgramAreTakenAndSendTheActionWhenTheyChange)
{
  wellA->setColor(Color::calibratedRGB(1, 1, 1));
  const auto data = foreignColorData(Color::calibratedRGB(0.25, 0.5, 0.75));
  // The return value is the drop action the window accepted, so this also shows that the drop was
  // not refused.
  EXPECT_EQ(ScriptedDrag::deliver(*window, {Point{40, 35}}, *data, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(wellA->color(), Color::calibratedRGB(0.25, 0.5, 0.75));
  EXPECT_EQ(actions.count, 1);
  ScriptedDrag::deliver(*window, {Point{40, 35}}, *data, Qt::CopyAction);
  EXPECT_EQ(actions.count, 1) << "the same colour again is no change";

  QMimeData garbage;
  // The right type with bytes that are no colour: the drop must leave the well as it was.
  garbage.setData(QString::fromStdString(Pasteboard::mimeTypeForType(kColorPboardType)), "not a colour");
  ScriptedDrag::deliver(*window, {Point{40, 35}}, garbage, Qt::CopyAction);
  EXPECT_EQ(wellA->color(), Color::calibratedRGB(0.25, 0.5, 0.75));

  wellA->setColor(Color::black());
  EXPECT_EQ(actions.count, 1) << "colours set from code send nothing";
}

TEST_F(ColorPanelTest, AWellDraggedThreePointsDragsItsColourOut)
{
  wellA->setColor(Color::calibratedRGB(0, 0.5, 0));
  std::optional<Color> dropped;
  // Takes the place of Qt's own drag loop, which would wait for a real pointer. It reads the
  // colour from the drag's data as a drop target would and reports a copy.
  DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions) {
    dropped = Pasteboard::forDropData(drag.mimeData())->color();
    return Qt::CopyAction;
  });
  driver->press({40, 35});
  // The press was at x 40, so this is a distance of 2 and starts nothing; the next drag makes it 3
  // and starts the session.
  driver->drag({42, 35});
  EXPECT_FALSE(dropped) << "two points are still a click";
  driver->drag({43, 35});
  driver->release({43, 35});
  // The loop refers to a local of this test, so it is removed before that local goes away.
  DragSession::setDragLoop({});
  ASSERT_TRUE(dropped);
  EXPECT_EQ(*dropped, Color::calibratedRGB(0, 0.5, 0));
  EXPECT_FALSE(wellA->isActive()) << "a drag is no click";
}

TEST_F(ColorPanelTest, ATranslucentColourShowsTheSplitUnderIt)
{
  wellA->setColor(Color::calibratedRGB(1, 0, 0, 0.5));
  // Draws now, so that the pixels read below show the new colour.
  window->displayIfNeeded();
  // The inside runs from window (24, 24) to (56, 46): probe near its
  // upper-left and lower-right corners (device rows run from the top).
  const int top = px(300 - 44), bottom = px(300 - 26);
  const QColor upperLeft = driver->pixel(px(26), top);
  const QColor lowerRight = driver->pixel(px(54), bottom);
  // Half-transparent red over black keeps its green at 0; over white half of the white comes
  // through, about 128 of 255. The limits of 40 and 100 keep the two apart with room for rounding.
  EXPECT_LT(upperLeft.green(), 40) << "black under the colour";
  EXPECT_GT(lowerRight.green(), 100) << "white under the colour";
  // Red at half strength over black is about 128, so this rules out a corner where the colour was
  // not drawn at all.
  EXPECT_GT(upperLeft.red(), 100);
}

}  // namespace
}  // namespace pellmark::testing
