#include "platform/pdf/PDFDocument.h"

#include "platform/pdf/QpdfPageBoxes.h"

#include <poppler.h>

#include <cairo.h>

#include <cmath>
#include <limits>

namespace platform {

namespace {

Rect rectFromCorners(double x1, double y1, double x2, double y2)
{
  return Rect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

// The media boxes of every page as qpdf reads them (poppler-glib does not
// show them); empty when qpdf cannot read the file.
std::vector<Rect> mediaBoxes(const std::vector<std::uint8_t>& data)
{
  std::vector<Rect> boxes;
  for (const QpdfPageBox& box : qpdfMediaBoxes(data.data(), data.size()))
    boxes.push_back(rectFromCorners(box.x1, box.y1, box.x2, box.y2));
  return boxes;
}

bool isUsableSize(Size s)
{
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

}  // namespace

Result<PDFDocumentRef> PDFDocument::fromData(std::vector<std::uint8_t> data)
{
  auto fail = [](std::string reason) { return Failure{std::move(reason)}; };
  if (data.empty())
    return fail("the PDF data is empty");
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<gsize>::max()))
    return fail("the PDF data is too large");

  std::shared_ptr<PDFDocument> document(new PDFDocument);
  document->data_ = std::move(data);
  // poppler reads the bytes in place; the document owns them and outlives
  // poppler's handle.
  GBytes* bytes = g_bytes_new_static(document->data_.data(), document->data_.size());
  GError* gerror = nullptr;
  PopplerDocument* poppler = poppler_document_new_from_bytes(bytes, nullptr, &gerror);
  g_bytes_unref(bytes);
  if (!poppler) {
    std::string reason = gerror && gerror->message ? gerror->message : "not a PDF";
    if (gerror)
      g_error_free(gerror);
    return fail("cannot open the PDF: " + reason);
  }
  document->document_ = poppler;

  const int count = poppler_document_get_n_pages(poppler);
  if (count <= 0)
    return fail("the PDF has no pages");
  const std::vector<Rect> media = mediaBoxes(document->data_);
  for (int i = 0; i < count; ++i) {
    PopplerPage* page = poppler_document_get_page(poppler, i);
    if (!page)
      return fail("cannot read page " + std::to_string(i + 1) + " of the PDF");
    Page p;
    PopplerRectangle crop{};
    poppler_page_get_crop_box(page, &crop);
    p.cropBox = rectFromCorners(crop.x1, crop.y1, crop.x2, crop.y2);
    p.mediaBox = media.size() == static_cast<std::size_t>(count) ? media[static_cast<std::size_t>(i)] : Rect();
    poppler_page_get_size(page, &p.size.width, &p.size.height);
    g_object_unref(page);
    document->pages_.push_back(p);
  }
  if (!isUsableSize(document->pages_.front().size))
    return fail("the PDF's first page has no size");
  return PDFDocumentRef(std::move(document));
}

PDFDocument::~PDFDocument()
{
  if (document_)
    g_object_unref(static_cast<PopplerDocument*>(document_));
}

std::optional<Rect> PDFDocument::mediaBox(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount() || isEmptyRect(pages_[static_cast<std::size_t>(pageIndex)].mediaBox))
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].mediaBox;
}

std::optional<Rect> PDFDocument::cropBox(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount())
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].cropBox;
}

std::optional<Size> PDFDocument::pageSize(int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount() || !isUsableSize(pages_[static_cast<std::size_t>(pageIndex)].size))
    return std::nullopt;
  return pages_[static_cast<std::size_t>(pageIndex)].size;
}

void PDFDocument::renderPage(void* cairoContext, int pageIndex) const
{
  if (pageIndex < 0 || pageIndex >= pageCount())
    return;
  PopplerPage* page = poppler_document_get_page(static_cast<PopplerDocument*>(document_), pageIndex);
  if (!page)
    return;
  poppler_page_render(page, static_cast<cairo_t*>(cairoContext));
  g_object_unref(page);
}

Result<Image> imageWithPDFData(std::vector<std::uint8_t> data)
{
  Result<PDFDocumentRef> document = PDFDocument::fromData(std::move(data));
  if (!document)
    return document.failure();
  return Image::withDataRep({DataImageRep::Kind::PDF, (*document)->data(), *(*document)->pageSize(0)});
}

}  // namespace platform
