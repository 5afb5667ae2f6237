#include "io/PVClipboardIOServices.h"

#include "io/color/PVDocumentColorMatching.h"
#include "io/import/PVImageReader.h"
#include "io/pdf/PVPDFWriter.h"
#include "io/postscript/PVPSToPDFConverter.h"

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
