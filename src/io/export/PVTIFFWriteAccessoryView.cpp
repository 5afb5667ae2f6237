/*
 * Ties the controls of the TIFF options to the document's export record. The compression box joins
 * the base class's outlets; validate() shows the record in it, and a click writes it back.
 */
#include "io/export/PVTIFFWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include <QCheckBox>

PVTIFFWriteAccessoryView::PVTIFFWriteAccessoryView()
{
  loadView("PVTIFFWriteAccessoryView");
}

PVTIFFWriteAccessoryView::~PVTIFFWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVTIFFWriteAccessoryView::outletTable() const
{
  static const OutletTable table(
      &PVBitmapWriteAccessoryView::outletTable(),
      {{"compressCheckBox", OutletTable::member(&PVTIFFWriteAccessoryView::compressCheckBox_)}});
  return table;
}

void PVTIFFWriteAccessoryView::awakeFromInterface()
{
  PVBitmapWriteAccessoryView::awakeFromInterface();
  connectCheckBox(compressCheckBox_, [this] { handleCompressCheckBox(); });
}

void PVTIFFWriteAccessoryView::validate()
{
  if (exportContext()) {
    // setChecked() emits no clicked signal, the one connectCheckBox() listens to, so showing the
    // record does not run the handler.
    if (compressCheckBox_)
      compressCheckBox_->setChecked(record().shouldCompress);
    showDrawBackground();
    showColorModel();
  }
  PVBitmapWriteAccessoryView::validate();
}

void PVTIFFWriteAccessoryView::handleCompressCheckBox()
{
  if (exportContext() && compressCheckBox_)
    record().shouldCompress = compressCheckBox_->isChecked();
}
