#pragma once
// What the four multi-copy tools (circle, fan, line, path) share, written
// once: the image of the selection taken at the press, the preview of one
// copy drawn from it on the overlay, the transform that puts a copy in
// place, and the commit that makes the copies from the selected graphics
// as one new group and one undoable step. Each tool owns one helper, made
// with the tool itself, whose owner information the helper reads at each
// use.
//
// The selection is never changed: the copies go into a new group on top of
// the creation layer, and the selected graphics stay where they are.

#include "canvas/engine/PVTool.h"
#include "canvas/view/OverlayDrawing.h"

#include "platform/images/Image.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PVDesign;
class PVGroupGraphic;

class PVMultiCopyHelper {
public:
  // The transform type codes of the copies: turned (any transform) or moved.
  static constexpr int kTurnedCopies = 5;
  static constexpr int kMovedCopies = 0;

  explicit PVMultiCopyHelper(PVTool& tool) : tool_(tool) {}

  // --- The selection snapshot --------------------------------------------------
  bool selectionIsEmpty() const;
  // Takes the image of the selection (locked graphics included) and its
  // centre and offsets. False, keeping nothing, when there is no selection
  // or no canvas to draw it for.
  bool takeSelectionSnapshot();
  void dropImage() { dragImage_.reset(); }
  bool hasImage() const { return dragImage_.has_value(); }
  platform::Point selectionCenter() const { return selectionCenter_; }
  platform::Point offsetFromCenter() const { return offsetFromCenter_; }
  double imageScale() const { return imageScale_; }

  // --- The overlay ---------------------------------------------------------------
  // Draws one copy into the current focus at its real size, centred on `p`
  // and turned by `angle` radians, at `fraction` opacity.
  void drawCopyPreview(platform::Point p, double angle, double fraction) const;
  // The same at the dragged-objects opacity, read now.
  void drawCopyPreview(platform::Point p, double angle = 0) const;
  // Erases the overlay, then calls draw() with the focus on it.
  template <class Draw>
  void refreshOverlay(Draw&& draw) const;
  // Calls draw() with the focus on the overlay, over what it shows.
  template <class Draw>
  void drawOnOverlay(Draw&& draw) const;
  void clearOverlay() const;

  // --- Committing ------------------------------------------------------------------
  // Where a copy at `angle` radians from straight above `center` lies,
  // counter-clockwise positive.
  static platform::Point pointOnCircle(platform::Point center, double radius, double angle);
  // The copy centred at `p`, turned by `angle` radians about the selection's
  // centre.
  platform::AffineTransform copyTransform(platform::Point p, double angle = 0) const;
  // Copies the selected graphics once per transform (copy by copy, bottom
  // layer first within a copy), unlocked, into a new group that goes on top
  // of the creation layer as the undo step `actionName`, posted to `design`
  // as a new graphic. Then clears the overlay and drops the image. Nothing
  // is made for no transforms, an empty selection or a transform that is
  // not finite; the overlay is cleared all the same. Answers the group.
  std::shared_ptr<PVGroupGraphic> commitCopies(const std::vector<platform::AffineTransform>& transforms, int typeCode,
                                               const std::string& actionName, PVDesign* design);

  // --- Cursor and readout ------------------------------------------------------------
  // Point-snapped: the snap-to-point cursor; path-snapped: the magnet;
  // else the tool's own.
  void setSnappingCursor(const _ToolEngineEvent& event) const;
  void setReadoutBackground() const;
  // "Label: value" at `at`, shown.
  void showReadout(platform::Point at, const std::string& label, const std::string& value) const;
  void hideReadout() const;
  // Lengths in the user's unit; angles as their size in degrees.
  static std::string formattedLength(double points);
  static std::string formattedAngle(double radians);

private:
  static bool isFinite(const platform::AffineTransform& transform);

  PVTool& tool_;
  std::optional<platform::Image> dragImage_;
  double imageScale_ = 1;
  platform::Point selectionCenter_;
  platform::Point offsetFromCenter_;
};

// --- Template definitions ------------------------------------------------------------

template <class Draw>
void PVMultiCopyHelper::refreshOverlay(Draw&& draw) const
{
  clearOverlay();
  drawOnOverlay(std::forward<Draw>(draw));
}

template <class Draw>
void PVMultiCopyHelper::drawOnOverlay(Draw&& draw) const
{
  OverlayFocus focus(tool_.ownerInfo().tempGraphicsView);
  if (focus.ok())
    draw();
}
