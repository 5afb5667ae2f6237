#pragma once
// Tool 20: copies of the selection on an arc. Press at the fan's centre,
// drag out to where the first copy goes and release; press again and drag
// to sweep the fan's angle; the second release makes the copies, the first
// where the first drag ended, the last at the swept angle and the others
// at equal steps between. The fan angle goes to the option panel as it
// changes.

#include "canvas/engine/PVHotPoint.h"
#include "canvas/engine/PVTool.h"

#include "tools/copies/PVMultiCopyHelper.h"

#include <cstdint>
#include <memory>

class PVFanDistributeTool : public PVTool {
public:
  enum State { Idle = 0, PlacingFirstCopy = 1, Sweeping = 2 };

  PVFanDistributeTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override { setCursorForEvent(event); }
  void mouseUp(_ToolEngineEvent& event) override;
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // A fan left between its gestures is dropped: no preview, no readout,
  // nothing made.
  void endTool() override;
  void suspendTool() override { copies_.hideReadout(); }
  bool isCreationTool() const override { return true; }

  void setCursorForEvent(const _ToolEngineEvent& event) { copies_.setSnappingCursor(event); }
  State toolState() const { return toolState_; }

  // The fan angle for the raw angle `a` while `addPi` is −1: carried past
  // ±180° instead of jumping to the other side.
  static double unwrappedAngle(double a);

private:
  // The angle at the centre from straight up to `p`; 0 for a radius of
  // (nearly) nothing.
  double angleFromStraightUp(platform::Point p) const;
  // The angle at the centre from the first copy to `p`.
  double rawSweepAngle(platform::Point p) const;
  void placeFirstCopy(const _ToolEngineEvent& event);
  void sweep(const _ToolEngineEvent& event);
  void beginSweep(const _ToolEngineEvent& event);
  void commitFan(const _ToolEngineEvent& event);
  void drawFan(double step) const;
  void postAngle(double radians) const;

  double initialAngle_ = 0;
  double previousFanAngle_ = 0;
  double radius_ = 0;
  platform::Point centerPoint_;
  platform::Point fanBeginPoint_;
  std::int64_t addPi_ = 1;
  std::int64_t numToDistribute_ = 0;
  bool rotateObjects_ = false;
  State toolState_ = Idle;
  std::unique_ptr<PVHotPoint> centerGlyph_;
  PVMultiCopyHelper copies_{*this};
};
