#pragma once
// Drawing on the overlay of a canvas from a tool: temporary graphics go
// there so that the design is never redrawn for them. Whatever a tool draws
// is shown at once and leaves the overlay's views marked as not needing
// display, so that no later redraw erases it.

#include "platform/values/Geometry.h"

namespace platform {
class GraphicsContext;
class Image;
}

class PVFlippableView;
class PVSelectionList;

// Erases everything on the overlay of `view` (its content view) and shows
// the empty overlay at once. Nothing without a view.
void clearOverlayView(PVFlippableView* view);

// Focus on the overlay content view for as long as it lives: drawing goes
// to the overlay in the canvas's model coordinates through the current
// graphics context. At its end the focus is given back and the drawing
// shown. `ok()` is false when there is no view or it cannot take focus;
// then nothing may be drawn.
class OverlayFocus {
public:
  explicit OverlayFocus(PVFlippableView* view);
  ~OverlayFocus();
  OverlayFocus(const OverlayFocus&) = delete;
  OverlayFocus& operator=(const OverlayFocus&) = delete;

  bool ok() const { return focused_; }

private:
  PVFlippableView* view_;
  bool focused_ = false;
};

// Draws a selection's screen image, made at `imageScale` image pixels per
// model unit, into the current context at model size, with the model point
// `offset` from the image's lower-left corner on the origin of the current
// transform, at `fraction` opacity. Nothing without a bitmap, a context or
// a positive scale.
void drawSelectionImageAtOrigin(const platform::Image& image, double imageScale, platform::Point offset,
                                double fraction);

// Draws the selection where it lies, as one translucent layer at the
// dragged-objects opacity, clipped to `shown` (model coordinates): the live
// preview of a selection being scaled or sheared. Given `tiledOn`, the
// overlay view `context` draws into, whose window holds nothing where the
// selection lies, a large area is drawn in tiles on the worker pool, each a
// translucent layer of its own, with the pixels of one layer.
void drawSelectionTranslucent(platform::GraphicsContext& context, PVSelectionList& selection,
                              const platform::Rect& shown, PVFlippableView* tiledOn = nullptr);
