/*
 * Draws four colorway views in the quadrants of a single page, with the print arguments serving
 * both as settings and as a store for the page size. knowsPageRange has to run first: it writes
 * the printable size into the arguments, and rectForPage and drawRect read it back, taking 0 where
 * it is missing. Drawing is off until setSkipDrawRect(false), so a new view paints nothing.
 */
#include "io/PVFourColorwayPrintingView.h"

#include "model/PVPrintArguments.h"
#include "model/PVPrintInfo.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/AffineTransform.h"

PVFourColorwayPrintingView::PVFourColorwayPrintingView(const std::array<PVColorwayPrintPage*, 4>& views,
                                                       platform::PlistDictionary& printArguments,
                                                       const PVPrintInfo& printInfo)
    : views_(views), args_(printArguments), printInfo_(printInfo)
{
}

platform::Result<PVPageRange> PVFourColorwayPrintingView::knowsPageRange()
{
  const platform::Rect imageable = printInfo_.imageablePageBounds();
  args_[kPVXImageableSizeKey] = imageable.width();
  args_[kPVYImageableSizeKey] = imageable.height();
  return PVPageRange{1, 1};
}

platform::Rect PVFourColorwayPrintingView::rectForPage(int) const
{
  return {0, 0, args_.number(kPVXImageableSizeKey).value_or(0), args_.number(kPVYImageableSizeKey).value_or(0)};
}

void PVFourColorwayPrintingView::drawRect(platform::GraphicsContext& context, const platform::Rect&)
{
  if (skipDrawRect_)
    return;
  // A missing, zero or negative scale counts as 1, because lengths are divided by it below.
  const double scale = args_.number(kPVScaleKey).value_or(1) > 0 ? args_.number(kPVScaleKey).value_or(1) : 1;
  const bool chips = args_.boolean(kPVShowColorchipsKey).value_or(false);
  const double magnification = views_[0]->magnification();
  for (PVColorwayPrintPage* view : views_) {
    view->setMagnification(scale);
    if (chips)
      view->setPrintColorChips(true);
  }
  // Each cell gives up a whole gap: 532 by 752 printable points make cells of 256 by 366, with the
  // second column running from 266 to 522.
  const platform::Size cell{args_.number(kPVXImageableSizeKey).value_or(0) / 2 - kQuadrantGap,
                            args_.number(kPVYImageableSizeKey).value_or(0) / 2 - kQuadrantGap};
  const platform::Rect drawn{views_[0]->bounds().origin, {cell.width / scale, cell.height / scale}};
  // Views 1 to 4 from the page's origin: 2 to the right, 3 to the right
  // and above, 4 above.
  const platform::Point offsets[4] = {{0, 0},
                                      {cell.width + kQuadrantGap, 0},
                                      {cell.width + kQuadrantGap, cell.height + kQuadrantGap},
                                      {0, cell.height + kQuadrantGap}};
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const platform::Point origin = views_[i]->bounds().origin;
    context.saveGraphicsState();
    context.concatTransform(platform::AffineTransform::scaling(scale, scale));
    // The translation acts in units that are already scaled, hence the division: at scale 0.5 an
    // offset of 266 becomes 532 units, which is 266 points on the page.
    context.concatTransform(
        platform::AffineTransform::translation(offsets[i].x / scale - origin.x, offsets[i].y / scale - origin.y));
    views_[i]->drawRect(context, drawn);
    context.restoreGraphicsState();
  }
  for (PVColorwayPrintPage* view : views_) {
    view->setPrintColorChips(false);
    view->setMagnification(magnification);
  }
}
