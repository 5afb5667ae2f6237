#pragma once
// Writes areas of a canvas as PDF. For now it makes the one-page PDF the
// clipboard takes; the exporters will grow from it.

#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <vector>

class PVGraphicView;

class PVPDFWriter {
public:
  static PVPDFWriter& pdfWriter();

  // The PDF of `rect` (design coordinates) of the canvas, one page of the
  // rectangle's size, drawn at magnification 1 with the drawing switches in
  // force, the PDF switch on and shadows at real size. The switches are
  // left as they were found. A failure, with the reason, for an empty or
  // oversized rectangle or when the PDF cannot be written.
  platform::Result<std::vector<std::uint8_t>> dataWithPDFInRect(const platform::Rect& rect,
                                                                PVGraphicView& canvas) const;
};
