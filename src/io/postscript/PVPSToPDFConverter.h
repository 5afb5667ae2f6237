#pragma once
// Turns PostScript and EPS into images holding the PDF of their first
// page, through the platform's converter: Ghostscript in a child process,
// in its safe mode, under time and memory limits.

#include "platform/images/Image.h"
#include "platform/pdf/PostScriptConverter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class PVPSToPDFConverter {
public:
  using Limits = platform::PostScriptConverter::Limits;

  // The converter; nothing when PostScript cannot be converted here (no
  // private temporary folder for its files). `whileWaiting` is called
  // often while a conversion runs, for a progress panel to keep painting.
  static std::optional<PVPSToPDFConverter> converter(std::function<void()> whileWaiting = {});

  // The time and memory every conversion may take (tests lower them).
  static Limits conversionLimits();
  static void setConversionLimits(Limits limits);

  // The image of the file's first page, sized as the page; nothing when
  // the file cannot be read or converted.
  std::optional<platform::Image> imageWithPDFFromPSFile(const std::string& path) const;
  // The same for PostScript held in memory (a pasteboard's or a drop's).
  std::optional<platform::Image> imageWithPDFFromPSData(std::span<const std::uint8_t> data) const;

private:
  PVPSToPDFConverter(Limits limits, std::function<void()> whileWaiting)
      : converter_(limits, std::move(whileWaiting))
  {
  }

  std::optional<platform::Image> imageOf(platform::PostScriptConversion conversion) const;

  platform::PostScriptConverter converter_;
};
