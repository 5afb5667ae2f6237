#pragma once
// What a tool asks of the engine that drives it: the tool engine of a
// document, or the playback engine that drives one brush tool outside any
// document. Every operation has a harmless default, so that an engine
// answers only what its tools use (the playback engine ignores snap points
// and the coalescing switch, as brush tools call them on either engine).

#include "canvas/interfaces/PVToolData.h"

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>

class PVAlignmentGuidesEngine;
class PVGraphic;
class PVTool;

class PVToolDriver {
public:
  virtual ~PVToolDriver();

  // --- Tools ----------------------------------------------------------------------
  virtual PVTool* currentTool() const { return nullptr; }
  virtual void setTool(std::uint64_t toolType) { (void)toolType; }
  virtual void pushTool(std::uint64_t toolType, PVToolDataPtr data = nullptr, PVToolSelector selector = {})
  {
    (void)toolType;
    (void)data;
    (void)selector;
  }
  // Ends a tool pushed over the current one (nothing without one).
  virtual void popTool() {}
  // Allows tool switching again after a gesture whose mouse-up the
  // platform consumed.
  virtual void unlockTool() {}

  // --- Snapping ---------------------------------------------------------------------
  virtual void setCoalescingMouseEvents(bool on) { (void)on; }
  // A point that point snapping can snap to.
  virtual void addInterestingPoint(platform::Point point) { (void)point; }
  // Where the Shift constraint of this gesture is measured from.
  virtual void resetDragConstrainStartPoint(platform::Point point) { (void)point; }
  virtual bool anySnappingOn() const { return false; }

  // --- Feedback -----------------------------------------------------------------------
  // Shows what was picked: the graphic drawn twice in turn over the canvas.
  virtual void flashGraphic(PVGraphic* graphic) { (void)graphic; }
  virtual bool alignmentGuides() const { return false; }
  virtual PVAlignmentGuidesEngine* alignmentGuidesEngine() const { return nullptr; }
  virtual void showReadoutSprite() {}
  virtual void hideReadoutSprite() {}
  virtual void readoutSpriteSetText(const std::string& text) { (void)text; }
  // A point of the owning view.
  virtual void readoutSpriteSetLocation(platform::Point point) { (void)point; }
  virtual void readoutSpriteSetBackgroundColor(const platform::Color& color) { (void)color; }
};
