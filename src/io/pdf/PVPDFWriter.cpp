/*
 * Draws a canvas into PDF contexts, once per tile for a file or once for a rectangle whose bytes
 * are returned. Both ways first refuse areas that make no page, then save the drawing options,
 * switch drawing to PDF on, let the canvas draw itself, and put the saved options back. The
 * options are shared through PVDrawingContext, so once the switch is on, the code must reach the
 * restoring call before it returns.
 */
#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVProgressPanel.h"

#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"

#include "geometry/PVRectangleTiler.h"

#include "platform/drawing/PDFContext.h"
#include "platform/runtime/Localization.h"
#include "platform/system/FileBytes.h"
#include "platform/values/AffineTransform.h"

#include <cmath>
#include <memory>

namespace {

using platform::Failure;
using platform::Rect;
using platform::Size;

// The pages of the area, or why there are none to write.
platform::Result<std::vector<Rect>> pagesOf(const Rect& area, Size tile, double overlap)
{
  // Checked before the tiler sees them: a NaN makes comparisons such as the page-side test below
  // false, so it would pass as a page of valid size.
  for (double v : {area.minX(), area.minY(), area.width(), area.height(), tile.width, tile.height, overlap}) {
    if (!std::isfinite(v))
      return Failure{"no pages: the area, tile size or overlap is not a number"};
  }
  PVRectangleTiler tiler(area, tile, overlap);
  if (tiler.numTiles() <= 0)
    return Failure{"no pages: the area or the tiles are empty, or the overlap is not smaller than the tiles"};
  // The count is checked before the loop, so an area cut into millions of tiny tiles is refused
  // without listing them.
  if (tiler.numTiles() > PVPDFWriter::kMaxPages)
    return Failure{"more than 10,000 pages: choose larger tiles"};
  std::vector<Rect> pages;
  for (Rect page = tiler.nextTile(); page != Rect{}; page = tiler.nextTile()) {
    // An untiled area 20,000 points wide is a single page and is refused here; cut into tiles of
    // 10,000 points it passes.
    if (page.width() > platform::PDFContext::kMaxPageSide || page.height() > platform::PDFContext::kMaxPageSide)
      return Failure{"pages larger than 14,400 points a side, which PDF readers refuse: export in tiles"};
    pages.push_back(page);
  }
  if (pages.empty())
    return Failure{"no pages"};
  return pages;
}

std::string lastPathComponent(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PVPDFWriter& PVPDFWriter::pdfWriter()
{
  // Made at the first call and kept until the program ends.
  static PVPDFWriter writer;
  return writer;
}

platform::Result<void> PVPDFWriter::writePDFToFile(const std::string& path, PVGraphicView& canvas,
                                                   const platform::PlistDictionary& args) const
{
  // A missing number reads as 0, so arguments without a width or height give an empty area, which
  // pagesOf() refuses.
  const auto number = [&](const char* key) { return args.number(key).value_or(0); };
  const Rect area{number("OriginX"), number("OriginY"), number("Width"), number("Height")};
  const Size tile = args.boolean("TilePrint").value_or(false) ? Size{number("TileWidth"), number("TileHeight")}
                                                              : area.size;
  // Refused before anything is shown or written.
  platform::Result<std::vector<Rect>> pages = pagesOf(area, tile, number("Overlap"));
  if (!pages)
    return Failure{pages.error()};

  std::unique_ptr<PVProgressPanel> panel;
  if (args.boolean("UsesProgressPanel").value_or(false)) {
    panel = PVProgressPanel::progressPanel();
    panel->beginIndeterminateProgressPanel(platform::localized("Writing pdf file:"), lastPathComponent(path));
  }
  // True just when a repeat is showing and is to be hidden, so that the code after the writing
  // does not switch on a repeat that was off before.
  const bool ignoreRepeat = canvas.currentInRepeatType() != 0 && args.boolean("IgnoreRepeat").value_or(false);
  if (ignoreRepeat)
    canvas.setInRepeatOnOff(false);
  const PVDrawOptions found = PVDrawingContext::currentOptions();
  PVDrawingContext::setDrawingToPDF(true);

  const PVGraphicsDocument* document = canvas.document();
  const platform::ColorSpacePtr space = document ? document->documentColorSpace() : nullptr;
  // A failure comes back as a value instead of leaving the function, so the switches and the panel
  // are put back below on either outcome.
  platform::Result<void> written =
      platform::writeFileAtomically(path, [&](const platform::ByteSink& sink) -> platform::Result<void> {
        const std::unique_ptr<platform::PDFContext> context = platform::PDFContext::createWithOutput(sink, space);
        platform::GraphicsContext::CurrentScope current(*context);
        for (const Rect& page : *pages) {
          if (!context->beginPage(page))
            return Failure{"a page cannot be made"};
          canvas.drawAreaForOutput(*context, page, true);
        }
        // The output goes to the sink, so the returned bytes are not used; what counts here is
        // whether finishing failed.
        platform::Result<std::vector<std::uint8_t>> finished = context->finish();
        if (!finished)
          return Failure{finished.error()};
        return {};
      });

  PVDrawingContext::setOptions(found);
  if (ignoreRepeat)
    canvas.setInRepeatOnOff(true);
  if (panel)
    panel->endProgressPanel();
  return written;
}

platform::Result<std::vector<std::uint8_t>> PVPDFWriter::dataWithPDFInRect(const platform::Rect& rect,
                                                                           PVGraphicView& canvas) const
{
  const PVGraphicsDocument* document = canvas.document();
  std::unique_ptr<platform::PDFContext> context =
      platform::PDFContext::create(rect.size, document ? document->documentColorSpace() : nullptr);
  // Returns before the switches are touched, so there is nothing to put back.
  if (!context)
    return Failure{"the area is empty or too large for a PDF page"};
  const PVDrawOptions found = PVDrawingContext::currentOptions();
  PVDrawingContext::setDrawingToPDF(true);
  // Shadow lengths in points, as on screen at magnification 1, whatever
  // the window's zoom.
  PVDrawingContext::setShadowScaleForPoints();
  {
    platform::GraphicsContext::CurrentScope current(*context);
    context->saveGraphicsState();
    // A rectangle at (100, 50) gets its corner onto (0, 0) of the page. writePDFToFile() makes no
    // such move, as its pages keep drawing coordinates.
    context->concatTransform(platform::AffineTransform::translation(-rect.minX(), -rect.minY()));
    // The copy holds the graphics alone: no grid.
    canvas.drawAreaForOutput(*context, rect, false);
    context->restoreGraphicsState();
  }
  PVDrawingContext::setOptions(found);
  return context->finish();
}
