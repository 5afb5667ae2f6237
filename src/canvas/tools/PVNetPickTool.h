#pragma once
// The lasso selection tool. A click selects like the move-and-pick tool's
// (an unselected graphic is selected, a selected one deselected, empty
// canvas deselects all); a drag never moves anything: it draws a
// free-form net, and at the release every eligible graphic whose
// representative point lies inside the net is selected, replacing the
// selection or, in add-select mode, joining it. The tool context's colour
// filter and locked-object permission apply; hidden and locked layers are
// never caught.

#include "canvas/tools/PVClickSelectingTool.h"

#include "platform/color/Color.h"
#include "platform/values/BezierPath.h"

#include <memory>
#include <optional>

class PVGraphic;

class PVNetPickTool : public PVClickSelectingTool {
public:
  enum State : int { kPickedAndSelected = 0, kPickedSelected = 1, kPickedNothing = 2, kDrawingNet = 3 };

  PVNetPickTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  int toolState() const { return toolState_; }

private:
  void selectPicked();
  void deselectAll() const;
  void drawNet() const;
  void selectInsideNet();
  std::vector<std::shared_ptr<PVGraphic>> graphicsInsideNet() const;

  std::optional<platform::BezierPath> currentPath_;
  platform::Point initialPoint_;
  platform::Point lastPoint_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  int toolState_ = kPickedNothing;
};
