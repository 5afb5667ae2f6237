#pragma once
// Writes the canvas's drawing as PDF: a file of an area, one page for each
// tile of it (PDF export), and the one-page PDF of a rectangle that the
// clipboard and e-mail take. Pages show what the canvas draws under the
// drawing switches in force; the writer itself switches only drawing to
// PDF on (and, for data, the shadow scale), for the length of one call.

#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class PVGraphicView;

class PVPDFWriter {
public:
  static PVPDFWriter& pdfWriter();

  // The most pages one file may hold.
  static constexpr std::int64_t kMaxPages = 10000;

  // Writes the area ("OriginX", "OriginY", "Width", "Height") of the canvas
  // to the file at `path`, one page a tile ("TileWidth", "TileHeight" and
  // "Overlap" when "TilePrint", else the whole area), each page's media
  // box the tile in drawing coordinates. "UsesProgressPanel" shows a
  // progress panel meanwhile; "IgnoreRepeat" switches a shown repeat off
  // while the pages are drawn. The file is written beside `path` and
  // renamed over it at the end, so a failure leaves no file, not even a
  // half-written one. A failure, with the reason, for an area that makes no pages or
  // more than kMaxPages, pages larger than a PDF page may be, or a file
  // that cannot be written.
  platform::Result<void> writePDFToFile(const std::string& path, PVGraphicView& canvas,
                                        const platform::PlistDictionary& args) const;

  // The PDF of `rect` (design coordinates) of the canvas, one page of the
  // rectangle's size with the rectangle moved to the origin, drawn at
  // magnification 1 with the drawing switches in force, the PDF switch on
  // and shadows at real size. The switches are left as they were found.
  // A failure, with the reason, for an empty or oversized rectangle or
  // when the PDF cannot be written.
  platform::Result<std::vector<std::uint8_t>> dataWithPDFInRect(const platform::Rect& rect,
                                                                PVGraphicView& canvas) const;
};
