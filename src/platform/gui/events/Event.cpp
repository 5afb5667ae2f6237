/*
 * Sorts events into button presses, releases and drags by type alone, for left, right and other
 * buttons alike; plain movement, entering and leaving match none.
 */
#include "platform/gui/events/Event.h"

namespace platform::gui {

bool Event::isMouseDown() const
{
  return type == EventType::LeftMouseDown || type == EventType::RightMouseDown ||
         type == EventType::OtherMouseDown;
}

bool Event::isMouseUp() const
{
  return type == EventType::LeftMouseUp || type == EventType::RightMouseUp || type == EventType::OtherMouseUp;
}

bool Event::isMouseDragged() const
{
  return type == EventType::LeftMouseDragged || type == EventType::RightMouseDragged ||
         type == EventType::OtherMouseDragged;
}

}  // namespace platform::gui
