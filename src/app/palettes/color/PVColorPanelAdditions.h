#pragma once
// The shared colour panel as one of the palettes (Window > Colors, tag
// 2810): it is made on first use like the others, shown and hidden by the
// menu and kept across launches. It follows no canvas, so validating does
// nothing; whether it is visible is its window's.

#include "app/palettes/framework/PVPaletteList.h"

class PVColorPanelAdditions : public PVPalette {
public:
  // Makes the shared colour panel on the first call.
  static PVColorPanelAdditions& sharedPalette();
  // Whether the shared colour panel was made; never makes it.
  static bool exists();

  void orderFront() override;
  void orderOut() override;
  void validate() override {}
  bool isVisible() const override;
  platform::gui::Window* paletteWindow() const override;

private:
  PVColorPanelAdditions() = default;
};
