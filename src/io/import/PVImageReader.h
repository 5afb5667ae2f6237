#pragma once
// Reads images for import, paste and drops: bitmaps through the program's
// decoders, and, where a file holds no bitmap, the PDF or PostScript
// picture it holds. Files are read only when they are regular files: a
// FIFO or a device named in a pasted or dropped list is refused at once.

#include "platform/images/Image.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/ProblemReport.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class PVImageReader {
public:
  PVImageReader() = delete;

  // The bitmap a file holds; nothing when none of the decoders reads it.
  // A PDF file, whatever its name, gives a bitmap of its first page at
  // 72 dpi, drawn only when the page passed its trial; the trial is charged
  // to `budget` when one is given. Damage the decoder had to guess around
  // (colours it could not be sure of) is noted in `damage` when given; the
  // bitmap is still answered.
  static std::optional<platform::Image> imageViaImageIOWithContentsOfFile(const std::string& path,
                                                                          platform::ReadBudget* budget = nullptr,
                                                                          platform::ProblemReport* damage = nullptr);
  // The bitmap encoded in `data`; nothing when none of the decoders reads it.
  static std::optional<platform::Image> imageViaImageIOWithData(std::span<const std::uint8_t> data,
                                                                platform::ProblemReport* damage = nullptr);
  // The file's bitmap, or failing that its PDF's first page, or the first
  // page of its PostScript converted safely; nothing for anything else.
  static std::optional<platform::Image> imageWithContentsOfFile(const std::string& path);
};
