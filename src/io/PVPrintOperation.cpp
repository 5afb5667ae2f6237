/*
 * Turns a printable view into a PDF file, page by page. The view is asked for its page range
 * first, then for each page's rectangle and its scale, and last to draw into the PDF context, so
 * views that work out their layout in knowsPageRange are ready by then. A failure at any step is
 * returned from the writing callback, which makes the whole file fail and not just the page.
 */
#include "io/PVPrintOperation.h"

#include "model/PVPrintInfo.h"

#include "platform/drawing/PDFContext.h"
#include "platform/system/FileBytes.h"
#include "platform/values/AffineTransform.h"

#include <algorithm>
#include <memory>

namespace {

using platform::Failure;
using platform::Rect;

// Where the page's drawing lands on the paper.
platform::Point placementOnPaper(const PVPrintInfo& info, platform::Size placed)
{
  // Each direction is settled by itself. With horizontal centring, a drawing placed 400 points
  // wide on paper 600 wide starts at x 100; without it, at the printable area's left edge.
  const platform::Size paper = info.paperSize();
  const Rect imageable = info.imageablePageBounds();
  return {info.horizontallyCentered ? (paper.width - placed.width) / 2 : imageable.minX(),
          info.verticallyCentered ? (paper.height - placed.height) / 2 : imageable.minY()};
}

}  // namespace

PVPrintOperation::PVPrintOperation(PVPrintableView& view, const PVPrintInfo& printInfo,
                                   platform::ColorSpacePtr documentSpace)
    : view_(view), printInfo_(printInfo), documentSpace_(std::move(documentSpace))
{
}

platform::Result<void> PVPrintOperation::writePDFToFile(const std::string& path, PVPrintPageSelection selection)
{
  platform::Result<PVPageRange> range = view_.knowsPageRange();
  if (!range)
    return Failure{range.error()};
  // The selection is cut to the view's own range. For pages 1 to 6, a selection of 0 to 3 prints 1
  // to 3, and 5 to 9 prints 5 and 6, while 7 to 9 leaves first above last and fails.
  const int first = std::max(range->first, selection.from > 0 ? selection.from : range->first);
  const int last = std::min(range->last, selection.to > 0 ? selection.to : range->last);
  if (first > last)
    return Failure{"the chosen pages are not among the pages to print"};

  const platform::Size paper = printInfo_.paperSize();
  const Rect imageable = printInfo_.imageablePageBounds();
  return platform::writeFileAtomically(path, [&](const platform::ByteSink& sink) -> platform::Result<void> {
    const std::unique_ptr<platform::PDFContext> context = platform::PDFContext::createWithOutput(sink, documentSpace_);
    platform::GraphicsContext::CurrentScope current(*context);
    for (int page = first; page <= last; ++page) {
      if (!context->beginPage({0, 0, paper.width, paper.height}))
        return Failure{"the paper is too large for a PDF page"};
      const Rect rect = view_.rectForPage(page);
      const double scale = view_.printScale();
      const platform::Point at = placementOnPaper(printInfo_, {rect.width() * scale, rect.height() * scale});
      context->saveGraphicsState();
      // This clip must precede the transforms, since the printable area is given in paper points
      // and not in the view's units.
      context->clipToRect(imageable);
      context->concatTransform(platform::AffineTransform::translation(at.x, at.y));
      context->concatTransform(platform::AffineTransform::scaling(scale, scale));
      // The last transform added is the first to act on the drawing: the rectangle's corner goes
      // to zero, is scaled there, and then moves to its place on the paper.
      context->concatTransform(platform::AffineTransform::translation(-rect.minX(), -rect.minY()));
      // Neighbouring tiles' overlap stays on their own pages.
      context->clipToRect(rect);
      view_.drawRect(*context, rect);
      context->restoreGraphicsState();
    }
    platform::Result<std::vector<std::uint8_t>> finished = context->finish();
    if (!finished)
      return Failure{finished.error()};
    return {};
  });
}
