#pragma once
// The preferences window: four panes (General, Colors, Email, Advanced)
// chosen from a toolbar, their controls bound to the registered user
// defaults, so that a change is stored at once (the program reads most
// settings when it uses them, some at the next launch). The window opens
// on the pane shown last, keeps its top-left corner when a pane of another
// size comes in, and closing it only hides it.
//
// The panes come from the interface file "PVPreferences"; each control
// states its key, its transformer and its range there. Without the file
// the controller has no window and showing it does nothing.

#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/runtime/NotificationCenter.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace platform {
class UserDefaults;
}

namespace platform::gui {
class DefaultsBinding;
class SelectableToolbar;
class Window;
}  // namespace platform::gui

class PVPreferencesController : public platform::gui::InterfaceOwner {
public:
  static constexpr int kPaneCount = 4;
  static constexpr const char* kToolbarIdentifier = "PVPMPreferencesToolbarIdentifier";
  static constexpr const char* kLastPreferenceViewKey = "PVPMLastPreferenceView";

  // The one window, made on first use, ordered front on every call.
  static PVPreferencesController& sharedPalette();
  static bool exists();
  // Forgets the shared window (tests that start the program afresh).
  static void releaseShared();

  ~PVPreferencesController() override;

  void orderFront();
  // The toolbar's identifiers in tag order.
  static const std::array<const char*, kPaneCount>& toolbarItemIdentifiers();
  // Shows the pane of `tag` (0 to 3) with its title, sizes the window to
  // it and remembers it for the next opening; other tags do nothing.
  void setPreferenceView(int tag);
  // The mailers the Email pane offers: of "Mail", "AOL", "Eudora" and
  // "Microsoft Entourage", in this order, those whose script is an
  // executable among the resources and whose program is on the PATH.
  static std::vector<std::string> availableEmailPrograms();
  // Tells the views that show lengths to read the unit again.
  void postUnitsChangeNotification();

  // --- For those who drive the window ------------------------------------------------
  platform::gui::Window* window() const { return window_.get(); }
  platform::gui::SelectableToolbar* toolbar() const { return toolbar_; }
  QWidget* currentView() const { return currentView_; }
  QWidget* paneView(int tag) const;
  int currentTag() const { return currentTag_; }
  const std::string& currentWindowTitle() const { return currentWindowTitle_; }
  // The control of that object name on any pane; nullptr when none.
  QWidget* controlNamed(const std::string& objectName) const;

  const OutletTable& outletTable() const override;

private:
  PVPreferencesController();
  void awakeFromInterface() override;
  void makeWindow();
  void setUpToolbar(int selectedTag);
  void bindControls();
  void fillMailerPopup();
  // The pane of `tag` becomes the current one and the title follows.
  void setPreferenceViewForTag(int tag);
  void sizeWindowToNewContent();
  void panelResignedKey();

  std::unique_ptr<platform::gui::Window> window_;
  platform::gui::SelectableToolbar* toolbar_ = nullptr;
  std::array<QWidget*, kPaneCount> panes_{};
  QComboBox* mailerPopup_ = nullptr;
  QWidget* currentView_ = nullptr;
  int currentTag_ = -1;
  std::string currentWindowTitle_;
  std::vector<std::unique_ptr<platform::gui::DefaultsBinding>> bindings_;
  platform::ObserverToken resignKey_;
};
