/*
 * Renders a canvas area as a run of bands, so that a large image can be produced piece by piece.
 * setUpTiling has to succeed first: it works out the band size in pixels from a byte budget and
 * converts it to points. Each nextTile call then makes the image of one band, drawn by the view
 * through drawTheTile, and moves the position on. Before the first plan the tile counts are 0 and
 * nextTile gives nothing.
 */
#include "io/export/PVImageTiler.h"

#include "canvas/view/PVGraphicView.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/AffineTransform.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;

namespace {

// PVSettingsHub's forced-antialiasing codes.
constexpr std::uint8_t kFollowPreference = 0;
constexpr std::uint8_t kForceOn = 1;
constexpr std::uint8_t kForceOff = 2;

// Rows (or columns) of 4-byte pixels that fit the budget, rounded up to a
// multiple of 4, at most the whole image.
double bandLength(std::int64_t desiredBytes, double pixelsAcross, double pixelsAlong)
{
  // A budget of 1,000,000 bytes at 1000 pixels across fits 250 rows; 250 / 4 rounds up to 63,
  // giving 252. The result can therefore pass the budget by a few rows, and a budget below one row
  // still gives 4 unless the image is shorter.
  const double fitting = 4 * std::ceil(static_cast<double>(desiredBytes) / (4 * pixelsAcross) / 4);
  return std::min(std::max(fitting, 4.0), pixelsAlong);
}

}  // namespace

PVImageTiler::PVImageTiler(PVGraphicView& view) : view_(view) {}

double PVImageTiler::pixelsOf(double points, double resolution)
{
  // At 300 dots per inch 10 points are 41.67 pixels and become 42, while 100.0000001 points at 72
  // stay 100.
  return std::ceil(points * resolution / 72 - 1e-6);
}

bool PVImageTiler::setUpTiling(double resolution, bool antialias, platform::Point origin, Size imageSize,
                               int tilingType, int tileOverlapInPixels, std::int64_t desiredTileNumBytes,
                               bool hasAlpha, platform::ColorSpacePtr space, platform::RenderingIntent intent)
{
  // The negated comparison refuses NaN as well. Each refusal in this method comes before the first
  // member is changed, so an earlier plan survives a failed call.
  if (!(resolution > 0) || !std::isfinite(resolution) || desiredTileNumBytes <= 0)
    return false;
  const Size pixels{pixelsOf(imageSize.width, resolution), pixelsOf(imageSize.height, resolution)};
  if (!(pixels.width >= 1) || !(pixels.height >= 1))
    return false;

  Size band, last;
  if (tilingType == kHorizontalBands) {
    band = {pixels.width, bandLength(desiredTileNumBytes, pixels.width, pixels.height)};
    numTilesX_ = 1;
    numTilesY_ = static_cast<int>(std::ceil(pixels.height / band.height));
    // With 600 rows in bands of 252 there are 3 bands, and the last has 600 - 504 = 96 rows.
    last = {band.width, pixels.height - (numTilesY_ - 1) * band.height};
  } else if (tilingType == kVerticalBands) {
    band = {bandLength(desiredTileNumBytes, pixels.height, pixels.width), pixels.height};
    numTilesX_ = static_cast<int>(std::ceil(pixels.width / band.width));
    numTilesY_ = 1;
    last = {pixels.width - (numTilesX_ - 1) * band.width, band.height};
  } else {
    return false;
  }

  resolution_ = resolution;
  shouldAntialias_ = antialias;
  origin_ = origin;
  imageSize_ = imageSize;
  imagePixelSize_ = pixels;
  hasAlpha_ = hasAlpha;
  colorSpace_ = std::move(space);
  renderingIntent_ = intent;
  currentTile_ = 0;

  const double pointsPerPixel = 72 / resolution;
  // The step leaves out the overlap while the tile sizes below include it, so neighbouring tiles
  // share that many pixels. The extra lies above and to the right of each band.
  bandStep_ = {band.width * pointsPerPixel, band.height * pointsPerPixel};
  const double overlap = tileOverlapInPixels;
  tilePixelSize_ = {band.width + overlap, band.height + overlap};
  lastTilePixelSize_ = {last.width + overlap, last.height + overlap};
  tileSize_ = {tilePixelSize_.width * pointsPerPixel, tilePixelSize_.height * pointsPerPixel};
  lastTileSize_ = {lastTilePixelSize_.width * pointsPerPixel, lastTilePixelSize_.height * pointsPerPixel};
  upperLeftCorner_ = {origin.x, origin.y + imageSize.height};
  return true;
}

std::optional<PVImageTiler::Tile> PVImageTiler::nextTile()
{
  if (currentTile_ >= numTilesX_ * numTilesY_)
    return std::nullopt;
  const int column = currentTile_ % numTilesX_;
  const int row = currentTile_ / numTilesX_;
  Rect rect{column * bandStep_.width + upperLeftCorner_.x, upperLeftCorner_.y - (row + 1) * bandStep_.height,
            tileSize_.width, tileSize_.height};
  Size pixelSize = tilePixelSize_;
  if (column == numTilesX_ - 1) {
    rect.size.width = lastTileSize_.width;
    pixelSize.width = lastTilePixelSize_.width;
  }
  if (row == numTilesY_ - 1) {
    rect.size.height = lastTileSize_.height;
    pixelSize.height = lastTilePixelSize_.height;
    // Counting down by full steps would put a short last band too low: 3 steps of 252 rows pass a
    // 600-row image by 156. Its lower edge is the area's own instead.
    rect.origin.y = origin_.y;
  }
  // Moves on before the image is made, so a call after a failed image goes to the following tile
  // and does not try the same one again.
  ++currentTile_;
  std::optional<platform::Image> image = platform::Image::withPixelSize(
      pixelSize, colorSpace_, renderingIntent_, hasAlpha_,
      [&](platform::GraphicsContext& context) { drawTheTile(context, rect); });
  if (!image)
    return std::nullopt;
  return Tile{std::move(*image), rect, pixelSize};
}

void PVImageTiler::drawTheTile(platform::GraphicsContext& context, const Rect& tile) const
{
  context.saveGraphicsState();
  const double scale = resolution_ / 72;
  context.concatTransform(platform::AffineTransform::scaling(scale, scale));
  // The shift is in points, so it is concatenated after the scaling; the tile's lower left corner
  // then lands on the image's origin.
  context.concatTransform(platform::AffineTransform::translation(-tile.minX(), -tile.minY()));
  PVSettingsHub::shared().setForceAntialiasedRendering(shouldAntialias_ ? kForceOn : kForceOff);
  // The grid goes in as the canvas shows it.
  view_.drawAreaForOutput(context, tile, true);
  // The setting lives in the shared hub, so leaving it forced would reach drawing outside this
  // tile.
  PVSettingsHub::shared().setForceAntialiasedRendering(kFollowPreference);
  context.restoreGraphicsState();
}
