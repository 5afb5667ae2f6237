/*
 * Moves a tile-sized window over a rectangle in steps of the tile size less the overlap. The
 * constructor checks the arguments and works out the tile count in advance; nextTile() returns the
 * tile at the stored origin, then advances that origin for the next call.
 */
#include "geometry/PVRectangleTiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Rect;

PVRectangleTiler::PVRectangleTiler(const Rect& rect, const platform::Size& tileSize, double overlap)
    : rect_(rect), tileSize_(tileSize), overlap_(overlap), currentTileOrigin_(rect.origin)
{
  // Written so that NaN and infinite arguments also make no tiling.
  bool finite = std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.maxX()) &&
                std::isfinite(rect.maxY()) && std::isfinite(tileSize.width) && std::isfinite(tileSize.height) &&
                std::isfinite(overlap);
  invalid_ = !finite || !(rect.width() > 0) || !(rect.height() > 0) || !(tileSize.width > 0) ||
             !(tileSize.height > 0) || !(tileSize.width > overlap) || !(tileSize.height > overlap);
  if (invalid_)
    return;
  // From x = 0, a width of 100 with tiles of 40 and overlap 10 steps by 30: four columns, at 0,
  // 30, 60 and 90, the last cut to 10.
  double columns = std::ceil(rect.width() / (tileSize.width - overlap));
  double rows = std::ceil(rect.height() / (tileSize.height - overlap));
  double tiles = columns * rows;
  // The cap keeps the product, which may be huge or infinite, within what the integer cast can
  // hold.
  constexpr double most = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
  numTiles_ = static_cast<std::int64_t>(std::min(tiles, most));
}

Rect PVRectangleTiler::nextTile()
{
  if (invalid_ || currentTileOrigin_.y >= rect_.maxY())
    return Rect();
  Rect tile(currentTileOrigin_, tileSize_);
  tile.size.width = std::min(tile.size.width, rect_.maxX() - tile.minX());
  tile.size.height = std::min(tile.size.height, rect_.maxY() - tile.minY());

  double nextX = currentTileOrigin_.x + (tileSize_.width - overlap_);
  if (nextX >= rect_.maxX()) {
    double nextY = currentTileOrigin_.y + (tileSize_.height - overlap_);
    // A step lost in the coordinate's rounding would never finish the walk.
    if (nextY == currentTileOrigin_.y)
      invalid_ = true;
    currentTileOrigin_ = platform::Point{rect_.minX(), nextY};
  } else {
    if (nextX == currentTileOrigin_.x)
      invalid_ = true;
    currentTileOrigin_.x = nextX;
  }
  return tile;
}
