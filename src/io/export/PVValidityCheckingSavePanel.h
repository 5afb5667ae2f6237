#pragma once
// The export save panel: OK goes through only when the option view in it
// accepts what the user chose; otherwise the view has told the user why and
// the panel stays open.

#include "platform/gui/panels/SavePanel.h"

class PVWriteAccessoryView;

class PVValidityCheckingSavePanel : public platform::gui::SavePanel {
public:
  PVValidityCheckingSavePanel();

  // Not owned; none accepts every choice.
  void setValidityCheckObject(PVWriteAccessoryView* view) { validityCheckObject_ = view; }
  PVWriteAccessoryView* validityCheckObject() const { return validityCheckObject_; }

  // Whether OK may go through; on yes, a value still being typed is stored first.
  bool ok();

private:
  PVWriteAccessoryView* validityCheckObject_ = nullptr;
};
