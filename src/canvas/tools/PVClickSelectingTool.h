#pragma once
// What the two selection tools share: a picker made for the canvas the tool
// begins in, the graphic under a point, whether the user may select it, the
// lock cursor over locked graphics, and taking a clicked graphic out of the
// selection as one undoable "Selection Change".

#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/engine/PVTool.h"

#include "platform/values/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

class PVGraphic;

class PVClickSelectingTool : public PVTool {
public:
  // A drag that stays closer than this (window units, on both axes) to
  // the mouse-down is still a click.
  static constexpr double kDragThreshold = 5;

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void mouseMoved(_ToolEngineEvent& event) override;

protected:
  // Forgets the picker and the clicked graphic (at the end of the tool).
  void forgetPicking();
  // The graphic under `point` (nothing without a picker), its pick kept in pick_.
  std::shared_ptr<PVGraphic> pickAt(platform::Point point);
  // Unlocked, or locked while the tool context allows picking locked graphics.
  bool canSelect(const PVGraphic& graphic) const;
  // Takes the clicked graphic out of the selection, as one undo step.
  void deselectPicked();
  // Whether `event` lies within the drag threshold of the mouse-down.
  bool stillAClick(const _ToolEngineEvent& event) const;
  // The graphics `caught` takes among those a sweep may select: on visible,
  // unlocked layers, guidelines only while shown, past the colour filter,
  // and selectable; in stacking order.
  std::vector<std::shared_ptr<PVGraphic>> selectableGraphics(
      const std::function<bool(const PVGraphic&)>& caught) const;

  std::unique_ptr<PVGraphicPicker> graphicPicker_;
  PVGraphicPickerPick pick_;
  std::shared_ptr<PVGraphic> pointPickedObject_;
  // Where the mouse went down, in window units.
  platform::Point initialWindowPoint_;
};
