#pragma once
// A one-page PDF to draw into, kept in memory: what the clipboard, exports
// and e-mail hand on as PDF. Base space is y-up points with (0, 0) at the
// page's bottom-left corner; the page is the given size. Paths, text
// outlines and gradients stay vectors; shadows and soft edges are rasters
// at the page's resolution, as the raster backend makes them.

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class PDFContext : public CairoGraphicsContext {
public:
  // Nothing for an empty or non-finite size, or one beyond what a PDF page
  // may measure (14,400 points a side).
  static std::unique_ptr<PDFContext> create(Size pageSize);
  ~PDFContext() override;

  Size pageSize() const { return size_; }

  // Ends the page and answers the document's bytes; a failure, with the
  // reason, when cairo could not write it. Nothing may be drawn afterwards.
  Result<std::vector<std::uint8_t>> finish();

private:
  struct Output;

  PDFContext(void* surface, std::unique_ptr<Output> output, Size size);

  void* surface_;  // cairo_surface_t*, one reference
  std::unique_ptr<Output> output_;
  Size size_;
  bool finished_ = false;
};

}  // namespace platform
