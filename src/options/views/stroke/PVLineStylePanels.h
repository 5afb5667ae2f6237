#pragma once
// The panels that make a new dash pattern or arrowhead live in the
// application above the option rows; the application installs this to
// open them. With none installed the pop-ups' "Add New …" items only
// show the current choice again.

class PVLineStylePanels {
public:
  virtual ~PVLineStylePanels() = default;
  virtual void showNewLineDashPanel() = 0;
  // 0 for the start of a path, 1 for its end.
  virtual void showNewArrowheadPanel(int whichEnd) = 0;

  static void install(PVLineStylePanels* panels) { installed_ = panels; }
  static PVLineStylePanels* installed() { return installed_; }

private:
  static inline PVLineStylePanels* installed_ = nullptr;
};
