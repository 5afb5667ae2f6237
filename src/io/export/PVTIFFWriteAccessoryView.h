#pragma once
// The TIFF export's options: LZW compression, the background and the
// colour model.

#include "io/export/PVBitmapWriteAccessoryView.h"

class PVTIFFWriteAccessoryView : public PVBitmapWriteAccessoryView {
public:
  PVTIFFWriteAccessoryView();
  ~PVTIFFWriteAccessoryView() override;

  void validate() override;
  void handleCompressCheckBox();

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;

private:
  QCheckBox* compressCheckBox_ = nullptr;
};
