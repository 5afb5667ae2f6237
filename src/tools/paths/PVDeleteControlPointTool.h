#pragma once
// Tool 32: at the release, every selected, unlocked, editable path with a
// vertex under the pointer loses its first such vertex, the segments on
// either side merged into one. Each path is committed as its own undoable
// "Delete Control Point", so one click over two paths records two steps. A
// path that would keep no segment stays as it is (still one step). Press
// and drag do nothing.

#include "tools/paths/PVPathEditingTool.h"

#include "canvas/engine/PVHotPoint.h"

#include "geometry/PathHitTesting.h"

#include <memory>

class PVDeleteControlPointTool : public PVPathEditingTool {
public:
  PVDeleteControlPointTool();

  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void mouseUp(_ToolEngineEvent& event) override;

  // `path` without the vertex `vertex` describes, its neighbouring segments
  // merged: a line and a line give a line, curves keep their outer handles,
  // a first or last vertex takes its segment with it, and at the start of a
  // closed subpath the start moves to the next vertex. May leave no segment.
  static platform::BezierPath pathWithVertexDeleted(const platform::BezierPath& path, const BezierVertexInfo& vertex);

protected:
  // The control points of the whole selection, in the colour for temporary
  // graphics as the preferences give it now.
  void drawControlPointsInFocus(platform::GraphicsContext& context) override;

private:
  void drawDeleteGlyph(platform::Point at);

  std::unique_ptr<PVHotPoint> deletePointGlyph_;
};
