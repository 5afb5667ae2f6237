#pragma once
// Scripted input for a window: mouse, key, wheel and tablet steps sent as
// Qt events to the window's native window, so that they pass through the
// same translation and dispatch as real input. Each step is synchronous.
// Points are window coordinates (y up) unless a name says Qt.
//
// Also probes the retained image (device pixels, rows from the top) and
// shows a window and waits until Qt can paint it.

#include "platform/gui/windows/Window.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <Qt>

#include <optional>
#include <set>
#include <utility>

namespace pellmark::testing {

class WindowDriver {
public:
  explicit WindowDriver(platform::gui::Window& window) : window_(window) {}

  // Shows the window, makes it key and waits until it is exposed.
  static void showAndWait(platform::gui::Window& window);

  // --- Mouse -------------------------------------------------------------------------
  void press(platform::Point p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
  void pressAtQt(QPointF p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
  void drag(platform::Point p, Qt::KeyboardModifiers mods = {});
  void release(platform::Point p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
  void move(platform::Point p, Qt::KeyboardModifiers mods = {});
  void click(platform::Point p, Qt::KeyboardModifiers mods = {});
  // Lets more than the double-click interval pass before the next step.
  void pause(int milliseconds) { clock_ += static_cast<unsigned long>(milliseconds); }

  // --- Keys, wheel, tablet -------------------------------------------------------------
  void keyDown(Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
  void keyUp(Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
  void type(Qt::Key key, Qt::KeyboardModifiers mods = {}, const QString& text = {});
  void wheel(platform::Point p, int notchesAway);
  void tabletPress(platform::Point p, double pressure);
  void tabletMove(platform::Point p, double pressure);
  void tabletRelease(platform::Point p);
  // The window loses the keyboard and pointer (another window activated).
  void loseFocus();

  // --- Input methods -----------------------------------------------------------------------
  // What an input method sends while composing: the text being composed and
  // the text composed, to the window's focus object, as the platform's input
  // context does.
  void compose(const QString& preedit, const QString& commit = {});
  // The cursor rectangle an input method asks the focus object for, in
  // window coordinates; nothing while the focus object takes no input method.
  std::optional<platform::Rect> inputMethodCursorRect() const;

  // --- The retained image ------------------------------------------------------------------
  QColor pixel(int x, int y) const;
  // Whether every channel is within `tolerance` of `expected`.
  bool pixelIs(int x, int y, QColor expected, int tolerance = 2) const;
  // The device pixels whose colour differs from `background`, as (x, y).
  std::set<std::pair<int, int>> pixelsNotOf(QColor background) const;

  QPointF toQt(platform::Point p) const;

private:
  void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers mods);
  void sendTablet(QEvent::Type type, QPointF at, double pressure, Qt::MouseButton button, Qt::MouseButtons held);
  void send(QEvent& event);
  unsigned long tick() { return clock_ += 10; }

  platform::gui::Window& window_;
  Qt::MouseButtons held_ = Qt::NoButton;
  unsigned long clock_ = 100000;
};

}  // namespace pellmark::testing
