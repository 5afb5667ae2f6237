#pragma once
// Finds the graphics under a point of a canvas by drawing the design in
// object-ID colours into a tiny bitmap centred on the point (the pick
// square, 2h + 1 device pixels a side for the half trap h) and reading the
// pixels from the centre outwards, ring by ring. Each ring is read upper
// row, lower row, left column, right column, so ties between graphics at
// the same distance always break the same way.
//
// Every distinct ID under the square is reported, however many there are
// (up to (2h + 1)²); the first ones keep the ring order.
//
// Where the placement lists the graphics under the square, they are drawn
// one at a time from the front, each pixel keeping the first that covers
// it, and the search ends once every pixel is covered: a point inside
// hundreds of graphics' boxes is decided by the few in front.

#include "canvas/engine/PVGraphicPickerPick.h"

#include "platform/values/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PVGraphic;
class PVGraphicPickerView;

namespace platform {
class GraphicsContext;
}

class PVGraphicPicker {
public:
  // The view is not owned and must outlive the picker.
  explicit PVGraphicPicker(const PVGraphicPickerView& view) : owningView_(view) {}

  // Fills `pick` for the point (view coordinates). A canvas whose scale is
  // not a positive finite number (a zero-size frame) reports nothing hit.
  void pickAtPoint(platform::Point point, PVGraphicPickerPick& pick);

  // The IDs found in the n × n straight-RGBA rows (top row first), in pick
  // order: the centre, then each ring outwards.
  static std::vector<std::uint32_t> objectIDsInPickOrder(const std::vector<std::uint8_t>& rgbaRows, int n);

private:
  // The point's square on the canvas: n × n device pixels of `scale` view
  // units each, centred on the point.
  struct PickSquare {
    platform::Point point;
    double scale;
    int n;
    platform::Rect rect() const;
  };

  // The straight-RGBA rows of what `draw` draws into the square's bitmap;
  // nothing when no bitmap could be made.
  std::optional<std::vector<std::uint8_t>> drawnRows(const PickSquare& square,
                                                     const std::function<void(platform::GraphicsContext&)>& draw) const;
  std::optional<std::vector<std::uint8_t>> frontFirstRows(const PickSquare& square) const;
  // Whether `box` reaches a pixel no graphic has covered yet.
  static bool reachesOpenPixel(const PickSquare& square, const platform::Rect& box,
                               const std::vector<std::uint8_t>& rows);
  void reportNothingHit(PVGraphicPickerPick& pick) const;
  void reportHit(PVGraphicPickerPick& pick) const;

  const PVGraphicPickerView& owningView_;
  std::vector<std::uint32_t> ids_;
  std::vector<PVGraphic*> candidates_;
};
