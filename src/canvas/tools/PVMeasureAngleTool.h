#pragma once
// Measures the angle between two arms drawn in two gestures: the first
// drag runs from the end of the first arm to the vertex, the second from
// the vertex to the end of the second arm. The construction goes on the
// overlay, the size of the angle into the readout, and the signed angle in
// radians to the option panel through PVMeasuredAngleeChanged (the name
// the other angle-measuring tools share). Drags that stay within a few
// window points of the last fixed point are ignored, so that a shaky click
// does not draw an arm.

#include "canvas/engine/PVTool.h"
#include "canvas/tools/PVMeasuredAngle.h"

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

class PVMeasureAngleTool : public PVTool {
public:
  enum State : int { kIdle = 0, kFirstArm = 1, kSecondArm = 2 };
  // Drags closer than this (window points, on both axes) to the last fixed
  // point are ignored.
  static constexpr double kDragFilter = 5;

  PVMeasureAngleTool();

  // Starts idle and posts an angle of 0.
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;
  // Both hide the readout and clear the overlay; the state is kept.
  void endTool() override;
  void suspendTool() override;

  // Draws the first arm (2 points) or both (3 points, the third ending
  // the second arm) and posts the angle; other counts only reset it.
  void drawMarkersAndReportAngleForPoints(int count, platform::Point thirdPoint);
  // The snap cursor while a snap point is found, else the tool's own.
  void setToolCursor(const _ToolEngineEvent& event);

  double angle() const { return angle_; }
  int toolState() const { return toolState_; }

private:
  void postAngle() const;
  void showAngleReadoutAt(platform::Point point) const;
  platform::Point inWindow(platform::Point viewPoint) const;
  void hideFeedback();

  platform::Point initialPoint_;
  platform::Point secondPoint_;
  platform::Point previousWindowPoint_;
  double angle_ = 0;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  int toolState_ = kIdle;
};
