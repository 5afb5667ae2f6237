#pragma once
// The window of a palette bar: frameless, floating above the documents
// while undocked, moved by dragging its background, and docked into the
// document window (its mother) when dropped onto that window's docking row.
// While the drag hovers over the row the bar shows its docked layout.
// Docked, its content lies in the row and this window is hidden; a press on
// the content still reaches it, so dragging the row undocks the bar.
//
// Points in the drag are screen points rounded to whole points; a drag
// never lifts the bar's top edge above the main screen's visible frame.

#include "canvas/window/PVDockingHost.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"

#include <cstdint>

class PVPaletteBarController;

class PVDockableBorderlessKeyWindow : public platform::gui::PVBorderlessKeyWindow, public PVDockableBar {
public:
  // The distance from the docking row's top within which a drop docks.
  static constexpr double kDockingReach = 36;
  static constexpr double kRowHeight = 32;

  explicit PVDockableBorderlessKeyWindow(const platform::Rect& contentRect);

  // --- PVDockableBar ------------------------------------------------------------
  platform::gui::Window& barWindow() override { return *this; }
  bool shouldDock() const override { return shouldDock_; }
  void setShouldDock(bool flag) { shouldDock_ = flag; }
  // Docked, the bar is on show in its row while its own window is hidden.
  bool isVisible() const override { return isDocked_ || Window::isVisible(); }
  bool isDocked() const override { return isDocked_; }
  std::uint64_t dockingSidePreference() const override { return dockingSidePreference_; }
  void setDockingSidePreference(std::uint64_t side) override { dockingSidePreference_ = side > 1 ? 0 : side; }
  double minimumDockedWidth() const override;
  platform::gui::Window* motherWindow() const override { return motherWindow_; }
  // Stores the window and its docking host (none for nil or a window that
  // hosts no bars).
  void setMotherWindow(platform::gui::Window* window) override;
  // False when the mother does not allow docking now (a sheet is shown).
  bool dock() override;
  // Nothing unless docked.
  void undockWhere(UndockPlace where, platform::Point at) override;
  void setShouldDockDefault(bool shouldDock) override;

  void setOwner(PVPaletteBarController* owner) { owner_ = owner; }
  PVPaletteBarController* owner() const { return owner_; }
  PVDockingHost* motherWindowDelegate() const { return motherWindowDelegate_; }

  // Floating level: above the document windows.
  bool isFloatingLevel() const { return floating_; }
  void setFloatingLevel(bool floating);

  // Whether the bar's frame lies where a drop docks it: its top edge
  // within reach of the docking row's top, and overlapping the mother
  // horizontally (with 5 points to spare).
  bool inDockingRegion() const;

  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

private:
  platform::Point screenLocation(const platform::gui::Event& e) const;

  platform::Point lastDragPoint_;
  PVDockingHost* motherWindowDelegate_ = nullptr;
  platform::gui::Window* motherWindow_ = nullptr;
  bool shouldDock_ = true;
  bool isDocked_ = false;
  bool dragOccurred_ = false;
  bool mouseDownOccurred_ = false;
  bool undockingOccurred_ = false;
  bool dragAllowed_ = false;
  PVPaletteBarController* owner_ = nullptr;
  std::uint64_t dockingSidePreference_ = 0;
  bool floating_ = false;
};
