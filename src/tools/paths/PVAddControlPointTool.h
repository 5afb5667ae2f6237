#pragma once
// Tool 30: inserts a vertex into a selected path at the point nearest the
// pointer. Hovering marks where the vertex would go on the path the picker
// finds under the pointer; a click inserts it without changing the shape;
// a drag pulls the new vertex and its handles to the pointer, turning the
// segments on either side into curves with a new vertex halfway along each.
// The release commits "Add Control Point".

#include "tools/paths/PVPathEditingTool.h"

#include "canvas/engine/PVHotPoint.h"

#include "geometry/PathHitTesting.h"

#include <memory>
#include <optional>

class PVAddControlPointTool : public PVPathEditingTool {
public:
  PVAddControlPointTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  // Where hovering would add a vertex; none when no path is under the pointer.
  const std::optional<PVControlPointOverlay::PathHit>& hover() const { return hover_; }

protected:
  // The control points of the whole selection.
  void drawControlPointsInFocus(platform::GraphicsContext& context) override;

private:
  // The first drag: the halves of a straight or closing segment become
  // curves, and a vertex goes halfway along each half.
  void prepareDraggedVertex();

  std::optional<PVControlPointOverlay::PathHit> hover_;
  BezierVertexInfo vertexInfo_;
  std::unique_ptr<PVHotPoint> addPointGlyph_;
};
