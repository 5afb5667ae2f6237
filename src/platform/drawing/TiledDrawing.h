#pragma once
// Draws a large area of a pixel buffer on several threads: the area is cut
// into tiles, each drawn into an image of its own through a graphics
// context of its own on the worker pool, and the tiles' pixels are copied
// into the buffer. Whatever the drawing reads must stay unchanged while
// the tiles are drawn.
//
// Each tile's image reaches a margin past the tile: a graphic that crosses
// the tile's edge is drawn whole up to there instead of being cut by a
// clip, so its pixels come out as one drawing of the whole area gives them.

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class PixelBufferContext;

// Pixels drawn into: premultiplied 32-bit ARGB words, rows from the top,
// `scale` pixels to the point (PixelBufferContext's layout). `toTarget`
// takes the drawing's coordinates to the buffer's points (y upwards from
// its bottom edge).
struct TileTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
  double scale = 1;
  AffineTransform toTarget;
  // The tiles' images start as the target's pixels rather than transparent:
  // a drawing that goes on from what the target already holds.
  bool continuesTarget = false;
};

// The tile a drawTiles() task draws on the calling thread: its image, where
// that image and the tile lie in the target's pixels, and the context
// drawing into the image. Only the tile's pixels are final: the margin
// around it holds just what reaches in from graphics meeting the tile.
struct TileUnderWay {
  const TileTarget* target = nullptr;
  std::uint8_t* pixels = nullptr;
  std::size_t bytesPerRow = 0;
  DeviceArea image;
  DeviceArea tile;
  PixelBufferContext* context = nullptr;
  // The box around every tile of the drawing, in the target's pixels: what
  // the whole drawing covers.
  DeviceArea job;
};

// The tile being drawn on this thread; null outside drawTiles()'s tasks.
const TileUnderWay* tileUnderWay();

// The tiles of about `tilePixels` square that cover `area`, rows from the top.
std::vector<DeviceArea> tilesCovering(const DeviceArea& area, int tilePixels);

// Draws each tile of `tiles` (inside the target) on the worker pool:
// draw(context, tile, scratch) is handed a context whose transform is the
// drawing's coordinates, and the tile and its image in those coordinates.
// The image starts transparent. False, with some tiles perhaps copied, when
// an image could not be made.
bool drawTiles(const TileTarget& target, const std::vector<DeviceArea>& tiles, int marginPixels,
               const std::function<void(GraphicsContext& context, const Rect& tile, const Rect& scratch)>& draw);

}  // namespace platform
