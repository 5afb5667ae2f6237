/*
 * Turns one window's Qt input events into event records. translate picks a translator by Qt type,
 * and each fills in a time, modifier flags and a location whose y runs upwards. The translators
 * share state: held buttons choose between a move and a drag, the last location gives drag deltas
 * and places key events, and the click run numbers the presses. Events must therefore arrive in
 * the order Qt delivers them. When a release will not come, releaseHeldButton ends the press from
 * that same state, and modifiersHeldNow replaces the modifier state.
 */
#include "platform/gui/events/EventTranslator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTabletEvent>
#include <QWheelEvent>

#include <cmath>

namespace platform::gui {
namespace {

// One wheel notch (an angle of 15°, 120 units) scrolls this far.
constexpr double kDeltaPerNotch = 10;
// A double, so that the division in translateWheel keeps parts of a notch: 60 units give 0.5 of a
// notch, where whole numbers would give 0.
constexpr double kAngleUnitsPerNotch = 120;

std::string utf8(char32_t c)
{
  return QString::fromUcs4(&c, 1).toStdString();
}

double monotonicSeconds()
{
  // The clock starts at the first call and then lives as long as the program, so a value means
  // something only when compared with another from here.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// The modifier flag a modifier key itself stands for, or 0.
std::uint32_t flagOfModifierKey(int key)
{
  // These pairs must match those in flagsOf, because translateKey sets or clears this flag in a
  // mask that flagsOf made. Control stands for the command flag and Meta for the control flag in
  // both.
  switch (key) {
  case Qt::Key_Shift:
    return ShiftKeyMask;
  case Qt::Key_Control:
    return CommandKeyMask;
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
    return AlternateKeyMask;
  case Qt::Key_Meta:
    return ControlKeyMask;
  default:
    return 0;
  }
}

// Keys that type no character get the platform's function-key characters.
std::optional<char32_t> functionKeyCharacter(int key)
{
  switch (key) {
  case Qt::Key_Up:
    return UpArrowFunctionKey;
  case Qt::Key_Down:
    return DownArrowFunctionKey;
  case Qt::Key_Left:
    return LeftArrowFunctionKey;
  case Qt::Key_Right:
    return RightArrowFunctionKey;
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
    return DeleteCharacter;
  case Qt::Key_Tab:
    return TabCharacter;
  case Qt::Key_Backtab:
    return BackTabCharacter;
  case Qt::Key_Return:
    return CarriageReturnCharacter;
  case Qt::Key_Enter:
    return EnterCharacter;
  case Qt::Key_Escape:
    return EscapeCharacter;
  case Qt::Key_Home:
    return HomeFunctionKey;
  case Qt::Key_End:
    return EndFunctionKey;
  case Qt::Key_PageUp:
    return PageUpFunctionKey;
  case Qt::Key_PageDown:
    return PageDownFunctionKey;
  default:
    break;
  }
  // Relies on both ranges running without gaps: Qt::Key_F3 is 2 past Key_F1, so it gives
  // F1FunctionKey + 2.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
    return static_cast<char32_t>(F1FunctionKey + (key - Qt::Key_F1));
  return std::nullopt;
}

// The character of a key with Shift applied but no other modifier: Qt
// gives letters as capitals whatever the Shift key, and the text of a
// Control chord is a control character.
std::string charactersIgnoringModifiers(const QKeyEvent* event, bool shift)
{
  const int key = event->key();
  // Tested first because keys such as Return, Tab and Escape carry a control character as their
  // text, which the printable test below would turn away.
  if (auto f = functionKeyCharacter(key))
    return utf8(*f);
  // Letters come from the key code, never from the text, so a Control chord still gives its
  // letter. Key_C without Shift is 67 - 65 + 97 = 99, 'c'; with Shift the code 67 is already 'C'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, static_cast<char>(shift ? key : key - Qt::Key_A + 'a'));
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint())
    return text.toStdString();
  // For printable keys Qt's key code is the Unicode value, which serves when a chord left no
  // printable text. The upper bound is the end of Unicode; Qt's codes for special keys lie above
  // it and end in the empty string.
  if (key > 0 && key < 0x110000 && QChar::isPrint(static_cast<char32_t>(key)))
    return utf8(static_cast<char32_t>(key));
  return {};
}

EventType downType(Qt::MouseButton b)
{
  // Buttons other than left and right share one type; buttonNumber tells them apart.
  return b == Qt::LeftButton ? EventType::LeftMouseDown
                             : b == Qt::RightButton ? EventType::RightMouseDown : EventType::OtherMouseDown;
}

EventType upType(Qt::MouseButton b)
{
  return b == Qt::LeftButton ? EventType::LeftMouseUp
                             : b == Qt::RightButton ? EventType::RightMouseUp : EventType::OtherMouseUp;
}

EventType dragType(Qt::MouseButtons held)
{
  // With several buttons held the left one names the drag, then the right one. With none held it
  // is a plain move.
  if (held & Qt::LeftButton)
    return EventType::LeftMouseDragged;
  if (held & Qt::RightButton)
    return EventType::RightMouseDragged;
  return held ? EventType::OtherMouseDragged : EventType::MouseMoved;
}

int buttonNumber(Qt::MouseButton b)
{
  if (b == Qt::LeftButton)
    return 0;
  if (b == Qt::RightButton)
    return 1;
  if (b == Qt::MiddleButton)
    return 2;
  int n = 0;
  // Qt gives each button one bit, and the loop counts that bit's position: BackButton is 8,
  // shifted 8, 4, 2, 1, which gives 3. The numbers thus carry on from the 2 of the middle button.
  for (unsigned v = static_cast<unsigned>(b); v > 1; v >>= 1)
    ++n;
  return n;
}

}  // namespace

std::uint32_t EventTranslator::flagsOf(Qt::KeyboardModifiers modifiers)
{
  std::uint32_t flags = 0;
  if (modifiers & Qt::ShiftModifier)
    flags |= ShiftKeyMask;
  if (modifiers & Qt::ControlModifier)
    flags |= CommandKeyMask;
  if (modifiers & Qt::AltModifier)
    flags |= AlternateKeyMask;
  if (modifiers & Qt::MetaModifier)
    flags |= ControlKeyMask;
  return flags;
}

// Qt stamps events in milliseconds, so a stamp of 1500 becomes 1.5 seconds. A zero stamp is
// replaced by the time of monotonicSeconds.
double EventTranslator::secondsOf(const QInputEvent* event) const
{
  // Events made by hand may carry no time stamp.
  return event->timestamp() != 0 ? static_cast<double>(event->timestamp()) / 1000.0 : monotonicSeconds();
}

int EventTranslator::countClick(Qt::MouseButton button, Point where, double seconds)
{
  const QStyleHints* hints = QGuiApplication::styleHints();
  const double interval = hints->mouseDoubleClickInterval() / 1000.0;
  const double distance = hints->mouseDoubleClickDistance();
  // Each press is measured against the one before it, not the first of the run: with an interval
  // of 0.4 s, presses at 10.0, 10.3 and 10.6 count 1, 2, 3. The distance is tested on each axis
  // separately. A time earlier than the last press, possible when stamps come from different
  // clocks, starts a new run.
  const bool continues = button == clickButton_ && seconds - clickTime_ <= interval && seconds >= clickTime_ &&
                         std::abs(where.x - clickLocation_.x) <= distance &&
                         std::abs(where.y - clickLocation_.y) <= distance;
  clickCount_ = continues ? clickCount_ + 1 : 1;
  // Stored for a press that starts a new run too, since the next press is compared with this one.
  clickButton_ = button;
  clickLocation_ = where;
  clickTime_ = seconds;
  return clickCount_;
}

std::optional<Event> EventTranslator::translate(QEvent* event, double contentHeight)
{
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove:
    return translateMouse(static_cast<QMouseEvent*>(event), contentHeight);
  case QEvent::TabletPress:
  case QEvent::TabletMove:
  case QEvent::TabletRelease:
    return translateTablet(static_cast<QTabletEvent*>(event), contentHeight);
  case QEvent::Wheel:
    return translateWheel(static_cast<QWheelEvent*>(event), contentHeight);
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    return translateKey(static_cast<QKeyEvent*>(event));
  default:
    return std::nullopt;
  }
}

std::optional<Event> EventTranslator::translateMouse(QMouseEvent* event, double contentHeight)
{
  Event e;
  const QPointF p = event->position();
  // Qt's y grows downwards from the top. With a content height of 100, a Qt y of 30 becomes 70.
  e.location = {p.x(), contentHeight - p.y()};
  e.timestamp = secondsOf(event);
  e.modifierFlags = flagsOf(event->modifiers());
  heldModifiers_ = e.modifierFlags;
  const Qt::MouseButton button = event->button();
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:  // Qt's double-click is the second press
    e.type = downType(button);
    e.buttonNumber = buttonNumber(button);
    // Every press must pass through here, double-clicks included, or the run would lose one: a Qt
    // press, double-click and press in quick succession count 1, 2, 3.
    e.clickCount = countClick(button, e.location, e.timestamp);
    e.pressure = 1;
    heldButtons_ |= button;
    // Lets releaseHeldButton end the latest press when several buttons are held.
    lastPressedButton_ = button;
    break;
  case QEvent::MouseButtonRelease:
    if (!(heldButtons_ & button))
      return std::nullopt;  // its press went elsewhere, or a lost grab already ended it
    e.type = upType(button);
    e.buttonNumber = buttonNumber(button);
    // The release repeats the count of the latest press and leaves the run as it is, so a further
    // press can continue it.
    e.clickCount = clickCount_;
    e.pressure = 0;
    heldButtons_ &= ~button;
    break;
  default:
    // The type comes from the buttons whose presses were seen here, not from the event's own
    // button state. A move after releaseHeldButton is therefore a plain move, even if Qt still
    // reports a button down.
    e.type = dragType(heldButtons_);
    e.pressure = heldButtons_ ? 1 : 0;
    e.deltaX = e.location.x - lastLocation_.x;
    // Qt y going from 30 to 40 at a height of 100 moves the location from 70 to 60, and the delta
    // is 70 - 60 = 10.
    e.deltaY = lastLocation_.y - e.location.y;  // the platform's drag deltas grow downwards
    break;
  }
  // Must follow the switch, which needs the previous location for the deltas. A release dropped
  // above leaves the location and time untouched.
  lastLocation_ = e.location;
  lastTimestamp_ = e.timestamp;
  return e;
}

std::optional<Event> EventTranslator::translateTablet(QTabletEvent* event, double contentHeight)
{
  Event e;
  const QPointF p = event->position();
  e.location = {p.x(), contentHeight - p.y()};
  e.timestamp = secondsOf(event);
  e.modifierFlags = flagsOf(event->modifiers());
  heldModifiers_ = e.modifierFlags;
  e.subtype = EventSubtype::TabletPoint;
  e.pressure = std::clamp(event->pressure(), 0.0, 1.0);
  // A pen event that names no button is treated as the left one, so its press and release find the
  // same bit in heldButtons_.
  const Qt::MouseButton button = event->button() == Qt::NoButton ? Qt::LeftButton : event->button();
  switch (event->type()) {
  case QEvent::TabletPress:
    e.type = downType(button);
    e.buttonNumber = buttonNumber(button);
    e.clickCount = countClick(button, e.location, e.timestamp);
    heldButtons_ |= button;
    break;
  case QEvent::TabletRelease:
    if (!(heldButtons_ & button))
      return std::nullopt;
    e.type = upType(button);
    e.buttonNumber = buttonNumber(button);
    e.clickCount = clickCount_;
    // Overrides whatever pressure the pen still reports, so that a release has none.
    e.pressure = 0;
    heldButtons_ &= ~button;
    break;
  default:
    e.type = dragType(heldButtons_);
    e.deltaX = e.location.x - lastLocation_.x;
    e.deltaY = lastLocation_.y - e.location.y;
    break;
  }
  // Taken here, so that Qt makes no mouse event of it as well.
  event->accept();
  lastLocation_ = e.location;
  lastTimestamp_ = e.timestamp;
  return e;
}

std::optional<Event> EventTranslator::translateWheel(QWheelEvent* event, double contentHeight)
{
  Event e;
  e.type = EventType::ScrollWheel;
  const QPointF p = event->position();
  e.location = {p.x(), contentHeight - p.y()};
  e.timestamp = secondsOf(event);
  e.modifierFlags = flagsOf(event->modifiers());
  const QPoint angle = event->angleDelta();
  // One notch of 120 units gives 120 / 120 * 10 = 10, and a finer step of 30 units gives 2.5. The
  // sign stays as Qt reports it. Scrolling leaves the stored location and held modifiers alone.
  e.deltaX = angle.x() / kAngleUnitsPerNotch * kDeltaPerNotch;
  e.deltaY = angle.y() / kAngleUnitsPerNotch * kDeltaPerNotch;
  return e;
}

std::optional<Event> EventTranslator::translateKey(QKeyEvent* event)
{
  Event e;
  // Key events have no position of their own, so they take the pointer's last known one.
  e.location = lastLocation_;
  e.timestamp = secondsOf(event);
  e.keyCode = event->key();
  const bool press = event->type() == QEvent::KeyPress;
  std::uint32_t flags = flagsOf(event->modifiers());
  if (const std::uint32_t own = flagOfModifierKey(event->key())) {
    // Qt reports a modifier key's own flag differently on each platform;
    // the key says for certain whether it is held.
    flags = press ? (flags | own) : (flags & ~own);
    e.type = EventType::FlagsChanged;
    e.modifierFlags = flags;
    heldModifiers_ = flags;
    return e;
  }
  heldModifiers_ = flags;
  e.type = press ? EventType::KeyDown : EventType::KeyUp;
  e.modifierFlags = flags;
  e.isARepeat = event->isAutoRepeat();
  // Only Shift is passed on, from the mask just worked out; the other modifiers must not affect
  // this string.
  e.charactersIgnoringModifiers = charactersIgnoringModifiers(event, flags & ShiftKeyMask);
  const QString text = event->text();
  // The same order of choice as in charactersIgnoringModifiers, except that Qt's text is taken
  // even when it is not printable. Without any text, as a release may have, the key's unmodified
  // character stands in.
  if (auto f = functionKeyCharacter(event->key()))
    e.characters = utf8(*f);
  else if (!text.isEmpty())
    e.characters = text.toStdString();
  else
    e.characters = e.charactersIgnoringModifiers;
  return e;
}

Event EventTranslator::modifiersHeldNow(std::uint32_t flags)
{
  // Replaces the whole mask instead of merging, so keys let go while the window was inactive drop
  // out.
  heldModifiers_ = flags;
  Event e;
  e.type = EventType::FlagsChanged;
  e.location = lastLocation_;
  e.timestamp = monotonicSeconds();
  e.modifierFlags = flags;
  return e;
}

std::optional<Event> EventTranslator::releaseHeldButton()
{
  if (heldButtons_ == Qt::NoButton)
    return std::nullopt;
  // Prefers the button pressed last if it is still held, then left, right and middle in that
  // order.
  Qt::MouseButton button = (heldButtons_ & lastPressedButton_) ? lastPressedButton_ : Qt::LeftButton;
  if (!(heldButtons_ & button))
    button = (heldButtons_ & Qt::RightButton) ? Qt::RightButton : Qt::MiddleButton;
  Event e;
  e.type = upType(button);
  e.buttonNumber = buttonNumber(button);
  e.location = lastLocation_;
  e.modifierFlags = heldModifiers_;
  e.clickCount = clickCount_;
  // The time of the last mouse or tablet event, not of this call, which keeps it in line with the
  // press it ends.
  e.timestamp = lastTimestamp_;
  // Clears every button although only one mouse-up is returned. If real releases arrive later,
  // translateMouse and translateTablet find their bits unset and drop them.
  heldButtons_ = Qt::NoButton;
  return e;
}

}  // namespace platform::gui
