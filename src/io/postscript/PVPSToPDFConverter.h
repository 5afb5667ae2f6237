#pragma once
// Turns PostScript and EPS into images holding the PDF of their first
// page, through the platform's converter: Ghostscript in a child process,
// in its safe mode, under time and memory limits.

#include "platform/images/Image.h"
#include "platform/pdf/PostScriptConverter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class PVPSToPDFConverter {
public:
  // The converter; nothing when PostScript cannot be converted here (no
  // private temporary folder for its files).
  static std::optional<PVPSToPDFConverter> converter();

  // The image of the file's first page, sized as the page; nothing when
  // the file cannot be read or converted.
  std::optional<platform::Image> imageWithPDFFromPSFile(const std::string& path) const;
  // The same for PostScript held in memory (a pasteboard's or a drop's).
  std::optional<platform::Image> imageWithPDFFromPSData(std::span<const std::uint8_t> data) const;

private:
  PVPSToPDFConverter() = default;

  std::optional<platform::Image> imageOf(platform::PostScriptConversion conversion) const;

  platform::PostScriptConverter converter_;
};
