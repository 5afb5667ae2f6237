/*
 * Ties a colour well to the current brush. validate() shows the brush's colour in the well, and a
 * colour chosen there goes through takeBrushColor() before the canvas is told.
 */
#include "options/views/brushes/PVBrushColorControlsView.h"

#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/ColorWell.h"

PVBrushColorControlsView::PVBrushColorControlsView() : PVBrushControlsView("PVBrushColorControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVBrushColorControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"brushColorWell", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVBrushColorControlsView&>(self).brushColorWell_ =
                                         dynamic_cast<platform::gui::ColorWell*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVBrushColorControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleBrushColorWell:", ActionTable::member(&PVBrushColorControlsView::handleBrushColorWell)}});
  return table;
}

void PVBrushColorControlsView::validate()
{
  if (!brushColorWell_)
    return;
  const std::shared_ptr<PVBrush> brush = currentBrush();
  brushColorWell_->setEnabled(toolContext() != nullptr);
  // Without a brush the well keeps the colour it last showed.
  if (brush)
    brushColorWell_->setColor(brush->brushColor());
}

void PVBrushColorControlsView::deactivateColorWells()
{
  if (brushColorWell_)
    brushColorWell_->deactivate();
}

void PVBrushColorControlsView::handleBrushColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !brushColorWell_)
    return;
  // The well may have no colour to give; brush and fill colour then stay as they are and nothing
  // is posted.
  const std::optional<platform::Color> chosen = brushColorWell_->color();
  if (!chosen)
    return;
  takeBrushColor(*chosen);
  // Only the brush change is posted. Unlike postSingleParameterChanged(), this does not ask for
  // validation, which would set the well to the brush's converted colour.
  postBrushSettingsChanged();
}
