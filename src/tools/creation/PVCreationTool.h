#pragma once
// What the tools that create graphics share: the cursor rule, the rubber
// band over the cached window image, the drag rectangle of the box-like
// tools, and the creation commit that hands a new graphic to the canvas as
// one undoable step and announces it.

#include "canvas/engine/PVTool.h"

#include "tools/creation/PVRubberBand.h"

#include "platform/values/Geometry.h"

#include <memory>
#include <string>

class PVGraphic;

class PVCreationTool : public PVTool {
public:
  // The engine refuses the gesture while the creation layer cannot be
  // written.
  bool isCreationTool() const override { return true; }
  // A gesture cut short (another tool chosen, the window closing) leaves
  // no band on the screen and creates nothing.
  void endTool() override;
  void mouseMoved(_ToolEngineEvent& event) override { setCursorForEvent(event); }

  // Point-snapped: the snap-to-point cursor; path-snapped: the magnet;
  // else the tool's own.
  void setCursorForEvent(const _ToolEngineEvent& event);

  // The rectangle spanned by `initial` and `p`: made square (the larger
  // distance wins) when `constrainAspect`, centred on `initial` when
  // `fromCenter`.
  static platform::Rect dragRectangle(platform::Point initial, platform::Point p, bool constrainAspect,
                                      bool fromCenter);

protected:
  // Adds `graphic` on top of the creation layer, records the undo step
  // `actionName` (localized) whose undo deletes it and whose redo puts it
  // back, both redrawing its total bounds, and posts it as a new graphic
  // of the design. With `removeRubberBand` the band is taken off the screen
  // before the post, so that the canvas draws over a clean image.
  // Without an undoer (a replay) no step is recorded, and without a
  // change-notification object nothing is posted.
  void commitNewGraphic(const std::shared_ptr<PVGraphic>& graphic, const std::string& actionName,
                        bool removeRubberBand = true);

  PVRubberBand rubberBand_;
};
