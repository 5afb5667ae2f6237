/*
 * Installs ok() as the panel's check: an invalid option view refuses, and a valid one has its
 * pending text committed first.
 */
#include "io/export/PVValidityCheckingSavePanel.h"

#include "io/export/PVWriteAccessoryView.h"

PVValidityCheckingSavePanel::PVValidityCheckingSavePanel()
{
  setCheck([this](const std::string&) { return ok(); });
}

bool PVValidityCheckingSavePanel::ok()
{
  if (!validityCheckObject_)
    return true;
  if (!validityCheckObject_->isValid())
    return false;
  validityCheckObject_->commitEditing();
  return true;
}
