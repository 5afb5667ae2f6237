#pragma once
// The BMP export's options: those of every bitmap; BMP is written at 72 dots per inch with its background.

#include "io/export/PVBitmapWriteAccessoryView.h"

class PVBMPWriteAccessoryView : public PVBitmapWriteAccessoryView {
public:
  PVBMPWriteAccessoryView();
  ~PVBMPWriteAccessoryView() override;

protected:
  bool usesResolution() const override { return false; }
};
