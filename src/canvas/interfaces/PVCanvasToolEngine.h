#pragma once
// What the canvas asks of its document's tool engine. The engine sits in
// the responder chain right after the canvas, so mouse, key and wheel
// events the canvas leaves alone reach it; right mouse-downs and -ups the
// canvas hands it directly. It is also the driver of the tools that work
// on the canvas (setTool(), popTool() and alignmentGuides() come from
// there).

#include "canvas/interfaces/PVToolDriver.h"

#include "platform/gui/windows/Cursor.h"
#include "platform/gui/events/Responder.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>

class PVActiveToolEngine;
class PVGraphicView;

class PVCanvasToolEngine : public platform::gui::Responder, public PVToolDriver {
public:
  // The move-and-pick tool, which a canvas selects when it becomes active
  // with an engine that has no tool yet.
  static constexpr std::uint64_t kMoveAndPickTool = 10;

  // The canvas the engine now works in; none when it resigns.
  virtual void setOwningView(PVGraphicView* view) = 0;
  // The engine as the palettes and the application's keys drive it; none
  // for an engine that offers no such view of itself.
  virtual PVActiveToolEngine* activeToolEngine() { return nullptr; }
  virtual bool hasCurrentTool() const = 0;
  // The cursor of the current tool; nothing without one.
  virtual std::optional<platform::gui::Cursor> currentToolCursor() const = 0;

  virtual bool snapToPoint() const = 0;
  virtual void setSnapToPoint(bool on) = 0;
  virtual bool snapToPath() const = 0;
  virtual void setSnapToPath(bool on) = 0;
  virtual void setAlignmentGuides(bool on) = 0;

  // Forgets the snap points collected from the design.
  virtual void resetInterestingPoints() = 0;
  // Forgets the rectangles its alignment guides collected from the design.
  virtual void resetGuideRects() = 0;
  virtual void setLastRulerPoint(platform::Point point) = 0;
};
