/*
 * Each step builds one Qt event and delivers it with sendEvent before it returns. Points go
 * through toQt, which turns the y axis over, except in pressAtQt, whose point is Qt's already.
 * Presses and releases change held_ before their event is built, and mouse and tablet share it, so
 * a move between them reports the buttons still down. Timestamps come from tick(), a counter of
 * the driver's own, so the time between steps does not depend on the machine's speed. Input method
 * events go to the focus object instead of the native window.
 */
#include "support/gui/WindowDriver.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace pellmark::testing {

using platform::Point;

namespace {

const QPointingDevice* stylus()
{
  // The stylus leaves Qt's list of input devices when it is destroyed at
  // exit: the list is made first, so that it is destroyed after the stylus
  // even in a process whose first input is a tablet event.
  [[maybe_unused]] static const QPointingDevice* primary = QPointingDevice::primaryPointingDevice();
  // It claims position and pressure only, in keeping with the zeros that sendTablet passes for
  // tilt, rotation and the rest.
  static const QPointingDevice device(QStringLiteral("test stylus"), 4242, QInputDevice::DeviceType::Stylus,
                                      QPointingDevice::PointerType::Pen,
                                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
                                      3);
  return &device;
}

}  // namespace

void WindowDriver::showAndWait(platform::gui::Window& window)
{
  window.makeKeyAndOrderFront();
  (void)QTest::qWaitForWindowExposed(window.surface());
  // Handles what the exposure left queued, so that the first scripted step does not run ahead of
  // it.
  QCoreApplication::processEvents();
}

// With a content height of 400, y = 390 becomes 10. The height is read at each call, so the same
// point lands elsewhere in Qt's terms after a resize.
QPointF WindowDriver::toQt(Point p) const
{
  return QPointF(p.x, window_.contentHeight() - p.y);
}

// A widget has no window handle until its native window is made, so the window must have been
// shown before the first step.
void WindowDriver::send(QEvent& event)
{
  QWindow* native = window_.surface()->windowHandle();
  QCoreApplication::sendEvent(native, &event);
}

// Both texts travel in one event: an empty `commit` only updates the composition, and an empty
// `preedit` with a commit ends it.
void WindowDriver::compose(const QString& preedit, const QString& commit)
{
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QCoreApplication::sendEvent(window_.surface()->windowHandle()->focusObject(), &event);
}

std::optional<platform::Rect> WindowDriver::inputMethodCursorRect() const
{
  QObject* focus = window_.surface()->windowHandle()->focusObject();
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(focus, &query);
  // A query nobody answered holds an invalid value, which reads as false and so also gives
  // nothing.
  if (!query.value(Qt::ImEnabled).toBool())
    return std::nullopt;
  QRectF r = query.value(Qt::ImCursorRectangle).toRectF();
  // A widget answers in its own coordinates, so the corner is moved to the surface's; the size
  // needs no change.
  if (const auto* widget = qobject_cast<const QWidget*>(focus))
    r.moveTopLeft(widget->mapTo(window_.surface(), r.topLeft()));
  // The lower edge in Qt's terms becomes the origin: top 20 and height 15 in a content height of
  // 400 give y = 365.
  return platform::Rect(r.x(), window_.contentHeight() - r.bottom(), r.width(), r.height());
}

// `at` serves as both the local and the scene position, since the event goes to the window itself.
void WindowDriver::sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                             Qt::KeyboardModifiers mods)
{
  const QPointF global = window_.surface()->mapToGlobal(at);
  QMouseEvent event(type, at, at, global, button, held, mods);
  event.setTimestamp(tick());
  send(event);
}

void WindowDriver::press(Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
  pressAtQt(toQt(p), button, mods);
}

void WindowDriver::pressAtQt(QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
  // Qt counts the pressed button among those held during a press, but no longer during its
  // release, hence the change before sending here and in release().
  held_ |= button;
  sendMouse(QEvent::MouseButtonPress, p, button, held_, mods);
}

void WindowDriver::drag(Point p, Qt::KeyboardModifiers mods)
{
  sendMouse(QEvent::MouseMove, toQt(p), Qt::NoButton, held_, mods);
}

void WindowDriver::move(Point p, Qt::KeyboardModifiers mods)
{
  // The same event as drag() sends: held_ alone decides whether the window sees a hover or a drag.
  sendMouse(QEvent::MouseMove, toQt(p), Qt::NoButton, held_, mods);
}

void WindowDriver::release(Point p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
  held_ &= ~button;
  sendMouse(QEvent::MouseButtonRelease, toQt(p), button, held_, mods);
}

void WindowDriver::click(Point p, Qt::KeyboardModifiers mods)
{
  // The two events are 10 apart on the clock, and a second click without a pause presses 20 after
  // the first press.
  press(p, Qt::LeftButton, mods);
  release(p, Qt::LeftButton, mods);
}

void WindowDriver::keyDown(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
  QKeyEvent event(QEvent::KeyPress, key, mods, text);
  event.setTimestamp(tick());
  send(event);
}

void WindowDriver::keyUp(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
  QKeyEvent event(QEvent::KeyRelease, key, mods, text);
  event.setTimestamp(tick());
  send(event);
}

void WindowDriver::type(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
  keyDown(key, mods, text);
  keyUp(key, mods, text);
}

void WindowDriver::wheel(Point p, int notchesAway)
{
  const QPointF at = toQt(p);
  // Qt counts 120 to a notch, so -2 notches give -240. The pixel delta stays empty, which leaves
  // the angle as the only measure of the turn.
  QWheelEvent event(at, window_.surface()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notchesAway), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  event.setTimestamp(tick());
  send(event);
}

void WindowDriver::sendTablet(QEvent::Type type, QPointF at, double pressure, Qt::MouseButton button,
                              Qt::MouseButtons held)
{
  QTabletEvent event(type, stylus(), at, window_.surface()->mapToGlobal(at), pressure, 0, 0, 0, 0, 0,
                     Qt::NoModifier, button, held);
  event.setTimestamp(tick());
  send(event);
}

void WindowDriver::tabletPress(Point p, double pressure)
{
  held_ |= Qt::LeftButton;
  sendTablet(QEvent::TabletPress, toQt(p), pressure, Qt::LeftButton, held_);
}

void WindowDriver::tabletMove(Point p, double pressure)
{
  sendTablet(QEvent::TabletMove, toQt(p), pressure, Qt::NoButton, held_);
}

void WindowDriver::tabletRelease(Point p)
{
  held_ &= ~Qt::LeftButton;
  sendTablet(QEvent::TabletRelease, toQt(p), 0, Qt::LeftButton, held_);
}

void WindowDriver::loseFocus()
{
  // Only the event is sent: held_ keeps its buttons, and a later move still reports them.
  QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  send(event);
}

QColor WindowDriver::pixel(int x, int y) const
{
  return window_.retainedImage().pixelColor(x, y);
}

bool WindowDriver::pixelIs(int x, int y, QColor expected, int tolerance) const
{
  const QColor c = pixel(x, y);
  return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
         std::abs(c.blue() - expected.blue()) <= tolerance && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

std::set<std::pair<int, int>> WindowDriver::pixelsNotOf(QColor background) const
{
  // One known 32-bit layout lets each pixel be compared as a single QRgb. The match is exact,
  // alpha included, so an antialiased edge pixel counts as found.
  const QImage image = window_.retainedImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb bg = background.rgba();
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] != bg)
        found.emplace(x, y);
  }
  return found;
}

}  // namespace pellmark::testing
