#pragma once
// The About panel: the program's name and version in a borderless window
// that a click dismisses. Shown as the splash at launch and from the Help
// menu; made on first use and kept (hidden, not freed, when dismissed).
// Without its interface file it has no window and showing it does nothing.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <memory>

class QLabel;
class QWidget;

namespace platform::gui {
class PVClickDismissBorderlessWindow;
}

inline constexpr const char* kPellmarkVersionLine = "Pellmark 1.4.1";

class PVAboutPanel : public platform::gui::InterfaceOwner {
public:
  // The one panel, with its version line (re)drawn.
  static PVAboutPanel& sharedPalette();

  // Loads "PVAboutPanel" from the resources.
  PVAboutPanel();
  ~PVAboutPanel() override;

  // Centres the panel on the screen and shows it.
  void orderFront();
  void orderOut();
  // Nothing when the interface file was missing.
  platform::gui::PVClickDismissBorderlessWindow* panel() const { return panel_.get(); }
  QLabel* versionTextField() const { return versionTextField_; }
  void showVersion();

  const OutletTable& outletTable() const override;
  // The version line is moved over the artwork so it draws on top.
  void awakeFromInterface() override;

private:
  QWidget* aboutView_ = nullptr;
  QLabel* versionTextField_ = nullptr;
  std::unique_ptr<platform::gui::PVClickDismissBorderlessWindow> panel_;
};
