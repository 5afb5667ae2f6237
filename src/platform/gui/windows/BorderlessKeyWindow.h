#pragma once
// A window without a title bar that still takes the keyboard and floats
// above ordinary windows, at the level of modal panels: for a progress
// panel shown while the main thread works.

#include "platform/gui/windows/Window.h"

namespace platform::gui {

class BorderlessKeyWindow : public Window {
public:
  explicit BorderlessKeyWindow(const Rect& contentRect);

  bool canBecomeKeyWindow() const override { return true; }
  bool canBecomeMainWindow() const override { return false; }

  // Ordered front and, for the window system to map it before the work
  // that follows keeps the main thread busy, the window-system events
  // waiting now are handled once, with this program's timers and idle
  // notifications held back.
  void orderFrontAndShow();
};

}  // namespace platform::gui
