#pragma once
// Prints the canvas: one page of the paper's size divided by the print
// scale from the drawing's origin, or an area cut into page tiles that
// overlap their neighbours, evened out so that every page carries the same
// share, rows in increasing y. The tiling is written back into the print
// arguments.

#include "io/PVPrintableView.h"

#include "platform/plist/PlistValue.h"

#include <cstdint>

class PVGraphicView;
struct PVPrintInfo;

class PVPrintingView : public PVPrintableView {
public:
  // The most pages one print may make.
  static constexpr std::int64_t kMaxPages = 10000;

  // `canvas` may be none (nothing is drawn); all must outlive the view.
  PVPrintingView(PVGraphicView* canvas, platform::PlistDictionary& printArguments, const PVPrintInfo& printInfo);

  platform::Result<PVPageRange> knowsPageRange() override;
  platform::Rect rectForPage(int page) const override;
  double printScale() const override { return scale_; }
  // Nothing while skipDrawRect is set (the default): only the print
  // operation's own request draws.
  void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
  void setSkipDrawRect(bool skip) { skipDrawRect_ = skip; }

private:
  bool printsOnePage() const;

  PVGraphicView* canvas_;
  platform::PlistDictionary& args_;
  const PVPrintInfo& printInfo_;
  bool skipDrawRect_ = true;
  double scale_ = 1;
  std::int64_t tilesInX_ = 1;
  platform::Size tile_;
  double overlap_ = 0;
  platform::Point areaOrigin_;
};
