#pragma once
// The GIF export's options: dithered transparency and the background.
// GIF is written at 72 dots per inch whatever the resolution field says.

#include "io/export/PVBitmapWriteAccessoryView.h"

class PVGIFWriteAccessoryView : public PVBitmapWriteAccessoryView {
public:
  PVGIFWriteAccessoryView();
  ~PVGIFWriteAccessoryView() override;

  void validate() override;
  void handleDitherTransparencyCheckBox();

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;
  bool usesResolution() const override { return false; }

private:
  QCheckBox* ditherTransparencyCheckBox_ = nullptr;
};
