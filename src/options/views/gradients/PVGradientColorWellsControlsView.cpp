/*
 * Lays out a column of colour wells matching the stops of the gradient being edited, and reports
 * the colours picked in them. attachToSuperview sizes the strip, makes missing wells and parks
 * surplus ones; validate then fills the visible wells from the gradient. A well's position in
 * colorWells_ is also its tag and the stop number it reports, so the order must not change. Picked
 * colours leave as a notification, and the gradient is not modified here. A fill change on the
 * owning canvas requests a new layout.
 */
#include "options/views/gradients/PVGradientColorWellsControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVToolContext.h"
#include "tools/gradient/PVGradientToolNotifications.h"

#include <algorithm>
#include <cmath>

using platform::gui::View;

PVGradientColorWellsControlsView::PVGradientColorWellsControlsView()
    : PVToolControlsView("PVGradientColorWellsControlsView")
{
  // Registered without a particular object and filtered in the handler, so the owning canvas is
  // looked up afresh for each notification.
  gradientFillChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      PVGradientFillChanged, nullptr, [this](const platform::Notification& n) {
        // The number of stops may have changed.
        const PVActiveCanvas* canvas = owningCanvas();
        // Without the null check, a post with no object would match a row that has no canvas.
        if (canvas && n.object == canvas)
          postNeedsLayout();
      });
}

const platform::gui::ActionTable& PVGradientColorWellsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleColorWell:", ActionTable::member(&PVGradientColorWellsControlsView::handleColorWell)}});
  return table;
}

void PVGradientColorWellsControlsView::awakeFromInterface()
{
  while (colorWells_.size() < kInitialWells)
    newColorWell();
}

void PVGradientColorWellsControlsView::newColorWell()
{
  View* strip = controlsView();
  if (!strip)
    return;
  auto* well = new PVSetableBorderColorWell(platform::Rect(kParkedOrigin, kParkedOrigin, kWellWidth, kWellHeight));
  strip->addSubview(well);
  // The tag is taken before push_back, so it equals the index the well is about to get.
  well->setTag(static_cast<int>(colorWells_.size()));
  well->setTarget(this);
  well->setAction("handleColorWell:");
  well->setEnabled(true);
  colorWells_.push_back(well);
}

const PVGradientFill* PVGradientColorWellsControlsView::editedGradient() const
{
  const PVToolContext* context = toolContext();
  // Null both without a context and when the context has no gradient; callers treat the two alike.
  return context ? context->gradientToolGradientFill().get() : nullptr;
}

std::size_t PVGradientColorWellsControlsView::stopsShown() const
{
  const PVGradientFill* gradient = editedGradient();
  // A gradient with 40 stops shows 32, one without stops shows none.
  return gradient ? std::min(gradient->gradientColors().size(), kMaximumWells) : 0;
}

platform::Size PVGradientColorWellsControlsView::attachToSuperview(View& superview, platform::Point point)
{
  View* strip = controlsView();
  if (!strip)
    return {0, 0};
  const double width = strip->frame().width();
  numActiveColors_ = stopsShown();
  // Three stops give 3 × 29 + 10 = 97; with none the strip is still 10 high.
  strip->setFrameSize({width, static_cast<double>(numActiveColors_) * kWellPitch + 10});
  while (colorWells_.size() < numActiveColors_)
    newColorWell();
  // Centred and rounded down to a whole coordinate: a width of 60 gives 9, not 9.5.
  const double x = std::floor((width - kWellWidth) * 0.5);
  for (std::size_t i = 0; i < colorWells_.size(); ++i) {
    PVSetableBorderColorWell* well = colorWells_[i];
    if (!well)
      continue;
    if (i < numActiveColors_) {
      // The first stop sits at y 6, the second at 35.
      well->setFrame(platform::Rect(x, static_cast<double>(i) * kWellPitch + 6, kWellWidth, kWellHeight));
    } else {
      well->setFrameOrigin({kParkedOrigin, kParkedOrigin});
      // A parked well left active could still take colours for a stop that is no longer shown.
      if (well->isActive())
        well->deactivate();
    }
  }
  return addRow(strip, superview, point);
}

void PVGradientColorWellsControlsView::validate()
{
  const PVGradientFill* gradient = editedGradient();
  for (PVSetableBorderColorWell* well : colorWells_)
    if (well)
      well->setEnabled(gradient != nullptr);
  if (!gradient) {
    deactivateColorWells();
    return;
  }
  numActiveColors_ = stopsShown();
  const auto& stops = gradient->gradientColors();
  // Bounded by the wells as well, since a gradient may have gained stops before attachToSuperview
  // makes wells for them.
  for (std::size_t i = 0; i < numActiveColors_ && i < colorWells_.size(); ++i)
    if (colorWells_[i] && stops[i])
      colorWells_[i]->setColor(stops[i]->nsColor());
}

void PVGradientColorWellsControlsView::deactivateColorWells()
{
  for (PVSetableBorderColorWell* well : colorWells_)
    if (well && well->isActive())
      well->deactivate();
}

void PVGradientColorWellsControlsView::handleColorWell(platform::gui::ActionSender* sender)
{
  auto* well = dynamic_cast<PVSetableBorderColorWell*>(sender);
  if (!well || !editedGradient() || !well->color())
    return;
  // The tag tells the observer which stop to change.
  platform::NotificationCenter::defaultCenter().post(
      PVGradientColorChanged, static_cast<const PVActiveCanvas*>(owningCanvas()),
      {{PVGradientColorNumberKey, static_cast<std::int64_t>(well->tag())}, {PVGradientColorNewColorKey, *well->color()}});
  // Sets the wells from the gradient again, so they show what it holds and not just what was
  // picked.
  validate();
}
