#pragma once
// The view a print runs on: it hands pagination and drawing to the canvas's
// printing view, or to the four-colorway view for a colorway print. No
// colorway views exist to print, so a colorway print without one is refused
// rather than reaching for them.

#include "io/PVPrintableView.h"

#include "platform/plist/PlistValue.h"

class PVFourColorwayPrintingView;
class PVPrintingView;

class PVDispatchPrintingView : public PVPrintableView {
public:
  // `colorwayPrintingView` may be none; both must outlive this view.
  PVDispatchPrintingView(PVPrintingView& printingView, PVFourColorwayPrintingView* colorwayPrintingView,
                         const platform::PlistDictionary& printArguments);

  platform::Result<PVPageRange> knowsPageRange() override;
  platform::Rect rectForPage(int page) const override;
  double printScale() const override;
  // Lets the target draw for this one request.
  void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

  bool isColorwayPrint() const { return isColorwayPrint_; }

private:
  PVPrintableView& target() const;

  PVPrintingView& printingView_;
  PVFourColorwayPrintingView* colorwayPrintingView_;
  const platform::PlistDictionary& printArguments_;
  bool isColorwayPrint_ = false;
};
