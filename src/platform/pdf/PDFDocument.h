#pragma once
// A PDF document held in memory for drawing its pages: placed PDF pictures
// and the PDF made from PostScript. Pages are drawn by
// GraphicsContext::drawPDFPage, as vectors where the context keeps vectors.
// Immutable once made; share it (PDFDocumentRef). Safe on any thread:
// poppler is called under one lock for the process (see PDFDocument.cpp).
//
// poppler draws the pages in this process, and a small PDF can be made to
// draw for ever (forms that each draw the next twice, a pattern that paints
// itself) or to take all memory. So each page is tried once, in a child
// process under time and memory limits, before it is first drawn here; a
// page that fails the trial is never drawn, and drawingProblem() says why.

#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"
#include "platform/images/Image.h"
#include "platform/system/LimitedChildProcess.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class PDFDocument;
using PDFDocumentRef = std::shared_ptr<const PDFDocument>;

class PDFDocument : public std::enable_shared_from_this<PDFDocument> {
public:
  // A failure, with the reason, for data that is not a PDF that can be
  // opened (encrypted ones included) or has no pages.
  static Result<PDFDocumentRef> fromData(std::vector<std::uint8_t> data);

  ~PDFDocument();
  PDFDocument(const PDFDocument&) = delete;
  PDFDocument& operator=(const PDFDocument&) = delete;

  const std::vector<std::uint8_t>& data() const { return data_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }

  // The page boxes in the page's default user space (points, y up); nothing
  // for an index out of range. The crop box is the media box when the page
  // sets none.
  std::optional<Rect> mediaBox(int pageIndex) const;
  std::optional<Rect> cropBox(int pageIndex) const;
  // The size the page shows at: its crop box, sides swapped when the page
  // is turned by 90 or 270 degrees.
  std::optional<Size> pageSize(int pageIndex) const;

  // Empty when the page may be drawn, otherwise why it is not (English).
  // The first call for a page runs its trial; the answer is kept, for this
  // document and for every other holding the same data.
  std::string drawingProblem(int pageIndex) const;
  // As above, the trial taking its time from the time `budget` has left
  // for the pictures of a document: a document of many pages made to stall
  // spends that time once, not ten seconds a page. With none left the page
  // is not tried, and not drawn.
  std::string drawingProblem(int pageIndex, ReadBudget& budget) const;

  // Keeps the page from being drawn from now on, for `reason`, which
  // drawingProblem() then answers: drawing it once more (for picking, at a
  // larger size than its trial) was stopped. For this document only: one
  // made again of the same data draws the page as its trial says.
  void stopDrawing(int pageIndex, std::string reason) const;

  // The limits of the trials: the longest a page may take to draw and the
  // memory it may take. Far beyond what honest pages need.
  static ChildLimits drawingLimits();
  static void setDrawingLimits(ChildLimits limits);

  // Draws the page onto a cairo context (a cairo_t*) whose user space has
  // the page's top-left corner at the origin, y down, in points; nothing
  // when the page has a drawing problem. The page is drawn whole each time
  // (a clip saves only pixels): a drawing many tiles share is drawn once
  // through KeptPDFPages.
  void renderPage(void* cairoContext, int pageIndex) const;

private:
  struct Page {
    Rect mediaBox;
    Rect cropBox;
    Size size;
  };

  PDFDocument() = default;
  std::string problemOf(int pageIndex, ReadBudget* budget) const;
  std::string tryDrawing(int pageIndex, ReadBudget* budget) const;

  std::vector<std::uint8_t> data_;
  std::vector<Page> pages_;
  // The answers of drawingProblem() so far, by page.
  mutable std::mutex problemsMutex_;
  mutable std::vector<std::optional<std::string>> problems_;
  void* document_ = nullptr;  // PopplerDocument*, one reference
};

// An image of the PDF's first page: one PDF representation holding the
// data, sized as the page. A failure, with the reason, for data that is not
// a usable PDF.
Result<Image> imageWithPDFData(std::vector<std::uint8_t> data);

}  // namespace platform
