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

#include "canvas/engine/PVGraphicPickerPick.h"

#include "platform/values/Geometry.h"

#include <cstdint>
#include <vector>

class PVGraphicPickerView;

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
  void reportNothingHit(PVGraphicPickerPick& pick) const;
  void reportHit(PVGraphicPickerPick& pick) const;

  const PVGraphicPickerView& owningView_;
  std::vector<std::uint32_t> ids_;
};
