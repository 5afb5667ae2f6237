#pragma once
// Linux menu bars belong to windows: while no document window is open, this
// window "Pellmark" carries the main menu's bar alone, so that New, Open,
// About and Quit stay reachable. Closing it asks the application to quit
// (unsaved documents are reviewed first; the window stays when the quit
// is cancelled).

#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <memory>

namespace platform::gui {
class Menu;
}

class PVApplicationWindow : public platform::gui::WindowDelegate {
public:
  // `hasDocumentWindow` answers whether any document window is visible;
  // `quit` starts the quit (the Quit command's review).
  PVApplicationWindow(platform::gui::Menu& mainMenu, std::function<bool()> hasDocumentWindow,
                      std::function<void()> quit);
  ~PVApplicationWindow() override;

  platform::gui::Window& window() { return *window_; }
  // Shown exactly while no document window is visible.
  void update();

  bool windowShouldClose(platform::gui::Window& window) override;

private:
  std::unique_ptr<platform::gui::Window> window_;
  std::function<bool()> hasDocumentWindow_;
  std::function<void()> quit_;
  std::vector<platform::ObserverToken> observers_;
  bool updateScheduled_ = false;
};
