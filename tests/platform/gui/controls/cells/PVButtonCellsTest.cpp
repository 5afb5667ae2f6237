// Buttons of our own drawing: the colour and heavy-border cells, the button
// that shows a press by moving its image, and the one whose image drags out
// as text.
#include "platform/gui/controls/cells/PVButtonWithDragableImage.h"
#include "platform/gui/controls/cells/PVColorButtonCell.h"
#include "platform/gui/controls/cells/PVCustomBorderButtonCell.h"
#include "platform/gui/controls/cells/PVHilitesByMovingImageButton.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace platform::gui;
using platform::Point;
using platform::Rect;

namespace {

class Recorder : public Responder {
public:
  // Counts across windows, so a case that places several buttons sets it back to nought itself.
  int clicks = 0;
  void clicked(ActionSender*) { ++clicks; }
  const ActionTable& actionTable() const override
  {
    static const ActionTable table(&Responder::actionTable(), {{"clicked:", ActionTable::member(&Recorder::clicked)}});
    return table;
  }
};

// A 200 × 100 window with one 40 × 30 button whose top-left corner is at
// (20, 20) from the window's top-left.
class ButtonCellsTest : public ::testing::Test {
protected:
  void SetUp() override { pellmark::testing::guiTestApplication(); }

  // Each call makes a new window and driver for the button. Frames count from the bottom: 50 + 30
  // = 80 of 100 is the button's top edge, which leaves the 20 from the top that the probes use.
  template <class Button>
  Button* place(Button* button)
  {
    window = std::make_unique<Window>(Rect(100, 100, 200, 100), WindowKind::Document);
    button->setFrame(Rect(20, 50, 40, 30));
    window->contentView()->addSubview(button);
    button->setAction("clicked:");
    button->setTarget(&recorder);
    pellmark::testing::WindowDriver::showAndWait(*window);
    driver = std::make_unique<pellmark::testing::WindowDriver>(*window);
    return button;
  }

  // The colour under a point given from the window's top-left.
  QColor at(double x, double yFromTop)
  {
    // Draws at once, so the pixel shows the state just set without a turn of the event loop.
    window->display();
    const double s = window->backingScaleFactor();
    // Half a point is added to aim at the middle of the point: at scale 2, x = 40 reads pixel 81,
    // at scale 1 pixel 40.
    return driver->pixel(static_cast<int>((x + 0.5) * s), static_cast<int>((yFromTop + 0.5) * s));
  }

  static bool near(const QColor& c, int r, int g, int b, int tolerance = 6)
  {
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
  }

  static QImage solid(QColor color)
  {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
  }

  // Declared before the window and so destroyed after it, which keeps the button's target alive as
  // long as the button.
  Recorder recorder;
  std::unique_ptr<Window> window;
  std::unique_ptr<pellmark::testing::WindowDriver> driver;
};

TEST_F(ButtonCellsTest, ColourCellBevelIsPressedInWhileOnAndRaisedWhileOff)
{
  auto* button = place(new PVCellButton(std::make_unique<PVColorButtonCell>()));
  // cell() gives the base type; the cast relies on the cell passed in the line above.
  static_cast<PVColorButtonCell&>(button->cell()).setBackgroundColor(platform::Color::calibratedRGB(1, 0, 0));
  const int grey = 170;
  // Edges of width 2 on (21, 21, 38, 28): upper and left edges meet at the
  // upper-left corner, lower and right ones at the lower-right.
  struct Probe {
    // Points are counted from the window's top-left, where the button covers 20 to 60 across and
    // 20 to 50 down. Lines of width 2 on that rectangle cover 20 to 22 and 58 to 60 across, 20 to
    // 22 and 48 to 50 down, and each probe sits on one of them.
    const char* edge;
    double x, y;
    bool darkWhenOn;
  };
  const Probe probes[] = {
      {"upper", 40, 20, true}, {"left", 20, 35, true}, {"lower", 40, 48, false}, {"right", 58, 35, false}};
  for (int state : {1, 0}) {
    button->setState(state);
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::string(p.edge) + (state ? " on" : " off"));
      // Turning the button off swaps the sides: the upper and left edges go from black to grey,
      // the lower and right ones from grey to black.
      const bool dark = (state == 1) == p.darkWhenOn;
      const QColor c = at(p.x, p.y);
      EXPECT_TRUE(dark ? near(c, 0, 0, 0) : near(c, grey, grey, grey)) << c.name().toStdString();
    }
    EXPECT_TRUE(near(at(40, 35), 255, 0, 0)) << "the swatch fills the inside";
  }
}

TEST_F(ButtonCellsTest, CustomBorderIsBlackWhileOnAndLightGreyWhileOff)
{
  auto* button = place(new PVCellButton(std::make_unique<PVCustomBorderButtonCell>()));
  button->setState(1);
  // One point below the button's top edge, inside the border.
  EXPECT_TRUE(near(at(40, 21), 0, 0, 0));
  button->setState(0);
  EXPECT_TRUE(near(at(40, 21), 170, 170, 170));
}

TEST_F(ButtonCellsTest, MovingImageButtonDropsItsImageWhilePressedAndFadesItWhenDisabled)
{
  auto* button = place(new PVHilitesByMovingImageButton);
  // The image is only 10 × 10, so finding its blue near the edge of the 40 × 30 button shows that
  // it is stretched to fit.
  button->setImage(solid(QColor(0, 0, 255)));
  const int panel = 240;  // grey 0.94 behind the image
  EXPECT_TRUE(near(at(40, 21), 0, 0, 255)) << "the image fills the button";

  button->setHighlighted(true);
  EXPECT_TRUE(near(at(40, 21), panel, panel, panel)) << "the top 3 points are uncovered while pressed";
  // The image now starts at 20 + 3 = 23 from the top, so 21 shows the panel and 24 the image.
  EXPECT_TRUE(near(at(40, 24), 0, 0, 255));
  button->setHighlighted(false);

  button->setEnabled(false);
  button->setNeedsDisplay(true);
  // Half blue over half grey: red and green are 240 / 2 = 120, blue is (240 + 255) / 2 = 247.
  EXPECT_TRUE(near(at(40, 35), panel / 2, panel / 2, (panel + 255) / 2)) << "half opacity";
}

TEST_F(ButtonCellsTest, DraggableImageButtonClicksBelowFivePointsAndDragsItsTextFromFive)
{
  struct Case {
    double move;
    int clicks;
    int drags;
  };
  // The limit itself belongs to the drag: 4 points are still a click, 5 are a drag and send no
  // action.
  for (const Case c : {Case{4, 1, 0}, Case{5, 0, 1}}) {
    SCOPED_TRACE(c.move);
    recorder.clicks = 0;
    auto* button = place(new PVButtonWithDragableImage);
    button->setImage(solid(Qt::black));
    button->setDragText("1121");
    // In place before the press, so that it is there when the move starts a drag; it also counts
    // the drags.
    pellmark::testing::ScriptedDrag script(*window, {Point{150, 50}}, false);
    const Point start{40, 65};  // the button's centre, window coordinates
    driver->press(start);
    driver->drag(Point{start.x + c.move, start.y});
    driver->release(Point{start.x + c.move, start.y});
    EXPECT_EQ(recorder.clicks, c.clicks);
    EXPECT_EQ(script.dragsRun(), c.drags);
    // Holds after a drag too, so a press that turns into one must not leave the button looking
    // pressed.
    EXPECT_FALSE(button->cell().isHighlighted());
  }
}

TEST_F(ButtonCellsTest, RecolourKeepsTheImageTransparencyAndPaintsItsInk)
{
  auto* button = place(new PVButtonWithDragableImage);
  // The left five columns are opaque black and the rest is clear, so one probe in each half tells
  // ink from background.
  QImage half(10, 10, QImage::Format_ARGB32_Premultiplied);
  half.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x)
      half.setPixelColor(x, y, Qt::black);
  button->setImage(half);
  button->recolorImage(QColor(0, 200, 0));
  const QImage& image = button->cell().image();
  // Exact comparison works because fully opaque colours pass through the premultiplied format
  // unchanged.
  EXPECT_EQ(image.pixelColor(2, 5), QColor(0, 200, 0));
  EXPECT_EQ(image.pixelColor(7, 5).alpha(), 0);
}

}  // namespace
