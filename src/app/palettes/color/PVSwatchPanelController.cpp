/*
 * Scrolls a swatch grid inside a clip view by means of a scroll bar. When a canvas arrives or
 * resigns, or the panel is shown, adoptOwningView passes the current canvas to the grid, and
 * followGridHeight then fits the scroll range to the grid's height. A change of scroll value and a
 * change of grid height both end in scrollGrid, which moves the grid within the clip view.
 */
#include "app/palettes/color/PVSwatchPanelController.h"

#include "app/palettes/color/PVFillStripSwatchView.h"
#include "app/palettes/color/PVSwatchView.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

PVSwatchPanelController* sharedSwatches = nullptr;

}  // namespace

PVSwatchPanelController& PVSwatchPanelController::sharedPalette()
{
  if (!sharedSwatches)
    sharedSwatches = new PVSwatchPanelController;  // lives as long as the process
  return *sharedSwatches;
}

bool PVSwatchPanelController::exists()
{
  return sharedSwatches != nullptr;
}

PVSwatchPanelController::PVSwatchPanelController()
{
  loadPalette("PVSwatchPanelController");
  // The palette starts without a canvas; showing it adopts one.
  setView(nullptr);
}

const platform::gui::InterfaceOwner::OutletTable& PVSwatchPanelController::outletTable() const
{
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"swatchView", OutletTable::member(&PVSwatchPanelController::swatchView_)},
       {"swatchClipView", OutletTable::member(&PVSwatchPanelController::swatchClipView_)},
       {"swatchScroller", OutletTable::member(&PVSwatchPanelController::swatchScroller_)},
       {"specialFillView", OutletTable::member(&PVSwatchPanelController::specialFillView_)}});
  return table;
}

void PVSwatchPanelController::awakeFromPalette()
{
  palettePanel()->setFrameAutosaveName("PVSwatchPanelController");
  if (swatchView_)
    swatchView_->setGridHeightChanged([this] { followGridHeight(); });
  if (swatchScroller_) {
    // Puts the minimum at the bottom of the bar, where row 0 of the grid lies.
    swatchScroller_->setInvertedAppearance(true);
    QObject::connect(swatchScroller_, &QScrollBar::valueChanged, [this](int value) { scrollGrid(value); });
  }
  followGridHeight();
}

void PVSwatchPanelController::adoptOwningView()
{
  if (swatchView_)
    swatchView_->setOwningView(owningView());
  followGridHeight();
}

void PVSwatchPanelController::newOwningView(const PVActiveCanvas* canvas)
{
  if (owningView() == canvas)
    return;
  PVPaletteController::newOwningView(canvas);
  adoptOwningView();
  validate();
}

void PVSwatchPanelController::owningViewResigned(const PVActiveCanvas* canvas)
{
  if (owningView() != canvas)
    return;
  // The base class has to let the canvas go first, since adoptOwningView reads owningView() again.
  PVPaletteController::owningViewResigned(canvas);
  adoptOwningView();
}

void PVSwatchPanelController::orderFront()
{
  PVPaletteController::orderFront();
  adoptOwningView();
  validate();
}

void PVSwatchPanelController::validate()
{
  if (swatchView_) {
    followGridHeight();
    swatchView_->setNeedsDisplay(true);
  }
  PVPaletteController::validate();
}

void PVSwatchPanelController::followGridHeight()
{
  if (!swatchView_ || !swatchClipView_ || !swatchScroller_)
    return;
  // A grid of 300 in a clip view of 120.5 hides 179.5, rounded up to 180 so that the last fraction
  // can be reached; a grid that fits gives 0 and disables the bar.
  const double hidden = std::max(0.0, swatchView_->frame().height() - swatchClipView_->frame().height());
  const int maximum = static_cast<int>(std::ceil(hidden));
  swatchScroller_->setRange(0, maximum);
  swatchScroller_->setPageStep(static_cast<int>(swatchClipView_->frame().height()));
  swatchScroller_->setSingleStep(static_cast<int>(PVSwatchView::kCellSpacing));
  swatchScroller_->setEnabled(maximum > 0);
  // setRange signals only when it has to change the value, so the grid is placed here for the case
  // where its height changed and the value did not.
  scrollGrid(swatchScroller_->value());
}

void PVSwatchPanelController::scrollGrid(int value)
{
  if (!swatchView_ || !swatchClipView_)
    return;
  // Row 0, with the trash can, lies at the bottom: value 0 shows it, and
  // higher values bring the later rows down into view.
  swatchView_->setFrameOrigin({0, -static_cast<double>(value)});
}
