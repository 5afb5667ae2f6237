/*
 * Shows the owning canvas's magnification in a text field and turns what is typed there into a
 * zoom. PVMagnificationText serves both directions: it formats the number for display and works
 * out the factor from the text and the current magnification. A view bounds notification and the
 * end of the edit handler both lead to validate(), so the field goes back to the canvas's own
 * value instead of keeping the typed text.
 */
#include "options/views/readouts/PVZoomReadoutControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/view/PVMagnificationText.h"

#include <QLineEdit>

PVZoomReadoutControlsView::PVZoomReadoutControlsView() : PVToolControlsView("PVZoomReadoutControlsView")
{
  // The magnification can change without an action on this field, so the readout also follows the
  // notification.
  boundsChanged_ = platform::NotificationCenter::defaultCenter().addObserver(kPVGraphicViewBoundsChanged, nullptr,
                                                                             [this](const auto&) { validate(); });
}

const platform::gui::InterfaceOwner::OutletTable& PVZoomReadoutControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"magnificationReadoutTextField", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVZoomReadoutControlsView&>(self).magnificationReadoutTextField_ =
                                         qobject_cast<QLineEdit*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVZoomReadoutControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleMagificationTextField:", ActionTable::member(&PVZoomReadoutControlsView::handleMagificationTextField)}});
  return table;
}

void PVZoomReadoutControlsView::validate()
{
  // The notification can arrive while no field is connected; the QPointer is also null once the
  // widget has been deleted.
  if (!magnificationReadoutTextField_)
    return;
  const PVActiveCanvas* canvas = owningCanvas();
  // Enabling follows the tool context, the text follows the canvas: without a canvas the field
  // shows magnification 1.
  magnificationReadoutTextField_->setEnabled(toolContext() != nullptr);
  magnificationReadoutTextField_->setText(
      QString::fromStdString(PVMagnificationText::format(canvas ? canvas->magnification() : 1)));
}

void PVZoomReadoutControlsView::handleMagificationTextField(platform::gui::ActionSender*)
{
  PVActiveCanvas* canvas = owningCanvas();
  // The factor is relative to the current magnification, and an empty result leaves the canvas
  // alone.
  if (canvas && magnificationReadoutTextField_)
    if (const auto factor = PVMagnificationText::zoomFactor(magnificationReadoutTextField_->text().toStdString(),
                                                            canvas->magnification()))
      canvas->zoomViewByFactor(*factor, true);
  // Runs after refused text too, which is what puts the real magnification back.
  validate();
}
