#include "io/import/PVImageReader.h"

#include "io/postscript/PVPSToPDFConverter.h"

#include "platform/color/ColorSpace.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/DamageNotingDecoder.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/FileBytes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool startsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix)
{
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

bool isPDF(std::span<const std::uint8_t> data)
{
  constexpr std::array<std::uint8_t, 5> kSignature{'%', 'P', 'D', 'F', '-'};
  return startsWith(data, kSignature);
}

// Plain PostScript and EPS start "%!"; EPS with a preview starts with the
// DOS EPS binary header.
bool isPostScript(std::span<const std::uint8_t> data)
{
  constexpr std::array<std::uint8_t, 2> kPlain{'%', '!'};
  constexpr std::array<std::uint8_t, 4> kDOSBinary{0xC5, 0xD0, 0xD3, 0xC6};
  return startsWith(data, kPlain) || startsWith(data, kDOSBinary);
}

// The first page drawn into an RGB bitmap with alpha, one pixel a point.
// The page is drawn here only once its trial in a child process passed: a
// page made to draw for ever or to take all memory never reaches poppler
// in this process.
std::optional<platform::Image> bitmapOfFirstPDFPage(std::vector<std::uint8_t> bytes, platform::ReadBudget* budget)
{
  platform::Result<platform::PDFDocumentRef> document = platform::PDFDocument::fromData(std::move(bytes));
  if (!document)
    return std::nullopt;
  const platform::PDFDocument& pdf = **document;
  const std::optional<platform::Size> page = pdf.pageSize(0);
  if (!page || !(budget ? pdf.drawingProblem(0, *budget) : pdf.drawingProblem(0)).empty())
    return std::nullopt;
  const double pixels = std::ceil(page->width) * std::ceil(page->height);
  if (!(pixels <= static_cast<double>(platform::kMaxDecodedImagePixels)))
    return std::nullopt;
  return platform::Image::withPixelSize(*page, platform::ColorSpace::genericRGB(), platform::RenderingIntent::Perceptual,
                                        true, [&](platform::GraphicsContext& context) {
                                          context.drawPDFPage(pdf, 0, platform::Rect({0, 0}, *page));
                                        });
}

}  // namespace

std::optional<platform::Image> PVImageReader::imageViaImageIOWithContentsOfFile(const std::string& path,
                                                                                 platform::ReadBudget* budget,
                                                                                 platform::ProblemReport* damage)
{
  // Read once: the file may change between two reads.
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, platform::kMaxImageFileBytes);
  if (!bytes)
    return std::nullopt;
  if (std::optional<platform::Image> image = imageViaImageIOWithData(*bytes, damage))
    return image;
  if (isPDF(*bytes))
    return bitmapOfFirstPDFPage(std::move(*bytes), budget);
  return std::nullopt;
}

std::optional<platform::Image> PVImageReader::imageViaImageIOWithData(std::span<const std::uint8_t> data,
                                                                       platform::ProblemReport* damage)
{
  platform::ImageDecodeResult image =
      damage ? platform::decodeImageDataNotingDamage(data, *damage) : platform::decodeImageData(data);
  if (!image)
    return std::nullopt;
  return std::move(*image);
}

std::optional<platform::Image> PVImageReader::imageWithContentsOfFile(const std::string& path)
{
  // Read once: the file may change between two reads.
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, platform::kMaxImageFileBytes);
  if (!bytes)
    return std::nullopt;
  if (std::optional<platform::Image> image = imageViaImageIOWithData(*bytes))
    return image;
  if (isPDF(*bytes)) {
    platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*bytes));
    return image ? std::optional<platform::Image>(std::move(*image)) : std::nullopt;
  }
  if (isPostScript(*bytes))
    if (const std::optional<PVPSToPDFConverter> converter = PVPSToPDFConverter::converter())
      return converter->imageWithPDFFromPSData(*bytes);
  return std::nullopt;
}
