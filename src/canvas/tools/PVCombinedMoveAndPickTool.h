#pragma once
// The selection tool (also pushed while Command is held). A click selects
// the graphic under the pointer (replacing the selection, or joining it in
// add-select mode), deselects a selected one, or deselects all on empty
// canvas; a drag from nothing draws a marquee that selects the graphics
// wholly inside it; a drag from a selected graphic moves the selection,
// showing one cached screen image of it under the pointer with alignment
// guides and a readout of its centre, and commits one move through the
// command object at the release. A double click on text hands over to the
// text tool.

#include "canvas/tools/PVClickSelectingTool.h"
#include "canvas/interfaces/PVSelectionDragNotifications.h"

#include "graphics/display/PVAlignmentGuideRect.h"

#include "platform/color/Color.h"
#include "platform/images/Image.h"
#include "platform/values/Geometry.h"

#include <memory>
#include <optional>

class PVGraphic;

class PVCombinedMoveAndPickTool : public PVClickSelectingTool {
public:
  enum State : int { kPickedAndSelected = 0, kPickedSelected = 1, kPickedNothing = 2, kMoving = 3, kMarquee = 4 };
  // How near (screen pixels) an edge or centre must come to snap to a guide.
  static constexpr double kGuideTolerancePixels = 2.5;

  PVCombinedMoveAndPickTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  int toolState() const { return toolState_; }

private:
  bool handOverDoubleClickOnText(_ToolEngineEvent& event);
  void selectPicked();
  void drawMarquee(const _ToolEngineEvent& event);
  void startMove();
  void moveTo(const _ToolEngineEvent& event);
  void drawDragImageAt(platform::Point q) const;
  void drawGuides();
  void commitMove(const _ToolEngineEvent& event);
  void selectInMarquee();
  std::vector<std::shared_ptr<PVGraphic>> graphicsInMarquee() const;

  platform::Point initialPoint_;
  platform::Point lastPoint_;
  platform::Point marginOffset_;
  platform::Point imageOffset_;
  platform::Point centerCorrection_;
  double imageScale_ = 1;
  platform::Rect dragBox_;
  platform::Rect initialBbox_;
  platform::Color dragBoxColor_ = platform::Color::black();
  int toolState_ = kPickedNothing;
  std::optional<platform::Image> dragImage_;
  PVAlignmentGuideRect alignmentTestRect_;
  platform::Color alignmentGuideColor_ = platform::Color::black();
};
