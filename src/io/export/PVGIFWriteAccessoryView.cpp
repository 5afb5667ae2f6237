/*
 * Adds a dithered-transparency check box to the bitmap export options and keeps it in step with
 * the export record: validate copies the record to the box, and a click copies the box to the
 * record. Neither copy happens without an export context.
 */
#include "io/export/PVGIFWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include <QCheckBox>

PVGIFWriteAccessoryView::PVGIFWriteAccessoryView()
{
  loadView("PVGIFWriteAccessoryView");
}

PVGIFWriteAccessoryView::~PVGIFWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVGIFWriteAccessoryView::outletTable() const
{
  // Names the base class explicitly, since an unqualified call would come back to this override.
  static const OutletTable table(
      &PVBitmapWriteAccessoryView::outletTable(),
      {{"ditherTransparencyCheckBox", OutletTable::member(&PVGIFWriteAccessoryView::ditherTransparencyCheckBox_)}});
  return table;
}

void PVGIFWriteAccessoryView::awakeFromInterface()
{
  PVBitmapWriteAccessoryView::awakeFromInterface();
  connectCheckBox(ditherTransparencyCheckBox_, [this] { handleDitherTransparencyCheckBox(); });
}

void PVGIFWriteAccessoryView::validate()
{
  if (exportContext() && ditherTransparencyCheckBox_)
    ditherTransparencyCheckBox_->setChecked(record().shouldDitherTransparency);
  showDrawBackground();
  PVBitmapWriteAccessoryView::validate();
}

void PVGIFWriteAccessoryView::handleDitherTransparencyCheckBox()
{
  if (exportContext() && ditherTransparencyCheckBox_)
    record().shouldDitherTransparency = ditherTransparencyCheckBox_->isChecked();
}
