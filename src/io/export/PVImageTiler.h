#pragma once
// Cuts an area of the canvas into bands of bounded byte size and renders
// them one at a time, top band first, into colour-managed off-screen images
// through the canvas's own area drawing. What lets a print-resolution
// export never hold more than one band.

#include "platform/color/ColorSpace.h"
#include "platform/images/Image.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>

class PVGraphicView;

namespace platform {
class GraphicsContext;
}

class PVImageTiler {
public:
  enum TilingType : int { kHorizontalBands = 0, kVerticalBands = 1 };

  struct Tile {
    platform::Image image;
    platform::Rect rect;        // points
    platform::Size pixelSize;   // whole pixels
  };

  explicit PVImageTiler(PVGraphicView& view);

  // Plans the tiles of the area (origin and size in points) at `resolution`
  // dots per inch; false, planning nothing, for a resolution or size that
  // gives no pixels, or another tiling type.
  bool setUpTiling(double resolution, bool antialias, platform::Point origin, platform::Size imageSize,
                   int tilingType, int tileOverlapInPixels, std::int64_t desiredTileNumBytes, bool hasAlpha,
                   platform::ColorSpacePtr space, platform::RenderingIntent intent);

  int tileWidthPixels() const { return static_cast<int>(tilePixelSize_.width); }
  int tileHeightPixels() const { return static_cast<int>(tilePixelSize_.height); }
  int numTilesX() const { return numTilesX_; }
  int numTilesY() const { return numTilesY_; }
  platform::Size imagePixelSize() const { return imagePixelSize_; }

  // The next tile, rows counted from the top; nothing after the last, or
  // when its image cannot be made.
  std::optional<Tile> nextTile();

  // The whole pixels `points` covers at `resolution`: a hair over a whole
  // number from the snapping arithmetic adds no pixel.
  static double pixelsOf(double points, double resolution);

private:
  void drawTheTile(platform::GraphicsContext& context, const platform::Rect& tile) const;

  PVGraphicView& view_;
  platform::Point origin_;
  platform::Point upperLeftCorner_;
  platform::Size tileSize_, tilePixelSize_, lastTileSize_, lastTilePixelSize_, imageSize_, imagePixelSize_,
      bandStep_;
  double resolution_ = 72;
  int numTilesX_ = 0;
  int numTilesY_ = 0;
  int currentTile_ = 0;
  bool shouldAntialias_ = true;
  bool hasAlpha_ = false;
  platform::ColorSpacePtr colorSpace_;
  platform::RenderingIntent renderingIntent_ = platform::RenderingIntent::Default;
};
