/*
 * Routes a print's pagination and drawing to one of two views, chosen by the print type in the
 * print arguments. knowsPageRange() makes that choice and stores it, while the other calls only
 * read it, so it has to run before them and again if the type changes. Until then the canvas's
 * printing view is the target. Drawing lifts the target's skip flag for one request and sets it
 * again afterwards.
 */
#include "io/PVDispatchPrintingView.h"

#include "io/PVFourColorwayPrintingView.h"
#include "io/PVPrintingView.h"

#include "model/PVPrintArguments.h"

PVDispatchPrintingView::PVDispatchPrintingView(PVPrintingView& printingView,
                                               PVFourColorwayPrintingView* colorwayPrintingView,
                                               const platform::PlistDictionary& printArguments)
    : printingView_(printingView), colorwayPrintingView_(colorwayPrintingView), printArguments_(printArguments)
{
}

PVPrintableView& PVDispatchPrintingView::target() const
{
  if (isColorwayPrint_ && colorwayPrintingView_)
    return *colorwayPrintingView_;
  return printingView_;
}

platform::Result<PVPageRange> PVDispatchPrintingView::knowsPageRange()
{
  // The arguments are held by reference, so the type current at this call decides; a missing type
  // means no colorway print.
  const std::string* type = printArguments_.string(kPVPrintTypeKey);
  isColorwayPrint_ = type && *type == kPVPrintColorways;
  if (isColorwayPrint_ && !colorwayPrintingView_)
    return platform::Failure{"there are no colorway views to print"};
  return target().knowsPageRange();
}

platform::Rect PVDispatchPrintingView::rectForPage(int page) const
{
  return target().rectForPage(page);
}

double PVDispatchPrintingView::printScale() const
{
  return target().printScale();
}

void PVDispatchPrintingView::drawRect(platform::GraphicsContext& context, const platform::Rect& rect)
{
  // The targets draw only when asked through here.
  if (isColorwayPrint_ && colorwayPrintingView_) {
    colorwayPrintingView_->setSkipDrawRect(false);
    colorwayPrintingView_->drawRect(context, rect);
    colorwayPrintingView_->setSkipDrawRect(true);
    return;
  }
  printingView_.setSkipDrawRect(false);
  printingView_.drawRect(context, rect);
  printingView_.setSkipDrawRect(true);
}
