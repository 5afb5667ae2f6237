#pragma once
// Tool 23: copies of the selection stamped along the path the pointer
// traces. While dragging, a copy is placed each time the pointer has
// travelled the motif spacing, turned to follow the direction of travel
// when "align to path" is on; the release makes every stamped copy at
// once.

#include "canvas/engine/PVTool.h"

#include "tools/copies/PVMultiCopyHelper.h"

#include <vector>

class PVPathDistributeTool : public PVTool {
public:
  PVPathDistributeTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // A drag cut short (the window closing) leaves no trail and makes
  // nothing.
  void endTool() override;
  bool isCreationTool() const override { return true; }

  // The centres of the copies stamped so far, in order.
  const std::vector<platform::Point>& stampedPoints() const { return points_; }

private:
  void stampCopy(platform::Point a);
  void reset();

  double motifSpacing_ = 0;
  double cumulativeDistance_ = 0;
  platform::Point pointMinusOne_;
  platform::Point pointMinusTwo_;
  bool alignObjects_ = false;
  bool atLeastOneDragEvent_ = false;
  // Between a press the tool took and its release.
  bool stamping_ = false;
  std::vector<platform::Point> points_;
  std::vector<double> angles_;
  PVMultiCopyHelper copies_{*this};
};
