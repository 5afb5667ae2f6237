#pragma once
// Tool 12, the freehand pencil. A drag records a polyline of the pointer's
// positions and draws it segment by segment on the canvas's overlay; the
// release turns it, smoothed into curves when the context asks, into one
// path graphic. For closed paths a marker rings the start point, and coming
// back into it stops the recording; the path is then closed with its ends
// joined smoothly.

#include "tools/creation/PVCreationTool.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

#include <optional>

class PVFreehandTool : public PVCreationTool {
public:
  PVFreehandTool();

  // An open freehand path is always stroked, so stroking is switched on
  // for an open context.
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // A stroke cut short leaves nothing on the overlay and creates nothing.
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  // The pointer leaves the start area beyond this many window points on
  // either axis, and comes back into it within the other on both axes.
  static constexpr double kLeaveStartDistance = 1.1 * 10;
  static constexpr double kBackAtStartDistance = 0.9 * 10;

private:
  void takeStrokeSettings(const _ToolEngineEvent& event);
  void drawCloseMarker();
  void drawSegment(platform::Point a, double d);
  void fillJoinPatch(platform::GraphicsContext& context, platform::Point v);
  void fillCircleAt(platform::GraphicsContext& context, platform::Point p);
  void strokeLine(platform::GraphicsContext& context, platform::Point from, platform::Point to, double width);
  std::shared_ptr<PVGraphic> makeGraphic(platform::Point endPoint);
  void clearOverlay();
  // Puts back the defaults of new paths that the stroke changed.
  void endStroke();

  double maxLineWidth_ = 1;
  double closeTol_ = 10;
  platform::Point lastPoint_;
  platform::Point lastLeftSidePoint_;
  platform::Point lastRightSidePoint_;
  platform::Point initialWindowPoint_;
  std::optional<platform::BezierPath> currentPath_;
  std::optional<platform::Color> fillColor_;
  std::optional<platform::Color> strokeColor_;
  std::optional<platform::Color> strokeColorWithAlpha_;
  platform::Color closeMarkerColor_ = platform::Color::black();
  std::uint64_t lineCapStyle_ = 0;
  bool isFilled_ = false;
  bool isStroked_ = false;
  bool isClosed_ = false;
  bool cutOffDrawing_ = false;
  bool startedDrawing_ = false;
  bool firstUsableDrag_ = true;
  std::optional<platform::Shadow> shadow_;
  // The defaults of new paths before the stroke, put back at its end.
  std::optional<std::pair<double, platform::LineCap>> savedDefaults_;
};
