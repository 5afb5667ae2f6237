#pragma once
// A PDF document to draw into, page by page: what the clipboard, exports
// and e-mail hand on as PDF. The drawing is written as PDF operators as it
// is made; colours, shadings and images keep their own colour spaces (each
// an ICCBased space of its profile), so a CMYK document's inks reach the
// file as they are. Base space is the page's default user space: y-up
// points in the coordinates of the page's media box.
//
// Paths, text outlines, gradients, images, transparency layers, recordings
// and placed PDF pages stay vectors and objects of their own (a recording or
// a placed page is one form however often it is drawn); blurred shadows are
// rasterized masks. A placed page too large to copy is drawn as a picture
// of 4 pixels a point.

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Result.h"
#include "platform/system/FileBytes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class PDFContext : public GraphicsContext {
public:
  // A document in memory with one page [0 0 w h] begun. Nothing for an
  // empty or non-finite size, or one beyond what a PDF page may measure
  // (14,400 points a side).
  static std::unique_ptr<PDFContext> create(Size pageSize, ColorSpacePtr documentSpace = nullptr);
  // A document without pages yet, written to `sink` as it is drawn (to
  // memory when `sink` is empty, for finish() to answer). Pages blend in
  // `documentSpace` (generic RGB when none).
  static std::unique_ptr<PDFContext> createWithOutput(ByteSink sink, ColorSpacePtr documentSpace = nullptr);
  ~PDFContext() override;

  // Ends the page being drawn, if any, and begins one whose media box is
  // `mediaBox`. False (and no page) for a box beyond what a PDF page may
  // measure, empty or not finite.
  bool beginPage(const Rect& mediaBox);
  // Layers left open are closed. Nothing without a page.
  void endPage();
  int pageCount() const;
  Size pageSize() const;
  // The largest side a PDF page may measure (200 inches).
  static constexpr double kMaxPageSide = 14400;

  // Ends the page and writes the rest of the document. The bytes when the
  // document went to memory (empty otherwise); a failure, with the reason,
  // when the output refused them or there is no page. Nothing may be drawn
  // afterwards.
  Result<std::vector<std::uint8_t>> finish();

  AffineTransform transform() const override;
  void setTransform(const AffineTransform& t) override;
  void concatTransform(const AffineTransform& t) override;

  void fillPath(const BezierPath& path) override;
  void strokePath(const BezierPath& path) override;
  void clipToPath(const BezierPath& path) override;
  void drawShading(const Shading& shading) override;
  void drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction = 1) override;
  void fillImageMask(const ImageMask& mask, const Rect& into) override;
  void drawRecording(const Recording& recording, const AffineTransform& t) override;
  void drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into) override;

protected:
  void backendSave() override;
  void backendRestore() override;
  void backendBeginLayer(const std::optional<Rect>& bounds) override;
  void backendEndLayer() override;

private:
  class Impl;
  explicit PDFContext(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
