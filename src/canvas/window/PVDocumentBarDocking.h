#pragma once
// When the palette bars dock into a document window and leave it: they
// follow the main window. When the window becomes main they dock into it
// (and leave the window they were docked in); when it became main by a
// click in its title area they wait until the click ends without a drag,
// or until the dragged window has moved, so that they do not jump into a
// window the user is moving. When the window is miniaturized or closed
// they leave it: off screen while another document is visible, to waiting
// places on screen (300, 300), (450, 300), ... after the last one.
//
// One per document window; it follows the window's notifications itself.

#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <vector>

class PVDocumentWindow;
class PVDockableBar;
class PVWindowDelegate;

class PVDocumentBarDocking {
public:
  // `window` and `delegate` (the window's) must outlive this object.
  PVDocumentBarDocking(PVDocumentWindow& window, PVWindowDelegate& delegate);
  ~PVDocumentBarDocking();
  PVDocumentBarDocking(const PVDocumentBarDocking&) = delete;
  PVDocumentBarDocking& operator=(const PVDocumentBarDocking&) = delete;

  // Called as the window closes, before its bars leave it (the document
  // ends its current tool there).
  void setWillCloseHandler(std::function<void()> handler) { willClose_ = std::move(handler); }

  // Docks the application's dockable bars into this window.
  void dockToolBars();
  // Undocks every bar docked here; answers whether there was one.
  bool mainWindowUndockToolbars();
  bool needsDelayedToolbarDocking() const { return needsDelayedToolbarDocking_; }

  // The window's events (also reached through its notifications).
  void windowBecameMain();
  void checkForDelayedToolbarDocking();
  void windowDidMove();
  void windowWillMiniaturize();
  void windowDidDeminiaturize();
  void windowWillClose();

private:
  void observe(const char* name, void (PVDocumentBarDocking::*handler)());
  static void postNeedsLayout(const void* window);

  PVDocumentWindow& window_;
  PVWindowDelegate& delegate_;
  std::function<void()> willClose_;
  bool needsDelayedToolbarDocking_ = false;
  bool hadDockedToolbarsWhenMiniaturized_ = false;
  bool closed_ = false;
  std::vector<platform::ObserverToken> observers_;
};
