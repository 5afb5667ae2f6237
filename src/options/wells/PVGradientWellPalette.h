#pragma once
// What a gradient-capable well asks of the gradient palette, which stands
// in the application above the options: the application installs the
// palette at start-up (tests install a fake). Without one a well only
// toggles its own state.

class PVAllowsGradientColorWell;

class PVGradientWellPalette {
public:
  virtual ~PVGradientWellPalette();

  virtual void orderFront() = 0;
  // The palette edits `well`'s gradient from now on, and lets go of the
  // well it edited before.
  virtual void setActiveColorWell(PVAllowsGradientColorWell& well) = 0;
  virtual void deactivateColorWell(PVAllowsGradientColorWell& well) = 0;

  static void install(PVGradientWellPalette* palette);
  static PVGradientWellPalette* installed();
};
