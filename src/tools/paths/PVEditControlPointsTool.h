#pragma once
// Tool 29: reshapes selected paths by direct manipulation.
// - A vertex follows the pointer with its handles and lands on the snapped
//   point at the release (the cursor shows whether a snap applies).
// - A handle follows the pointer; with the path tools' option "keep join
//   angle" the opposite handle of its vertex turns by the same angle.
// - A straight or closing segment moves parallel to itself.
// - A curve is bent: its handles stretch along their own directions so that
//   the grabbed point of the curve follows the pointer while the tangents
//   at both ends keep their directions.
// Hovering shows what a press would grab. The release commits "Edit Control
// Point" when the path changed; a click changes nothing.

#include "tools/paths/PVPathEditingTool.h"

#include "geometry/PathHitTesting.h"

#include <array>

class PVEditControlPointsTool : public PVPathEditingTool {
public:
  static constexpr std::int32_t kVertexHeld = 1;
  static constexpr std::int32_t kHandleHeld = 2;
  static constexpr std::int32_t kStraightSegmentHeld = 3;
  static constexpr std::int32_t kCurveHeld = 4;

  PVEditControlPointsTool();

  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  // Moves the held vertex to `p` in the working path, its handles with it;
  // a start point on which the last vertex of a closed subpath lies moves
  // together with that vertex.
  void moveEndPointTo(platform::Point p);

  // The handles of the curve p0, c0, c1, p3 bent so that its point at `t`
  // moves by `d`: each handle lengthens or shortens along its own direction.
  // When the handles are (nearly) parallel the move is shared out by where
  // t lies; a handle on its end point never moves. Always finite for
  // finite input.
  static std::array<platform::Point, 2> bentHandles(platform::Point p0, platform::Point c0, platform::Point c1,
                                                    platform::Point p3, double t, platform::Point d);

private:
  bool pressVertex(const GraphicPtr& graphic, const platform::BezierPath& path, const _ToolEngineEvent& event);
  bool pressHandle(const GraphicPtr& graphic, const platform::BezierPath& path, const _ToolEngineEvent& event);
  bool pressSegment(const GraphicPtr& graphic, const platform::BezierPath& path, const _ToolEngineEvent& event);
  void takeGraphic(const GraphicPtr& graphic, const platform::BezierPath& path, std::int32_t state);
  void dragHandle(platform::Point d);
  void dragStraightSegment(platform::Point d);
  void bendCurve(platform::Point d);

  bool keepJoinAngleOnEdit_ = false;
  platform::Point initialPoint_;
  platform::Point endPointHandleOffset_;
  BezierVertexInfo vertexInfo_;
  BezierInteriorCPInfo cpInfo_;
  int editCurveSegment_ = 0;
  platform::Point initialPointOnCurve_;
  double tValue_ = 0;
  platform::PathElement precedingElementType_ = platform::PathElement::MoveTo;
  platform::PathElement editCurveElementType_ = platform::PathElement::MoveTo;
  platform::Point editCurveFirstEndPoint_;
  std::array<platform::Point, 3> editCurvePoints_{};
};
