// Mapping event locations for in-place editing, the title-area flags and the
// mouse-up notification of document windows.

#include "canvas/CanvasWindowFixtures.h"

#include "platform/runtime/NotificationCenter.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::gui::Event;
using platform::gui::EventType;

Event eventAt(EventType type, Point location)
{
  Event e;
  e.type = type;
  e.location = location;
  return e;
}

// Shows the text shifted by (10, 5): what is seen at p lies at p − (10, 5).
PVEventLocationXformer shiftedXformer()
{
  PVEventLocationXformer xformer;
  xformer.setXform(platform::AffineTransform::translation(10, 5));
  return xformer;
}

TEST_F(DocumentWindowTest, RewritingMapsBackOnlyWhatItShould)
{
  const PVEventLocationXformer xformer = shiftedXformer();
  struct Case {
    const char* name;
    bool rewriting;
    bool onlyInCanvas;
    EventType type;
    Point location;
    Point expected;
  };
  // The canvas lies in window coordinates at (0, 20, 400, 280), above the
  // stripe; (50, 10) is in the stripe, although it lies inside the
  // canvas's frame taken in its superview's coordinates.
  const Case cases[] = {
      {"inside the canvas", true, true, EventType::LeftMouseDown, {50, 100}, {40, 95}},
      {"in the stripe", true, true, EventType::LeftMouseDown, {50, 10}, {50, 10}},
      {"a drag in the stripe", true, true, EventType::LeftMouseDragged, {50, 10}, {50, 10}},
      {"no view to check", true, false, EventType::LeftMouseDown, {50, 10}, {40, 5}},
      {"a move, no view", true, false, EventType::MouseMoved, {300, 200}, {290, 195}},
      {"rewriting off", false, true, EventType::LeftMouseDown, {50, 100}, {50, 100}},
      {"a key", true, false, EventType::KeyDown, {50, 100}, {50, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->setXformOnlyInView(c.onlyInCanvas ? canvas : nullptr);
    window->startXformingEventsWithEventLocationXformer(&xformer);
    if (!c.rewriting)
      window->stopXformingEvents();
    Event e = eventAt(c.type, c.location);
    window->xformEventLocation(e);
    EXPECT_EQ(e.location, c.expected);
  }
}

TEST_F(DocumentWindowTest, EventsReachTheCanvasMappedAndStopBeingMappedWhenEditingEnds)
{
  const PVEventLocationXformer xformer = shiftedXformer();
  window->setXformOnlyInView(canvas);
  window->startXformingEventsWithEventLocationXformer(&xformer);
  driver->press(Point{110, 105});
  driver->drag(Point{120, 105});
  driver->release(Point{120, 105});
  ASSERT_EQ(canvas->events.size(), 3u);
  // The canvas's own coordinates: the window's less the stripe.
  EXPECT_EQ(canvas->events[0].location, (Point{100, 100}));
  EXPECT_EQ(canvas->events[2].location, (Point{110, 100}));

  window->stopXformingEvents();
  driver->pause(1000);
  driver->click(Point{110, 105});
  ASSERT_EQ(canvas->events.size(), 5u);
  EXPECT_EQ(canvas->events[3].location, (Point{110, 105}));
}

TEST_F(DocumentWindowTest, TitleAreaPressAndDragSetTheFlagsUntilTheMouseUpIsAnnounced)
{
  struct Seen {
    bool between;
    bool dragged;
    std::size_t canvasEvents;
  };
  std::vector<Seen> seen;
  platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
      kPVDocumentWindowCompletedMouseUp, static_cast<const platform::gui::Window*>(window.get()),
      [&](const platform::Notification&) {
        seen.push_back(
            {window->betweenWindowStripeMouseDownandUp(), window->windowStripeDragOccurred(), canvas->events.size()});
      });

  // Above the content: where a title bar would be.
  const Point titleBar{50, 310};
  Event down = eventAt(EventType::LeftMouseDown, titleBar);
  window->sendEvent(down);
  EXPECT_TRUE(window->betweenWindowStripeMouseDownandUp());
  EXPECT_FALSE(window->windowStripeDragOccurred());
  Event drag = eventAt(EventType::LeftMouseDragged, Point{80, 320});
  window->sendEvent(drag);
  EXPECT_TRUE(window->windowStripeDragOccurred());
  Event up = eventAt(EventType::LeftMouseUp, Point{80, 320});
  window->sendEvent(up);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].between);
  EXPECT_TRUE(seen[0].dragged);
  EXPECT_FALSE(window->betweenWindowStripeMouseDownandUp());
  EXPECT_FALSE(window->windowStripeDragOccurred());

  // A click and drag on the canvas: no flags, and the notification comes
  // before the canvas has its mouse-up.
  driver->press(Point{100, 100});
  EXPECT_FALSE(window->betweenWindowStripeMouseDownandUp());
  driver->drag(Point{120, 100});
  EXPECT_FALSE(window->windowStripeDragOccurred());
  driver->release(Point{120, 100});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].between);
  EXPECT_EQ(seen[1].canvasEvents, 2u);  // the press and the drag
  EXPECT_EQ(canvas->events.size(), 3u);

  // Miniaturizing clears the first flag.
  window->sendEvent(down);
  window->clearBetweenWindowStripeMouseDownandUp();
  EXPECT_FALSE(window->betweenWindowStripeMouseDownandUp());
}

}  // namespace
}  // namespace pellmark::testing
