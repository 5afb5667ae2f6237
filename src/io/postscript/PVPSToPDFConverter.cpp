/*
 * Hands a PostScript file or bytes to the platform's converter and wraps the PDF that comes back
 * in an image. Both kinds of input end in the same private step, which turns a failed conversion
 * or an unusable PDF into an empty result, without the reason. The limits live in one process-wide
 * object and are copied when a converter is made.
 */
#include "io/postscript/PVPSToPDFConverter.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/pdf/PDFDocument.h"

namespace {

PVPSToPDFConverter::Limits& sharedLimits()
{
  static PVPSToPDFConverter::Limits limits;
  return limits;
}

}  // namespace

PVPSToPDFConverter::Limits PVPSToPDFConverter::conversionLimits()
{
  return sharedLimits();
}

void PVPSToPDFConverter::setConversionLimits(Limits limits)
{
  // Converters made earlier keep their limits.
  sharedLimits() = limits;
}

std::optional<PVPSToPDFConverter> PVPSToPDFConverter::converter(std::function<void()> whileWaiting)
{
  // Ghostscript's files live in the process's private folder.
  if (!PVSettingsHub::tmpFileDirectory())
    return std::nullopt;
  return PVPSToPDFConverter(conversionLimits(), std::move(whileWaiting));
}

std::optional<platform::Image> PVPSToPDFConverter::imageWithPDFFromPSFile(const std::string& path) const
{
  return imageOf(converter_.convertFile(path));
}

std::optional<platform::Image> PVPSToPDFConverter::imageWithPDFFromPSData(std::span<const std::uint8_t> data) const
{
  return imageOf(converter_.convertData(data));
}

std::optional<platform::Image> PVPSToPDFConverter::imageOf(platform::PostScriptConversion conversion) const
{
  if (!conversion)
    return std::nullopt;
  platform::Result<platform::Image> image = platform::imageWithPDFData(std::move(*conversion));
  if (!image)
    return std::nullopt;
  return std::move(*image);
}
