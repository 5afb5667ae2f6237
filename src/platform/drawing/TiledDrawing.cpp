#include "platform/drawing/TiledDrawing.h"

#include "platform/drawing/PixelBufferContext.h"
#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

thread_local const TileUnderWay* currentTile = nullptr;

// Makes `tile` the tile under way on this thread for as long as it lives.
class TileScope {
public:
  explicit TileScope(const TileUnderWay& tile) : previous_(currentTile) { currentTile = &tile; }
  ~TileScope() { currentTile = previous_; }
  TileScope(const TileScope&) = delete;
  TileScope& operator=(const TileScope&) = delete;

private:
  const TileUnderWay* previous_;
};

// Copies the pixels under `scratchArea` of `start` (laid out as the
// target's) into the scratch, which starts transparent where it reaches
// past the target.
void copyTargetInto(std::vector<std::uint8_t>& scratch, const DeviceArea& scratchArea, const TileTarget& target,
                    const std::uint8_t* start)
{
  const int x0 = std::max(scratchArea.x0, 0);
  const int x1 = std::min(scratchArea.x1, target.width);
  const int y0 = std::max(scratchArea.y0, 0);
  const int y1 = std::min(scratchArea.y1, target.height);
  if (x0 >= x1 || y0 >= y1)
    return;
  const std::size_t rowBytes = static_cast<std::size_t>(scratchArea.width()) * 4;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* from =
        start + static_cast<std::size_t>(y) * target.bytesPerRow + static_cast<std::size_t>(x0) * 4;
    std::uint8_t* to = scratch.data() + static_cast<std::size_t>(y - scratchArea.y0) * rowBytes +
                       static_cast<std::size_t>(x0 - scratchArea.x0) * 4;
    std::memcpy(to, from, static_cast<std::size_t>(x1 - x0) * 4);
  }
}

// The box around the corners of `r` mapped by `t`.
Rect mappedBox(const Rect& r, const AffineTransform& t)
{
  const Point corners[] = {t.transformPoint({r.minX(), r.minY()}), t.transformPoint({r.maxX(), r.minY()}),
                           t.transformPoint({r.minX(), r.maxY()}), t.transformPoint({r.maxX(), r.maxY()})};
  double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Device pixels (rows from the top) as the target's points (y upwards).
Rect pointsOf(const DeviceArea& a, const TileTarget& target)
{
  const double s = target.scale;
  return Rect(a.x0 / s, (target.height - a.y1) / s, a.width() / s, a.height() / s);
}

// `start` is what the tile's image starts from when the drawing continues
// the target.
bool drawTile(const TileTarget& target, const std::uint8_t* start, const DeviceArea& tile, const DeviceArea& job,
              int margin, const AffineTransform& fromTarget,
              const std::function<void(GraphicsContext&, const Rect&, const Rect&)>& draw)
{
  const DeviceArea scratchArea{tile.x0 - margin, tile.y0 - margin, tile.x1 + margin, tile.y1 + margin};
  const std::size_t rowBytes = static_cast<std::size_t>(scratchArea.width()) * 4;
  std::vector<std::uint8_t> scratch(rowBytes * static_cast<std::size_t>(scratchArea.height()), 0);
  if (start)
    copyTargetInto(scratch, scratchArea, target, start);
  auto context = PixelBufferContext::create(scratch.data(), scratchArea.width(), scratchArea.height(), rowBytes,
                                            target.scale);
  if (!context)
    return false;
  // The target's pixels, moved to the scratch's corner by whole pixels.
  const Rect scratchPoints = pointsOf(scratchArea, target);
  AffineTransform toScratch = target.toTarget;
  toScratch.appendTransform(AffineTransform::translation(-scratchPoints.minX(), -scratchPoints.minY()));
  context->setTransform(toScratch);
  {
    const TileUnderWay under{&target, scratch.data(), rowBytes, scratchArea, tile, context.get(), job};
    const TileScope tileScope(under);
    GraphicsContext::CurrentScope current(*context);
    draw(*context, mappedBox(pointsOf(tile, target), fromTarget), mappedBox(scratchPoints, fromTarget));
  }
  context->flushDrawing();
  const std::size_t tileBytes = static_cast<std::size_t>(tile.width()) * 4;
  for (int row = 0; row < tile.height(); ++row) {
    const std::uint8_t* from = scratch.data() + static_cast<std::size_t>(row + margin) * rowBytes + margin * 4;
    std::uint8_t* to = target.pixels + static_cast<std::size_t>(tile.y0 + row) * target.bytesPerRow +
                       static_cast<std::size_t>(tile.x0) * 4;
    std::memcpy(to, from, tileBytes);
  }
  return true;
}

}  // namespace

const TileUnderWay* tileUnderWay()
{
  return currentTile;
}

std::vector<DeviceArea> tilesCovering(const DeviceArea& area, int tilePixels)
{
  std::vector<DeviceArea> tiles;
  if (area.isEmpty() || tilePixels <= 0)
    return tiles;
  // As many tiles as the side needs, all of about the same size.
  const int columns = (area.width() + tilePixels - 1) / tilePixels;
  const int rows = (area.height() + tilePixels - 1) / tilePixels;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      tiles.push_back(DeviceArea{area.x0 + area.width() * c / columns, area.y0 + area.height() * r / rows,
                                 area.x0 + area.width() * (c + 1) / columns, area.y0 + area.height() * (r + 1) / rows});
    }
  }
  return tiles;
}

bool drawTiles(const TileTarget& target, const std::vector<DeviceArea>& tiles, int marginPixels,
               const std::function<void(GraphicsContext& context, const Rect& tile, const Rect& scratch)>& draw)
{
  AffineTransform fromTarget = target.toTarget;
  if (!target.pixels || marginPixels < 0 || !fromTarget.invert())
    return false;
  const DeviceArea whole{0, 0, target.width, target.height};
  DeviceArea job = tiles.empty() ? DeviceArea{} : tiles.front();
  for (const DeviceArea& tile : tiles) {
    if (tile.isEmpty() || tile.x0 < whole.x0 || tile.y0 < whole.y0 || tile.x1 > whole.x1 || tile.y1 > whole.y1)
      return false;
    job = {std::min(job.x0, tile.x0), std::min(job.y0, tile.y0), std::max(job.x1, tile.x1), std::max(job.y1, tile.y1)};
  }
  // A tile's margin reaches into its neighbours, which other threads write
  // back meanwhile: tiles that continue the target start from its pixels as
  // they were before any tile was drawn.
  std::vector<std::uint8_t> before;
  if (target.continuesTarget)
    before.assign(target.pixels, target.pixels + target.bytesPerRow * static_cast<std::size_t>(target.height));
  const std::uint8_t* start = target.continuesTarget ? before.data() : nullptr;
  std::atomic<bool> allDrawn{true};
  WorkerPool::forEach(static_cast<int>(tiles.size()), [&](int i) {
    if (!drawTile(target, start, tiles[static_cast<std::size_t>(i)], job, marginPixels, fromTarget, draw))
      allDrawn.store(false, std::memory_order_relaxed);
  });
  return allDrawn.load(std::memory_order_relaxed);
}

}  // namespace platform
