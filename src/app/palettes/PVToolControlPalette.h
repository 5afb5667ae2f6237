#pragma once
// The palette that shows the current tool's options. For now an empty
// frame: the option panels come later.

#include "app/palettes/PVPaletteController.h"

class PVToolControlPalette : public PVPaletteController {
public:
  static PVToolControlPalette& sharedPalette();
  static bool exists();

  PVToolControlPalette();
};
