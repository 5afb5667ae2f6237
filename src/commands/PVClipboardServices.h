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
#include "platform/values/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PVGraphicView;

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
