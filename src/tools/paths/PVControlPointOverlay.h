#pragma once
// What the five path tools share on the canvas: the tolerance of their hit
// tests, the editable graphics of the selection they work on, the picker
// with which the add and cut tools find the path under the pointer, the
// control points they show on the overlay, and the notifications after
// which those points are drawn again (undo, redo, selection changes, moves
// of selected graphics, zooming and scrolling).
//
// Sizes are screen pixels turned into view units at each call, so hit
// areas and marks look the same at every zoom.

#include "canvas/engine/PVGraphicPicker.h"
#include "canvas/engine/PVGraphicPickerPick.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/BezierPath.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PVControlPointRaster;
class PVFlippableView;
class PVGraphic;
class PVSelectionList;
class PVToolOwner;
struct PVToolOwnerInfo;

class PVControlPointOverlay {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // Hit tests reach this many screen pixels from the pointer.
  static constexpr double kHitPixels = 5;
  // Vertices and handles are drawn this many screen pixels wide.
  static constexpr double kControlPointPixels = 4;

  // The point of a picked path nearest the pointer.
  struct PathHit {
    GraphicPtr graphic;
    // The graphic's path as it was hit; the hit's indexes refer to it.
    platform::BezierPath path;
    int segmentIndex = 0;
    platform::Point point;
    double tValue = 0;
  };

  PVControlPointOverlay() = default;
  PVControlPointOverlay(const PVControlPointOverlay&) = delete;
  PVControlPointOverlay& operator=(const PVControlPointOverlay&) = delete;

  // Works on the owner, overlay and selection of `info`, and calls `redraw`
  // after every notification that can move the control points shown.
  void begin(const PVToolOwnerInfo& info, std::function<void()> redraw);
  // Stops observing, forgets the picker and clears the overlay.
  void end();

  double hitTolerance() const;

  // The editable graphics of the selection in list order, members of
  // selected groups included, graphics inside object-brush strokes not;
  // graphics without a path always left out, locked ones when asked.
  std::vector<GraphicPtr> selectionScan(bool skipLocked) const;
  // The first graphic under `point` that is selected, unlocked and editable
  // and whose path lies within the hit tolerance; with `snapToEnds` a
  // segment end within the tolerance is taken exactly.
  std::optional<PathHit> pickPath(platform::Point point, bool snapToEnds);
  // Whether a graphic found earlier is still in the design and selected:
  // every link of its chain of owners still holds it and the outermost one
  // is in the selection. Its own selected flag is not read (tools clear it
  // during a gesture).
  bool isInSelection(const GraphicPtr& graphic) const;
  // In the selection as above, unlocked and editable.
  bool isStillEditable(const GraphicPtr& graphic) const;

  // --- Drawing into an overlay focus the caller holds --------------------------
  // The control points of `workingPath` (when given) and of every graphic
  // of the selection scan (locked ones too) but `except`, in `color`.
  void drawControlPoints(platform::GraphicsContext& context, const platform::Color& color,
                         const platform::BezierPath* workingPath = nullptr, const PVGraphic* except = nullptr) const;

  // Erases the overlay and shows it at once.
  void clear() const;
  PVFlippableView* view() const { return overlayView_; }

private:
  // A mask over the overlay's area at its device pixels.
  PVControlPointRaster rasterForView() const;
  double screenPixels(double pixels) const;

  PVToolOwner* owner_ = nullptr;
  PVFlippableView* overlayView_ = nullptr;
  PVSelectionList* selectionList_ = nullptr;
  std::unique_ptr<PVGraphicPicker> picker_;
  PVGraphicPickerPick pick_;
  std::vector<platform::ObserverToken> observers_;
};
