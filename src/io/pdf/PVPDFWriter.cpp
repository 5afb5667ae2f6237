#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "graphics/display/PVDrawingContext.h"

#include "platform/drawing/PDFContext.h"
#include "platform/values/AffineTransform.h"

PVPDFWriter& PVPDFWriter::pdfWriter()
{
  static PVPDFWriter writer;
  return writer;
}

platform::Result<std::vector<std::uint8_t>> PVPDFWriter::dataWithPDFInRect(const platform::Rect& rect,
                                                                           PVGraphicView& canvas) const
{
  std::unique_ptr<platform::PDFContext> context = platform::PDFContext::create(rect.size);
  if (!context)
    return platform::Failure{"the area is empty or too large for a PDF page"};
  const PVDrawOptions found = PVDrawingContext::currentOptions();
  PVDrawingContext::setDrawingToPDF(true);
  // Shadow lengths in points, as on paper: the screen's scale at
  // magnification 1.
  PVDrawingContext::setShadowScaleFactor(1);
  {
    platform::GraphicsContext::CurrentScope current(*context);
    context->saveGraphicsState();
    context->concatTransform(platform::AffineTransform::translation(-rect.minX(), -rect.minY()));
    canvas.drawRect(rect);
    context->restoreGraphicsState();
  }
  PVDrawingContext::setOptions(found);
  return context->finish();
}
