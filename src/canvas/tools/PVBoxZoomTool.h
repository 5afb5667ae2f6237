#pragma once
// Zooms in on a dragged box, or steps the magnification at a click: in by
// 1.25 normally, out by 1.25 while Option is held (the engine reports it
// through optionKeyChanged()). Works on the raw view point of each event,
// never a snapped one, and every zoom is one step of the view history.

#include "canvas/engine/PVTool.h"

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

class PVBoxZoomTool : public PVTool {
public:
  enum State : int { kZoomIn = 0, kZoomOut = 1 };
  // Boxes narrower or lower than this (view units) zoom nothing.
  static constexpr double kMinimumBoxSide = 5;
  // The bounds of a click step in, as a share of the current bounds.
  static constexpr double kStepInScale = 0.8;
  static constexpr double kStepOutScale = 1.25;

  PVBoxZoomTool();

  // Always starts zooming in, whatever keys are held.
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // Zoom-out state for true; the state's cursor is shown.
  void setState(bool zoomOut);
  void optionKeyChanged(bool optionDown) override { setState(optionDown); }
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  int toolState() const { return toolState_; }

  // `box` grown about its centre to the proportions of `bounds`.
  static platform::Rect widenedToProportions(const platform::Rect& box, const platform::Rect& bounds);

private:
  void zoomTo(const platform::Rect& rect) const;

  platform::Point initialPoint_;
  platform::Rect dragBox_;
  platform::Color dragBoxColor_ = platform::Color::black();
  bool dragOccurred_ = false;
  int toolState_ = kZoomIn;
};
