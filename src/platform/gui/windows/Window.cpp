#include "platform/gui/windows/Window.h"

#include "platform/drawing/PixelBufferContext.h"
#include "platform/drawing/TiledDrawing.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/WindowMenuBar.h"
#include "platform/gui/windows/WindowSurface.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/UserDefaults.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>
#include <tuple>
#include <typeinfo>

namespace platform::gui {
namespace {

// How often, and how many times, a shown window looks for its frame.
constexpr int kFrameWatchInterval = 20;
constexpr int kFrameWatchLooks = 150;

Qt::WindowFlags flagsFor(WindowKind kind)
{
  switch (kind) {
  case WindowKind::Document:
    return Qt::Window;
  case WindowKind::UtilityPanel:
    return Qt::Tool | Qt::WindowStaysOnTopHint;
  case WindowKind::Borderless:
    return Qt::Window | Qt::FramelessWindowHint;
  }
  return Qt::Window;
}

bool isMouseLike(QEvent::Type t)
{
  switch (t) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove:
  case QEvent::TabletPress:
  case QEvent::TabletMove:
  case QEvent::TabletRelease:
  case QEvent::Wheel:
    return true;
  default:
    return false;
  }
}

QPointF positionOf(QEvent* event)
{
  if (auto* p = dynamic_cast<QSinglePointEvent*>(event))
    return p->position();
  return {};
}

// Input and drags that Qt or the window hands to the views under the
// pointer or the keyboard.
bool reachesViews(QEvent::Type t)
{
  return isMouseLike(t) || t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::DragEnter ||
         t == QEvent::DragMove || t == QEvent::Drop;
}

// Whether the focused Qt widget claims a key before shortcuts are looked
// at, as Qt asks it: a field answers for the keys it edits with (Ctrl+A,
// Ctrl+C, Ctrl+Z, Home, ...), and those reach it rather than the menus.
bool focusWidgetClaimsKey(QWidget* focus, const QKeyEvent& key)
{
  if (!focus)
    return false;
  QKeyEvent claim(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                  key.nativeModifiers(), key.text(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
  claim.setAccepted(false);
  QCoreApplication::sendEvent(focus, &claim);
  return claim.isAccepted();
}

bool isPress(QEvent::Type t)
{
  return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::TabletPress;
}

bool isRelease(QEvent::Type t)
{
  return t == QEvent::MouseButtonRelease || t == QEvent::TabletRelease;
}

// A title bar's height before the window manager has framed a window, and
// the room it leaves either side of a title.
constexpr int kTitleBarAtLeast = 20;
constexpr int kTitleMargin = 10;

// What the window manager puts around the content of a titled window of
// each kind (title bar and edges), learnt from the windows it has framed;
// none before the first.
std::map<WindowKind, QMargins>& knownBorders()
{
  static std::map<WindowKind, QMargins> borders;
  return borders;
}

QMargins borderOf(const QWidget& surface)
{
  const QRect outer = surface.frameGeometry();
  const QRect inner = surface.geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

}  // namespace

WindowDelegate::~WindowDelegate() = default;

bool WindowDelegate::windowShouldClose(Window&)
{
  return true;
}

// --- Construction ---------------------------------------------------------------

Window::Window(const Rect& contentRect, WindowKind kind) : kind_(kind)
{
  surface_ = new WindowSurface(*this, nullptr, flagsFor(kind));
  if (kind == WindowKind::UtilityPanel) {
    hidesOnDeactivate_ = true;
    placesItselfWhereFree_ = true;
  }
  setUp(contentRect);
  const QRectF qt = DisplayScreen::rectToQt(contentRect);
  surface_->setGeometry(qt.toRect());
  // The native window carries the input; make it now so that events sent
  // before the window is shown are seen too.
  surface_->winId();
  surface_->watchNativeWindow();
  if (Application* app = Application::shared())
    app->windowCreated(this);
}

Window::Window(QWidget* parent, const Rect& contentRect) : kind_(WindowKind::Borderless)
{
  surface_ = new WindowSurface(*this, parent, Qt::Widget);
  setUp(contentRect);
  surface_->setGeometry(QRectF(contentRect.minX(), parent ? parent->height() - contentRect.maxY() : 0,
                               contentRect.width(), contentRect.height())
                            .toRect());
}

void Window::setUp(const Rect& contentRect)
{
  auto* content = new View(Rect(Point{}, contentRect.size), surface_);
  contentView_ = content;
  passEnd_ = RunLoop::main().observeEventEnd([this] { eventEnded(); });
}

void Window::eventEnded()
{
  if (!displaysOncePerLoopTurn_) {
    displayIfNeeded();
    return;
  }
  displayOnNextTurn();
}

void Window::displayOnNextTurn()
{
  if (needingDisplay_.empty() || pendingDisplay_)
    return;
  // Qt coalesces its update requests the same way: the events one turn
  // of the loop handles are drawn together when it comes round.
  // What a read of the pixels drew early is flushed here too.
  pendingDisplay_ = RunLoop::main().performAfterDelay(0, [this] {
    pendingDisplay_ = PerformId();
    catchUpViews();
    drawMarkedViews();
    flushWindow();
  });
}

void Window::drawPendingDisplay()
{
  if (catchUp_) {
    catchUpViews();
    displayOnNextTurn();
  }
  // The flush stays with the pending turn.
  if (pendingDisplay_)
    drawMarkedViews();
}

void Window::setDisplaysOncePerLoopTurn(bool flag)
{
  displaysOncePerLoopTurn_ = flag;
  if (!flag && pendingDisplay_) {
    RunLoop::main().cancel(pendingDisplay_);
    pendingDisplay_ = PerformId();
  }
}

Window::~Window()
{
  noteAllChanged();
  for (const std::weak_ptr<DrawnArea>& watch : drawnAreaWatches_)
    if (const std::shared_ptr<DrawnArea> a = watch.lock())
      a->windowGone = true;
  if (Application* app = Application::shared())
    app->windowWillGo(this);
  if (sheetParent_ && sheetParent_->sheet_ == this)
    sheetParent_->sheet_ = nullptr;
  if (sheet_)
    sheet_->sheetParent_ = nullptr;
  passEnd_.reset();
  if (pendingDisplay_)
    RunLoop::main().cancel(pendingDisplay_);
  savePendingFrame();
  if (contentViewIsLent())
    delete contentView_.data();
  if (surface_) {
    surface_->detach();
    // Views tell their window they go; there is none any more.
    WindowSurface* s = surface_;
    surface_ = nullptr;
    context_.reset();
    delete s;
  }
}

Window* Window::forWidget(const QWidget* widget)
{
  // Asked for every view that draws or is marked: the exact type is
  // checked, which costs far less than a cast through each view's bases.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (typeid(*w) == typeid(WindowSurface))
      return static_cast<const WindowSurface*>(w)->owner();
  return nullptr;
}

QWidget* Window::surface() const
{
  return surface_;
}

// --- Title and state --------------------------------------------------------------

std::string Window::title() const
{
  QString t = surface_ ? surface_->windowTitle() : QString();
  return t.remove(QStringLiteral("[*]")).toStdString();
}

void Window::setTitle(const std::string& title)
{
  if (surface_)
    surface_->setWindowTitle(QString::fromStdString(title) + QStringLiteral("[*]"));
}

double Window::contentWidthShowingTitle() const
{
  if (!surface_ || kind_ == WindowKind::Borderless)
    return 0;
  // Window managers draw titles in a bold face of about the application's
  // size, with a margin either side, and the buttons (the window menu's
  // among them) about as wide as the bar is high.
  QFont font = surface_->font();
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(QString::fromStdString(title()));
  const auto known = knownBorders().find(kind_);
  const int bar = std::max(known == knownBorders().end() ? 0 : known->second.top(), kTitleBarAtLeast);
  const Qt::WindowFlags flags = surface_->windowFlags();
  const bool customised = flags.testFlag(Qt::CustomizeWindowHint);
  int buttons = 1;
  for (const Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
    buttons += !customised || flags.testFlag(hint) ? 1 : 0;
  return text + buttons * bar + 2 * kTitleMargin;
}

void Window::removeTitleButton(TitleButton button)
{
  if (!surface_)
    return;
  Qt::WindowFlags flags = surface_->windowFlags();
  if (!flags.testFlag(Qt::CustomizeWindowHint)) {
    // Once customised, only the buttons named are shown: name the ones the
    // window had by its kind.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (kind_ == WindowKind::Document)
      flags |= Qt::WindowMinMaxButtonsHint;
  }
  switch (button) {
  case TitleButton::Close:
    flags &= ~Qt::WindowCloseButtonHint;
    break;
  case TitleButton::Miniaturize:
    flags &= ~Qt::WindowMinimizeButtonHint;
    break;
  case TitleButton::Zoom:
    flags &= ~Qt::WindowMaximizeButtonHint;
    break;
  }
  const bool shown = surface_->isVisible();
  surface_->setWindowFlags(flags);
  // New flags take the native window away. Made again at once, as a new
  // window's is: a window moved before it has one is placed by its frame
  // where its content was meant to go, a title bar lower.
  if (surface_->isWindow())
    surface_->winId();
  if (shown)
    surface_->show();
}

bool Window::isDocumentEdited() const
{
  return surface_ && surface_->isWindowModified();
}

void Window::setDocumentEdited(bool edited)
{
  if (!surface_)
    return;
  // Qt shows the edited mark at the title's placeholder, and complains
  // when a window not titled yet has none.
  if (!surface_->windowTitle().contains(QStringLiteral("[*]")))
    surface_->setWindowTitle(surface_->windowTitle() + QStringLiteral("[*]"));
  surface_->setWindowModified(edited);
}

// --- Frame -------------------------------------------------------------------------------

bool Window::awaitsBorder() const
{
  // Only titled top-levels get a frame from the window manager, once they
  // are shown.
  return surface_ && kind_ != WindowKind::Borderless && surface_->isWindow() &&
         surface_->frameGeometry() == surface_->geometry();
}

QRect Window::outerGeometry() const
{
  const QRect inner = surface_->geometry();
  if (!awaitsBorder())
    return surface_->frameGeometry();
  const auto known = knownBorders().find(kind_);
  return known == knownBorders().end() ? inner : inner.marginsAdded(known->second);
}

Rect Window::frame() const
{
  catchUpViews();
  return surface_ ? DisplayScreen::rectFromQt(QRectF(outerGeometry())) : Rect();
}

void Window::setFrame(const Rect& frame, bool display)
{
  if (!surface_ || !(frame.width() > 0) || !(frame.height() > 0))
    return;
  const QRect inner = surface_->geometry();
  const QRect outer = outerGeometry();
  // A window not framed yet is placed by its content: where the window
  // manager's frame will go comes from the border of windows it framed
  // before, and when none is known yet the frame is set again once the
  // window has one. Else the frame counts twice: a saved frame would come
  // back larger and moved by the title bar.
  const bool guessed = awaitsBorder();
  placedWhereFreeAwaitingBorder_ = false;
  frameAwaitingBorder_.reset();
  contentSizedAwaitingBorder_ = false;
  if (guessed && !knownBorders().contains(kind_))
    frameAwaitingBorder_ = frame;
  frameAskedBeforeBorder_ = guessed ? std::optional<Rect>(frame) : std::nullopt;
  const QRectF qt = DisplayScreen::rectToQt(frame);
  const QPoint origin = qt.topLeft().toPoint();
  const QSize size(std::max(1, static_cast<int>(std::lround(qt.width())) - (outer.width() - inner.width())),
                   std::max(1, static_cast<int>(std::lround(qt.height())) - (outer.height() - inner.height())));
  // Qt goes to the window system even for what stays: a panel keeping its
  // top edge while it grows or shrinks does not move.
  if (origin != outer.topLeft()) {
    if (guessed)
      surface_->move(origin + (inner.topLeft() - outer.topLeft()));
    else
      surface_->move(origin);
  }
  if (size != inner.size())
    surface_->resize(size);
  if (display && surface_->isVisible())
    this->display();
}

void Window::setFrameOrigin(Point origin)
{
  placesItselfWhereFree_ = false;
  moveFrame(Rect(origin, frame().size));
}

void Window::setFrameTopLeftPoint(Point topLeft)
{
  placesItselfWhereFree_ = false;
  const Rect f = frame();
  moveFrame(Rect(topLeft.x, topLeft.y - f.height(), f.width(), f.height()));
}

void Window::moveFrame(const Rect& frame)
{
  setFrame(frame, false);
  // Only moved: once framed, the content keeps the size it has, which the
  // frame asked for now, without the border, does not hold.
  if (frameAwaitingBorder_)
    contentSizedAwaitingBorder_ = true;
}

void Window::center()
{
  placesItselfWhereFree_ = false;
  const auto main = DisplayScreen::mainScreen();
  if (!main)
    return;
  const Rect visible = main->visibleFrame();
  const Rect f = frame();
  const double x = visible.minX() + std::round((visible.width() - f.width()) / 2);
  // A third of the free height above, two thirds below.
  const double y = visible.minY() + std::round((visible.height() - f.height()) * 2 / 3);
  moveFrame(Rect(x, y, f.width(), f.height()));
}

Size Window::contentSize() const
{
  catchUpViews();
  return surface_ ? Size{double(surface_->width()), double(surface_->height())} : Size{};
}

void Window::setContentSize(Size size)
{
  // A frame still to be set once the window is framed keeps its top-left
  // corner; its size is now the content's and the border's.
  if (frameAwaitingBorder_)
    contentSizedAwaitingBorder_ = true;
  if (!surface_ || !(size.width > 0) || !(size.height > 0))
    return;
  const QSize asked(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  if (asked == surface_->size())
    return;
  surface_->resize(asked);
  // Placed by the program a moment ago and not framed yet, the panel has
  // not been seen where it is: its place is looked for again at its new
  // size, or it would reach over the panel placed next to it.
  if (placedWhereFreeAwaitingBorder_)
    placeWhereFree();
}

double Window::contentHeight() const
{
  return surface_ ? surface_->height() : 0;
}

Rect Window::contentLayoutRect() const
{
  const Size size = contentSize();
  return Rect(0, 0, size.width, std::max(0.0, size.height - WindowMenuBar::height(*this)));
}

Point Window::convertBaseToScreen(Point p) const
{
  if (!surface_)
    return p;
  const QPointF global = surface_->mapToGlobal(QPointF(p.x, contentHeight() - p.y));
  return DisplayScreen::pointFromQt(global);
}

Point Window::convertScreenToBase(Point p) const
{
  if (!surface_)
    return p;
  const QPointF local = surface_->mapFromGlobal(DisplayScreen::pointToQt(p));
  return {local.x(), contentHeight() - local.y()};
}

std::string Window::stringWithSavedFrame() const
{
  const Rect f = frame();
  Rect visible;
  QScreen* screen = surface_ ? surface_->screen() : nullptr;
  if (screen)
    visible = DisplayScreen(screen).visibleFrame();
  else if (auto main = DisplayScreen::mainScreen())
    visible = main->visibleFrame();
  auto whole = [](double v) { return static_cast<long long>(std::lround(v)); };
  std::ostringstream out;
  out << whole(f.minX()) << ' ' << whole(f.minY()) << ' ' << whole(f.width()) << ' ' << whole(f.height()) << ' '
      << whole(visible.minX()) << ' ' << whole(visible.minY()) << ' ' << whole(visible.width()) << ' '
      << whole(visible.height());
  return out.str();
}

namespace {

// Eight whole numbers, a positive size and nothing else; nothing otherwise.
std::optional<std::array<long long, 8>> parseSavedFrame(const std::string& text)
{
  std::istringstream in(text);
  std::array<long long, 8> values{};
  for (long long& v : values)
    if (!(in >> v))
      return std::nullopt;
  std::string rest;
  if (in >> rest)
    return std::nullopt;
  constexpr long long kLimit = 1 << 24;
  for (long long v : values)
    if (v < -kLimit || v > kLimit)
      return std::nullopt;
  if (values[2] <= 0 || values[3] <= 0)
    return std::nullopt;
  return values;
}

// The frame moved inside `v`; one taller or wider keeps its top-left corner
// (and the title bar) inside.
Rect insideVisibleFrame(const Rect& frame, const Rect& v)
{
  const double x = std::clamp(frame.minX(), v.minX(), std::max(v.minX(), v.maxX() - frame.width()));
  const double top = std::clamp(frame.maxY(), std::min(v.maxY(), v.minY() + frame.height()), v.maxY());
  return Rect(x, top - frame.height(), frame.width(), frame.height());
}

// Keeps a frame inside the screen it lies on; one that lies on no screen is
// moved onto the main one.
Rect placeOnScreen(const Rect& frame)
{
  for (const DisplayScreen& s : DisplayScreen::screens())
    if (intersectsRect(frame, s.visibleFrame()))
      return insideVisibleFrame(frame, s.visibleFrame());
  auto main = DisplayScreen::mainScreen();
  return main ? insideVisibleFrame(frame, main->visibleFrame()) : frame;
}

// A window put wholly off every screen on purpose (a bar waiting for the
// next document, or laid out there before it docks) lies nowhere a user
// saw it: that is no frame to reopen it at.
bool liesOnAScreen(const Rect& frame)
{
  const std::vector<DisplayScreen> screens = DisplayScreen::screens();
  // Without screens to ask (no display) every frame counts.
  return screens.empty() || std::ranges::any_of(screens, [&](const DisplayScreen& s) {
           return intersectsRect(frame, s.frame());
         });
}

}  // namespace

bool Window::setFrameFromString(const std::string& text)
{
  const auto values = parseSavedFrame(text);
  if (!values)
    return false;
  const auto& v = *values;
  const Rect f(static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
               static_cast<double>(v[3]));
  // A move or resize before this one is written before the restored
  // frame takes its place, which is not written.
  savePendingFrame();
  placesItselfWhereFree_ = false;
  restoringFrame_ = true;
  setFrame(placeOnScreen(f), false);
  restoringFrame_ = false;
  return true;
}

void Window::saveFrameUsingName(const std::string& name) const
{
  if (!name.empty())
    UserDefaults::standardUserDefaults().setString(kSavedFrameKeyPrefix + name, stringWithSavedFrame());
}

bool Window::setFrameUsingName(const std::string& name)
{
  const auto saved = UserDefaults::standardUserDefaults().stringForKey(kSavedFrameKeyPrefix + name);
  return saved && setFrameFromString(*saved);
}

void Window::setFrameAutosaveName(const std::string& name)
{
  autosaveName_ = name;
  if (!name.empty() && !setFrameUsingName(name) && !placesItselfWhereFree_ && liesOnAScreen(frame()))
    saveFrameUsingName(name);
}

namespace {

// The windows whose frame waits for the run loop's turn to be written.
std::vector<Window*>& windowsWithFramesToSave()
{
  static std::vector<Window*> windows;
  return windows;
}

}  // namespace

void Window::autosaveFrame()
{
  // While its content is lent (a bar docked into a document window) the
  // window follows where that content lies, which is no place to reopen it
  // at: the frame saved before stands.
  // Nor is the place of a panel not placed yet.
  if (autosaveName_.empty() || restoringFrame_ || contentViewIsLent() || placesItselfWhereFree_ ||
      !liesOnAScreen(frame()))
    return;
  if (!savesFrameWhenSettled_) {
    saveFrameUsingName(autosaveName_);
    return;
  }
  // One write waits at a time; moves meanwhile only put it off.
  lastFrameChange_ = RunLoop::main().now();
  if (pendingFrameSave_)
    return;
  pendingFrameSave_ = RunLoop::main().performAfterDelay(kFrameSettleSeconds, [this] { saveFrameIfSettled(); });
  windowsWithFramesToSave().push_back(this);
}

void Window::saveFrameIfSettled()
{
  const double held = RunLoop::main().now() - lastFrameChange_;
  if (held < kFrameSettleSeconds) {
    pendingFrameSave_ =
        RunLoop::main().performAfterDelay(kFrameSettleSeconds - held, [this] { saveFrameIfSettled(); });
    return;
  }
  savePendingFrame();
}

void Window::savePendingFrame()
{
  if (!pendingFrameSave_)
    return;
  RunLoop::main().cancel(pendingFrameSave_);
  pendingFrameSave_ = PerformId();
  std::erase(windowsWithFramesToSave(), this);
  // The frame now is the one the last move or resize left.
  if (surface_ && liesOnAScreen(frame()))
    saveFrameUsingName(autosaveName_);
}

void Window::setSavesFrameWhenSettled(bool flag)
{
  savesFrameWhenSettled_ = flag;
  if (!flag)
    savePendingFrame();
}

void Window::saveFramesNotYetSaved()
{
  // Copied: each save takes its window off the list.
  const std::vector<Window*> windows = windowsWithFramesToSave();
  for (Window* w : windows)
    w->savePendingFrame();
}

// --- Ordering, key and main -------------------------------------------------------------

void Window::orderFront()
{
  if (!surface_)
    return;
  const bool wasVisible = surface_->isVisible();
  // Marked before showing: a layout that showing sets off (the first
  // resize) then draws the window once, and nothing is drawn again after.
  if (!wasVisible && contentView_)
    contentView_->setNeedsDisplay(true);
  if (!wasVisible && std::exchange(placesItselfWhereFree_, false))
    placeWhereFree();
  // A palette first shown while a modal dialog is up stays below it.
  if (!wasVisible)
    if (Application* app = Application::shared())
      app->keepBelowModalDialogs(*this);
  surface_->show();
  surface_->raise();
  if (!wasVisible) {
    keepInsideScreenOnceFramed();
    post(kWindowDidBecomeVisibleNotification);
  }
}

void Window::keepInsideScreenOnceFramed()
{
  // Only titled top-levels get a frame from the window manager.
  if (kind_ == WindowKind::Borderless || !surface_->isWindow())
    return;
  // The window manager adds its frame after the window maps, and Qt learns
  // its size only then; until then the window was placed by its content.
  // Counted in looks, not by the clock: a busy start-up may keep the run
  // loop from looking for longer than the window manager takes.
  auto* watch = new QTimer(surface_);
  watch->setInterval(kFrameWatchInterval);
  QObject::connect(watch, &QTimer::timeout, surface_, [this, watch, looks = 0]() mutable {
    const bool framed = surface_->frameGeometry() != surface_->geometry();
    if (framed) {
      knownBorders()[kind_] = borderOf(*surface_);
      // The frame asked for before the window manager's border was known.
      if (const std::optional<Rect> wanted = std::exchange(frameAwaitingBorder_, std::nullopt)) {
        const Size size = std::exchange(contentSizedAwaitingBorder_, false) ? frame().size : wanted->size;
        setFrame(Rect(wanted->minX(), wanted->maxY() - size.height, size.width, size.height), true);
      }
      moveFrameInsideScreen();
    }
    if (framed || ++looks >= kFrameWatchLooks || !surface_->isVisible()) {
      frameAskedBeforeBorder_.reset();
      placedWhereFreeAwaitingBorder_ = false;
      watch->deleteLater();
    }
  });
  watch->start();
}

namespace {

// How far a panel placed where free keeps from the screen's edges, and the
// steps its search takes.
constexpr int kFreePlaceMargin = 10;
constexpr int kFreePlaceStep = 8;

// The window manager's title bar of a framed window (Qt coordinates).
QRect titleBarOf(const QWidget& surface)
{
  const QRect outer = surface.frameGeometry();
  return QRect(outer.left(), outer.top(), outer.width(), surface.geometry().top() - outer.top());
}

// The first place for `size` inside `area`, from its top-right corner down,
// then a column further left, where it covers none of `obstacles`.
std::optional<QPoint> firstFreePlace(QSize size, const QRect& area, const std::vector<QRect>& obstacles)
{
  const QRect inside = area.marginsRemoved(QMargins(kFreePlaceMargin, kFreePlaceMargin, kFreePlaceMargin, kFreePlaceMargin));
  for (int x = inside.right() + 1 - size.width(); x >= inside.left(); x -= kFreePlaceStep)
    for (int y = inside.top(); y + size.height() <= inside.bottom() + 1; y += kFreePlaceStep) {
      const QRect candidate(QPoint(x, y), size);
      if (std::ranges::none_of(obstacles, [&](const QRect& o) { return o.intersects(candidate); }))
        return candidate.topLeft();
    }
  return std::nullopt;
}

}  // namespace

std::vector<QRect> WindowSurface::keptClearAround(const Window& window, std::vector<QRect>* documents)
{
  // Floating windows (palettes, bars) and title bars are never covered.
  std::vector<QRect> keepClear;
  const Application* app = Application::shared();
  if (!app)
    return keepClear;
  for (const Window* w : app->windows()) {
    const QWidget* other = w->surface_;
    // A bar docked into a document window: its row, with the window's
    // menus above it, stays in reach.
    if (const QWidget* lent = w->contentViewIsLent() ? w->contentView_ : nullptr; lent && lent->isVisible())
      keepClear.push_back(QRect(lent->mapToGlobal(QPoint(0, 0)), lent->size()));
    if (w == &window || !other || !other->isWindow() || !other->isVisible())
      continue;
    const bool floating =
        w->kind_ == WindowKind::UtilityPanel || other->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (floating)
      keepClear.push_back(w->outerGeometry());
    else if (w->kind_ == WindowKind::Document && documents)
      documents->push_back(w->outerGeometry());
    if (w->kind_ != WindowKind::Borderless)
      keepClear.push_back(titleBarOf(*other));
    // A window's menus are out of reach under a palette.
    if (const int menuBar = WindowMenuBar::height(*w); menuBar > 0)
      keepClear.push_back(QRect(other->geometry().topLeft(), QSize(other->width(), menuBar)));
    // A window shown but not framed yet goes to the frame it was given,
    // wherever the window system reports it meanwhile (where the window
    // manager first put it): that place is taken too, or two palettes
    // opened at once end up together.
    for (const std::optional<Rect>& asked : {w->frameAwaitingBorder_, w->frameAskedBeforeBorder_})
      if (floating && asked)
        keepClear.push_back(DisplayScreen::rectToQt(*asked).toRect());
  }
  return keepClear;
}

void Window::placeWhereFree()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!Application::shared() || !screen || !surface_)
    return;
  // A document window's content is left free too while there is room.
  std::vector<QRect> documents;
  const std::vector<QRect> keepClear = WindowSurface::keptClearAround(*this, &documents);
  const QRect outer = outerGeometry();
  const QRect area = screen->availableGeometry();
  std::vector<QRect> everything = keepClear;
  everything.insert(everything.end(), documents.begin(), documents.end());
  std::optional<QPoint> place = firstFreePlace(outer.size(), area, everything);
  if (!place)
    place = firstFreePlace(outer.size(), area, keepClear);
  // A full screen: its top-right corner, as a palette's first place.
  if (!place)
    place = QPoint(area.right() + 1 - kFreePlaceMargin - outer.width(), area.top() + kFreePlaceMargin);
  const Rect chosen = DisplayScreen::rectFromQt(QRectF(QRect(*place, outer.size())));
  setFrame(chosen, false);
  // Set again once framed: a window manager may place a new window itself.
  frameAwaitingBorder_ = chosen;
  placedWhereFreeAwaitingBorder_ = true;
}

void Window::moveFrameInsideScreen()
{
  QScreen* screen = surface_->screen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  const QRect frame = surface_->frameGeometry();
  // A window put wholly off the screen on purpose stays there.
  if (!frame.intersects(area) || area.contains(frame))
    return;
  // The title bar stays reachable when the window is larger than the area.
  const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
  surface_->move(x, y);
}

void Window::orderOut()
{
  const bool wasShown = isVisible() || isHiddenWhileInactive();
  if (surface_)
    surface_->hide();
  if (Application* app = Application::shared())
    app->windowOrderedOut(this);
  if (wasShown)
    post(kWindowDidOrderOutNotification);
}

void Window::makeKeyAndOrderFront()
{
  orderFront();
  makeKeyWindow();
}

void Window::makeKeyWindow()
{
  if (!canBecomeKeyWindow())
    return;
  // A key window that can be main is main too, at once: what follows its
  // becoming main (bars docking into a document window) then happens
  // before it is first drawn, not in a later pass when the window system
  // reports the activation.
  if (Application* app = Application::shared()) {
    app->setKeyWindow(this);
    if (canBecomeMainWindow())
      app->setMainWindow(this);
  }
  if (surface_ && surface_->isWindow() && surface_->isVisible())
    surface_->activateWindow();
}

void Window::makeMainWindow()
{
  if (!canBecomeMainWindow())
    return;
  if (Application* app = Application::shared())
    app->setMainWindow(this);
}

bool Window::isVisible() const
{
  return surface_ && surface_->isVisible();
}

bool Window::isHiddenWhileInactive() const
{
  const Application* app = Application::shared();
  return app && app->isHiddenWhileInactive(this);
}

bool Window::isKeyWindow() const
{
  Application* app = Application::shared();
  return app ? app->keyWindow() == this : true;
}

bool Window::isMainWindow() const
{
  Application* app = Application::shared();
  return app && app->mainWindow() == this;
}

void Window::setBecomesKeyOnlyIfNeeded(bool flag)
{
  becomesKeyOnlyIfNeeded_ = flag;
  // Showing such a panel leaves the keyboard where it was.
  if (surface_)
    surface_->setAttribute(Qt::WA_ShowWithoutActivating, flag);
}

bool Window::needsKeys() const
{
  return qtFieldHasFocus() || (firstResponder_ && firstResponder_->editsText());
}

bool Window::canBecomeKeyWindow() const
{
  return kind_ != WindowKind::Borderless || sheetParent_ != nullptr;
}

bool Window::canBecomeMainWindow() const
{
  return kind_ == WindowKind::Document && !sheetParent_;
}

void Window::performClose()
{
  if (sheet_)
    return;  // a sheet must be dismissed first
  if (delegate_ && !delegate_->windowShouldClose(*this))
    return;
  close();
}

void Window::close()
{
  post(kWindowWillCloseNotification);
  orderOut();
}

void Window::miniaturize()
{
  if (!surface_)
    return;
  surface_->showMinimized();
  post(kWindowDidMiniaturizeNotification);
}

void Window::deminiaturize()
{
  if (!surface_)
    return;
  surface_->showNormal();
  post(kWindowDidDeminiaturizeNotification);
}

bool Window::isMiniaturized() const
{
  return surface_ && surface_->isMinimized();
}

// --- Sheets ------------------------------------------------------------------------------------

namespace {

// A sheet comes down from the top of its window's content, centred, so the
// user sees which window it belongs to.
void placeSheet(const Window& window, Window& sheet)
{
  const Rect parent = window.frame();
  const Rect own = sheet.frame();
  const double contentTop = parent.maxY() - (parent.height() - window.contentHeight());
  sheet.setFrame(Rect(parent.minX() + std::round((parent.width() - own.width()) / 2), contentTop - own.height(),
                      own.width(), own.height()),
                 false);
}

}  // namespace

void Window::beginSheet(Window& sheet)
{
  if (sheet_ || &sheet == this || !surface_ || !sheet.surface_)
    return;
  post(kWindowWillBeginSheetNotification);
  sheet_ = &sheet;
  sheet.sheetParent_ = this;
  // A sheet's place is on this window, and it stays while the program is
  // in the background: a panel's own placing and hiding do not apply.
  sheet.placesItselfWhereFree_ = false;
  sheet.hidesOnDeactivate_ = false;
  // The sheet made its native window when it was made. Qt gives every
  // widget of a window a native window of its own once a widget asked for
  // one is put under it: those would stay over this window's content,
  // showing what they last drew and taking its input, long after the sheet.
  // The sheet keeps its native window all the same.
  sheet.surface_->setAttribute(Qt::WA_NativeWindow, false);
  // Blocks this window only, also for events Qt delivers itself.
  sheet.surface_->setParent(surface_, Qt::Sheet | Qt::Dialog);
  sheet.surface_->setWindowModality(Qt::WindowModal);
  sheet.surface_->winId();
  sheet.surface_->watchNativeWindow();
  placeSheet(*this, sheet);
  sheet.makeKeyAndOrderFront();
}

void Window::endSheet(Window& sheet)
{
  if (sheet_ != &sheet)
    return;
  sheet.orderOut();
  sheet_ = nullptr;
  sheet.sheetParent_ = nullptr;
  post(kWindowDidEndSheetNotification);
  makeKeyWindow();
}

// --- Views and responders ------------------------------------------------------------------

View* Window::contentView() const
{
  return contentView_;
}

void Window::setContentView(View* view)
{
  if (!view || view == contentView_ || !surface_)
    return;
  View* old = contentView_;
  view->setParent(surface_);
  view->setFrame(Rect(Point{}, contentSize()));
  view->show();
  contentView_ = view;
  if (old) {
    viewWillGo(old);
    delete old;
  }
  view->setNeedsDisplay(true);
  cursorRectsValid_ = false;
}

void Window::lendContentView(View& holder)
{
  View* content = contentView_;
  if (!content || !surface_ || contentViewIsLent() || holder.window() == this)
    return;
  // The frame it floated at is the one to reopen it at.
  savePendingFrame();
  viewsWillGo(*content);
  holder.addSubview(content);
}

void Window::takeBackContentView()
{
  View* content = contentView_;
  if (!content || !surface_ || !contentViewIsLent())
    return;
  // The holder forgets the views; a press it sent to one of them keeps
  // reaching it until the release, so a drag that undocks a bar goes on.
  if (Window* holder = content->window())
    holder->viewsWillGo(*content);
  content->setParent(surface_);
  content->setFrame(Rect(Point{}, contentSize()));
  content->show();
  content->setNeedsDisplay(true);
  cursorRectsValid_ = false;
}

bool Window::contentViewIsLent() const
{
  return contentView_ && contentView_->parentWidget() != surface_;
}

Responder* Window::firstResponder() const
{
  return firstResponder_ ? firstResponder_ : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
  if (responder == firstResponder_)
    return true;
  if (firstResponder_ && !firstResponder_->resignFirstResponder())
    return false;
  if (responder && responder != this && !responder->acceptsFirstResponder()) {
    firstResponder_ = nullptr;
    return false;
  }
  firstResponder_ = responder == this ? nullptr : responder;
  if (firstResponder_)
    firstResponder_->becomeFirstResponder();
  // Qt's focus follows, so that its own widgets stop taking keys.
  if (auto* view = dynamic_cast<View*>(firstResponder_))
    view->setFocus(Qt::OtherFocusReason);
  else if (surface_)
    surface_->setFocus(Qt::OtherFocusReason);
  return true;
}

void Window::setDocument(Responder* document, UndoManager* undoManager)
{
  document_ = document;
  undoManager_ = undoManager;
}

Responder* Window::nextResponder() const
{
  if (Responder* next = Responder::nextResponder())
    return next;
  return controller_ ? controller_ : document_;
}

namespace {

void windowUndo(Responder& self, ActionSender*)
{
  if (UndoManager* undo = static_cast<Window&>(self).undoManager())
    undo->undo();
}

void windowRedo(Responder& self, ActionSender*)
{
  if (UndoManager* undo = static_cast<Window&>(self).undoManager())
    undo->redo();
}

}  // namespace

const ActionTable& Window::actionTable() const
{
  static const ActionTable table(&Responder::actionTable(), {
                                                                {"undo:", windowUndo},
                                                                {"redo:", windowRedo},
                                                                {"performClose:", [](Responder& self, ActionSender*) {
                                                                   static_cast<Window&>(self).performClose();
                                                                 }},
                                                            });
  return table;
}

namespace {

// Validation may retitle the item it asks about.
MenuItem& retitled(const MenuItem& item)
{
  return const_cast<MenuItem&>(item);
}

}  // namespace

bool Window::validateMenuItem(const MenuItem& item)
{
  // Like the platform's undo manager, the items name the step they replay.
  if (item.action() == "undo:") {
    retitled(item).setTitleKeepingMnemonic(undoManager_ ? undoManager_->undoMenuItemTitle() : localized("Undo"));
    return undoManager_ && undoManager_->canUndo();
  }
  if (item.action() == "redo:") {
    retitled(item).setTitleKeepingMnemonic(undoManager_ ? undoManager_->redoMenuItemTitle() : localized("Redo"));
    return undoManager_ && undoManager_->canRedo();
  }
  return true;
}

// --- Events ---------------------------------------------------------------------------------------

bool Window::handleQtEvent(QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type == QEvent::FocusOut) {
    // Deactivation: a release may never come, and modifier keys may be let
    // go elsewhere.
    releaseLostGrab();
    modifiersWhenFocusLeft_ = translator_.heldModifiers();
    translator_.clearModifiers();
    return false;
  }
  if (type == QEvent::FocusIn) {
    surfaceActivated(true);
    catchUpModifiers();
    return false;
  }
  // Before Qt or the window finds the view an event goes to.
  if (reachesViews(type))
    catchUpViews();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto e = translator_.translate(event, contentHeight());
    if (!e)
      return false;
    e->window = this;
    if (!acceptsInput())
      return true;
    if (type == QEvent::KeyPress && qtFieldHasFocus() &&
        focusWidgetClaimsKey(surface_->focusWidget(), *static_cast<QKeyEvent*>(event)))
      return false;  // Qt gives the key to its field
    EventScope scope;
    if (Application* app = Application::shared())
      return app->routeKeyEvent(*this, *e);
    return deliverKeyEvent(*e);
  }
  if (!isMouseLike(type))
    return false;

  // Qt's own widgets (fields, buttons) keep their clicks and wheels: a press
  // that lands on one, and what follows it, is left to Qt.
  const QWidget* under = surface_ ? surface_->childAt(positionOf(event).toPoint()) : nullptr;
  const bool overQtWidget = under && !dynamic_cast<const View*>(under);
  if (isPress(type) && !mouseDownView_ && !translator_.isButtonHeld())
    qtHasGrab_ = overQtWidget;
  if (type == QEvent::Wheel && overQtWidget)
    return false;
  if (qtHasGrab_) {
    if (isRelease(type))
      qtHasGrab_ = false;
    return false;
  }
  auto e = translator_.translate(event, contentHeight());
  if (!e)
    return isRelease(type);
  e->window = this;
  EventScope scope;
  updateTracking(*e);
  if (e->type == EventType::MouseMoved) {
    updateCursor(e->location);
    if (acceptsInput())
      sendEvent(*e);
    return false;  // Qt's widgets still see the pointer pass
  }
  if (!acceptsInput()) {
    if (e->isMouseDown() && sheet_)
      sheet_->makeKeyAndOrderFront();
    return true;
  }
  sendEvent(*e);
  return true;
}

bool Window::deliverKeyEvent(Event& e)
{
  if (qtFieldHasFocus())
    return false;  // Qt gives the key to its field
  sendEvent(e);
  return true;
}

bool Window::qtFieldHasFocus() const
{
  if (!surface_)
    return false;
  const QWidget* focus = surface_->focusWidget();
  return focus && focus != surface_ && !dynamic_cast<const View*>(focus);
}

void Window::sendEvent(Event& e)
{
  catchUpViews();
  if (!acceptsInput() && (e.isMouseDown() || e.isMouseDragged() || e.isMouseUp() || e.isKey()))
    return;
  switch (e.type) {
  case EventType::LeftMouseDown:
  case EventType::RightMouseDown:
  case EventType::OtherMouseDown: {
    View* hit = contentView_ ? contentView_->hitTest(e.location) : nullptr;
    const bool activating = !isKeyWindow() && canBecomeKeyWindow() && !becomesKeyOnlyIfNeeded_;
    if (activating) {
      makeKeyAndOrderFront();
      makeMainWindow();
      if (!hit || !hit->acceptsFirstMouse(&e)) {
        swallowingClick_ = true;
        return;
      }
    }
    swallowingClick_ = false;
    mouseDownView_ = hit;
    if (!hit)
      return;
    if (hit->acceptsFirstResponder())
      makeFirstResponder(hit);
    if (becomesKeyOnlyIfNeeded_ && !isKeyWindow() && needsKeys())
      makeKeyWindow();
    hit->dispatchEvent(e);
    return;
  }
  case EventType::LeftMouseDragged:
  case EventType::RightMouseDragged:
  case EventType::OtherMouseDragged:
    if (!swallowingClick_ && mouseDownView_)
      mouseDownView_->dispatchEvent(e);
    return;
  case EventType::LeftMouseUp:
  case EventType::RightMouseUp:
  case EventType::OtherMouseUp:
    if (!swallowingClick_ && mouseDownView_)
      mouseDownView_->dispatchEvent(e);
    swallowingClick_ = false;
    mouseDownView_ = nullptr;
    return;
  case EventType::MouseMoved:
    if (acceptsMouseMoved_ && firstResponder_)
      firstResponder_->dispatchEvent(e);
    return;
  case EventType::ScrollWheel:
    if (View* hit = contentView_ ? contentView_->hitTest(e.location) : nullptr)
      hit->dispatchEvent(e);
    return;
  case EventType::MouseEntered:
  case EventType::MouseExited:
    return;  // delivered to the tracking rectangle's owner
  default:
    firstResponder()->dispatchEvent(e);
    return;
  }
}

void Window::catchUpModifiers()
{
  // A modifier key let go while another window had the keyboard (Shift
  // released in a dialog that a Shift shortcut opened) never reached this
  // window; left alone, what it switched on would stay on.
  // Under a sheet the keys are caught up with once the sheet has gone and
  // the window has the keyboard again: until then it goes on holding what
  // it held when it lost the keyboard.
  if (!acceptsInput()) {
    translator_.modifiersHeldNow(modifiersWhenFocusLeft_);
    return;
  }
  const std::uint32_t now = EventTranslator::flagsOf(QGuiApplication::queryKeyboardModifiers());
  Event e = translator_.modifiersHeldNow(now);
  e.window = this;
  // Nothing changed while away: no event, so that no tool redraws its
  // feedback for a focus change alone.
  if (now == modifiersWhenFocusLeft_)
    return;
  EventScope scope;
  sendEvent(e);
}

void Window::releaseLostGrab()
{
  qtHasGrab_ = false;
  auto up = translator_.releaseHeldButton();
  if (!up)
    return;
  up->window = this;
  EventScope scope;
  if (!swallowingClick_ && mouseDownView_)
    mouseDownView_->dispatchEvent(*up);
  swallowingClick_ = false;
  mouseDownView_ = nullptr;
}

// --- The retained image -----------------------------------------------------------------------------

double Window::backingScaleFactor() const
{
  return surface_ ? surface_->devicePixelRatioF() : 1;
}

namespace {

void copyArea(const QImage& from, const QRect& fromArea, QImage& to, QPoint toOrigin);

// The store for an image of `device` pixels, with some room to grow: a
// window resized a little at a time takes no new memory at every step.
QSize storeSizeFor(QSize device)
{
  constexpr int kStep = 64;
  const auto up = [](int v) { return (v + kStep - 1) / kStep * kStep; };
  return {up(device.width()), up(device.height())};
}

// Whether a store of `store` pixels serves an image of `device` pixels: it
// holds it, and is not so much larger that it keeps memory for nothing
// (unless `anyLarger`).
bool storeServes(QSize store, QSize device, bool anyLarger)
{
  if (store.width() < device.width() || store.height() < device.height())
    return false;
  if (anyLarger)
    return true;
  const QSize needed = storeSizeFor(device);
  return qint64(store.width()) * store.height() <= 4 * qint64(needed.width()) * needed.height();
}

// Stores are told apart across windows: pixels kept in one are never
// looked for in another.
std::uint64_t nextStoreGeneration()
{
  static std::uint64_t made = 0;
  return ++made;
}

void fillArea(QImage& image, const QRect& area, quint32 pixel)
{
  const QRect r = area & image.rect();
  if (r.isEmpty())
    return;
  // Stepped from row to row: asking the image for each row's address
  // costs more than filling a narrow strip of it. The first row is filled
  // and the others copied from it, as the library's copy moves many
  // pixels at a time and the fill one.
  const qsizetype step = image.bytesPerLine();
  auto* first = const_cast<uchar*>(image.constScanLine(r.top())) + static_cast<qsizetype>(r.left()) * 4;
  auto* pixels = reinterpret_cast<quint32*>(first);
  std::fill(pixels, pixels + r.width(), pixel);
  const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
  uchar* line = first + step;
  for (int row = 1; row < r.height(); ++row, line += step)
    std::memcpy(line, first, bytes);
}

}  // namespace

bool Window::ensureImage()
{
  if (!surface_)
    return false;
  const double scale = backingScaleFactor();
  const QSize device(static_cast<int>(std::ceil(surface_->width() * scale)),
                     static_cast<int>(std::ceil(surface_->height() * scale)));
  if (context_ && image_.size() == device && image_.devicePixelRatio() == scale) {
    copyKeptPixels(false);
    return true;
  }
  // A view is drawing into the present image; the new size takes effect
  // when it is done.
  if (context_ && (!focusStack_.empty() || drawingAside_ > 0)) {
    copyKeptPixels(false);
    return true;
  }
  if (device.isEmpty())
    return false;
  // A content view drawn the same at each point whatever its size marks
  // only what a new size uncovers (see View::setFrame): the rest of the
  // image stays as it was drawn.
  const bool keep = context_ && image_.devicePixelRatio() == scale && contentView_ &&
                    contentView_->preservesContentDuringLiveResize();
  const bool newStore = !storeServes(backing_.size(), device, keepsLargestBackingStore_);
  // Pixels waiting to be kept are taken from the image before it goes; those
  // left in the store are lost with it.
  if (!keep || newStore) {
    if (context_)
      copyKeptPixels(true);
    storeGeneration_ = nextStoreGeneration();
  }
  // One context draws into the store at every size it serves; it goes
  // before the store it draws into.
  if (newStore || !context_ || context_->deviceScale() != scale)
    context_.reset();
  ++imageGeneration_;
  if (!placeImage(device, scale, keep, newStore))
    return false;
  if (!context_) {
    context_ = PixelBufferContext::create(const_cast<uchar*>(backing_.constBits()), backing_.width(),
                                          backing_.height(), static_cast<std::size_t>(backing_.bytesPerLine()), scale);
    if (!context_)
      return false;
    context_->observeDrawnBoxes([this](const DeviceArea& area) { noteDrawn(area); });
  }
  if (!context_->drawIntoBottomLeft(device.width(), device.height())) {
    context_.reset();
    return false;
  }
  cache_.reset();
  noteAllChanged();
  drawnSinceFlush_ = image_.rect();
  if (contentView_ && !keep)
    contentView_->setNeedsDisplay(true);
  // The rows a smaller image left in the store stay there.
  copyKeptPixels(false);
  return true;
}

bool Window::placeImage(QSize device, double scale, bool keep, bool newStore)
{
  // Held until the old pixels are copied, should the store be replaced.
  const QImage oldImage = image_;
  const QImage oldStore = backing_;
  if (newStore) {
    image_ = QImage();
    const QSize size =
        keepsLargestBackingStore_ ? storeSizeFor(device).expandedTo(oldStore.size()) : storeSizeFor(device);
    backing_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (backing_.isNull())
      return false;
  }
  // Rows run down from the top: the image ends at the store's last row.
  uchar* first = const_cast<uchar*>(backing_.constScanLine(backing_.height() - device.height()));
  image_ = QImage(first, device.width(), device.height(), backing_.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(scale);
  const quint32 blank = isOpaque() ? 0xffffffffu : 0u;
  if (!keep) {
    fillArea(image_, image_.rect(), blank);
    noteStoreWritten(image_.rect());
    return true;
  }
  const QSize old = oldImage.size();
  const QRect kept = QRect(0, device.height() - old.height(), old.width(), old.height()) & image_.rect();
  if (newStore && !kept.isEmpty())
    copyArea(oldImage, kept.translated(0, old.height() - device.height()), image_, kept.topLeft());
  // What the old image did not cover starts blank, as a new image does,
  // unless the content view is about to paint over all of it. Memory new
  // from the system holds nothing that could be shown meanwhile.
  const auto blankUncovered = [&](const QRect& area) {
    if (!area.isEmpty() && (newStore || !contentWillCover(area))) {
      fillArea(image_, area, blank);
      noteStoreWritten(area);
    }
  };
  blankUncovered(QRect(0, 0, device.width(), kept.isEmpty() ? device.height() : kept.top()));
  if (!kept.isEmpty())
    blankUncovered(QRect(kept.right() + 1, kept.top(), device.width() - kept.width(), kept.height()));
  return true;
}

bool Window::contentWillCover(const QRect& device) const
{
  const View* content = contentView_;
  if (!content || contentViewIsLent() || content->isHidden() || !content->isOpaque() || !content->dirty_)
    return false;
  const Rect marked = content->convertRectToView(intersectionRect(*content->dirty_, content->bounds()), nullptr);
  return containsRect(marked, windowRectOf(device));
}

void Window::noteDrawn(const DeviceArea& area)
{
  noteStoreWritten(QRect(area.x0, area.y0, area.width(), area.height()));
  // The context's device space reaches up into the store above the image.
  const QRect r = QRect(area.x0, area.y0, area.width(), area.height()) & image_.rect();
  for (const std::weak_ptr<DrawnArea>& watch : drawnAreaWatches_)
    if (const std::shared_ptr<DrawnArea> a = watch.lock())
      a->device |= r;
  drawnSinceFlush_ |= r;
  if (cache_)
    drawnSinceCache_ |= r;
}

QRect Window::deviceRectOf(const Rect& windowRect, bool wholePixelsOnly) const
{
  const double s = image_.devicePixelRatio();
  const double h = contentHeight();
  // A hair past a whole number (rounding in the conversion) is that number.
  const auto out = [](double v, bool low) { return low ? std::floor(v + 1e-9) : std::ceil(v - 1e-9); };
  const auto in = [](double v, bool low) { return low ? std::ceil(v - 1e-9) : std::floor(v + 1e-9); };
  const auto edge = [&](double v, bool low) { return wholePixelsOnly ? in(v, low) : out(v, low); };
  const double x0 = edge(windowRect.minX() * s, true);
  const double x1 = edge(windowRect.maxX() * s, false);
  const double y0 = edge((h - windowRect.maxY()) * s, true);
  const double y1 = edge((h - windowRect.minY()) * s, false);
  if (wholePixelsOnly && (!(x1 > x0) || !(y1 > y0)))
    return QRect();
  return QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)) &
         image_.rect();
}

bool Window::onWholeDevicePixels(const Rect& windowRect, QRect& device) const
{
  // Each edge is looked at once (a grid stamps hundreds of cells a pass),
  // with deviceRectOf's tolerance for a hair past a whole number. The
  // nearest whole number is found by conversion, not by the library's
  // rounding, which is called for each: an edge half-way between two is
  // no whole number either way. Far beyond any image, nothing is whole.
  const double s = image_.devicePixelRatio();
  const double h = contentHeight();
  const double edges[] = {windowRect.minX() * s, windowRect.maxX() * s, (h - windowRect.maxY()) * s,
                          (h - windowRect.minY()) * s};
  int whole[4];
  for (int i = 0; i < 4; ++i) {
    const double e = edges[i];
    if (!(std::abs(e) < 1e9))
      return false;
    const auto nearest = static_cast<long long>(e < 0 ? e - 0.5 : e + 0.5);
    if (std::abs(e - static_cast<double>(nearest)) >= 1e-9)
      return false;
    whole[i] = static_cast<int>(nearest);
  }
  device = QRect(whole[0], whole[2], whole[1] - whole[0], whole[3] - whole[2]) & image_.rect();
  return true;
}

QImage Window::retainedImage()
{
  if (!ensureImage())
    return {};
  drawPendingDisplay();
  context_->flushDrawing();
  return image_.copy();
}

QImage Window::imageFromRect(const Rect& r)
{
  if (!ensureImage())
    return {};
  drawPendingDisplay();
  context_->flushDrawing();
  return image_.copy(deviceRectOf(r));
}

void Window::imageFromRect(const Rect& r, QImage& into)
{
  const QRect area = ensureImage() ? deviceRectOf(r) : QRect();
  if (area.isEmpty()) {
    into = QImage();
    return;
  }
  drawPendingDisplay();
  context_->flushDrawing();
  if (into.size() != area.size() || into.format() != image_.format())
    into = QImage(area.size(), image_.format());
  // Written row by row below: made its own first, should it be shared.
  if (!into.bits())
    return;
  into.setDevicePixelRatio(image_.devicePixelRatio());
  copyArea(image_, area, into, QPoint(0, 0));
}

bool Window::lockFocusOn(View& view)
{
  const AffineTransform toWindow = view.boundsToWindowTransform();
  return lockFocusOn(view, toWindow, view.visibleRectInWindow(toWindow));
}

bool Window::lockFocusOn(View& view, const AffineTransform& toWindow, const Rect& visibleInWindow)
{
  if (!ensureImage())
    return false;
  GraphicsContext& c = *context_;
  c.saveGraphicsState();
  // Nested focus on another view stays inside the outer view's clip: the
  // context can only narrow its clip.
  c.setTransform(AffineTransform());
  c.clipToRect(visibleInWindow);
  c.setTransform(toWindow);
  GraphicsContext::pushCurrent(c);
  focusStack_.push_back(&view);
  return true;
}

void Window::unlockFocusOn(View& view)
{
  auto it = std::find(focusStack_.rbegin(), focusStack_.rend(), &view);
  if (it == focusStack_.rend() || !context_)
    return;
  GraphicsContext::popCurrent();
  context_->restoreGraphicsState();
  focusStack_.erase(std::next(it).base());
}

void Window::flushWindow()
{
  if (flushDisabled_ > 0 || drawnSinceFlush_.isEmpty() || !surface_ || !context_)
    return;
  context_->flushDrawing();
  const QRect device = drawnSinceFlush_ & image_.rect();
  drawnSinceFlush_ = QRect();
  const double s = image_.devicePixelRatio();
  const int x0 = static_cast<int>(std::floor(device.left() / s));
  const int y0 = static_cast<int>(std::floor(device.top() / s));
  const int x1 = static_cast<int>(std::ceil((device.right() + 1) / s));
  const int y1 = static_cast<int>(std::ceil((device.bottom() + 1) / s));
  if (surface_->isVisible())
    surface_->repaint(QRect(x0, y0, x1 - x0, y1 - y0));
}

void Window::enableFlushWindow()
{
  if (flushDisabled_ > 0)
    --flushDisabled_;
}

void Window::paintSurface(QWidget& surface, const QRect& dirty)
{
  if (!ensureImage())
    return;
  // Drawn now and flushed when the turn comes: a flush here would repaint
  // inside this paint. Views behind are not caught up here, which may
  // resize the window: until their turn, the image shows them as they
  // stood, whole.
  disableFlushWindow();
  if (pendingDisplay_)
    drawMarkedViews();
  enableFlushWindow();
  context_->flushDrawing();
  const double s = image_.devicePixelRatio();
  const QRectF source(dirty.x() * s, dirty.y() * s, dirty.width() * s, dirty.height() * s);
  QPainter painter(&surface);
  if (isOpaque()) {
    // An opaque window's pixels are handed over as they are. Read as
    // opaque pixels, the image is copied row by row into Qt's store, as the
    // screen would show it; read with its alpha, Qt converts each pixel and
    // hands areas over 96 rows tall to its threads, whose hand-offs cost
    // more than the copy.
    const QImage opaque(image_.constBits(), image_.width(), image_.height(), image_.bytesPerLine(),
                        QImage::Format_RGB32);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(dirty), opaque, source);
  } else {
    painter.drawImage(QRectF(dirty), image_, source);
  }
  if (recordsPaintPasses_)
    paintPasses_.push_back(source.toRect());
}

void Window::setRecordsPaintPasses(bool flag)
{
  recordsPaintPasses_ = flag;
  paintPasses_.clear();
}

std::vector<QRect> Window::takePaintPasses()
{
  std::vector<QRect> passes;
  passes.swap(paintPasses_);
  return passes;
}

void Window::viewNeedsDisplay(View* view)
{
  // Looked up by address: a window that draws once per turn gathers a mark
  // from every view a burst touched. A view gone since it was marked no
  // longer answers to its address.
  const auto queued = queuedViews_.find(view);
  if (queued != queuedViews_.end() && queued->second == view)
    return;
  // The first view marked since the last pass asks for the pass; the run
  // loop is woken by a system call, which a layout marking many views
  // need not make for each.
  const bool passAsked = !needingDisplay_.empty();
  needingDisplay_.emplace_back(view);
  queuedViews_[view] = view;
  if (!passAsked)
    RunLoop::main().wakeUp();
}

void Window::displayIfNeeded()
{
  catchUpViews();
  if (needingDisplay_.empty())
    return;
  drawMarkedViews();
  flushWindow();
}

void Window::drawMarkedViews()
{
  // Sized while the marks still tell what the drawing will cover.
  if (!needingDisplay_.empty())
    imageReadyForPass_ = ensureImage();
  std::vector<QPointer<View>> views;
  views.swap(needingDisplay_);
  queuedViews_.clear();
  // Superviews first: drawing one draws its subviews and clears what they
  // asked for inside it, so a subview marked earlier is not drawn twice.
  auto depth = [](const View* v) {
    int d = 0;
    for (const View* s = v ? v->superview() : nullptr; s; s = s->superview())
      ++d;
    return d;
  };
  // In the order marked within one depth; sorted by the mark's place too,
  // which needs no buffer as a stable sort does.
  struct Marked {
    int depth;
    std::size_t order;
    QPointer<View> view;
  };
  std::vector<Marked> byDepth;
  byDepth.reserve(views.size());
  // A view whose marks were dropped since (a well moved out of sight) is
  // passed over before its depth is walked up.
  opaqueViewsOfPass_.clear();
  opaqueViewsHoldersOfPass_.clear();
  const auto noteOpaque = [this](View* v) {
    opaqueViewsOfPass_.push_back(v);
    // Up to a view noted for another: the rest of the way is noted.
    for (const View* s = v->superview(); s && opaqueViewsHoldersOfPass_.insert(s).second; s = s->superview()) {
    }
  };
  // Views marked one after another mostly share their superview (the
  // cells of a grid): its depth is walked up once for them.
  const View* lastSuperview = nullptr;
  int lastSuperviewDepth = 0;
  for (const QPointer<View>& v : views)
    if (v && v->dirty_) {
      View* s = v->superview();
      if (s && s != lastSuperview) {
        lastSuperview = s;
        lastSuperviewDepth = depth(s);
      }
      byDepth.push_back({s ? lastSuperviewDepth + 1 : 0, byDepth.size(), v});
      if (v->isOpaque() && v->drawsContent()) {
        noteOpaque(v);
        continue;
      }
      // A grid of opaque cells is noted once, for the first of its cells
      // marked or for itself (a grid that puts many cells in place marks
      // their area in itself): what it covers is worked out once, not for
      // every cell.
      View* grid = v->subviewsCoverOpaquely_ ? v.data() : (s && s->subviewsCoverOpaquely_ ? s : nullptr);
      if (grid && std::find(opaqueViewsOfPass_.begin(), opaqueViewsOfPass_.end(), grid) == opaqueViewsOfPass_.end())
        noteOpaque(grid);
    }
  std::sort(byDepth.begin(), byDepth.end(),
            [](const Marked& a, const Marked& b) { return std::tie(a.depth, a.order) < std::tie(b.depth, b.order); });
  for (const Marked& entry : byDepth) {
    const QPointer<View>& v = entry.view;
    if (!v || !v->dirty_)
      continue;
    const Rect r = *v->dirty_;
    v->dirty_.reset();
    v->drawWithSubviews(r);
  }
  opaqueViewsOfPass_.clear();
  opaqueViewsHoldersOfPass_.clear();
  imageReadyForPass_ = false;
}

void Window::display()
{
  catchUpViews();
  if (contentView_)
    contentView_->display();
}

void Window::setViewsNeedDisplay(bool flag)
{
  if (flag) {
    if (contentView_)
      contentView_->setNeedsDisplay(true);
    return;
  }
  for (const QPointer<View>& v : needingDisplay_)
    if (v)
      v->forgetDrawing();
  needingDisplay_.clear();
  queuedViews_.clear();
}

bool Window::viewsNeedDisplay() const
{
  return std::any_of(needingDisplay_.begin(), needingDisplay_.end(),
                     [](const QPointer<View>& v) { return v && v->needsDisplay(); });
}

void Window::viewsWillGo(View& view)
{
  for (View* inside : view.findChildren<View*>())
    viewWillGo(inside);
  viewWillGo(&view);
}

void Window::viewWillGo(View* view)
{
  if (firstResponder_ == view)
    firstResponder_ = nullptr;
  needingDisplay_.erase(std::remove(needingDisplay_.begin(), needingDisplay_.end(), view), needingDisplay_.end());
  queuedViews_.erase(view);
  std::erase_if(cursorRects_, [view](const CursorRect& c) { return c.view == view || !c.view; });
  std::erase_if(trackingRects_, [view](const TrackingRect& t) { return t.view == view || !t.view; });
  while (std::find(focusStack_.begin(), focusStack_.end(), view) != focusStack_.end())
    unlockFocusOn(*view);
}

// --- Moving pixels ---------------------------------------------------------------------------------

namespace {

// Copies the rows of `area` from `from` into the same place of `to`.
void copyArea(const QImage& from, const QRect& fromArea, QImage& to, QPoint toOrigin)
{
  if (fromArea.isEmpty())
    return;
  const std::size_t bytes = static_cast<std::size_t>(fromArea.width()) * 4;
  const qsizetype fromStep = from.bytesPerLine();
  const qsizetype toStep = to.bytesPerLine();
  const uchar* src = from.constScanLine(fromArea.top()) + static_cast<qsizetype>(fromArea.left()) * 4;
  uchar* dst = const_cast<uchar*>(to.constScanLine(toOrigin.y())) + static_cast<qsizetype>(toOrigin.x()) * 4;
  for (int row = 0; row < fromArea.height(); ++row, src += fromStep, dst += toStep)
    std::memcpy(dst, src, bytes);
}

}  // namespace

void Window::scrollViewRect(View& view, const Rect& r, Size delta)
{
  if (!ensureImage())
    return;
  const Rect area = intersectionRect(r, view.visibleRect());
  if (isEmptyRect(area))
    return;
  const Point a = view.convertPointToView(Point{}, nullptr);
  const Point b = view.convertPointToView(Point{delta.width, delta.height}, nullptr);
  const double s = image_.devicePixelRatio();
  const double dx = (b.x - a.x) * s;
  const double dy = -(b.y - a.y) * s;  // rows run downwards
  const Rect inWindow = view.convertRectToView(area, nullptr);
  const QRect source = deviceRectOf(inWindow);
  // Conversions through a zoomed view's bounds leave a hair of rounding on
  // numbers that are whole.
  const auto isWhole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  const bool whole = isWhole(dx) && isWhole(dy);
  const Rect deviceExact(inWindow.minX() * s, inWindow.minY() * s, inWindow.width() * s, inWindow.height() * s);
  // Under a fractional backing scale whole points are not whole pixels, and
  // edges drawn across pixel boundaries would move with their blend.
  const bool wholeScale = isWholeNumber(s);
  const bool aligned = wholeScale && whole && isWhole(deviceExact.minX()) && isWhole(deviceExact.minY()) &&
                       isWhole(deviceExact.maxX()) && isWhole(deviceExact.maxY());
  if (!aligned) {
    // Pixels cannot move by part of a pixel: draw the area again instead.
    view.setNeedsDisplayInRect(area);
    return;
  }
  const QPoint shift(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
  const QRect target = source.translated(shift) & source;
  if (target.isEmpty())
    return;
  const QRect from = target.translated(-shift);
  context_->flushDrawing();
  const int rowBytes = target.width() * 4;
  // Rows are copied in the order that never reads a row already written.
  const bool downwards = shift.y() > 0;
  for (int i = 0; i < target.height(); ++i) {
    const int row = downwards ? target.height() - 1 - i : i;
    const uchar* src = image_.constScanLine(from.top() + row) + from.left() * 4;
    uchar* dst = const_cast<uchar*>(image_.constScanLine(target.top() + row)) + target.left() * 4;
    std::memmove(dst, src, static_cast<std::size_t>(rowBytes));
  }
  context_->markChanged(DeviceArea{target.left(), target.top(), target.right() + 1, target.bottom() + 1});
  noteDrawn(DeviceArea{target.left(), target.top(), target.right() + 1, target.bottom() + 1});
}

std::optional<QRect> Window::asideTargetOf(View& view, const Rect& area) const
{
  const double s = image_.devicePixelRatio();
  const Rect visible = view.convertRectToView(view.visibleRect(), nullptr);
  const auto isWhole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  // A pixel the view covers only in part blends with what lies beside the
  // view; only drawing in place clips it the same way.
  if (!isWhole(visible.minX() * s) || !isWhole(visible.maxX() * s) || !isWhole(visible.minY() * s) ||
      !isWhole(visible.maxY() * s))
    return std::nullopt;
  return deviceRectOf(view.convertRectToView(area, nullptr)) & deviceRectOf(visible);
}

bool Window::drawAside(View& view, const Rect& area, int marginPixels, const std::function<void(const Rect&)>& draw)
{
  if (!ensureImage() || marginPixels < 0)
    return false;
  const std::optional<QRect> aside = asideTargetOf(view, area);
  if (!aside)
    return false;
  const QRect target = *aside;
  if (target.isEmpty())
    return true;
  const double s = image_.devicePixelRatio();
  const QRect scratchArea = target.adjusted(-marginPixels, -marginPixels, marginPixels, marginPixels);
  QImage scratch(scratchArea.size(), QImage::Format_ARGB32_Premultiplied);
  if (scratch.isNull())
    return false;
  scratch.fill(Qt::transparent);
  auto context = PixelBufferContext::create(scratch.bits(), scratch.width(), scratch.height(),
                                            static_cast<std::size_t>(scratch.bytesPerLine()), s);
  if (!context)
    return false;
  // The window's device pixels, moved to the scratch's corner by whole pixels.
  AffineTransform toScratch = view.boundsToWindowTransform();
  toScratch.appendTransform(AffineTransform::translation(-scratchArea.left() / s,
                                                         -(image_.height() - scratchArea.top() - scratchArea.height()) / s));
  context->setTransform(toScratch);
  const Rect scratchInWindow(scratchArea.left() / s, (image_.height() - scratchArea.top() - scratchArea.height()) / s,
                             scratchArea.width() / s, scratchArea.height() / s);

  // The retained image keeps its size while the scratch is drawn for it.
  ++drawingAside_;
  const std::optional<DrawingTarget> outer = aside_;
  aside_ = DrawingTarget{&scratch, scratchArea, context.get()};
  {
    GraphicsContext::CurrentScope current(*context);
    draw(view.convertRectFromView(scratchInWindow, nullptr));
  }
  aside_ = outer;
  --drawingAside_;
  context->flushDrawing();
  context_->flushDrawing();
  copyArea(scratch, target.translated(-scratchArea.topLeft()), image_, target.topLeft());
  const DeviceArea changed{target.left(), target.top(), target.right() + 1, target.bottom() + 1};
  context_->markChanged(changed);
  noteDrawn(changed);
  return true;
}

bool Window::drawTilesAside(View& view, const Rect& area, int tilePixels, int marginPixels,
                            const std::function<void(GraphicsContext&, const Rect&, const Rect&)>& draw,
                            bool continuesImage)
{
  if (!ensureImage() || marginPixels < 0)
    return false;
  const std::optional<QRect> aside = asideTargetOf(view, area);
  if (!aside)
    return false;
  const QRect target = *aside;
  if (target.isEmpty())
    return true;
  const double s = image_.devicePixelRatio();
  const DeviceArea changed{target.left(), target.top(), target.right() + 1, target.bottom() + 1};
  context_->flushDrawing();
  // Written in place, as copyArea() writes: the window's context draws into
  // these very pixels, so the image must not detach from them.
  const TileTarget pixels{const_cast<uchar*>(image_.constBits()), image_.width(), image_.height(), static_cast<std::size_t>(image_.bytesPerLine()),
                          s, view.boundsToWindowTransform(), continuesImage};
  // The retained image keeps its size while the tiles are drawn for it.
  ++drawingAside_;
  const bool drawn = drawTiles(pixels, tilesCovering(changed, tilePixels), marginPixels, draw);
  --drawingAside_;
  context_->markChanged(changed);
  noteDrawn(changed);
  return drawn;
}

bool Window::holdsThisImage(const DrawingSnapshot& snapshot) const
{
  return snapshot.imageGeneration == imageGeneration_ && snapshot.pixels.size() == image_.size();
}

std::optional<Window::DrawingTarget> Window::drawingUnderWay()
{
  GraphicsContext* current = GraphicsContext::current();
  if (aside_ && current == aside_->context)
    return aside_;
  if (context_ && current == context_.get() && drawingAside_ == 0)
    return DrawingTarget{&image_, image_.rect(), context_.get()};
  return std::nullopt;
}

bool Window::readySnapshot(DrawingSnapshot& snapshot) const
{
  if (holdsThisImage(snapshot))
    return true;
  snapshot.clear();
  snapshot.pixels = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
  if (snapshot.pixels.isNull())
    return false;
  snapshot.imageGeneration = imageGeneration_;
  return true;
}

void Window::keepTilePixels(DrawingSnapshot& snapshot, const TileUnderWay& tile, const Rect& r)
{
  // Tiles of one drawing keep into one snapshot from several threads.
  static std::mutex keeping;
  const std::scoped_lock lock(keeping);
  if (!readySnapshot(snapshot))
    return;
  const QRect area = deviceRectOf(r, true) & QRect(QPoint(tile.tile.x0, tile.tile.y0), QPoint(tile.tile.x1 - 1, tile.tile.y1 - 1));
  if (area.isEmpty())
    return;
  tile.context->flushDrawing();
  const std::size_t bytes = static_cast<std::size_t>(area.width()) * 4;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::uint8_t* from = tile.pixels + static_cast<std::size_t>(y - tile.image.y0) * tile.bytesPerRow +
                               static_cast<std::size_t>(area.left() - tile.image.x0) * 4;
    uchar* to = const_cast<uchar*>(snapshot.pixels.constScanLine(y)) + static_cast<std::size_t>(area.left()) * 4;
    std::memcpy(to, from, bytes);
  }
  snapshot.kept += area;
}

void Window::keepDrawnPixels(DrawingSnapshot& snapshot, const Rect& r)
{
  if (const TileUnderWay* tile = tileUnderWay();
      tile && tile->target->pixels == image_.constBits() && GraphicsContext::current() == tile->context) {
    keepTilePixels(snapshot, *tile, r);
    return;
  }
  const std::optional<DrawingTarget> target = drawingUnderWay();
  if (!target)
    return;
  if (!readySnapshot(snapshot))
    return;
  // Only pixels the drawing covers whole hold its state.
  const QRect area = deviceRectOf(r, true) & target->area;
  if (area.isEmpty())
    return;
  target->context->flushDrawing();
  copyArea(*target->pixels, area.translated(-target->area.topLeft()), snapshot.pixels, area.topLeft());
  snapshot.kept += area;
}

bool Window::putBackDrawnPixels(const DrawingSnapshot& snapshot, const Rect& r, const DrawnArea* drawnSinceKept)
{
  const std::optional<DrawingTarget> target = drawingUnderWay();
  if (!target || !holdsThisImage(snapshot))
    return false;
  const QRect area = deviceRectOf(r) & target->area;
  if (area.isEmpty())
    return true;
  if (!QRegion(area).subtracted(snapshot.kept).isEmpty())
    return false;
  // A scratch drawn aside starts blank; the image itself still holds them.
  if (drawnSinceKept && target->pixels == &image_ && !drawnSinceKept->everything && !drawnSinceKept->windowGone &&
      !drawnSinceKept->device.intersects(area))
    return true;
  target->context->flushDrawing();
  const QRect inTarget = area.translated(-target->area.topLeft());
  copyArea(snapshot.pixels, area, *target->pixels, inTarget.topLeft());
  target->context->markChanged(
      DeviceArea{inTarget.left(), inTarget.top(), inTarget.right() + 1, inTarget.bottom() + 1});
  if (target->pixels == &image_)
    noteDrawn(DeviceArea{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  return true;
}

bool Window::stampPixels(const QImage& pixels, const Rect& r, const Rect& clip)
{
  if (pixels.format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  const uchar* first = pixels.constBits();
  const qsizetype step = pixels.bytesPerLine();
  return stampRowsFrom([&](int row) { return first + row * step; }, pixels.size(), pixels.devicePixelRatio(), r,
                       clip);
}

bool Window::stampRows(std::span<const std::uint32_t* const> rows, QSize size, double scale, const Rect& r,
                       const Rect& clip)
{
  if (rows.size() != static_cast<std::size_t>(std::max(0, size.height())))
    return false;
  return stampRowsFrom([&](int row) { return reinterpret_cast<const uchar*>(rows[static_cast<std::size_t>(row)]); },
                       size, scale, r, clip);
}

bool Window::stampArea(QSize size, double scale, const Rect& r, const Rect& clip, QRect& area, QRect& place)
{
  // Only between the views of a drawing: nothing is focused, so no clip
  // but `clip` holds, and the pixels go where a view focused next draws.
  if (GraphicsContext::current() || !focusStack_.empty() || drawingAside_ > 0 || !imageReadyBetweenViews() ||
      scale != image_.devicePixelRatio())
    return false;
  // Pixels are copied, not blended: a rectangle that cuts a pixel would
  // have covered it only in part.
  if (!onWholeDevicePixels(r, place) || place.size() != size)
    return false;
  // Most stamps are drawn whole: the clip holds all of the picture.
  const bool whole = clip.minX() <= r.minX() && clip.minY() <= r.minY() && r.maxX() <= clip.maxX() &&
                     r.maxY() <= clip.maxY();
  QRect within = place;
  if (!whole && !onWholeDevicePixels(clip, within))
    return false;
  area = whole ? place : place & within;
  if (!area.isEmpty())
    context_->flushDrawing();
  return true;
}

void Window::noteStamped(const QRect& area)
{
  const DeviceArea changed{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  context_->markChanged(changed);
  noteDrawn(changed);
}

template <class RowStart>
bool Window::stampRowsFrom(const RowStart& rowStart, QSize size, double scale, const Rect& r, const Rect& clip)
{
  QRect area;
  QRect place;
  if (!stampArea(size, scale, r, clip, area, place))
    return false;
  if (area.isEmpty())
    return true;
  const QRect from = area.translated(-place.topLeft());
  const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * 4;
  const std::size_t skipped = static_cast<std::size_t>(from.left()) * 4;
  // Written in place: the window's context draws into these very pixels.
  uchar* target = const_cast<uchar*>(image_.constScanLine(area.top())) + static_cast<std::size_t>(area.left()) * 4;
  const qsizetype targetStep = image_.bytesPerLine();
  for (int row = 0; row < area.height(); ++row, target += targetStep)
    std::memcpy(target, rowStart(from.top() + row) + skipped, rowBytes);
  noteStamped(area);
  return true;
}

bool Window::stampRowsSideBySide(std::span<const std::span<const std::uint32_t* const>> pictures, QSize size,
                                 double scale, const Rect& r, const Rect& clip)
{
  const int count = static_cast<int>(pictures.size());
  for (const auto& rows : pictures)
    if (rows.size() != static_cast<std::size_t>(std::max(0, size.height())))
      return false;
  QRect area;
  QRect place;
  if (count == 0 || !stampArea(QSize(size.width() * count, size.height()), scale, r, clip, area, place))
    return false;
  if (area.isEmpty())
    return true;
  // The pictures the area reaches, and the part of each it takes.
  const int wide = size.width();
  const int firstPicture = (area.left() - place.left()) / wide;
  const int endPicture = (area.right() - place.left()) / wide + 1;
  const qsizetype targetStep = image_.bytesPerLine();
  uchar* line = const_cast<uchar*>(image_.constScanLine(area.top())) + static_cast<std::size_t>(area.left()) * 4;
  const std::size_t areaBytes = static_cast<std::size_t>(area.width()) * 4;
  for (int y = area.top(); y <= area.bottom(); ++y, line += targetStep) {
    const std::size_t row = static_cast<std::size_t>(y - place.top());
    bool asAbove = y > area.top();
    for (int k = firstPicture; asAbove && k < endPicture; ++k)
      asAbove = pictures[static_cast<std::size_t>(k)][row] == pictures[static_cast<std::size_t>(k)][row - 1];
    if (asAbove) {
      std::memcpy(line, line - targetStep, areaBytes);
      continue;
    }
    for (int k = firstPicture; k < endPicture; ++k) {
      const int left = std::max(area.left(), place.left() + k * wide);
      const int right = std::min(area.right() + 1, place.left() + (k + 1) * wide);
      std::memcpy(line + static_cast<std::size_t>(left - area.left()) * 4,
                  pictures[static_cast<std::size_t>(k)][row] + (left - place.left() - k * wide),
                  static_cast<std::size_t>(right - left) * 4);
    }
  }
  noteStamped(area);
  return true;
}

bool Window::keepPixels(const Rect& r, const std::shared_ptr<KeptPixels>& kept)
{
  if (!kept)
    return false;
  kept->pending = false;
  kept->held = false;
  if (!ensureImage())
    return false;
  // What waits to be drawn is drawn first: the pixels kept are current.
  drawPendingDisplay();
  QRect area;
  if (!onWholeDevicePixels(r, area) || area.isEmpty())
    return false;
  kept->store = area.translated(0, imageTopInStore());
  kept->scale = image_.devicePixelRatio();
  kept->storeGeneration = storeGeneration_;
  kept->copiedFrom = kept->store.top();
  kept->pending = true;
  kept->held = true;
  std::erase_if(keptPixels_, [](const std::weak_ptr<KeptPixels>& k) { return k.expired(); });
  if (std::none_of(keptPixels_.begin(), keptPixels_.end(),
                   [&](const std::weak_ptr<KeptPixels>& k) { return k.lock() == kept; }))
    keptPixels_.push_back(kept);
  keptPixelsPending_ = true;
  // A drawing under way writes without making the image ready again.
  if (!focusStack_.empty() || drawingAside_ > 0 || imageReadyForPass_)
    copyKeptPixels(false);
  return true;
}

void Window::copyKeptPixels(bool all)
{
  if (!keptPixelsPending_)
    return;
  keptPixelsPending_ = false;
  const int top = imageTopInStore();
  bool flushed = false;
  for (const std::weak_ptr<KeptPixels>& watch : keptPixels_) {
    const std::shared_ptr<KeptPixels> k = watch.lock();
    if (!k || !k->pending)
      continue;
    k->pending = false;
    // The image's rows as they stand since the keep: it has only shrunk or
    // grown above them.
    k->copiedFrom = all ? k->store.top() : std::clamp(top, k->store.top(), k->store.bottom() + 1);
    const QRect rows(k->store.left(), k->copiedFrom, k->store.width(), k->store.bottom() + 1 - k->copiedFrom);
    if (rows.isEmpty())
      continue;
    if (!flushed && context_) {
      context_->flushDrawing();
      flushed = true;
    }
    if (k->copied.size() != rows.size() || k->copied.format() != backing_.format())
      k->copied = QImage(rows.size(), backing_.format());
    if (k->copied.isNull()) {
      k->held = false;
      continue;
    }
    copyArea(backing_, rows, k->copied, QPoint(0, 0));
  }
}

void Window::noteStoreWritten(const QRect& device)
{
  if (keptPixels_.empty() || device.isEmpty())
    return;
  const QRect written = device.translated(0, imageTopInStore());
  for (const std::weak_ptr<KeptPixels>& watch : keptPixels_) {
    const std::shared_ptr<KeptPixels> k = watch.lock();
    if (!k || k->pending || !k->held)
      continue;
    const QRect left(k->store.left(), k->store.top(), k->store.width(), k->copiedFrom - k->store.top());
    if (left.intersects(written))
      k->held = false;
  }
}

bool Window::putBackKeptPixels(KeptPixels& kept, const Rect& r, const Rect& clip)
{
  if (GraphicsContext::current() || !focusStack_.empty() || drawingAside_ > 0 || !imageReadyBetweenViews())
    return false;
  // Kept with nothing made ready since: copied now, before any is written.
  copyKeptPixels(false);
  QRect place;
  QRect within;
  if (!kept.held || kept.scale != image_.devicePixelRatio() || !onWholeDevicePixels(r, place) ||
      !onWholeDevicePixels(clip, within))
    return false;
  const int top = imageTopInStore();
  if (place.translated(0, top) != kept.store)
    return false;
  // Rows left in the store are in this very store, and back in the image.
  const bool leftInStore = kept.copiedFrom > kept.store.top();
  if (leftInStore && (kept.storeGeneration != storeGeneration_ || kept.store.top() < top))
    return false;
  const QRect area = place & within;
  if (area.isEmpty())
    return true;
  context_->flushDrawing();
  const QRect copiedInImage(kept.store.left(), kept.copiedFrom - top, kept.store.width(),
                            kept.store.bottom() + 1 - kept.copiedFrom);
  const QRect target = area & copiedInImage;
  if (!target.isEmpty())
    copyArea(kept.copied, target.translated(-copiedInImage.topLeft()), image_, target.topLeft());
  const DeviceArea changed{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  context_->markChanged(changed);
  noteDrawn(changed);
  return true;
}

Rect Window::wholeDevicePixelsIn(const Rect& r) const
{
  const double s = image_.devicePixelRatio();
  const QRect device = deviceRectOf(r, true);
  if (device.isEmpty() || !(s > 0))
    return Rect();
  const double h = contentHeight();
  return Rect(device.left() / s, h - (device.bottom() + 1) / s, device.width() / s, device.height() / s);
}

bool Window::imageReadyBetweenViews()
{
  return (imageReadyForPass_ && context_) || ensureImage();
}

bool Window::fillPixels(std::uint32_t pixel, const Rect& r)
{
  if (GraphicsContext::current() || !focusStack_.empty() || drawingAside_ > 0 || !imageReadyBetweenViews())
    return false;
  QRect area;
  if (!onWholeDevicePixels(r, area))
    return false;
  if (area.isEmpty())
    return true;
  context_->flushDrawing();
  fillArea(image_, area, pixel);
  const DeviceArea changed{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  context_->markChanged(changed);
  noteDrawn(changed);
  return true;
}

std::optional<std::uint32_t> Window::devicePixelOf(const Color& color)
{
  if (color.alphaComponent() < 1)
    return std::nullopt;
  // Painted into a pixel of its own by the kind of context windows draw
  // through, so that it comes out as their drawing would put it.
  std::uint32_t pixel = 0;
  const auto context = PixelBufferContext::create(reinterpret_cast<std::uint8_t*>(&pixel), 1, 1, 4, 1);
  if (!context)
    return std::nullopt;
  context->setFillColor(color);
  context->fillRect(Rect(0, 0, 1, 1));
  context->flushDrawing();
  return pixel;
}

void Window::cacheImageInRect(const Rect& r)
{
  if (!ensureImage())
    return;
  context_->flushDrawing();
  const QRect area = deviceRectOf(r);
  if (area.isEmpty()) {
    cache_.reset();
    return;
  }
  cache_ = CachedImage{area, image_.copy(area)};
  drawnSinceCache_ = QRect();
  noteAllChanged();
}

void Window::restoreCachedImage()
{
  if (!cache_ || !context_)
    return;
  const QRect back = drawnSinceCache_;
  drawnSinceCache_ = QRect();
  restoreCachedArea(back);
  drawnSinceCache_ = QRect();
}

void Window::restoreCachedImageInRect(const Rect& r)
{
  if (!cache_ || !context_)
    return;
  // What was drawn outside `r` still differs from the copy: the tally of
  // the drawn area keeps it for the next whole restore.
  const QRect kept = drawnSinceCache_;
  restoreCachedArea(drawnSinceCache_ & deviceRectOf(r));
  drawnSinceCache_ = kept;
}

void Window::restoreCachedArea(const QRect& area)
{
  context_->flushDrawing();
  const QRect back = area & cache_->area;
  if (back.isEmpty())
    return;
  copyArea(cache_->pixels, back.translated(-cache_->area.topLeft()), image_, back.topLeft());
  const DeviceArea changed{back.left(), back.top(), back.right() + 1, back.bottom() + 1};
  context_->markChanged(changed);
  noteDrawn(changed);
}

std::shared_ptr<DrawnArea> Window::watchDrawnArea()
{
  std::erase_if(drawnAreaWatches_, [](const std::weak_ptr<DrawnArea>& w) { return w.expired(); });
  auto area = std::make_shared<DrawnArea>();
  drawnAreaWatches_.push_back(area);
  return area;
}

bool Window::wasDrawnInto(const DrawnArea& area, const Rect& r)
{
  if (area.everything)
    return true;
  if (area.device.isEmpty() || !ensureImage())
    return false;
  return area.device.intersects(deviceRectOf(r));
}

void Window::noteAllChanged()
{
  for (const std::weak_ptr<DrawnArea>& watch : drawnAreaWatches_)
    if (const std::shared_ptr<DrawnArea> a = watch.lock())
      a->everything = true;
}

Rect Window::pixelAlignedRect(const Rect& r)
{
  if (!ensureImage())
    return {};
  return windowRectOf(deviceRectOf(r));
}

Rect Window::windowRectOf(const QRect& deviceRect) const
{
  const double s = image_.devicePixelRatio();
  const double h = contentHeight();
  return Rect(deviceRect.left() / s, h - (deviceRect.bottom() + 1) / s, deviceRect.width() / s,
              deviceRect.height() / s);
}

void Window::discardCachedImage()
{
  if (cache_)
    noteAllChanged();
  cache_.reset();
  drawnSinceCache_ = QRect();
}

// --- Cursors and tracking ----------------------------------------------------------------------------

void Window::addCursorRect(View* view, const Rect& r, const Cursor& cursor)
{
  const Rect visible = intersectionRect(r, view->visibleRect());
  if (isEmptyRect(visible))
    return;
  cursorRects_.push_back(CursorRect{view, view->convertRectToView(visible, nullptr), cursor});
}

void Window::discardCursorRects(View* view)
{
  std::erase_if(cursorRects_, [view](const CursorRect& c) { return c.view == view; });
}

void Window::invalidateCursorRectsForView(View*)
{
  cursorRectsValid_ = false;
}

void Window::resetCursorRects()
{
  cursorRects_.clear();
  std::function<void(View*)> visit = [&](View* v) {
    if (!v || v->isHidden() || v->isLeftOut())
      return;
    v->resetCursorRects();
    for (View* sub : v->subviews())
      visit(sub);
  };
  visit(contentView_);
  cursorRectsValid_ = true;
}

void Window::updateCursor(Point location)
{
  if (!cursorRectsValid_)
    resetCursorRects();
  // Later rectangles belong to views above earlier ones.
  for (auto it = cursorRects_.rbegin(); it != cursorRects_.rend(); ++it) {
    if (it->view && mouseInRect(location, it->rect)) {
      it->cursor.set();
      return;
    }
  }
}

int Window::addTrackingRect(View* view, const Rect& r, Responder* owner, void* userData, bool assumeInside)
{
  const int tag = nextTrackingTag_++;
  trackingRects_.push_back(
      TrackingRect{tag, view, view->convertRectToView(r, nullptr), owner, userData, assumeInside});
  return tag;
}

void Window::removeTrackingRect(int tag)
{
  std::erase_if(trackingRects_, [tag](const TrackingRect& t) { return t.tag == tag; });
}

void Window::updateTracking(const Event& e)
{
  if (!(e.type == EventType::MouseMoved || e.isMouseDragged()))
    return;
  // Owners may remove rectangles while being told; work on tags.
  std::vector<int> tags;
  for (const TrackingRect& t : trackingRects_)
    tags.push_back(t.tag);
  for (int tag : tags) {
    auto it = std::find_if(trackingRects_.begin(), trackingRects_.end(),
                           [tag](const TrackingRect& t) { return t.tag == tag; });
    if (it == trackingRects_.end() || !it->view || !it->owner)
      continue;
    const bool inside = mouseInRect(e.location, it->rect);
    if (inside == it->inside)
      continue;
    it->inside = inside;
    Event crossing = e;
    crossing.type = inside ? EventType::MouseEntered : EventType::MouseExited;
    crossing.trackingNumber = tag;
    crossing.userData = it->userData;
    Responder* owner = it->owner;
    if (inside)
      owner->mouseEntered(crossing);
    else
      owner->mouseExited(crossing);
  }
}

// --- What the surface reports ----------------------------------------------------------------------

void Window::surfaceResized()
{
  if (contentView_ && !contentViewIsLent())
    contentView_->setFrame(Rect(Point{}, contentSize()));
  cursorRectsValid_ = false;
  post(kWindowDidResizeNotification);
  autosaveFrame();
}

void Window::surfaceMoved()
{
  post(kWindowDidMoveNotification);
  autosaveFrame();
}

void Window::surfaceActivated(bool active)
{
  Application* app = Application::shared();
  // The window system may report an activation after the window was
  // ordered out (a progress panel shown and hidden in one turn of work): a
  // window off the screen takes the keyboard from nobody.
  if (!app || !active || !isVisible())
    return;
  if (canBecomeKeyWindow() && (!becomesKeyOnlyIfNeeded_ || needsKeys()))
    app->setKeyWindow(this);
  if (canBecomeMainWindow())
    app->setMainWindow(this);
}

void Window::post(const char* name) const
{
  NotificationCenter::defaultCenter().post(name, this);
}

}  // namespace platform::gui
