/*
 * Lets the user edit the context's stroke colour through a single well. validate copies the colour
 * from the context to the well, and the action handler copies it back; both do nothing if the well
 * was not connected.
 */
#include "options/views/color/PVStrokeOnlyColorControlsView.h"

#include "model/PVToolContext.h"

PVStrokeOnlyColorControlsView::PVStrokeOnlyColorControlsView() : PVToolControlsView("PVStrokeOnlyColorControlsView")
{
}

const platform::gui::InterfaceOwner::OutletTable& PVStrokeOnlyColorControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"strokeColorWell", [](InterfaceOwner& self, QObject* o) {
                                     // The cast gives null for an object of another class, which
                                     // the methods below treat as a missing well.
                                     static_cast<PVStrokeOnlyColorControlsView&>(self).strokeColorWell_ =
                                         dynamic_cast<PVColorWell*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVStrokeOnlyColorControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleStrokeColorWell:", ActionTable::member(&PVStrokeOnlyColorControlsView::handleStrokeColorWell)}});
  return table;
}

void PVStrokeOnlyColorControlsView::validate()
{
  PVToolContext* context = toolContext();
  if (!strokeColorWell_)
    return;
  // Without a context the well is disabled but keeps the colour it last showed.
  strokeColorWell_->setEnabled(context != nullptr);
  if (context)
    strokeColorWell_->setColor(context->strokeColor());
}

void PVStrokeOnlyColorControlsView::deactivateColorWells()
{
  if (strokeColorWell_)
    strokeColorWell_->deactivate();
}

void PVStrokeOnlyColorControlsView::handleStrokeColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !strokeColorWell_)
    return;
  // The colour is optional: an empty one is dropped here and the context keeps its stroke colour.
  if (const std::optional<platform::Color> color = strokeColorWell_->color())
    context->setStrokeColor(*color);
}
