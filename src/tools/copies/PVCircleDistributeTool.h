#pragma once
// Tool 19: copies of the selection around a full circle. Press at the
// centre and drag out the radius; the release makes the copies, the first
// straight above the centre and the others at equal steps clockwise (or
// counter-clockwise), each turned to keep its attitude towards the centre
// when "rotate objects" is on.

#include "canvas/engine/PVHotPoint.h"
#include "canvas/engine/PVTool.h"

#include "tools/copies/PVMultiCopyHelper.h"

#include <cstdint>
#include <memory>

class PVCircleDistributeTool : public PVTool {
public:
  enum State { Idle = 0, DraggingRadius = 1 };

  PVCircleDistributeTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // A gesture cut short (the window closing) leaves no preview and makes
  // nothing.
  void endTool() override;
  bool isCreationTool() const override { return true; }

  void setCursorForEvent(const _ToolEngineEvent& event) { copies_.setSnappingCursor(event); }
  State toolState() const { return toolState_; }

  // The angle of copy `i` of `n`: copy 0 straight above the centre, then
  // steps of 2π ÷ n, negative (clockwise) for an `angleSign` of −1.
  static double copyAngle(std::int64_t i, std::int64_t n, double angleSign);

private:
  void drawCircle(double radius) const;

  platform::Point centerPoint_;
  double angleSign_ = -1;
  std::int64_t numToDistribute_ = 0;
  bool rotateObjects_ = false;
  State toolState_ = Idle;
  std::unique_ptr<PVHotPoint> centerGlyph_;
  PVMultiCopyHelper copies_{*this};
};
