// The light canvas of the brush sample palette: real size at magnification
// 1, its display list drawn over its background, mouse events for its
// delegate even in an inactive window.

#include "canvas/view/PVSimpleGraphicView.h"

#include "graphics/fixtures/PathGraphicFixtures.h"
#include "platform/gui/GuiFixtures.h"
#include "support/gui/ShownCanvasTest.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

class SimpleGraphicViewTest : public ShownCanvasTest {
protected:
  void SetUp() override
  {
    guiTestApplication();
    view = new PVSimpleGraphicView(Rect(20, 30, 100, 50));
    showInWindow({300, 200}, view);
  }

  void TearDown() override { closeWindow(); }

  PathHub hub;  // 100 dots per inch
  PVSimpleGraphicView* view = nullptr;
};

TEST_F(SimpleGraphicViewTest, ShowsRealSizeAtMagnificationOneWhateverFrameItIsGiven)
{
  EXPECT_EQ(view->bounds(), Rect(0, 0, 72, 36));
  EXPECT_EQ(view->magnification(), 1);
  // Interface files give the frame after the view is made.
  view->setFrameSize(platform::Size{200, 150});
  EXPECT_EQ(view->bounds(), Rect(0, 0, 144, 108));
  EXPECT_FALSE(view->acceptsFirstResponder());
}

TEST_F(SimpleGraphicViewTest, DrawsItsGraphicsOverTheBackgroundAndOnlyTheBackgroundOnceCleared)
{
  view->setBackgroundColor(platform::Color::deviceRGB(0, 0, 1, 1));
  view->acceptNewGraphic(PVPathGraphic::make(filledRect(Rect(10, 10, 20, 10), platform::Color::deviceRGB(1, 0, 0, 1))));
  EXPECT_EQ(view->displayList().count(), 1);
  const double s = window->backingScaleFactor();
  // Model (20, 15) is 100/72 window points per model point from the view's
  // corner at (20, 30); the window's rows run from the top.
  const Point inWindow = view->convertPointToView(Point{20, 15}, nullptr);
  const int x = static_cast<int>(inWindow.x * s);
  const int y = static_cast<int>((200 - inWindow.y) * s);
  view->display();
  EXPECT_TRUE(driver->pixelIs(x, y, Qt::red));
  EXPECT_TRUE(driver->pixelIs(static_cast<int>(25 * s), static_cast<int>(165 * s), Qt::blue));

  view->clearDisplayList();
  view->display();
  EXPECT_TRUE(driver->pixelIs(x, y, Qt::blue));
}

class RecordingDelegate : public platform::gui::Responder {
public:
  void mouseDown(platform::gui::Event& e) override { types.push_back(e.type); }
  void mouseDragged(platform::gui::Event& e) override { types.push_back(e.type); }
  void mouseUp(platform::gui::Event& e) override { types.push_back(e.type); }
  std::vector<platform::gui::EventType> types;
};

TEST_F(SimpleGraphicViewTest, MouseEventsReachTheDelegateEvenWhenTheWindowIsNotKey)
{
  RecordingDelegate delegate;
  view->setEventDelegate(&delegate);
  platform::gui::Window other(Rect(520, 100, 200, 150), platform::gui::WindowKind::Document);
  other.makeKeyAndOrderFront();
  ASSERT_FALSE(window->isKeyWindow());
  driver->press(Point{50, 50});
  driver->drag(Point{60, 55});
  driver->release(Point{60, 55});
  using platform::gui::EventType;
  EXPECT_EQ(delegate.types,
            (std::vector{EventType::LeftMouseDown, EventType::LeftMouseDragged, EventType::LeftMouseUp}));

  // Without a delegate the events go nowhere.
  view->setEventDelegate(nullptr);
  driver->click(Point{50, 50});
  EXPECT_EQ(delegate.types.size(), 3u);
}

}  // namespace
}  // namespace pellmark::testing
