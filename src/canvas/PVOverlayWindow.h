#pragma once
// The transparent surface over the canvas on which tools draw temporary
// graphics, so that the design is never redrawn for them. It takes the
// canvas's frame, and its content view takes the canvas's bounds, so that
// both draw in design coordinates. Clicks pass through to the canvas.

#include "platform/gui/OverlayWindow.h"

class PVGraphicView;

class PVOverlayWindow : public platform::gui::OverlayWindow {
public:
  // Over `canvas`, which lies in `window`.
  PVOverlayWindow(PVGraphicView& canvas, platform::gui::Window& window);

  PVGraphicView* underlyingView() const { return canvas_; }

private:
  PVGraphicView* canvas_;
};
