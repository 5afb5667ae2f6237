#pragma once
// The shown canvas of ToolEngineTest, with what a tool's gesture must leave
// behind (the canvas as a full redraw draws it, and nothing on the overlay)
// and pointer events at window positions.

#include "ToolEngineFixtures.h"

namespace pellmark::testing {

class ToolGestureTest : public ToolEngineTest {
protected:
  using Point = platform::Point;
  using Rect = platform::Rect;
  using EventType = platform::gui::EventType;

  // The canvas as the gesture left it equals the canvas drawn anew, and no
  // temporary graphic is left on the overlay.
  void expectCleanAfterGesture()
  {
    expectCanvasMatchesRedraw();
    EXPECT_FALSE(overlayHasMarks());
  }

  // Pointer events at a window position (the view's scroll does not move
  // the pointer).
  void atWindow(EventType type, Point windowPoint)
  {
    auto e = eventAtWindowPoint(type, windowPoint);
    if (type == EventType::LeftMouseDown)
      engine->mouseDown(e);
    else if (type == EventType::LeftMouseDragged)
      engine->mouseDragged(e);
    else
      engine->mouseUp(e);
  }

  static void expectRect(const Rect& actual, const Rect& expected)
  {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
  }

  static Rect scaledAbout(const Rect& r, double scale, Point centre)
  {
    const double w = r.size.width * scale;
    const double h = r.size.height * scale;
    return Rect(centre.x - w / 2, centre.y - h / 2, w, h);
  }
};

}  // namespace pellmark::testing
