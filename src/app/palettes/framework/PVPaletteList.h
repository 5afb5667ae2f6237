#pragma once
// The application's 17 palettes in menu order: entry i answers the menu tag
// 2800 + i and the user-defaults key "Palette Visible UITAG: <tag>". Each
// palette class fills its row of the table in PVPaletteList.cpp with the
// functions that make (once) and find its shared instance; until then the
// row has none, its palette never exists and every command on it does
// nothing.
//
// PVPaletteList.cpp lies directly in app/palettes, not beside this header:
// its table names a palette of every folder, and the folders' palettes use
// this header, so the table stands above them all.

namespace platform::gui {
class Window;
}

#include <array>
#include <cstddef>
#include <string>

// What every palette answers, floating palettes and palette bars alike.
class PVPalette {
public:
  virtual ~PVPalette() = default;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  // Brings the controls up to date with the active canvas.
  virtual void validate() = 0;
  virtual bool isVisible() const = 0;
  // The panel or bar window; nothing when the interface file was missing.
  virtual platform::gui::Window* paletteWindow() const { return nullptr; }
  // Bars that want to dock into the document window answer yes.
  virtual bool shouldDock() const { return false; }
  // The design-colours palette stops (true) or resumes following colour
  // changes; the others ignore it.
  virtual void setColorUIUpdatesFrozen(bool /*frozen*/) {}
};

class PVPaletteList {
public:
  static constexpr std::size_t kCount = 17;
  static constexpr int kFirstTag = 2800;

  // Menu tags of the palettes the application itself addresses.
  static constexpr int kViewPaletteTag = 2800;
  static constexpr int kCursorMagnifierTag = 2804;
  static constexpr int kToolButtonBarTag = 2807;
  static constexpr int kColorPanelTag = 2810;
  static constexpr int kCursorReadoutTag = 2811;
  static constexpr int kDesignColorsTag = 2812;
  static constexpr int kToolControlPaletteTag = 2806;
  static constexpr int kGradientPaletteTag = 2815;

  struct Entry {
    int tag;
    const char* className;
    // Makes the class's one instance on the first call.
    PVPalette* (*sharedPalette)();
    // The instance if it was made, never making it.
    PVPalette* (*existingPalette)();
  };

  static const std::array<Entry, kCount>& entries();
  // Nothing for a tag outside 2800 to 2816.
  static const Entry* entryForTag(int tag);
  // "Palette Visible UITAG: 2806".
  static std::string visibilityKey(int tag);

  // Answer for the entry with `tag`; nothing happens (and false or null is
  // answered) for a palette whose class is not filled in.
  static PVPalette* sharedPalette(int tag);
  static bool exists(int tag);
  static PVPalette* existingPalette(int tag);
  static void orderFront(int tag);
  static void orderOut(int tag);
  static void validate(int tag);
  // Made and visible; never makes the palette.
  static bool isVisible(int tag);
};
