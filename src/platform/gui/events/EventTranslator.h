#pragma once
// Makes event records of the Qt events one window receives. It keeps what
// a single Qt event does not tell: how many clicks came in a row, which
// buttons and modifier keys are held, where the pointer last was.

#include "platform/gui/events/Event.h"

#include <Qt>

#include <optional>

class QEvent;
class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class QWheelEvent;

namespace platform::gui {

class EventTranslator {
public:
  // Window coordinates run up from the bottom of the content, so the
  // translation needs its height (points).
  std::optional<Event> translate(QEvent* event, double contentHeight);

  // A held button whose release will never come (a popup or dialog took
  // the pointer, the window was deactivated): one mouse-up at the last
  // location, or nothing when no button is held.
  std::optional<Event> releaseHeldButton();
  // Deactivation: the modifier keys may be released elsewhere.
  void clearModifiers() { heldModifiers_ = 0; }
  // The window has the keyboard again: the modifier keys held now (`flags`,
  // asked of the window system), as a modifier change, since their presses
  // and releases meanwhile went to other windows.
  Event modifiersHeldNow(std::uint32_t flags);

  bool isButtonHeld() const { return heldButtons_ != Qt::NoButton; }
  std::uint32_t heldModifiers() const { return heldModifiers_; }
  Point lastLocation() const { return lastLocation_; }

  static std::uint32_t flagsOf(Qt::KeyboardModifiers modifiers);

private:
  std::optional<Event> translateMouse(QMouseEvent* event, double contentHeight);
  std::optional<Event> translateTablet(QTabletEvent* event, double contentHeight);
  std::optional<Event> translateWheel(QWheelEvent* event, double contentHeight);
  std::optional<Event> translateKey(QKeyEvent* event);
  int countClick(Qt::MouseButton button, Point where, double seconds);
  double secondsOf(const QInputEvent* event) const;

  Qt::MouseButtons heldButtons_ = Qt::NoButton;
  Qt::MouseButton lastPressedButton_ = Qt::NoButton;
  std::uint32_t heldModifiers_ = 0;
  Point lastLocation_;
  double lastTimestamp_ = 0;
  // The click run: where and when the last press of it was.
  Qt::MouseButton clickButton_ = Qt::NoButton;
  Point clickLocation_;
  double clickTime_ = -1e9;
  int clickCount_ = 0;
};

}  // namespace platform::gui
