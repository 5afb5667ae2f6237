#pragma once
// Prints four colorway views on one page, one to a quadrant of the printable
// area, at the print scale, with their colour chips when asked. Nothing in
// the program supplies such views yet; they come through PVColorwayPrintPage.

#include "io/PVPrintableView.h"

#include "platform/plist/PlistValue.h"

#include <array>

struct PVPrintInfo;

// One colorway view as the four-colorway print sees it.
class PVColorwayPrintPage {
public:
  virtual ~PVColorwayPrintPage() = default;
  virtual double magnification() const = 0;
  // Without redrawing.
  virtual void setMagnification(double magnification) = 0;
  virtual platform::Rect bounds() const = 0;
  virtual void setPrintColorChips(bool on) = 0;
  virtual void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) = 0;
};

class PVFourColorwayPrintingView : public PVPrintableView {
public:
  // The gap between quadrants, in points.
  static constexpr double kQuadrantGap = 10;

  // All must outlive the view.
  PVFourColorwayPrintingView(const std::array<PVColorwayPrintPage*, 4>& views,
                             platform::PlistDictionary& printArguments, const PVPrintInfo& printInfo);

  platform::Result<PVPageRange> knowsPageRange() override;
  platform::Rect rectForPage(int page) const override;
  double printScale() const override { return 1; }
  void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
  void setSkipDrawRect(bool skip) { skipDrawRect_ = skip; }

private:
  std::array<PVColorwayPrintPage*, 4> views_;
  platform::PlistDictionary& args_;
  const PVPrintInfo& printInfo_;
  bool skipDrawRect_ = true;
};
