#pragma once
// The base of the add, delete, corner and edit control-point tools. Each
// works on the editable paths of the selection, shows their control points
// on the overlay while it is current, previews its gesture there and, at
// the release, commits the reshaped path as one undoable step.
//
// A brush stroke is edited through its centre line; its commit replaces
// the stroke by one brushed anew along the edited line, at the same place
// in its owner and in the selection.
//
// During a gesture the edited graphic's selected flag is off, so that the
// canvas does not draw its selection over the preview; the release (or the
// end of the tool) turns it on again.

#include "canvas/engine/PVTool.h"

#include "tools/paths/PVControlPointOverlay.h"

#include "platform/color/Color.h"
#include "platform/values/BezierPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PVDamageArea;
class PVGraphic;

class PVPathEditingTool : public PVTool {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  bool isPathTool() const override { return true; }
  // Begins observing the changes that move control points, and shows them.
  void beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo, PVToolDataPtr data,
                                PVToolSelector selector) override;
  // Drops a gesture under way (the graphic keeps its path) and clears the
  // overlay.
  void endTool() override;
  void resumeTool() override;

  // Puts `path` into `graphic` as one undoable step named `actionName`
  // (localized here), redrawing the graphic's old and new bounds and those
  // of the selected groups; a brush stroke is replaced (see above). When the
  // stroke's brush paints nothing, nothing changes and nothing is recorded.
  void updateGraphic(const GraphicPtr& graphic, const platform::BezierPath& path, const std::string& actionName);

  // Draws the tool's control points over what the overlay shows.
  void drawControlPoints();
  // Clears the overlay and draws the control points; nothing while a
  // commit runs, whose own notifications would otherwise redraw it.
  void redrawControlPoints();

  std::int32_t toolState() const { return toolState_; }

protected:
  // The tool's control points, into the overlay focus: by default the
  // working path's, then those of the rest of the selection.
  virtual void drawControlPointsInFocus(platform::GraphicsContext& context);
  // Clears the overlay and shows the active graphic with the working path
  // in place of its own (slow-drawing graphics are skipped), the working
  // path stroked when the graphic has no stroke of its own (as a hairline
  // when asked, else at the path's width), and the control points.
  void drawGesturePreview(bool hairline);
  void setCursorWithLockCheck(const platform::gui::Cursor& cursor);

  // The active graphic's selected flag off for the gesture, and back on.
  void hideActiveSelection();
  void restoreActiveSelection();
  // Forgets the gesture: the working path, the active graphic (its
  // selected flag back) and the state.
  void endGesture();

  PVControlPointOverlay overlay_;
  platform::Color tmpGraphicsColor_ = platform::Color::black();
  std::int32_t toolState_ = 0;
  GraphicPtr activeGraphic_;
  std::optional<platform::BezierPath> newPath_;
  bool pathChanged_ = false;
  bool dragOccurred_ = false;
  bool inMouseUp_ = false;

private:
  void recordPathChange(const GraphicPtr& graphic, const platform::BezierPath& path, PVDamageArea& area);

  bool selectionHidden_ = false;
};
