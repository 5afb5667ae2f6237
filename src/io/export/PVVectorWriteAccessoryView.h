#pragma once
// The options of the PDF and PostScript exports: the area, the margin, the
// background, and one page per tile of a size with an overlap.

#include "io/export/PVWriteAccessoryView.h"

class PVVectorWriteAccessoryView : public PVWriteAccessoryView {
public:
  enum FieldTag : int { kTileHeightTag = 4, kTileWidthTag = 5, kOverlapTag = 6, kMarginTag = 10 };

  ~PVVectorWriteAccessoryView() override;

  void handleTilePrintCheckBox();
  // The area and, with tiles, the tile size as the fields stand (a value
  // typed but not entered counts) must be positive, and the overlap
  // smaller than the tiles; otherwise tells the user why and answers false.
  bool isValid() const override;

  const OutletTable& outletTable() const override;

protected:
  PVVectorWriteAccessoryView() = default;

  void awakeFromInterface() override;
  QLineEdit* fieldWithTag(int tag) const override;
  int marginTag() const override { return kMarginTag; }
  void storeTypedValue(int tag, double value) override;
  void showSwitches() override;
  void showOtherLengths() override;

private:
  bool tileOverlapFits() const;

  QLineEdit* tileWidthTextField_ = nullptr;
  QLineEdit* tileHeightTextField_ = nullptr;
  QLineEdit* overlapTextField_ = nullptr;
  QCheckBox* tilePrintCheckBox_ = nullptr;
};
