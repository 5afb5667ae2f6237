#pragma once
// The JPEG export's options: the quality (0 to 12) on a slider and in a
// field, and the colour model. JPEG always has its background.

#include "io/export/PVBitmapWriteAccessoryView.h"

class QSlider;

class PVJPEGWriteAccessoryView : public PVBitmapWriteAccessoryView {
public:
  PVJPEGWriteAccessoryView();
  ~PVJPEGWriteAccessoryView() override;

  void validate() override;
  // From the slider or the field; both then show the quality.
  void handleJPEGQuality(double quality);

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;

private:
  void showQuality();

  QSlider* jpegQualitySlider_ = nullptr;
  QLineEdit* jpegQualityTextField_ = nullptr;
};
