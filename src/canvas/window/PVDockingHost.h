#pragma once
// Palette bars that dock as rows inside a document window, and what that
// window offers them. A bar keeps a floating, frameless window of its own;
// docked, its content view lies in a row of the host window instead, and
// its own window stays hidden over that row. The document window's
// delegate is the host (found from the window's delegate); the bars are
// implemented by the application.

#include "platform/values/Geometry.h"

#include <cstdint>
#include <vector>

namespace platform::gui {
class Window;
}

// Posted (object: the document window) after bars docked, undocked or
// changed their order: the window lays its docked bars out again.
inline constexpr const char* kPVWindowNeedsLayout = "PVWindowNeedsLayout";

class PVDockableBar {
public:
  // Where undocking puts the bar.
  enum class UndockPlace : int { AtPoint = 0, OffScreen = 1, TrimmedInPlace = 2 };

  virtual ~PVDockableBar() = default;
  // The bar's own floating window; its content view is what a row shows.
  virtual platform::gui::Window& barWindow() = 0;
  virtual bool shouldDock() const = 0;
  // On show: floating, or docked into a row.
  virtual bool isVisible() const = 0;
  virtual bool isDocked() const = 0;
  // 0 first (left) in the row, 1 after another bar.
  virtual std::uint64_t dockingSidePreference() const = 0;
  virtual void setDockingSidePreference(std::uint64_t side) = 0;
  // The width of the docked layout: a row narrower than it cannot hold it.
  virtual double minimumDockedWidth() const = 0;
  virtual platform::gui::Window* motherWindow() const = 0;
  virtual void setMotherWindow(platform::gui::Window* window) = 0;
  virtual bool dock() = 0;
  virtual void undockWhere(UndockPlace where, platform::Point at) = 0;
  // Stores whether the bar should dock next time (its user default).
  virtual void setShouldDockDefault(bool shouldDock) = 0;
};

class PVDockingHost {
public:
  virtual ~PVDockingHost() = default;
  // No while the window shows a sheet.
  virtual bool dockingAllowed() const = 0;
  // Takes the bar's content into a row of the window; false while a sheet
  // is shown.
  virtual bool dockWindow(PVDockableBar& bar) = 0;
  // Gives the bar its content back and lets it take mouse events again.
  virtual void undockWindow(PVDockableBar& bar) = 0;
  // Window coordinates where the next docked bar goes: x used so far in the
  // current row, y the bottom of that row.
  virtual platform::Point currentDockingPosition() const = 0;
  // The first docked bar, or nothing.
  virtual PVDockableBar* firstDockedWindow() const = 0;
};

// The bars a document window docks when it becomes the main window, in
// docking order; the application fills it at start-up.
inline std::vector<PVDockableBar*>& dockableToolBars()
{
  static std::vector<PVDockableBar*> bars;
  return bars;
}
