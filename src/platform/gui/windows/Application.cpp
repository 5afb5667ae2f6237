#include "platform/gui/windows/Application.h"

#include "platform/gui/windows/Cursor.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/gui/windows/WindowManagerFocus.h"
#include "platform/runtime/RunLoop.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <set>
#include <utility>

namespace platform::gui {
namespace {

Application* sharedApplication = nullptr;

bool isTextInput(const QWidget* w)
{
  if (!w)
    return false;
  if (auto* combo = qobject_cast<const QComboBox*>(w))
    return combo->isEditable();
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// A window that blocks others while it is up: an alert, a sheet (blocking
// its document window only), a file panel, a modal run.
bool isModalDialog(const QWidget& w)
{
  return w.isWindow() && w.windowType() != Qt::Popup && w.windowModality() != Qt::NonModal;
}

bool floatsAbove(const QWidget& w)
{
  return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool holds(const std::vector<QPointer<QWidget>>& widgets, const QWidget* widget)
{
  return std::any_of(widgets.begin(), widgets.end(), [&](const QPointer<QWidget>& w) { return w.data() == widget; });
}

// The window system's own window of a widget; showing made it.
void setStaysOnTop(QWidget& w, bool flag)
{
  if (QWindow* native = w.windowHandle())
    native->setFlag(Qt::WindowStaysOnTopHint, flag);
}

}  // namespace

// Watches what the whole application receives: popups opening (they take
// the pointer from a window mid-drag), tablet proximity (sent to the
// application, not a window), activation, and pointer moves while the
// pointer is held in place.
class Application::EventWatcher : public QObject {
public:
  explicit EventWatcher(Application& owner) : owner_(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::Show:
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowType() == Qt::Popup)
        owner_.popupOpened();
      else if (w && isModalDialog(*w))
        owner_.modalDialogShown(*w);
      break;
    case QEvent::Hide:
      if (auto* w = qobject_cast<QWidget*>(watched); w && isModalDialog(*w))
        owner_.modalDialogHidden(*w);
      break;
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
      owner_.tabletProximityChanged(event->type() == QEvent::TabletEnterProximity);
      break;
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
      if (watched == QCoreApplication::instance())
        owner_.applicationActivationChanged(event->type() == QEvent::ApplicationActivate);
      break;
    case QEvent::MouseMove:
      if (!owner_.cursorAssociated_ && watched->isWindowType())
        owner_.pointerMoved();
      break;
    default:
      break;
    }
    return false;
  }

private:
  Application& owner_;
};

bool ApplicationDelegate::handleCommandKeyDown(Event&)
{
  return false;
}

bool ApplicationDelegate::handleNonCommandKeyDown(Event&)
{
  return false;
}

Application::Application(QApplication& app) : app_(app)
{
  sharedApplication = this;
  ActionDispatcher::install(this);
  auto* watcher = new EventWatcher(*this);
  watcher->setParent(&app);
  app.installEventFilter(watcher);
  watcher_ = watcher;
}

Application::~Application()
{
  delete watcher_.data();
  delete focusWatch_.data();
  if (sharedApplication == this)
    sharedApplication = nullptr;
  if (ActionDispatcher::shared() == this)
    ActionDispatcher::install(nullptr);
}

Application* Application::shared()
{
  return sharedApplication;
}

void Application::configureQtBeforeStart()
{
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

// --- Modal sessions ---------------------------------------------------------------------

int Application::runModalForWindow(Window& window)
{
  RunLoopHold hold;
  QWidget* surface = window.surface();
  const Qt::WindowModality modality = surface->windowModality();
  const bool wasVisible = surface->isVisible();
  if (!wasVisible)
    surface->setWindowModality(Qt::ApplicationModal);
  window.makeKeyAndOrderFront();
  QEventLoop loop;
  modalLoops_.push_back(&loop);
  const int code = loop.exec();
  modalLoops_.erase(std::remove(modalLoops_.begin(), modalLoops_.end(), &loop), modalLoops_.end());
  window.orderOut();
  surface->setWindowModality(modality);
  return code;
}

// Palettes float above the document windows, and the window system keeps
// them above every ordinary window, a modal dialog too. While one is up it
// takes their place and they sink to the ordinary windows' level, so that
// none covers it, also when the user clicks one of them.
void Application::modalDialogShown(QWidget& dialog)
{
  if (!holds(modalDialogs_, &dialog))
    modalDialogs_.emplace_back(&dialog);
  setStaysOnTop(dialog, true);
  for (Window* w : windows_)
    keepBelowModalDialogs(*w);
}

void Application::keepBelowModalDialogs(Window& window)
{
  std::erase_if(modalDialogs_, [](const QPointer<QWidget>& d) { return !d || !d->isVisible(); });
  QWidget* surface = window.surface();
  if (modalDialogs_.empty() || !surface || !surface->isWindow() || !floatsAbove(*surface) ||
      holds(modalDialogs_, surface) || holds(sunkBelowModal_, surface))
    return;
  setStaysOnTop(*surface, false);
  sunkBelowModal_.emplace_back(surface);
}

void Application::modalDialogHidden(QWidget& dialog)
{
  std::erase_if(modalDialogs_, [&](const QPointer<QWidget>& d) { return !d || d.data() == &dialog; });
  // A dialog made for one modal run may be shown again without it.
  if (QWindow* native = dialog.windowHandle())
    native->setFlags(dialog.windowFlags());
  if (!modalDialogs_.empty())
    return;
  for (const QPointer<QWidget>& w : std::exchange(sunkBelowModal_, {}))
    if (w)
      setStaysOnTop(*w, true);
}

void Application::stopModalWithCode(int code)
{
  if (!modalLoops_.empty())
    modalLoops_.back()->exit(code);
}

// --- Windows --------------------------------------------------------------------------

void Application::windowCreated(Window* window)
{
  windows_.push_back(window);
}

void Application::windowWillGo(Window* window)
{
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  hiddenWhileInactive_.erase(std::remove(hiddenWhileInactive_.begin(), hiddenWhileInactive_.end(), window),
                             hiddenWhileInactive_.end());
  std::erase(mainOrder_, window);
  if (keyWindow_ == window)
    keyWindow_ = nullptr;
  if (mainWindow_ == window)
    mainWindow_ = nullptr;
}

void Application::windowOrderedOut(Window* window)
{
  // Ordered out for good: it stays out when this application is active again.
  std::erase(hiddenWhileInactive_, window);
  const bool wasKey = keyWindow_ == window;
  if (wasKey) {
    keyWindow_ = nullptr;
    window->post(kWindowDidResignKeyNotification);
  }
  std::erase(mainOrder_, window);
  if (mainWindow_ == window) {
    mainWindow_ = nullptr;
    window->post(kWindowDidResignMainNotification);
    makeNextWindowMain(wasKey || !keyWindow_);
  }
}

void Application::makeNextWindowMain(bool withKeys)
{
  // Closing the front document leaves the one behind it without the focus
  // until the window manager hands it over, if it does: meanwhile no
  // document would be main, its bars would stay undocked and the palettes
  // would act on no canvas.
  const auto next = std::find_if(mainOrder_.rbegin(), mainOrder_.rend(), [](const Window* w) {
    return w->isVisible() && !w->isMiniaturized() && w->canBecomeMainWindow();
  });
  if (next == mainOrder_.rend())
    return;
  if (withKeys)
    (*next)->makeKeyWindow();
  else
    (*next)->makeMainWindow();
}

void Application::setKeyWindow(Window* window)
{
  if (window == keyWindow_)
    return;
  Window* old = keyWindow_;
  keyWindow_ = window;
  if (old)
    old->post(kWindowDidResignKeyNotification);
  if (window)
    window->post(kWindowDidBecomeKeyNotification);
}

void Application::setMainWindow(Window* window)
{
  if (window == mainWindow_)
    return;
  Window* old = mainWindow_;
  mainWindow_ = window;
  if (window) {
    std::erase(mainOrder_, window);
    mainOrder_.push_back(window);
  }
  if (old)
    old->post(kWindowDidResignMainNotification);
  if (window)
    window->post(kWindowDidBecomeMainNotification);
}

void Application::applicationActivationChanged(bool active)
{
  if (active) {
    stopWatchingWindowManagerFocus();
    std::vector<Window*> hidden;
    hidden.swap(hiddenWhileInactive_);
    for (Window* w : hidden)
      w->surface()->show();
    return;
  }
  for (Window* w : windows_) {
    w->releaseLostGrab();
    w->translator().clearModifiers();
  }
  // The window manager takes the input while the user drags or sizes one
  // of our windows by its frame, or picks another program: hidden then, a
  // palette could never be moved. The palettes hide once another program
  // has the input. Without the window manager's word, the pointer on the
  // title bar or border of one of our windows tells a drag.
  if (const std::optional<bool> ours = windowManagerHoldsOurWindowActive()) {
    if (*ours)
      watchWindowManagerFocus();
    else
      hideWhileInactive();
    return;
  }
  const QPoint pointer = QCursor::pos();
  const bool onOurFrame = std::any_of(windows_.begin(), windows_.end(), [&](const Window* w) {
    const QWidget* s = w->surface();
    return s && s->isWindow() && s->isVisible() && s->frameGeometry().contains(pointer) &&
           !s->geometry().contains(pointer);
  });
  if (!onOurFrame)
    hideWhileInactive();
}

void Application::hideWhileInactive()
{
  for (Window* w : windows_) {
    if (w->hidesOnDeactivate() && w->isVisible()) {
      hiddenWhileInactive_.push_back(w);
      w->surface()->hide();
    }
  }
}

// Looked at while the program is inactive and the window manager still
// holds one of its windows active: the move ends with the keyboard back
// (an activation), a pick of another program with that program active.
void Application::watchWindowManagerFocus()
{
  if (!focusWatch_) {
    focusWatch_ = new QTimer(&app_);
    focusWatch_->setInterval(kFocusWatchInterval);
    QObject::connect(focusWatch_, &QTimer::timeout, focusWatch_, [this] {
      if (windowManagerHoldsOurWindowActive().value_or(false))
        return;
      stopWatchingWindowManagerFocus();
      if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        hideWhileInactive();
    });
  }
  focusWatch_->start();
}

void Application::stopWatchingWindowManagerFocus()
{
  if (focusWatch_)
    focusWatch_->stop();
}

bool Application::isHiddenWhileInactive(const Window* window) const
{
  return std::ranges::find(hiddenWhileInactive_, window) != hiddenWhileInactive_.end();
}

void Application::popupOpened()
{
  for (Window* w : windows_)
    w->releaseLostGrab();
}

void Application::tabletProximityChanged(bool entering)
{
  if (!keyWindow_)
    return;
  Event e;
  e.type = EventType::TabletProximity;
  e.subtype = EventSubtype::TabletProximity;
  e.window = keyWindow_;
  e.location = keyWindow_->translator().lastLocation();
  e.pressure = 0;
  e.clickCount = entering ? 1 : 0;  // entering or leaving, as the readers ask
  EventScope scope;
  keyWindow_->firstResponder()->dispatchEvent(e);
}

// --- Actions --------------------------------------------------------------------------------

std::vector<Responder*> Application::responderChain() const
{
  std::vector<Responder*> chain;
  std::set<const Responder*> seen;
  auto walk = [&](Responder* start) {
    for (Responder* r = start; r && !seen.count(r); r = r->nextResponder()) {
      seen.insert(r);
      chain.push_back(r);
    }
  };
  auto walkWindow = [&](Window* w) {
    if (!w)
      return;
    walk(w->firstResponder());
    walk(w);
    walk(w->windowController());
    walk(w->document());
  };
  walkWindow(keyWindow_);
  if (mainWindow_ != keyWindow_)
    walkWindow(mainWindow_);
  walk(const_cast<Application*>(this));
  walk(delegate_);
  walk(documentController_);
  return chain;
}

Responder* Application::targetForAction(const std::string& action) const
{
  for (Responder* r : responderChain())
    if (r->respondsToAction(action))
      return r;
  return nullptr;
}

bool Application::sendAction(const std::string& action, Responder* target, ActionSender* sender)
{
  if (action.empty())
    return false;
  Responder* receiver = target ? target : targetForAction(action);
  if (!receiver)
    return false;
  EventScope scope;
  return receiver->performAction(action, sender);
}

// --- Keys ------------------------------------------------------------------------------------

bool Application::firstResponderEditsText(const Window& window) const
{
  if (window.qtFieldHasFocus())
    return isTextInput(window.surface()->focusWidget());
  Responder* first = window.firstResponder();
  return first && first->editsText();
}

bool Application::routeKeyEvent(Window& window, Event& e)
{
  if (e.type == EventType::KeyDown) {
    if (delegate_) {
      if (e.hasModifier(CommandKeyMask)) {
        if (delegate_->handleCommandKeyDown(e))
          return true;
      } else if (!firstResponderEditsText(window) && delegate_->handleNonCommandKeyDown(e)) {
        return true;
      }
    }
    if (mainMenu_ && mainMenu_->performKeyEquivalent(e))
      return true;
  }
  return window.deliverKeyEvent(e);
}

// --- Pointer ------------------------------------------------------------------------------------

void Application::setMouseCoalescingEnabled(bool enabled)
{
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, enabled);
  QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, enabled);
}

bool Application::isMouseCoalescingEnabled() const
{
  return QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
}

void Application::setMouseCursorAssociated(bool associated)
{
  cursorAssociated_ = associated;
  if (!associated)
    pointerAnchor_ = QCursor::pos();
}

void Application::pointerMoved()
{
  // Only X11 lets a program put the pointer back; elsewhere the pointer
  // moves as usual.
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || holdingPointer_)
    return;
  holdingPointer_ = true;
  QCursor::setPos(pointerAnchor_);
  holdingPointer_ = false;
}

void Application::showCursor(const Cursor& cursor)
{
  Window* target = keyWindow_;
  if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
    if (Window* w = Window::forWidget(under))
      target = w;
  if (target && target->surface())
    target->surface()->setCursor(cursor.qtCursor());
}

}  // namespace platform::gui
