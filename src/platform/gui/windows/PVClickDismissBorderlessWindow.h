#pragma once
// A borderless window that goes away on the first click anywhere on it (the
// About splash), also when the application was not active.
//
// With no title bar to raise it by, a click on it is the only way to get it
// out of the way: it floats above the program's ordinary windows (a window
// shown later, such as the menu window that comes when the last document
// closes, does not bury it) and, as the palettes do, hides while another
// program is active.

#include "platform/gui/windows/PVBorderlessKeyWindow.h"

namespace platform::gui {

class PVClickDismissBorderlessWindow : public PVBorderlessKeyWindow {
public:
  explicit PVClickDismissBorderlessWindow(const Rect& contentRect);

  void mouseDown(Event& e) override;
  // Every mouse-down goes to mouseDown(), also one that makes the window
  // key, which a plain window keeps to itself.
  void sendEvent(Event& e) override;
  bool acceptsFirstResponder() const override { return true; }
  // Escape dismisses it as a click does.
  void keyDown(Event& e) override;
  // From the tracking rectangle over the content: take the keyboard so the
  // click lands here, and show the plain arrow.
  void mouseEntered(Event& e) override;
};

}  // namespace platform::gui
