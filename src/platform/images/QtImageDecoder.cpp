// Formats without colour management of their own (BMP and whatever else Qt's
// image reader recognises from the content) through QImageReader.

#include "platform/images/ImageDecoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::imagedecoding {

namespace {

std::uint64_t littleEndian(std::span<const std::uint8_t> data, std::size_t at, int bytes)
{
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | data[at + static_cast<std::size_t>(i)];
  return v;
}

// Qt's BMP reader fills the rows a truncated file lacks and reports success;
// for uncompressed BMPs the length the rows need is known from the header.
bool bmpEndsEarly(std::span<const std::uint8_t> data)
{
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || littleEndian(data, 14, 4) < 40)
    return false;
  const std::uint64_t compression = littleEndian(data, 30, 4);
  if (compression != 0 && compression != 3)  // RGB and bit fields; RLE lengths are not known ahead
    return false;
  const auto width = static_cast<std::int32_t>(littleEndian(data, 18, 4));
  const auto height = static_cast<std::int32_t>(littleEndian(data, 22, 4));
  const std::uint64_t bitsPerPixel = littleEndian(data, 28, 2);
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(std::abs(std::int64_t{width})) * bitsPerPixel + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(std::int64_t{height}));
  return littleEndian(data, 10, 4) + rowBytes * rows > data.size();
}

// Fills the bitmap with the picture's rows in `format`, converting a band
// of rows at a time: a whole converted copy (three times the picture for
// one of a byte a pixel) is never held beside the bitmap.
bool copyConverted(const QImage& image, QImage::Format format, std::size_t rowBytes, Bitmap& bitmap)
{
  constexpr int kBandRows = 32;
  const bool converted = image.format() != format;
  for (int top = 0; top < image.height(); top += kBandRows) {
    const int rows = std::min(kBandRows, image.height() - top);
    // A band of its own, or the picture itself when it needs no conversion.
    const QImage band = converted ? image.copy(0, top, image.width(), rows).convertToFormat(format) : image;
    if (band.isNull())
      return false;
    const int first = converted ? 0 : top;
    for (int y = 0; y < rows; ++y)
      std::memcpy(bitmap.mutableRow(top + y), band.constScanLine(first + y), rowBytes);
  }
  return true;
}

}  // namespace

ImageDecodeResult decodeWithQt(std::span<const std::uint8_t> data)
{
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return failure("the file is too large");
  if (bmpEndsEarly(data))
    return failure("broken BMP: the file ends early");
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead())
    return failure("not a picture format that can be read");
  const QSize declared = reader.size();
  if (declared.isValid()) {
    if (std::string reason = checkPixelSize(static_cast<std::uint64_t>(declared.width()),
                                            static_cast<std::uint64_t>(declared.height()));
        !reason.empty())
      return failure(reason);
  }
  QImage image = reader.read();
  if (image.isNull())
    return failure("broken " + reader.format().toUpper().toStdString() + ": " +
                   reader.errorString().toStdString());
  if (std::string reason = checkPixelSize(static_cast<std::uint64_t>(image.width()),
                                          static_cast<std::uint64_t>(image.height()));
      !reason.empty())
    return failure(reason);

  const bool alpha = image.hasAlphaChannel();
  const bool grey = !alpha && image.isGrayscale();
  const QImage::Format format = alpha ? QImage::Format_RGBA8888 : grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
  const int components = grey ? 1 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(components + alpha);
  // Qt's picture is held until the bitmap is filled: both count.
  if (std::string reason = checkDecodingMemory(static_cast<std::uint64_t>(image.width()),
                                               static_cast<std::uint64_t>(image.height()),
                                               std::uint64_t{rowBytes} * static_cast<std::uint64_t>(image.height()),
                                               static_cast<std::uint64_t>(image.sizeInBytes()));
      !reason.empty())
    return failure(reason);

  const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
  auto bitmap = Bitmap::create(image.width(), image.height(),
                               colorSpaceFor(components, {reinterpret_cast<const std::uint8_t*>(icc.constData()),
                                                          static_cast<std::size_t>(icc.size())}),
                               alpha);
  if (!bitmap || !copyConverted(image, format, rowBytes, *bitmap))
    return failure("not enough memory for the picture");

  // Qt keeps the resolution in dots per metre; a file that gives none reads
  // as Qt's default, which is 72 dpi.
  return success(std::move(*bitmap), dpiFromDotsPerMetre(image.dotsPerMeterX()),
                 dpiFromDotsPerMetre(image.dotsPerMeterY()));
}

}  // namespace platform::imagedecoding

namespace platform {

std::vector<std::string> readableImageFileExtensions()
{
  std::vector<std::string> extensions = {"png", "jpg", "jpeg", "jpe", "tif", "tiff", "gif"};
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    extensions.push_back(format.toLower().toStdString());
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}

}  // namespace platform
