#pragma once
// A window without title bar or frame that can still take the keyboard
// (borderless windows normally cannot): the palette bars, the progress panel
// and the About panel.

#include "platform/gui/windows/Window.h"

namespace platform::gui {

class PVBorderlessKeyWindow : public Window {
public:
  // `contentRect` in screen coordinates.
  explicit PVBorderlessKeyWindow(const Rect& contentRect) : Window(contentRect, WindowKind::Borderless) {}
  bool canBecomeKeyWindow() const override { return true; }
};

}  // namespace platform::gui
