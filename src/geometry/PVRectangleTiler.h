#pragma once
// Walks a rectangle in overlapping tiles of one size, row by row from the
// bottom and each row left to right; tiles at the right and top edges are
// cut back to the rectangle. Export and printing cut large areas into pages
// with it.

#include "platform/values/Geometry.h"

#include <cstdint>

class PVRectangleTiler {
public:
  // Makes no tiles when the rectangle or tile is empty, or a tile side is
  // not larger than the overlap.
  PVRectangleTiler(const platform::Rect& rect, const platform::Size& tileSize, double overlap);

  // The next tile, or the zero rectangle when all have been given.
  platform::Rect nextTile();
  std::int64_t numTiles() const { return numTiles_; }

private:
  platform::Rect rect_;
  platform::Size tileSize_;
  double overlap_ = 0;
  platform::Point currentTileOrigin_;
  std::int64_t numTiles_ = 0;
  bool invalid_ = true;
};
