#pragma once
// What one pick found: the innermost graphic hit first (its serial number,
// the colour or special fill under the point, its widest line), the
// top-level graphic holding it, and every distinct graphic under the pick
// square, nearest the point first. A record may be reused for many picks;
// each pick overwrites it.

#include "platform/color/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PVGraphic;
class PVSpecialFill;

struct PVGraphicPickerPick {
  // 0 when nothing was hit.
  double maxLineWidth = 0;
  // The last graphic up the owner chain from the innermost hit.
  std::shared_ptr<PVGraphic> graphic;
  std::shared_ptr<PVGraphic> primitiveGraphic;
  // The fill or stroke colour hit; the canvas's background colour when
  // nothing was; none over a special fill.
  std::optional<platform::Color> color;
  std::shared_ptr<PVSpecialFill> specialFill;
  // 0 when nothing was hit.
  std::uint32_t serialNum = 0;
  // Same order, one entry per distinct serial number found; a number whose
  // graphic is gone gives an empty entry.
  std::vector<std::shared_ptr<PVGraphic>> allPickedObjects;
  std::vector<std::uint32_t> allPickedObjectsSerialNums;

  std::int64_t numAllPickedObjects() const { return static_cast<std::int64_t>(allPickedObjectsSerialNums.size()); }
};
