#pragma once
// Tool 28: cuts a selected path at the point nearest the pointer, snapping
// to a segment end within reach. Hovering (and dragging) marks the cut
// point; the release cuts, as one undoable "Cut Path":
// - a closed path becomes one open path running from the cut round to it;
//   a filled one loses its fill and, when it had no stroke, is stroked in
//   its fill colour (black for a gradient) at the current line width;
// - an open path gives way to its two pieces, the first above the second,
//   both selected when it was; a brush stroke is brushed anew along each
//   piece with its pressure curve split at the cut.
// The cut point is then marked for a moment (the main thread pauses) before
// the control points come back. A cut that would change nothing (at the
// very end of an open path, or of a stroke that cannot be brushed again)
// records nothing and announces no change.

#include "canvas/engine/PVHotPoint.h"
#include "canvas/engine/PVTool.h"

#include "tools/paths/PVControlPointOverlay.h"

#include "platform/color/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PVCutPathTool : public PVTool {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;
  // Blocks for the given seconds.
  using PauseFunction = std::function<void(double seconds)>;

  static constexpr double kCutPauseSeconds = 0.5;

  PVCutPathTool();

  bool isPathTool() const override { return true; }
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  void endTool() override;
  void resumeTool() override;
  void mouseMoved(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

  void drawControlPoints();
  void redrawControlPoints();

  // Where a release would cut; none when no path is under the pointer.
  const std::optional<PVControlPointOverlay::PathHit>& cut() const { return cut_; }

  // Replaces the pause after a cut (tests record it); an empty function
  // puts the real pause back.
  static void setPauseFunction(PauseFunction pause);

private:
  void hover(platform::Point point);
  void drawControlPointsInFocus(platform::GraphicsContext& context);
  void drawDidCutGlyph(platform::Point at);
  void cutClosedPath(const PVControlPointOverlay::PathHit& hit);
  void cutOpenPath(const PVControlPointOverlay::PathHit& hit);
  // The two pieces of an open path: copies of the graphic, or for a brush
  // stroke new strokes; none when a piece would have no segment.
  std::optional<std::vector<GraphicPtr>> piecesOf(const PVControlPointOverlay::PathHit& hit);
  std::optional<std::vector<GraphicPtr>> brushedPiecesOf(const PVControlPointOverlay::PathHit& hit,
                                                         const platform::BezierPath& first,
                                                         const platform::BezierPath& second);

  PVControlPointOverlay overlay_;
  std::optional<PVControlPointOverlay::PathHit> cut_;
  std::unique_ptr<PVHotPoint> cutPointGlyph_;
  std::unique_ptr<PVHotPoint> didCutPointGlyph_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
};
