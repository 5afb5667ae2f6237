#pragma once
// Fills the Object menu's "Move to Layer" submenu each time it opens: one
// item per layer of the active canvas's design, top layer first, tagged
// with the layer's index and sending moveObjectsToLayer: along the
// responder chain. An item is enabled only for a layer that can take
// graphics (shown and unlocked) while an unlocked top-level graphic is
// selected.

#include "platform/gui/menus/Menu.h"

class PVMoveToLayerMenuDelegate : public platform::gui::MenuDelegate {
public:
  // Where the menus code finds the submenu: item 1430 of the menu 3004.
  static constexpr int kMenuTag = 3004;
  static constexpr int kItemTag = 1430;

  void menuNeedsUpdate(platform::gui::Menu& menu) override;
};
