#pragma once
// Tool 33: reshapes the join at a vertex of a selected path without moving
// the vertex. A click on a vertex pulls the handles meeting there onto it
// (a corner); a drag from a vertex turns its segments into curves whose
// outgoing handle follows the pointer and whose incoming one mirrors it
// (a smooth, symmetric join; at an end of an open path the one handle
// follows); a drag from a handle moves that handle alone. The release
// commits "Edit Corner" when the path changed.

#include "tools/paths/PVPathEditingTool.h"

#include "geometry/PathHitTesting.h"

class PVCornerTool : public PVPathEditingTool {
public:
  PVCornerTool();

  // A vertex or handle held when the tool ends is let go unchanged.
  void endTool() override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  static constexpr std::int32_t kVertexHeld = 1;
  static constexpr std::int32_t kHandleHeld = 2;

private:
  void pressVertex(const BezierVertexInfo& vertex);
  void pressHandle(const BezierInteriorCPInfo& handle);
  void dragVertex(platform::Point d);
  void showToolCursor(const platform::gui::Cursor& cursor);

  BezierVertexInfo vertexInfo_;
  BezierInteriorCPInfo cpInfo_;
};
