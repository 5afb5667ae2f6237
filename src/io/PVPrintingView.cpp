/*
 * Plans the pages of a print and draws them through the canvas. knowsPageRange has to succeed
 * first: it checks the print arguments and sets the scale, column count, tile size, overlap and
 * origin that rectForPage and printScale then read. Tiles are measured in paper points, so area
 * sizes are multiplied by the scale going in and rectForPage divides by it coming out.
 */
#include "io/PVPrintingView.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVPrintArguments.h"
#include "model/PVPrintInfo.h"

#include "graphics/display/PVDrawingContext.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::Failure;

// How many tiles overlapping by `overlap` cover `length` on pages
// `imageable` long; at least one, so an empty area prints an empty page.
double tileCount(double length, double imageable, double overlap)
{
  // Solves n * imageable - (n - 1) * overlap >= length for n. A length of 1000 on pages of 500
  // with an overlap of 20 gives 980 / 480, rounded up to 3.
  return std::max(1.0, std::ceil((length - overlap) / (imageable - overlap)));
}

}  // namespace

PVPrintingView::PVPrintingView(PVGraphicView* canvas, platform::PlistDictionary& printArguments,
                               const PVPrintInfo& printInfo)
    : canvas_(canvas), args_(printArguments), printInfo_(printInfo)
{
}

bool PVPrintingView::printsOnePage() const
{
  const std::string* type = args_.string(kPVPrintTypeKey);
  return !type || *type == kPVPrintPage;
}

platform::Result<PVPageRange> PVPrintingView::knowsPageRange()
{
  const platform::Rect imageable = printInfo_.imageablePageBounds();
  args_[kPVXImageableSizeKey] = imageable.width();
  args_[kPVYImageableSizeKey] = imageable.height();
  if (printsOnePage()) {
    scale_ = printInfo_.divisorScale();
    return PVPageRange{1, 1};
  }
  const auto number = [this](const char* key) { return args_.number(key).value_or(0); };
  const double k = number(kPVScaleKey);
  const double o = number(kPVAreaOverlapKey);
  const double w = number(kPVAreaWidthKey) * k;
  const double h = number(kPVAreaHeightKey) * k;
  for (double v : {k, o, w, h, number(kPVAreaXKey), number(kPVAreaYKey)})
    if (!std::isfinite(v))
      return Failure{"the print area, scale or overlap is not a number"};
  // The stored arguments are unchecked: an overlap that eats a whole page
  // would never end.
  if (!(k > 0) || o < 0 || !(imageable.width() - o > 0) || !(imageable.height() - o > 0) || w < 0 || h < 0)
    return Failure{"the overlap must be smaller than the printable width and height of the page"};
  const double nx = tileCount(w, imageable.width(), o);
  const double ny = tileCount(h, imageable.height(), o);
  // Compared as doubles before any cast, so a huge count fails here instead of overflowing the
  // integers below.
  if (nx * ny > static_cast<double>(kMaxPages))
    return Failure{"more than 10,000 pages: choose a larger scale or a smaller area"};

  scale_ = k;
  tilesInX_ = static_cast<std::int64_t>(nx);
  overlap_ = o;
  // Shrinks the tiles so that they end exactly at the area's edge: for 1000 in 3 tiles overlapping
  // by 20, (40 + 1000) / 3 is about 346.7 each.
  tile_ = {((nx - 1) * o + w) / nx, ((ny - 1) * o + h) / ny};
  areaOrigin_ = {number(kPVAreaXKey), number(kPVAreaYKey)};
  args_[kPVPageTileWidthKey] = tile_.width;
  args_[kPVPageTileHeightKey] = tile_.height;
  args_[kPVNumberTilesInXKey] = nx;
  args_[kPVNumberTilesInYKey] = ny;
  args_[kPVTotalNumberOfTilesKey] = nx * ny;
  return PVPageRange{1, static_cast<int>(nx * ny)};
}

platform::Rect PVPrintingView::rectForPage(int page) const
{
  if (printsOnePage()) {
    const platform::Size paper = printInfo_.paperSize();
    return {0, 0, paper.width / scale_, paper.height / scale_};
  }
  // Pages count from 1 and fill a row before the next: with 3 columns, page 5 is column 1, row 1,
  // both from 0.
  const std::int64_t column = (page - 1) % tilesInX_;
  const std::int64_t row = (page - 1) / tilesInX_;
  return {(tile_.width - overlap_) * static_cast<double>(column) / scale_ + areaOrigin_.x,
          (tile_.height - overlap_) * static_cast<double>(row) / scale_ + areaOrigin_.y, tile_.width / scale_,
          tile_.height / scale_};
}

void PVPrintingView::drawRect(platform::GraphicsContext& context, const platform::Rect& rect)
{
  if (skipDrawRect_ || !canvas_)
    return;
  // The flag is shared by the whole drawing context class, so its earlier value is put back
  // afterwards.
  const bool wasDrawingToPDF = PVDrawingContext::drawingToPDF();
  PVDrawingContext::setDrawingToPDF(true);
  canvas_->drawAreaForOutput(context, rect, true);
  PVDrawingContext::setDrawingToPDF(wasDrawingToPDF);
}
