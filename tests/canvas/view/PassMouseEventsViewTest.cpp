// Views of interface files that leave the mouse to the view containing them.

#include "canvas/view/PVPassMouseEventsImageView.h"
#include "canvas/view/PVPassMouseEventsView.h"

#include "platform/gui/GuiFixtures.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using platform::gui::EventType;

using PassMouseEventsViewTest = WindowTest;

// Each case puts a new view inside `content`, sends it a press, a drag, a release and a move, and
// compares what `content` recorded.
TEST_F(PassMouseEventsViewTest, TheContainingViewGetsTheMouse)
{
  struct Case {
    const char* name;
    bool imageView;
    bool windowIsKey;
    std::vector<EventType> expected;
  };
  // The types stand in the order the loop sends them, because the comparison is of whole
  // sequences.
  const std::vector<EventType> all{EventType::LeftMouseDown, EventType::LeftMouseDragged, EventType::LeftMouseUp,
                                   EventType::MouseMoved};
  const Case cases[] = {
      {"plain view", false, true, all},
      {"image view", true, true, all},
      // Only the image view takes the click that activates the window.
      {"plain view, inactive window", false, false, {EventType::MouseMoved}},
      {"image view, inactive window", true, false, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::gui::View* pass =
        c.imageView ? static_cast<platform::gui::View*>(new PVPassMouseEventsImageView) : new PVPassMouseEventsView;
    content->addSubview(pass);
    pass->setFrame(Rect(300, 200, 60, 40));
    // `content` serves all four cases. Uncleared, it would show eight events instead of four in
    // the second one.
    content->events.clear();
    std::unique_ptr<platform::gui::Window> other;
    if (!c.windowIsKey) {
      other = std::make_unique<platform::gui::Window>(Rect(520, 100, 200, 150), platform::gui::WindowKind::Document);
      other->makeKeyAndOrderFront();
    }
    driver->pause(1000);
    // This point and the next, (325, 222), lie inside the view's frame, x 300 to 360 and y 200 to
    // 240.
    driver->press(Point{320, 220});
    driver->drag(Point{325, 222});
    driver->release(Point{325, 222});
    platform::gui::Event moved;
    moved.type = EventType::MouseMoved;
    // The move is handed straight to the view, not sent through the window, so it is expected in
    // the inactive cases too.
    pass->mouseMoved(moved);
    EXPECT_EQ(content->types(), c.expected);
    delete pass;
    // The next case starts with the window key again, whatever this one did; `other` is destroyed
    // only after this, at the end of the loop body.
    window->makeKeyAndOrderFront();
  }
}

}  // namespace
}  // namespace pellmark::testing
