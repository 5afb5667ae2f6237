/*
 * Turns an area of the canvas into one encoded picture in memory and then into a file. The
 * constructor fixes two matching rectangles, one in whole pixels and one in points; checkArea()
 * judges the pixels before anything costly happens; the drawing runs through drawRect() while the
 * process's drawing switches are changed; encode() adapts the samples to the format. Failures
 * travel back as results with a reason, and the file is touched only by the last step.
 */
#include "io/export/PVBitmapWriter.h"

#include "io/export/PVBitmapExportSwitches.h"

#include "canvas/view/PVGraphicView.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/color/RenderingIntent.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/BMPEncoder.h"
#include "platform/images/GIFEncoder.h"
#include "platform/images/Image.h"
#include "platform/images/JPEGEncoder.h"
#include "platform/images/PNGEncoder.h"
#include "platform/system/FileBytes.h"
#include "platform/values/AffineTransform.h"

#include <algorithm>
#include <cmath>

using platform::Failure;

namespace {

// The largest side each type's file can record.
double maxPixelsASide(std::uint64_t bitmapType)
{
  // GIF stores a side in 16 bits, hence 65,535. The 0 of an unknown type makes checkArea() refuse
  // it.
  switch (bitmapType) {
  case PVBitmapWriter::kBMP:
    return 2147483647;
  case PVBitmapWriter::kGIF:
    return 65535;
  case PVBitmapWriter::kJPEG:
    return 65500;
  case PVBitmapWriter::kPNG:
    return 2147483647;
  default:
    return 0;
  }
}

bool holdsModel(std::uint64_t bitmapType, platform::ColorSpaceModel model)
{
  using platform::ColorSpaceModel;
  switch (bitmapType) {
  case PVBitmapWriter::kJPEG:
    return model == ColorSpaceModel::RGB || model == ColorSpaceModel::CMYK || model == ColorSpaceModel::Gray;
  case PVBitmapWriter::kPNG:
    return model == ColorSpaceModel::RGB || model == ColorSpaceModel::Gray;
  // BMP and GIF come here: both are written from RGB alone.
  default:
    return model == ColorSpaceModel::RGB;
  }
}

// BMP and JPEG hold no alpha: their pictures always have the background.
bool holdsAlpha(std::uint64_t bitmapType)
{
  return bitmapType != PVBitmapWriter::kBMP && bitmapType != PVBitmapWriter::kJPEG;
}

// Readers that take Adobe-marked CMYK JPEG as inverted (the start-up probe
// finds out whether ours do) show the ink right only from inverted bytes.
void invertSamples(platform::Bitmap& bitmap)
{
  for (std::uint8_t& sample : bitmap.mutableData())
    sample = static_cast<std::uint8_t>(255 - sample);
}

// Grey drawn with alpha comes with its colour multiplied by the alpha (what
// was drawn over no colour); PNG records straight colour. RGB arrives
// straight already.
void unpremultiplyGray(platform::Bitmap& bitmap)
{
  if (!bitmap.hasAlpha() || bitmap.colorSpaceModel() != platform::ColorSpaceModel::Gray)
    return;
  for (int y = 0; y < bitmap.pixelsHigh(); ++y) {
    std::uint8_t* pixel = bitmap.mutableRow(y);
    for (int x = 0; x < bitmap.pixelsWide(); ++x, pixel += 2) {
      const unsigned alpha = pixel[1];
      // Divides the alpha out, rounding to nearest: gray 64 at alpha 128 gives (16320 + 64) / 128
      // = 128. Alpha 0 would divide by zero and has no colour to recover; the cap catches a gray
      // above its alpha, such as 130 at 128, which would give 259 and wrap to 3.
      pixel[0] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (pixel[0] * 255u + alpha / 2) / alpha));
    }
  }
}

}  // namespace

PVBitmapWriter::PVBitmapWriter(PVGraphicView& view, std::uint64_t bitmapType, const platform::Rect& imageRect,
                               std::int64_t resolution, double quality, bool ditherTransparency, bool interlace,
                               bool antialias, bool drawBackground, bool selectionOnly, std::string fileName,
                               platform::ColorSpacePtr colorSpace)
    : owningView_(view), quality_(quality), bitmapType_(bitmapType), shouldAntialias_(antialias),
      shouldDrawBackground_(drawBackground), ditherTransparency_(ditherTransparency), interlace_(interlace),
      selectionOnly_(selectionOnly), resolution_(std::max<std::int64_t>(resolution, 0)), fileName_(std::move(fileName)),
      colorSpace_(std::move(colorSpace))
{
  // Points become pixels first and are scaled back below, so both rectangles cover the same area.
  // At 300 dots per inch, 417 pixels are 100.08 points, a little more than an asked-for 100.
  pixelImageRect_ = rectToPixelsAtResolution(imageRect, static_cast<double>(resolution_));
  // 72 ÷ 0 has no meaning: the area stays empty and writeBitmap() refuses it.
  if (resolution_ > 0)
    imageRect_ = scaleRect(pixelImageRect_, 72.0 / static_cast<double>(resolution_));
}

// The order matters: the resolution comes before the pixels, which are derived from it, and the
// colour space is tested for null before its model is read.
platform::Result<void> PVBitmapWriter::checkArea() const
{
  if (resolution_ <= 0)
    return Failure{"the resolution must be more than 0 dots per inch"};
  const double pixelsWide = pixelImageRect_.width();
  const double pixelsHigh = pixelImageRect_.height();
  // The negated comparisons also refuse NaN.
  if (!(pixelsWide >= 1) || !(pixelsHigh >= 1))
    return Failure{"the area is less than a pixel at this resolution"};
  // Sides within their limits aren't enough: 30,000 by 20,000 pixels can pass on both sides but
  // makes 600 million, over kMaxPixels.
  const double maxSide = maxPixelsASide(bitmapType_);
  if (maxSide == 0)
    return Failure{"bitmap type " + std::to_string(bitmapType_) + " cannot be written"};
  // The renderer draws no side longer than 32,767 pixels either.
  if (pixelsWide > std::min(maxSide, 32767.0) || pixelsHigh > std::min(maxSide, 32767.0) ||
      pixelsWide * pixelsHigh > kMaxPixels)
    return Failure{kTooLarge};
  if (!colorSpace_)
    return Failure{"the export has no colour space"};
  if (!holdsModel(bitmapType_, colorSpace_->model()))
    return Failure{"this file type cannot hold the export's colour model"};
  return {};
}

platform::Result<void> PVBitmapWriter::writeBitmap()
{
  if (platform::Result<void> fits = checkArea(); !fits)
    return fits;

  const bool drawBackground = shouldDrawBackground_ || !holdsAlpha(bitmapType_);
  std::optional<platform::Image> image;
  {
    // The block ends the switches as soon as the drawing is done, so the canvas's own settings are
    // back before the encoding, and also when drawing fails.
    PVBitmapExportSwitches switches(owningView_, shouldAntialias_, selectionOnly_, drawBackground,
                                    static_cast<double>(resolution_));
    const auto intent = platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
                            .value_or(platform::RenderingIntent::Default);
    image = platform::Image::withPixelSize(pixelImageRect_.size, colorSpace_, intent, !drawBackground,
                                           [this](platform::GraphicsContext& context) {
                                             drawRect(context, imageRect_);
                                           });
  }
  // bitmap points into image, which is declared outside the block so that it lives until the data
  // is encoded.
  platform::Bitmap* bitmap = image ? image->firstBitmap() : nullptr;
  if (!bitmap)
    return Failure{"the image could not be drawn"};
  // The size in points records the resolution.
  bitmap->setSize(imageRect_.size);
  platform::Result<std::vector<std::uint8_t>> data = encode(*bitmap);
  if (!data)
    return Failure{data.error()};
  return platform::writeFileAtomically(fileName_, *data);
}

// Changes the bitmap's samples in place for some formats, so a bitmap should be encoded once only.
platform::Result<std::vector<std::uint8_t>> PVBitmapWriter::encode(platform::Bitmap& bitmap) const
{
  const std::vector<std::uint8_t>& profile = colorSpace_->iccProfileData();
  switch (bitmapType_) {
  case kBMP:
    return platform::encodeBMP(bitmap);
  case kJPEG:
    // Only CMYK is inverted; RGB and gray JPEG go out as drawn.
    if (bitmap.colorSpaceModel() == platform::ColorSpaceModel::CMYK &&
        PVSettingsHub::shared().invertCMYKJpegsBeforeWriting())
      invertSamples(bitmap);
    return platform::encodeJPEG(bitmap, platform::jpegQualityOfFactor(quality_), profile);
  case kGIF:
    return platform::encodeGIF(bitmap, ditherTransparency_);
  case kPNG:
    unpremultiplyGray(bitmap);
    return platform::encodePNG(bitmap, {.interlace = interlace_, .iccProfile = profile});
  default:
    return Failure{"bitmap type " + std::to_string(bitmapType_) + " cannot be written"};
  }
}

void PVBitmapWriter::drawRect(platform::GraphicsContext& context, const platform::Rect& rect) const
{
  context.saveGraphicsState();
  const double scale = static_cast<double>(resolution_) / 72;
  // The corner is in points, so the shift is concatenated after the scale and works in points: at
  // 144 dots per inch, with the rectangle starting at x 72, point 82 moves to 10 and lands on
  // pixel 20.
  context.concatTransform(platform::AffineTransform::scaling(scale, scale));
  context.concatTransform(platform::AffineTransform::translation(-rect.minX(), -rect.minY()));
  // The grid goes in as the canvas shows it.
  owningView_.drawAreaForOutput(context, rect, true);
  context.restoreGraphicsState();
}
