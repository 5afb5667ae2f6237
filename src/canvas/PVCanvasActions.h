#pragma once
// The command object of a canvas, as the canvas, its tool engine and its
// tools see it: it acts on the selection with the drawing attributes of the
// active view. The commands arrive in a later layer, which makes it for each
// canvas (PVCanvasCommandMaker).

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>

class PVSelectionList;
class PVToolContext;

class PVCanvasActions {
public:
  virtual ~PVCanvasActions() = default;
  virtual void setSelectionList(PVSelectionList* list) = 0;
  // None while the canvas is not the active view.
  virtual void setToolContext(PVToolContext* context) = 0;

  // --- What tools and the tool engine call ------------------------------------------
  // A command object that does not offer one of these does nothing there.
  // One undo step that empties the selection; nothing when it is empty.
  virtual void deselectAll() {}
  // Moves the unlocked selection by -vector (callers pass the vector from
  // the new position back to the old one), as one undo step.
  virtual void moveSelectedObjects(platform::Point /*vector*/) {}
  // Applies `immediate` now, records `forward` for redo and `backward` for
  // undo, as one undo step named `actionName`; `additionalDamageRect`
  // (unless the zero rectangle) is redrawn too. A tool that has already
  // shown part of the change passes only what is left as `immediate`.
  virtual void xformSelectedObjects(const platform::AffineTransform& /*immediate*/,
                                    const platform::AffineTransform& /*forward*/,
                                    const platform::AffineTransform& /*backward*/, const std::string& /*actionName*/,
                                    int /*xformType*/, const platform::Rect& /*additionalDamageRect*/)
  {
  }
  // The same with `forward` applied now and no extra damage.
  virtual void xformSelectedObjects(const platform::AffineTransform& /*forward*/,
                                    const platform::AffineTransform& /*backward*/, const std::string& /*actionName*/,
                                    int /*xformType*/)
  {
  }
  // An arrow key (its character, 0xF700 up to 0xF703 right) pressed over
  // the canvas: the selection is nudged by one screen pixel that way.
  virtual void handleArrowKeys(char32_t key) { (void)key; }
};
