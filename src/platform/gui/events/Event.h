#pragma once
// The event record that views, tools and responders read: the kind of event
// in the platform's numbering, where it happened (window coordinates:
// points, y up from the content's bottom-left), the modifier flags, the
// click count, the pen pressure, the wheel deltas and the key characters.
// Records are made from Qt events in one place per window
// (EventTranslator); tools may rewrite the location.

#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>

namespace platform::gui {

class Window;

enum class EventType : int {
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  MouseEntered = 8,
  MouseExited = 9,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  ScrollWheel = 22,
  TabletPoint = 23,
  TabletProximity = 24,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

enum class EventSubtype : int { Mouse = 0, TabletPoint = 1, TabletProximity = 2 };

// Modifier flags as the tools test them.
enum ModifierFlag : std::uint32_t {
  ShiftKeyMask = 0x20000,
  ControlKeyMask = 0x40000,
  AlternateKeyMask = 0x80000,  // Option
  CommandKeyMask = 0x100000,
  DeviceIndependentModifierFlagsMask = 0xffff0000,
};

// Characters of the keys that type none, as the key characters carry them.
enum FunctionKey : char32_t {
  UpArrowFunctionKey = 0xF700,
  DownArrowFunctionKey = 0xF701,
  LeftArrowFunctionKey = 0xF702,
  RightArrowFunctionKey = 0xF703,
  F1FunctionKey = 0xF704,
  HomeFunctionKey = 0xF729,
  EndFunctionKey = 0xF72B,
  PageUpFunctionKey = 0xF72C,
  PageDownFunctionKey = 0xF72D,
  DeleteCharacter = 127,
  TabCharacter = 9,
  BackTabCharacter = 25,
  CarriageReturnCharacter = 13,
  EnterCharacter = 3,
  EscapeCharacter = 27,
};

class Event {
public:
  EventType type = EventType::MouseMoved;
  EventSubtype subtype = EventSubtype::Mouse;
  Point location;  // window coordinates
  std::uint32_t modifierFlags = 0;
  int clickCount = 0;
  double pressure = 0;
  double deltaX = 0;
  double deltaY = 0;
  double deltaZ = 0;
  std::string characters;                   // UTF-8
  std::string charactersIgnoringModifiers;  // UTF-8; Shift still applies
  int keyCode = 0;                          // the toolkit's key number
  bool isARepeat = false;
  double timestamp = 0;  // seconds
  int buttonNumber = 0;  // 0 left, 1 right, 2 and up the others
  int trackingNumber = 0;  // entered and exited: the tracking rectangle's tag
  void* userData = nullptr;  // entered and exited: what the rectangle was added with
  Window* window = nullptr;

  Point locationInWindow() const { return location; }
  // Tools rewrite where an event happened (a transformed text editor maps
  // what is seen back to what lies beneath).
  void setLocation(Point p) { location = p; }

  bool isMouseDown() const;
  bool isMouseUp() const;
  bool isMouseDragged() const;
  bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
  // A mouse event made by a tablet pen, and the pen entering or leaving
  // the tablet's range (which is no pointer event).
  bool isTabletPointerEvent() const { return subtype == EventSubtype::TabletPoint; }
  bool isTabletProximityEvent() const { return subtype == EventSubtype::TabletProximity; }
  bool hasModifier(std::uint32_t flag) const { return (modifierFlags & flag) != 0; }
};

}  // namespace platform::gui
