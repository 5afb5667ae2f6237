/*
 * Ties the controls of the PNG options to the document's export record. The base class's outlets
 * and connections come first and the interlace box is added to them. validate() copies the record
 * into the controls, and a click copies the box back into the record.
 */
#include "io/export/PVPNGWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include <QCheckBox>

PVPNGWriteAccessoryView::PVPNGWriteAccessoryView()
{
  loadView("PVPNGWriteAccessoryView");
}

PVPNGWriteAccessoryView::~PVPNGWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVPNGWriteAccessoryView::outletTable() const
{
  static const OutletTable table(
      &PVBitmapWriteAccessoryView::outletTable(),
      {{"interlaceCheckBox", OutletTable::member(&PVPNGWriteAccessoryView::interlaceCheckBox_)}});
  return table;
}

void PVPNGWriteAccessoryView::awakeFromInterface()
{
  PVBitmapWriteAccessoryView::awakeFromInterface();
  connectCheckBox(interlaceCheckBox_, [this] { handleInterlaceCheckBox(); });
}

void PVPNGWriteAccessoryView::validate()
{
  if (exportContext()) {
    if (interlaceCheckBox_)
      interlaceCheckBox_->setChecked(record().shouldInterlace);
    showDrawBackground();
    // The change is made in the document's record itself, and before showColorModel() and the base
    // validate() run on it.
    if (record().colorModel == PVFileExportContext::kCMYKModel)
      record().colorModel = PVFileExportContext::kRGBModel;
    showColorModel();
  }
  PVBitmapWriteAccessoryView::validate();
}

void PVPNGWriteAccessoryView::handleInterlaceCheckBox()
{
  if (exportContext() && interlaceCheckBox_)
    record().shouldInterlace = interlaceCheckBox_->isChecked();
}
