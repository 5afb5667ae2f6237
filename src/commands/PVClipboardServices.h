#pragma once
// What cut, copy, paste and drops take from the import and export layer:
// the PDF of an area of a canvas, images read from PostScript, files and
// encoded data, and the colour matching of imported images to a document.
// That layer stands above the commands, so it installs its implementation
// at start-up; tests install it too. Without one installed, copying writes
// no PDF and pasting reads no PostScript, files or bitmaps: the other forms
// still work.

#include "platform/color/ColorSpace.h"
#include "platform/images/Image.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/ProblemReport.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PVGraphicView;

// Converts the PostScript files of one drop, all through one converter.
class PVPostScriptFileConverter {
public:
  virtual ~PVPostScriptFileConverter() = default;
  // An image of the first page of a regular local file, converted safely
  // under the converter's limits; nothing when it cannot be.
  virtual std::optional<platform::Image> imageWithPDFFromPSFile(const std::string& path) = 0;
};

class PVClipboardServices {
public:
  virtual ~PVClipboardServices() = default;

  // The PDF of `rect` (design coordinates) of the canvas, drawn with the
  // drawing switches in force; nothing when it cannot be made.
  virtual std::optional<std::vector<std::uint8_t>> pdfDataInRect(const platform::Rect& rect, PVGraphicView& canvas) = 0;
  // An image of the first page of a PostScript or EPS program, converted
  // safely under the converter's limits; nothing when it cannot be.
  virtual std::optional<platform::Image> imageWithPostScriptData(std::span<const std::uint8_t> data) = 0;
  // An image read from a regular local file (a bitmap, a PDF or a
  // PostScript file); nothing for anything else.
  virtual std::optional<platform::Image> imageWithContentsOfFile(const std::string& path) = 0;
  // An image decoded from bitmap data; nothing when it cannot be.
  virtual std::optional<platform::Image> imageWithData(std::span<const std::uint8_t> data) = 0;
  // What a file drop reads one way at a time, each from regular local files
  // only. The bitmap the decoders read from a file (a PDF file, whatever
  // its name, gives its first page as a bitmap, its trial charged to
  // `budget`), with what its decoder had to guess around noted in `damage`
  // when given:
  virtual std::optional<platform::Image> imageViaImageIOWithContentsOfFile(const std::string& path,
                                                                           platform::ReadBudget& budget,
                                                                           platform::ProblemReport* damage) = 0;
  // A converter for PostScript files, or none when PostScript cannot be
  // converted here; `whileWaiting` is called often while a conversion runs:
  virtual std::unique_ptr<PVPostScriptFileConverter> postScriptFileConverter(std::function<void()> whileWaiting) = 0;
  // A PDF file's first page as a PDF image:
  virtual std::optional<platform::Image> imageWithPDFFile(const std::string& path) = 0;
  // What asks, once per image whose own profile differs from the
  // document's, whether to convert it: by the user's preference it answers
  // no, asks, or answers yes.
  virtual std::function<bool()> shouldMatchQuestion() = 0;
  // The image converted into `documentSpace` when its profile differs and
  // the preference (possibly the user, asked) says so; otherwise itself.
  virtual platform::Image matchedImageForImage(const platform::Image& image,
                                               const platform::ColorSpacePtr& documentSpace) = 0;

  // Not owned; none uninstalls.
  static void install(PVClipboardServices* services);
  static PVClipboardServices* installed();
};
