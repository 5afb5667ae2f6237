#pragma once
// The PNG export's options: interlacing, the background and the colour
// model, RGB or gray: PNG has no CMYK, so a record asking for it is set
// back to RGB.

#include "io/export/PVBitmapWriteAccessoryView.h"

class PVPNGWriteAccessoryView : public PVBitmapWriteAccessoryView {
public:
  PVPNGWriteAccessoryView();
  ~PVPNGWriteAccessoryView() override;

  void validate() override;
  void handleInterlaceCheckBox();

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;
  std::vector<int> colorModelTags() const override { return {0, 2}; }

private:
  QCheckBox* interlaceCheckBox_ = nullptr;
};
