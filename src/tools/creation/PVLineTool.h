#pragma once
// Tool 5: straight lines. The engine's Shift constraint applies; the band
// follows the constrained pointer and the created line ends on the snapped
// point. Stroking is switched on while the tool is current, since a line
// is nothing but its stroke, and put back when it ends.

#include "tools/creation/PVCreationTool.h"

class PVLineTool : public PVCreationTool {
public:
  PVLineTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

private:
  platform::Point initialPoint_;
  bool savedIsStroked_ = false;
};
