#pragma once
// What the palettes ask of a canvas's tool engine: the current tool, a
// switch to another, and whether the current tool belongs to the brush or
// the path-editing family. The tool engine implements it.

#include "canvas/interfaces/PVToolData.h"

#include <cstdint>

namespace platform::gui {
class Event;
}

// Posted by an engine (as a `const PVActiveToolEngine*`) after a tool change;
// user info "type": the old tool type (std::int64_t).
inline constexpr const char* kPVToolEngineToolDidChange = "PVToolEngineToolDidChange";
// Posted by an engine after its alignment guides were switched.
inline constexpr const char* kPVAlignmentGuidesOnOff = "PVAlignmentGuidesOnOff";
// Posted by an engine while the cursor readout is active; user info
// "cursorXPosition", "cursorYPosition", "mouseDownXPosition",
// "mouseDownYPosition", "mouseDragXDelta", "mouseDragYDelta" (doubles, points).
inline constexpr const char* kPVCursorUpdate = "PVCursorUpdate";
// Posted by the cursor readout (object: the readout) to start and stop the
// engines' cursor updates.
inline constexpr const char* kPVBeginCursorReadout = "PVBeginCursorReadout";
inline constexpr const char* kPVEndCursorReadout = "PVEndCursorReadout";

class PVActiveToolEngine {
public:
  // Tool types the palettes name.
  static constexpr std::int64_t kHandTool = 1;
  static constexpr std::int64_t kZoomTool = 3;

  virtual ~PVActiveToolEngine() = default;
  // The object the engine's notifications carry: the engine itself, which
  // need not be this view of it.
  virtual const void* notificationSender() const { return this; }
  virtual std::int64_t currentToolType() const = 0;
  // Ends the current tool and begins the one of `type`.
  virtual void setTool(std::int64_t type) = 0;
  virtual bool currentToolIsBrushTool() const = 0;
  virtual bool currentToolIsPathTool() const = 0;
  // From mouse-down to mouse-up: keys are left alone meanwhile.
  virtual bool toolLocked() const { return false; }
  // Ends a tool pushed over the current one and resumes that; nothing
  // without one.
  virtual void popTool() {}
  // Pushes a temporary tool over the current one (the single-point pick
  // tool for a panel that waits for a click); nothing by default.
  virtual void pushTool(std::uint64_t /*toolType*/, PVToolDataPtr /*data*/, PVToolSelector /*selector*/) {}
  // The one-letter tool shortcuts; false for a key that is none.
  virtual bool performNonCommandKeyEquivalent(platform::gui::Event& /*e*/) { return false; }

  // The tool that draws with brushes of a type: smooth 1 and 6 → 9,
  // object 2 → 24, multi-hair 3 → 25, shaded 4 → 26; 0 (no tool) for any
  // other type. PVTool::toolForBrushType answers from this one table.
  static constexpr std::int64_t toolForBrushType(std::int64_t brushType)
  {
    switch (brushType) {
    case 1:
    case 6:
      return 9;
    case 2:
      return 24;
    case 3:
      return 25;
    case 4:
      return 26;
    default:
      return 0;
    }
  }
};
