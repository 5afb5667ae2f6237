#pragma once
// The content view of a palette bar: it takes the click that activates the
// application and hands every press, drag and release on its background to
// the bar's window, so that pressing the bar's background moves the bar,
// docked or floating alike.

#include "app/palettes/framework/PVPaletteBackgroundView.h"

class PVDockableBorderlessKeyWindow;

class PVPassFirstMouseToWindowView : public PVPaletteBackgroundView {
public:
  PVPassFirstMouseToWindowView(const platform::Rect& frame, PVDockableBorderlessKeyWindow& bar);

  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

private:
  PVDockableBorderlessKeyWindow& bar_;
};
