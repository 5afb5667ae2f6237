/*
 * Answers each clipboard and drop request by calling the reader, writer or converter that does the
 * work, then recasts the outcome in the terms of the abstract interface. Where a failure arrives
 * as a platform::Result, its reason is dropped and the caller gets an empty optional. PostScript
 * needs a converter that may not be obtainable, which shows as an empty image or a null file
 * converter. The class adds no fields, so the calls share nothing through it.
 */
#include "io/PVClipboardIOServices.h"

#include "io/color/PVDocumentColorMatching.h"
#include "io/import/PVImageReader.h"
#include "io/pdf/PVPDFWriter.h"
#include "io/postscript/PVPSToPDFConverter.h"

#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/FileBytes.h"

namespace {

// Owns one converter by value behind the abstract interface, so a converter obtained once can be
// used for several files.
class PSFileConverter : public PVPostScriptFileConverter {
public:
  explicit PSFileConverter(PVPSToPDFConverter converter) : converter_(std::move(converter)) {}
  std::optional<platform::Image> imageWithPDFFromPSFile(const std::string& path) override
  {
    return converter_.imageWithPDFFromPSFile(path);
  }

private:
  PVPSToPDFConverter converter_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> PVClipboardIOServices::pdfDataInRect(const platform::Rect& rect,
                                                                              PVGraphicView& canvas)
{
  platform::Result<std::vector<std::uint8_t>> pdf = PVPDFWriter::pdfWriter().dataWithPDFInRect(rect, canvas);
  if (!pdf)
    return std::nullopt;
  return std::move(*pdf);
}

std::optional<platform::Image> PVClipboardIOServices::imageWithPostScriptData(std::span<const std::uint8_t> data)
{
  // A converter is requested anew for each call; without one the result is empty rather than an
  // error.
  const std::optional<PVPSToPDFConverter> converter = PVPSToPDFConverter::converter();
  return converter ? converter->imageWithPDFFromPSData(data) : std::nullopt;
}

std::optional<platform::Image> PVClipboardIOServices::imageWithContentsOfFile(const std::string& path)
{
  return PVImageReader::imageWithContentsOfFile(path);
}

std::optional<platform::Image> PVClipboardIOServices::imageWithData(std::span<const std::uint8_t> data)
{
  return PVImageReader::imageViaImageIOWithData(data);
}

std::optional<platform::Image> PVClipboardIOServices::imageViaImageIOWithContentsOfFile(const std::string& path,
                                                                                        platform::ReadBudget& budget,
                                                                                        platform::ProblemReport* damage)
{
  // The budget belongs to the caller and goes on by address, so one budget can span several files.
  return PVImageReader::imageViaImageIOWithContentsOfFile(path, &budget, damage);
}

std::unique_ptr<PVPostScriptFileConverter> PVClipboardIOServices::postScriptFileConverter(
    std::function<void()> whileWaiting)
{
  // Null tells the caller that no converter could be had before a file is even tried.
  std::optional<PVPSToPDFConverter> converter = PVPSToPDFConverter::converter(std::move(whileWaiting));
  if (!converter)
    return nullptr;
  return std::make_unique<PSFileConverter>(std::move(*converter));
}

std::optional<platform::Image> PVClipboardIOServices::imageWithPDFFile(const std::string& path)
{
  // The read is given kMaxImageFileBytes as its limit; a failed read and bytes that make no PDF
  // image both end as nullopt.
  platform::Result<std::vector<std::uint8_t>> bytes = platform::readFileBytes(path, platform::kMaxImageFileBytes);
  if (!bytes)
    return std::nullopt;
  platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*bytes));
  return image ? std::optional<platform::Image>(std::move(*image)) : std::nullopt;
}

std::function<bool()> PVClipboardIOServices::shouldMatchQuestion()
{
  return PVDocumentColorMatching::shouldMatchQuestion();
}

platform::Image PVClipboardIOServices::matchedImageForImage(const platform::Image& image,
                                                            const platform::ColorSpacePtr& documentSpace)
{
  return PVDocumentColorMatching::matchedImageForImage(image, documentSpace);
}

PVClipboardIOServices& PVClipboardIOServices::shared()
{
  static PVClipboardIOServices services;
  return services;
}
