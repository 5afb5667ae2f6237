#pragma once
// What every palette answers, floating palettes and docking bars alike, and
// one entry of the application's list of palette classes: the class's one
// shared palette (made on the first call, kept for the process) and whether
// it has been made yet, which never makes it.

#include <functional>

namespace platform::gui {
class Window;
}

class PVPalette {
public:
  virtual ~PVPalette() = default;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  // Refreshes the controls from the canvas the palette serves.
  virtual void validate() = 0;
  virtual bool isVisible() const = 0;
  // The panel or bar window; nothing when the interface file was missing.
  virtual platform::gui::Window* paletteWindow() const = 0;
  // Bars that want to dock into the document window answer yes.
  virtual bool shouldDock() const { return false; }
};

struct PVPaletteClass {
  std::function<bool()> exists;
  std::function<PVPalette&()> sharedPalette;

  bool isFilled() const { return exists && sharedPalette; }

  // The entry of a class with static `exists()` and `sharedPalette()`.
  template <class P>
  static PVPaletteClass of()
  {
    return {[] { return P::exists(); }, []() -> PVPalette& { return P::sharedPalette(); }};
  }
};
