#pragma once
// What the canvas asks of its document's tool engine. The engine sits in
// the responder chain right after the canvas, so mouse, key and wheel
// events the canvas leaves alone reach it; right mouse-downs and -ups the
// canvas hands it directly. The engine itself arrives with the tools.

#include "platform/gui/Cursor.h"
#include "platform/gui/Responder.h"
#include "platform/plist/PlistValue.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>

class PVAlignmentGuidesEngine;
class PVGraphicView;
struct PVGraphicPickerPick;

// What a pushed tool that picks one graphic calls when the user clicked:
// the data it was pushed with and what the pick found.
using PVToolPickCallback = std::function<void(const platform::PlistDictionary& data, const PVGraphicPickerPick& pick)>;

class PVCanvasToolEngine : public platform::gui::Responder {
public:
  // The move-and-pick tool, which a canvas selects when it becomes active
  // with an engine that has no tool yet.
  static constexpr std::uint64_t kMoveAndPickTool = 10;

  // The canvas the engine now works in; none when it resigns.
  virtual void setOwningView(PVGraphicView* view) = 0;
  virtual bool hasCurrentTool() const = 0;
  virtual void setTool(std::uint64_t toolType) = 0;
  // The cursor of the current tool; nothing without one.
  virtual std::optional<platform::gui::Cursor> currentToolCursor() const = 0;
  // Ends a tool pushed over the current one (nothing without one).
  virtual void popTool() = 0;

  virtual bool snapToPoint() const = 0;
  virtual void setSnapToPoint(bool on) = 0;
  virtual bool snapToPath() const = 0;
  virtual void setSnapToPath(bool on) = 0;
  virtual bool alignmentGuides() const = 0;
  virtual void setAlignmentGuides(bool on) = 0;

  // Forgets the snap points collected from the design.
  virtual void resetInterestingPoints() = 0;
  // Forgets the rectangles its alignment guides collected from the design.
  virtual void resetGuideRects() = 0;
  virtual void setLastRulerPoint(platform::Point point) = 0;

  // --- What the commands ask; an engine without them answers nothing -----------------
  // Whether the current tool is editing text in place.
  virtual bool currentToolIsEditingText() const { return false; }
  // Suspends the current tool under one of type `toolType` (the
  // single-point pick tool), which calls `callback` with `data` and its
  // pick. Nothing while a tool is locked or already pushed; false then.
  virtual bool pushTool(std::uint64_t /*toolType*/, const platform::PlistDictionary& /*data*/,
                        PVToolPickCallback /*callback*/)
  {
    return false;
  }
  // The guides drawn while the selection moves.
  virtual PVAlignmentGuidesEngine* alignmentGuidesEngine() { return nullptr; }
};
