#pragma once
// The application object over QApplication: the key and main windows, the
// responder chain actions travel along, the routing of keys (delegate
// hooks, then menu key equivalents, then the first responder) and the main
// menu. One exists at a time; windows find it through shared().

#include "platform/gui/events/Responder.h"
#include "platform/gui/menus/ActionDispatcher.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QApplication;
class QEventLoop;
class QObject;
class QWidget;

namespace platform::gui {

class Cursor;
class Menu;
class Window;

class ApplicationDelegate : public Responder {
public:
  // A key-down with Command; true when taken.
  virtual bool handleCommandKeyDown(Event& e);
  // A key-down without Command while no field is being typed into.
  virtual bool handleNonCommandKeyDown(Event& e);
};

class Application : public Responder, public ActionDispatcher {
public:
  explicit Application(QApplication& app);
  ~Application() override;

  static Application* shared();
  // Settings Qt reads only when its application object is made: scale
  // factors are rounded to whole numbers, so that whole points are whole
  // device pixels. Call before making the QApplication.
  static void configureQtBeforeStart();

  void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
  ApplicationDelegate* delegate() const { return delegate_; }
  void setDocumentController(Responder* controller) { documentController_ = controller; }
  Responder* documentController() const { return documentController_; }

  // --- Windows ----------------------------------------------------------------------
  Window* keyWindow() const { return keyWindow_; }
  // The last active document window.
  Window* mainWindow() const { return mainWindow_; }
  const std::vector<Window*>& windows() const { return windows_; }

  // --- Actions --------------------------------------------------------------------------
  // To `target` when given, else to the first responder along the chain
  // that answers the action; false when nothing answers it.
  bool sendAction(const std::string& action, Responder* target, ActionSender* sender) override;
  Responder* targetForAction(const std::string& action) const override;
  // The key window's first responder up to the window, its controller and
  // document; the same for the main window when it is another; then the
  // application, its delegate and the document controller. A chain that
  // loops is cut where it comes back.
  std::vector<Responder*> responderChain() const;

  // --- Modal sessions ------------------------------------------------------------------
  // Shows `window` blocking every other one and runs events until
  // stopModal(); answers the code it was given. Idle-time notifications
  // wait for the session to end; timers keep firing.
  int runModalForWindow(Window& window);
  void stopModalWithCode(int code);
  bool isRunningModal() const { return !modalLoops_.empty(); }
  // A window that floats above the others (a palette) goes below the modal
  // dialogs that are up, until the last of them goes.
  void keepBelowModalDialogs(Window& window);

  // --- Menus and keys -----------------------------------------------------------------------
  void setMainMenu(Menu* menu) { mainMenu_ = menu; }
  Menu* mainMenu() const { return mainMenu_; }
  // A key event of `window`: true when handled here, false to let Qt give
  // it to its own focused widget.
  bool routeKeyEvent(Window& window, Event& e);

  // --- Windows hidden while another application is active --------------------------------
  bool isHiddenWhileInactive(const Window* window) const;

  // --- Pointer ------------------------------------------------------------------------------
  // Whether Qt may merge mouse and tablet moves that come faster than they
  // are handled.
  void setMouseCoalescingEnabled(bool enabled);
  bool isMouseCoalescingEnabled() const;
  // Unassociated, the pointer stays put while the mouse still reports its
  // moves (a trackball mode); only X11 can hold the pointer.
  void setMouseCursorAssociated(bool associated);
  bool isMouseCursorAssociated() const { return cursorAssociated_; }
  // Shows `cursor` over the window under the pointer.
  void showCursor(const Cursor& cursor);

private:
  friend class Window;
  class EventWatcher;

  void windowCreated(Window* window);
  void windowWillGo(Window* window);
  void windowOrderedOut(Window* window);
  // The window that was main before the one ordered out, still shown,
  // becomes main at once (and key, when the window that went had the
  // keys), as the window system would only once it moves the focus.
  void makeNextWindowMain(bool withKeys);
  void setKeyWindow(Window* window);
  void setMainWindow(Window* window);
  bool firstResponderEditsText(const Window& window) const;
  void applicationActivationChanged(bool active);
  // Hides the windows that hide while another program is active.
  void hideWhileInactive();
  void watchWindowManagerFocus();
  void stopWatchingWindowManagerFocus();
  void popupOpened();
  void modalDialogShown(QWidget& dialog);
  void modalDialogHidden(QWidget& dialog);
  void tabletProximityChanged(bool entering);
  void pointerMoved();

  QApplication& app_;
  ApplicationDelegate* delegate_ = nullptr;
  Responder* documentController_ = nullptr;
  Menu* mainMenu_ = nullptr;
  std::vector<Window*> windows_;
  Window* keyWindow_ = nullptr;
  Window* mainWindow_ = nullptr;
  // The windows that were main, the most recent last.
  std::vector<Window*> mainOrder_;
  std::vector<Window*> hiddenWhileInactive_;
  // Asks the window manager which window is active while it holds one of
  // ours so and the program is inactive; in milliseconds.
  static constexpr int kFocusWatchInterval = 250;
  QPointer<QTimer> focusWatch_;
  bool cursorAssociated_ = true;
  bool holdingPointer_ = false;
  QPoint pointerAnchor_;
  QPointer<QObject> watcher_;
  std::vector<QEventLoop*> modalLoops_;
  std::vector<QPointer<QWidget>> modalDialogs_;
  // The floating windows sunk while a modal dialog is up.
  std::vector<QPointer<QWidget>> sunkBelowModal_;
};

}  // namespace platform::gui
