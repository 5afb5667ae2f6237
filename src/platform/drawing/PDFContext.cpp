#include "platform/drawing/PDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

namespace platform {

namespace {

// The largest page side PDF readers accept (200 inches).
constexpr double kMaxPageSide = 14400;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Where cairo writes the document; it must stay put while the surface lives.
struct PDFContext::Output {
  std::vector<std::uint8_t> bytes;
};

std::unique_ptr<PDFContext> PDFContext::create(Size pageSize)
{
  const auto sideFits = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxPageSide; };
  if (!sideFits(pageSize.width) || !sideFits(pageSize.height))
    return nullptr;
  auto output = std::make_unique<Output>();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendBytes, &output->bytes, pageSize.width, pageSize.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::unique_ptr<PDFContext>(new PDFContext(surface, std::move(output), pageSize));
}

PDFContext::PDFContext(void* surface, std::unique_ptr<Output> output, Size size)
    // The page's user space runs down from its top-left corner.
    : CairoGraphicsContext(surface, AffineTransform(TransformStruct{1, 0, 0, -1, 0, size.height})), surface_(surface),
      output_(std::move(output)), size_(size)
{
}

PDFContext::~PDFContext()
{
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  // A page never finished is thrown away, not written into freed memory.
  if (!finished_)
    cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

Result<std::vector<std::uint8_t>> PDFContext::finish()
{
  if (finished_)
    return Failure{"the PDF was already finished"};
  flush();
  auto* surface = static_cast<cairo_surface_t*>(surface_);
  cairo_surface_finish(surface);
  finished_ = true;
  if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
    return Failure{std::string("cannot write the PDF: ") + cairo_status_to_string(status)};
  return std::move(output_->bytes);
}

}  // namespace platform
