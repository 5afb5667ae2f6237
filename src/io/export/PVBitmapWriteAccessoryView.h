#pragma once
// The options every bitmap export shares: the area, the resolution, the
// margin and antialiasing. Format views add their own.

#include "io/export/PVWriteAccessoryView.h"

#include <vector>

class PVBitmapWriteAccessoryView : public PVWriteAccessoryView {
public:
  enum FieldTag : int { kResolutionTag = 4, kMarginTag = 5 };

  ~PVBitmapWriteAccessoryView() override;

  void handleAntialiasCheckBox();
  // JPEG, PNG and TIFF: the colour model of the items' tags (0 RGB, 1 CMYK, 2 gray).
  void handleColorModelPopUp();
  // A positive area and, for formats that use it, a resolution of at least
  // one dot per inch; otherwise tells the user why and answers false.
  bool isValid() const override;

  const OutletTable& outletTable() const override;

protected:
  PVBitmapWriteAccessoryView() = default;

  void awakeFromInterface() override;
  QLineEdit* fieldWithTag(int tag) const override;
  int marginTag() const override { return kMarginTag; }
  void storeTypedValue(int tag, double value) override;
  void showSwitches() override;
  std::string lengthPattern(std::int64_t unit, const char* pattern) const override;
  // GIF and BMP are always written at 72 dots per inch.
  virtual bool usesResolution() const { return true; }
  // Selects the record's colour model in the pop-up, if the view has one.
  void showColorModel() const;
  // The colour models the pop-up's items stand for, in order.
  virtual std::vector<int> colorModelTags() const { return {0, 1, 2}; }

  QLineEdit* resolutionTextField_ = nullptr;
  QCheckBox* antialiasCheckBox_ = nullptr;
  QComboBox* colorModelPopUp_ = nullptr;
};
