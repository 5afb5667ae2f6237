/*
 * Builds 8-bit and 1-bit image masks in which low values paint and high values block. Bitmaps and
 * grey bytes pass the size check before their mask is allocated, and come out as rows without
 * padding. An 8-bit mask can then be reduced to one bit per pixel by a threshold, while alpha rows
 * go straight to one bit. The 1-bit makers do not run the size check, so their callers must bring
 * sizes that are already sound.
 */
#include "graphics/kinds/BitmapMasks.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Bitmap;
using platform::ColorSpace;
using platform::ColorSpaceModel;

namespace {

std::int64_t packedBytesPerRow(std::int64_t width)
{
  // Rounds up to whole bytes: 8 pixels take (8 + 7) / 8 = 1 byte, 9 pixels take 2.
  return (width + 7) / 8;
}

// Mixing three samples can land a hair below a whole number (white sums to
// 254.99999...), which truncation would turn into the next lower byte.
constexpr double kTruncationSlack = 1e-9;

std::uint8_t luminanceByte(double luminance, std::optional<std::uint8_t> alpha)
{
  double value = luminance;
  // Alpha fades the value towards 255, which paints nothing. Black at alpha 128 gives 255 - 128 *
  // 255 / 255 = 127, and any colour at alpha 0 gives 255.
  if (alpha)
    value = 255.0 - *alpha * (255.0 - luminance) / 255.0;
  value = std::floor(value + kTruncationSlack);
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

// The bitmap as 8-bit grey or RGB samples, converted when it is in another
// model or deeper.
std::optional<Bitmap> eightBitGreyOrRGB(const Bitmap& bitmap)
{
  const ColorSpaceModel model = bitmap.colorSpaceModel();
  const bool greyOrRGB = model == ColorSpaceModel::Gray || model == ColorSpaceModel::RGB;
  // Nothing returned here means the source can be used as it is. A failed conversion also gives
  // nothing, so the caller has to tell the two apart.
  if (greyOrRGB && bitmap.bitsPerSample() == 8)
    return std::nullopt;
  return bitmap.matchToColorSpace(greyOrRGB ? bitmap.colorSpace() : ColorSpace::genericRGB(),
                                  platform::RenderingIntent::Perceptual);
}

}  // namespace

platform::ImageMask PVMaskBytes::imageMask() const
{
  return platform::ImageMask{static_cast<int>(width), static_cast<int>(height), bitsPerSample,
                             static_cast<std::size_t>(bytesPerRow), bytes};
}

std::optional<std::size_t> checkedMaskLength(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow,
                                             int bitsPerSample)
{
  if (width <= 0 || height <= 0 || bytesPerRow <= 0 || (bitsPerSample != 1 && bitsPerSample != 8))
    return std::nullopt;
  // Each side alone below the limit keeps the products below 2^56.
  constexpr auto kLimit = static_cast<std::int64_t>(kMaxMaskPixels);
  if (width > kLimit || height > kLimit || bytesPerRow > kLimit)
    return std::nullopt;
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxMaskPixels)
    return std::nullopt;
  // A 1-bit row of 10 pixels needs at least 2 bytes, an 8-bit one needs 10.
  const std::int64_t minimumRow = bitsPerSample == 8 ? width : packedBytesPerRow(width);
  if (bytesPerRow < minimumRow)
    return std::nullopt;
  // Checked apart from the pixel count, because padded rows can make the bytes exceed the limit
  // when the pixels do not.
  const std::uint64_t length = static_cast<std::uint64_t>(bytesPerRow) * static_cast<std::uint64_t>(height);
  if (length > kMaxMaskPixels || length > std::numeric_limits<std::size_t>::max())
    return std::nullopt;
  return static_cast<std::size_t>(length);
}

std::optional<PVMaskBytes> createLuminanceMaskFromBitmap(const Bitmap& source)
{
  const std::optional<Bitmap> converted = eightBitGreyOrRGB(source);
  // Without a converted bitmap, only a source that is already 8-bit grey or RGB may go on;
  // anything else is a conversion that failed.
  if (!converted && (source.bitsPerSample() != 8 || (source.colorSpaceModel() != ColorSpaceModel::Gray &&
                                                      source.colorSpaceModel() != ColorSpaceModel::RGB)))
    return std::nullopt;
  const Bitmap& bitmap = converted ? *converted : source;
  const std::int64_t w = bitmap.pixelsWide();
  const std::int64_t h = bitmap.pixelsHigh();
  const std::optional<std::size_t> length = checkedMaskLength(w, h, w, 8);
  if (!length)
    return std::nullopt;

  PVMaskBytes mask{w, h, w, 8, std::vector<std::uint8_t>(*length)};
  const int samples = bitmap.samplesPerPixel();
  const int colours = bitmap.numberOfColorSamples();
  const bool hasAlpha = bitmap.hasAlpha();
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* pixel = bitmap.row(static_cast<int>(y));
    std::uint8_t* out = mask.bytes.data() + y * w;
    // Steps by all samples of a pixel, alpha included, since the colours come first and alpha is
    // read from the last sample.
    for (std::int64_t x = 0; x < w; ++x, pixel += samples) {
      const double luminance =
          colours >= 3 ? 0.212671 * pixel[0] + 0.71516 * pixel[1] + 0.072169 * pixel[2] : double(pixel[0]);
      out[x] = luminanceByte(luminance, hasAlpha ? std::optional<std::uint8_t>(pixel[samples - 1]) : std::nullopt);
    }
  }
  return mask;
}

std::optional<PVMaskBytes> createLuminanceMaskFromGreyBytes(std::int64_t width, std::int64_t height,
                                                            std::int64_t bytesPerRow,
                                                            std::span<const std::uint8_t> bytes)
{
  const std::optional<std::size_t> length = checkedMaskLength(width, height, bytesPerRow, 8);
  // The length counts the padding of the last row too, so input that leaves it out is refused.
  if (!length || bytes.size() < *length)
    return std::nullopt;
  PVMaskBytes mask{width, height, width, 8, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
  // Copies only the first `width` bytes of each row, dropping the padding.
  for (std::int64_t y = 0; y < height; ++y)
    std::copy_n(bytes.data() + y * bytesPerRow, width, mask.bytes.data() + y * width);
  return mask;
}

PVMaskBytes createThresholdMaskFromBytes(const PVMaskBytes& mask, int threshold)
{
  const std::int64_t rowBytes = packedBytesPerRow(mask.width);
  PVMaskBytes bits{mask.width, mask.height, rowBytes, 1,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(rowBytes * mask.height), 0)};
  for (std::int64_t y = 0; y < mask.height; ++y) {
    // Reads one byte per pixel, so the input must be an 8-bit mask holding all its rows.
    const std::uint8_t* in = mask.bytes.data() + y * mask.bytesPerRow;
    std::uint8_t* out = bits.bytes.data() + y * rowBytes;
    for (std::int64_t x = 0; x < mask.width; ++x) {
      if (in[x] > threshold)
        out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  return bits;
}

PVMaskBytes createPaintedObjectIDMask(int width, int height)
{
  const std::int64_t rowBytes = packedBytesPerRow(width);
  // Zero bits paint, so a buffer of zeros is already the finished mask.
  return PVMaskBytes{width, height, rowBytes, 1,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(rowBytes * height), 0)};
}

PVMaskBytes createObjectIDMaskFromAlpha(std::span<const std::uint8_t> alphaRows, int width, int height)
{
  const std::int64_t rowBytes = packedBytesPerRow(width);
  PVMaskBytes bits = createPaintedObjectIDMask(width, height);
  // With too few alpha bytes the mask stays all painted, so the whole rectangle can be picked.
  if (alphaRows.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return bits;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = alphaRows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* out = bits.bytes.data() + y * rowBytes;
    for (int x = 0; x < width; ++x) {
      // The test runs opposite to the threshold mask's: here a low value sets the blocking bit,
      // because low alpha means little was drawn.
      if (in[x] <= 9)
        out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  return bits;
}
