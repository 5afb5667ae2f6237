/*
 * Loads the BMP options' interface by name; the rest is inherited.
 */
#include "io/export/PVBMPWriteAccessoryView.h"

PVBMPWriteAccessoryView::PVBMPWriteAccessoryView()
{
  loadView("PVBMPWriteAccessoryView");
}

PVBMPWriteAccessoryView::~PVBMPWriteAccessoryView() = default;
