#pragma once
// The blend-mode pop-up: its item tags are the sixteen blend-mode codes.
// The brush-details panel embeds it and marks it used for brushes, so that
// a choice there also tells the brush panels.

#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"

#include <QComboBox>

class PVBlendModeControlsView : public PVToolControlsView {
public:
  static PVBlendModeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBlendModeControlsView>();
  }

  PVBlendModeControlsView();

  void setUsedForBrushesFlag(bool on) { usedForBrushes_ = on; }
  bool usedForBrushes() const { return usedForBrushes_; }
  // A record lent by the attributes inspector, or nothing.
  void setValidateFromAttributeRecord(const AttributeRecord* record) { attributeRecord_ = record; }

  void validate() override;
  void handleBlendModePopUp(platform::gui::ActionSender* sender);

  QComboBox* blendModePopUp() const { return blendModePopUp_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  bool usedForBrushes_ = false;
  const AttributeRecord* attributeRecord_ = nullptr;
  QPointer<QComboBox> blendModePopUp_;
};
