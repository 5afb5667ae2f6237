#pragma once
// The record a tool engine fills for every mouse and key event before it
// calls the tool, and the record of one event a playback engine keeps.
// Tools read the record only during the call: the next event overwrites it.

#include "platform/gui/events/Event.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>

class PVInterestingPoint;

struct _ToolEngineEvent {
  // The event's location in window coordinates.
  platform::Point windowPoint;
  // 0 to 1 as the window system reports it; 0 for every mouse-moved event.
  double pressure = 0;
  // The pointer in the owning view's coordinates, not snapped.
  platform::Point point;
  // `point` after the Shift constraint; `point` itself when none applied.
  platform::Point dragConstrainedPoint;
  platform::Point gridSnappedPoint;
  platform::Point pathSnappedPoint;
  platform::Point pointSnappedPoint;
  // After every snapping step.
  platform::Point snappedPoint;
  bool isDragConstrained = false;
  bool isGridSnapped = false;
  bool isPathSnapped = false;
  bool isPointSnapped = false;
  bool hasInterestingPoint = false;
  bool hasPathSnapPoint = false;
  // The snap target hit; meaningful only while isPointSnapped is set.
  const PVInterestingPoint* interestingPoint = nullptr;
  // A copy of the event the record was made from; none for replayed events.
  std::optional<platform::gui::Event> systemEvent;
  // The key of a key-up handed to the text tool.
  char16_t character = 0;

  // Whether the record was made from an event of this type.
  bool cameFrom(platform::gui::EventType type) const { return systemEvent && systemEvent->type == type; }
};

// One recorded or synthetic pointer event of a playback engine.
struct _playbackEvent {
  enum Type : std::uint64_t { MouseDown = 0, MouseDragged = 1, MouseUp = 2 };

  // In the owner's coordinates.
  platform::Point point;
  double pressure = 0;
  // One of Type; any other value is skipped on replay.
  std::uint64_t eventType = MouseDown;
};
