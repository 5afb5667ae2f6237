#pragma once
// The swatches palette: the active document's swatch grid, and beside it
// the strip of special fills kept for the session. The grid lies in a
// scrolling clip, as it grows a row at a time without bound.

#include "app/palettes/framework/PVPaletteController.h"

class PVSpecialFillSwatchView;
class PVSwatchView;
class QScrollBar;

class PVSwatchPanelController : public PVPaletteController {
public:
  static PVSwatchPanelController& sharedPalette();
  static bool exists();

  PVSwatchPanelController();

  void orderFront() override;
  void validate() override;
  void newOwningView(const PVActiveCanvas* canvas) override;
  void owningViewResigned(const PVActiveCanvas* canvas) override;

  PVSwatchView* swatchView() const { return swatchView_; }
  PVSpecialFillSwatchView* specialFillView() const { return specialFillView_; }
  QScrollBar* swatchScroller() const { return swatchScroller_; }

  const OutletTable& outletTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void adoptOwningView();
  // Fits the scroller to the grid's height and shows the part it selects,
  // the top row first.
  void followGridHeight();
  void scrollGrid(int value);

  PVSwatchView* swatchView_ = nullptr;
  platform::gui::View* swatchClipView_ = nullptr;
  QScrollBar* swatchScroller_ = nullptr;
  PVSpecialFillSwatchView* specialFillView_ = nullptr;
};
