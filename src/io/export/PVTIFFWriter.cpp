/*
 * Renders an area of the canvas band by band and appends each band to a TIFF file as one strip.
 * The constructor snaps the area to whole pixels; writeTIFF() checks it, sets up the tiler and
 * creates the file, and only then constructs the export switches and draws. A band whose bytes
 * already match a strip is passed on directly, any other through a packed copy. The first failure
 * ends the loop, skips finish() and is returned.
 */
#include "io/export/PVTIFFWriter.h"

#include "io/export/PVBitmapExportSwitches.h"
#include "io/export/PVImageTiler.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVProgressPanel.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/color/RenderingIntent.h"
#include "platform/images/TIFFStripFile.h"
#include "platform/runtime/Localization.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using platform::Failure;

namespace {

// The largest value of the int that the width is cast to. It is a double so that the comparison
// can be made before the cast, which would be undefined for a larger number.
constexpr double kMaxPixelsASide = std::numeric_limits<std::int32_t>::max();

// Cuts the path after its last slash for the progress panel: "/tmp/a.tif" gives "a.tif", and a
// name without a slash is kept whole.
std::string tiffDisplayName(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's alpha is associated. Grey and CMYK bands are drawn so; an RGB
// band carries straight alpha and is multiplied here.
void associateRGBAlpha(std::uint8_t* samples, std::size_t pixels)
{
  // Each pixel is taken as four samples with alpha last. Adding 127 rounds to the nearest value: a
  // sample of 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves the colour
  // unchanged and alpha 0 makes it 0.
  for (std::size_t i = 0; i < pixels; ++i, samples += 4) {
    const unsigned a = samples[3];
    for (int c = 0; c < 3; ++c)
      samples[c] = static_cast<std::uint8_t>((samples[c] * a + 127) / 255);
  }
}

// The band's samples, each row cut to the image's width.
std::vector<std::uint8_t> packedBandRows(const platform::Bitmap& band, int pixelsWide)
{
  // At 101 pixels of 3 samples a row is 303 bytes, so a band row padded to 304 loses its last
  // byte. The band must be at least pixelsWide wide, or the copy would read past its row.
  const std::size_t rowBytes =
      static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(band.samplesPerPixel());
  std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(band.pixelsHigh()));
  for (int y = 0; y < band.pixelsHigh(); ++y)
    std::memcpy(packed.data() + rowBytes * static_cast<std::size_t>(y), band.row(y), rowBytes);
  if (band.hasAlpha() && band.colorSpaceModel() == platform::ColorSpaceModel::RGB)
    associateRGBAlpha(packed.data(), static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(band.pixelsHigh()));
  return packed;
}

// Rows that already lie one after another at the image's width, with
// nothing to multiply, are written as they are: no copy of the band.
bool rowsAreTheStrip(const platform::Bitmap& band, int pixelsWide)
{
  const std::size_t rowBytes =
      static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(band.samplesPerPixel());
  const bool straightRGBAlpha = band.hasAlpha() && band.colorSpaceModel() == platform::ColorSpaceModel::RGB;
  return band.bytesPerRow() == rowBytes && !straightRGBAlpha;
}

}  // namespace

PVTIFFWriter::PVTIFFWriter(PVGraphicView& view, const platform::Rect& imageRect, int resolution, bool antialias,
                           bool compress, bool drawBackground, bool selectionOnly, std::string fileName,
                           platform::ColorSpacePtr colorSpace)
    : owningView_(view), resolution_(resolution > 0 ? resolution : 0.001), resolutionGiven_(resolution > 0),
      shouldAntialias_(antialias), shouldCompress_(compress), shouldDrawBackground_(drawBackground),
      selectionOnly_(selectionOnly), fileName_(std::move(fileName)), colorSpace_(std::move(colorSpace))
{
  imageRect_ = scaleRect(rectToPixelsAtResolution(imageRect, resolution_), 72 / resolution_);
}

platform::Result<void> PVTIFFWriter::writeTIFF()
{
  // 0.001 dpi rounds every area to nothing: refused before anything changes.
  if (!resolutionGiven_)
    return Failure{"the resolution must be more than 0 dots per inch"};
  if (!colorSpace_)
    return Failure{"the export has no colour space"};
  const double pixelsWide = PVImageTiler::pixelsOf(imageRect_.width(), resolution_);
  const double pixelsHigh = PVImageTiler::pixelsOf(imageRect_.height(), resolution_);
  // Written as a negated comparison so that a NaN size is refused too; a NaN would get past a
  // plain "less than 1".
  if (!(pixelsWide >= 1) || !(pixelsHigh >= 1))
    return Failure{"the area is less than a pixel at this resolution"};
  if (pixelsWide > kMaxPixelsASide || pixelsHigh > kMaxPixelsASide)
    return Failure{"the image would be more than 2147483647 pixels a side"};

  const bool hasAlpha = !shouldDrawBackground_;
  const auto intent = platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
                          .value_or(platform::RenderingIntent::Default);
  PVImageTiler tiler(owningView_);
  if (!tiler.setUpTiling(resolution_, shouldAntialias_, imageRect_.origin, imageRect_.size,
                         PVImageTiler::kHorizontalBands, 0, kBandBytes, hasAlpha, colorSpace_, intent))
    return Failure{"the area cannot be cut into bands"};

  const int samples = colorSpace_->numberOfColorComponents() + (hasAlpha ? 1 : 0);
  platform::TIFFStripFileFields fields;
  fields.pixelsWide = static_cast<int>(pixelsWide);
  fields.space = colorSpace_;
  fields.hasAlpha = hasAlpha;
  fields.compress = shouldCompress_;
  fields.resolution = resolution_;
  // The strip height is the tiler's band height, which is why the tiler must be set up before the
  // file is created.
  fields.rowsPerStrip = static_cast<std::uint32_t>(tiler.tileHeightPixels());
  fields.software = kSoftware;
  // LZW can grow data that does not compress by a little.
  fields.estimatedBytes = static_cast<std::uint64_t>(pixelsWide * pixelsHigh * samples * 1.02);
  auto file = platform::TIFFStripFile::create(fileName_, fields);
  if (!file)
    return Failure{file.error()};

  // Constructed after the last early return and alive until the function ends, so it spans the
  // drawing of every band.
  PVBitmapExportSwitches switches(owningView_, shouldAntialias_, selectionOnly_, shouldDrawBackground_, resolution_);
  std::unique_ptr<PVProgressPanel> panel = PVProgressPanel::progressPanel();
  const int bands = tiler.numTilesX() * tiler.numTilesY();
  panel->beginProgressPanelWithIncrement(1.0 / bands, platform::localized("Writing TIFF File:"),
                                         tiffDisplayName(fileName_));
  platform::Result<void> written;
  for (int band = 0; band < bands && written; ++band) {
    // The bitmap is reached through the tile's image, so the tile is held until its strip has been
    // appended.
    std::optional<PVImageTiler::Tile> tile = tiler.nextTile();
    const platform::Bitmap* bitmap = tile ? tile->image.firstBitmap() : nullptr;
    if (!bitmap) {
      written = Failure{"a band of the image cannot be drawn"};
      break;
    }
    if (rowsAreTheStrip(*bitmap, fields.pixelsWide)) {
      written = (*file)->appendStrip(bitmap->row(0), bitmap->pixelsHigh());
    } else {
      const std::vector<std::uint8_t> packed = packedBandRows(*bitmap, fields.pixelsWide);
      written = (*file)->appendStrip(packed.data(), bitmap->pixelsHigh());
    }
    panel->incrementProgressPanel();
  }
  // finish() runs only when every strip was appended. The progress panel is closed on failure as
  // well, since the loop is left without returning.
  if (written)
    written = (*file)->finish();
  panel->endProgressPanel();
  return written;
}
