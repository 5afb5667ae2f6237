#pragma once
// Tool 18: copies of the selection at equal steps along a straight line.
// Drag the first copy to its place and release; press again and drag to
// where the last copy goes; the second release makes the copies, moved
// only, never turned.

#include "canvas/engine/PVTool.h"

#include "tools/copies/PVMultiCopyHelper.h"

#include <cstdint>

class PVLineDistributeTool : public PVTool {
public:
  enum State { Idle = 0, PlacingFirstCopy = 1, DraggingLine = 2 };

  PVLineDistributeTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // A line left between its gestures is dropped: no preview, no readout,
  // nothing made.
  void endTool() override;
  bool isCreationTool() const override { return true; }

  void setCursorForEvent(const _ToolEngineEvent& event) { copies_.setSnappingCursor(event); }
  State toolState() const { return toolState_; }

private:
  // Copy `i` of the line from the first copy to `last`.
  platform::Point copyPoint(std::int64_t i, platform::Point last) const;
  void drawLine(platform::Point last) const;

  platform::Point firstPoint_;
  std::int64_t numToDistribute_ = 0;
  State toolState_ = Idle;
  PVMultiCopyHelper copies_{*this};
};
