#pragma once
// Tool 13: circular arcs in three steps. Press at the centre, drag out the
// radius to the arc's first end and release; then move the mouse (button
// up) around the centre to sweep the arc, and click to create it. The
// swept angle goes to the option panel as it changes.

#include "tools/creation/PVCreationTool.h"

#include "canvas/engine/PVHotPoint.h"

#include "platform/color/Color.h"
#include "platform/values/BezierPath.h"

#include <memory>
#include <optional>

class PVArcTool : public PVCreationTool {
public:
  enum State { WaitingForCenter = 0, DraggingRadius = 1, Sweeping = 2 };

  PVArcTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // An arc in progress is dropped without a graphic.
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  State toolState() const { return state_; }

  // The sweep the long way round: 360 − |e| with the sign opposite to e.
  static double complementarySweep(double e);

private:
  void sweepStep(const _ToolEngineEvent& event);
  void finishArc();
  // The arc from startAngle_ to endAngle_, clockwise for a negative sweep.
  platform::BezierPath arcPath(double sweep) const;
  // The guides from the centre to the given points, and the centre glyph.
  void drawGuides(std::initializer_list<platform::Point> ends);
  void reset();

  State state_ = WaitingForCenter;
  platform::Point center_;
  platform::Point firstPoint_;
  platform::Point secondPoint_;
  double radius_ = 0;
  double startAngle_ = 0;
  double endAngle_ = 0;
  double previousTotalAngle_ = 0;
  int addPi_ = 1;
  std::optional<platform::BezierPath> currentPath_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  std::unique_ptr<PVHotPoint> centerGlyph_;
  bool savedIsStroked_ = false;
};
