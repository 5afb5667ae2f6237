/*
 * Writes a measured angle into a text field, leaving the conversion from radians to text to the
 * shared readout formatter.
 */
#include "options/views/readouts/PVAngleReadoutControlsView.h"

#include "canvas/view/PVReadoutFormatter.h"

#include <QLineEdit>

PVAngleReadoutControlsView::PVAngleReadoutControlsView() : PVToolControlsView("PVAngleReadoutControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVAngleReadoutControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"angleReadoutTextField", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVAngleReadoutControlsView&>(self).angleReadoutTextField_ =
                                         qobject_cast<QLineEdit*>(o);
                                   }}});
  return table;
}

void PVAngleReadoutControlsView::setAngleReadout(double radians)
{
  // Until the outlet is connected the value is dropped. The view keeps no copy, so the caller has
  // to set it again for it to appear.
  if (angleReadoutTextField_)
    angleReadoutTextField_->setText(
        QString::fromStdString(PVReadoutFormatter::sharedReadoutFormatter().formattedAbsoluteValueAngleFor(radians)));
}
