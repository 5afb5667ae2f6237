#pragma once
// A box with square handles that tools draw on the canvas's overlay and
// scale by: eight handles (four corners, then the middles of the bottom,
// right, top and left sides), or the four corners only. Handles keep their
// size in screen pixels at every zoom: their squares are made in view units
// from the canvas's magnification each time the box is drawn.
//
// Handle numbers, for a box (x, y, w, h) with y growing upwards:
//   0 (x, y)   1 (x + w, y)   2 (x + w, y + h)   3 (x, y + h)
//   4 bottom middle   5 right middle   6 top middle   7 left middle

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

#include <array>

class PVGraphicView;

class PVHandleBox {
public:
  static constexpr int kHandleCount = 8;

  // `handleSize` is the side of a handle square in screen pixels.
  PVHandleBox(PVGraphicView& view, platform::Color color, double handleSize, bool cornersOnly);

  // The handle squares for `box`, kept as those of the last box.
  void makeHandleRects(const platform::Rect& box);
  // Into the current context (the caller has locked focus on the overlay):
  // the box's outline and its handles; handle `selected` (−1 for none)
  // filled yellow. A selected middle handle is not drawn highlighted while
  // only corners are offered.
  void drawHandleBox(const platform::Rect& box, int selected);
  // Only keeps the handle squares of `box`, for getActiveHandle.
  void setTrackingRects(const platform::Rect& box) { makeHandleRects(box); }
  // The handle under the pointer now, read outside the event stream; −1
  // when none.
  int getActiveHandle() const;
  // The first handle (lowest number) whose square holds `point` (view
  // coordinates): low edges inside, high edges outside; −1 when none.
  int handleAtPoint(platform::Point point) const;
  // Highlights handle `n` on the overlay at once.
  void setActiveHandle(int n);
  void setCornersOnly(bool cornersOnly) { cornersOnly_ = cornersOnly; }
  bool cornersOnly() const { return cornersOnly_; }

  const std::array<platform::Rect, kHandleCount>& handleRects() const { return handleRects_; }

private:
  int handleCount() const { return cornersOnly_ ? 4 : kHandleCount; }
  void drawHighlight(int n) const;

  double handleSize_;
  platform::Color color_;
  PVGraphicView& owningView_;
  std::array<platform::Rect, kHandleCount> handleRects_{};
  bool cornersOnly_;
};
