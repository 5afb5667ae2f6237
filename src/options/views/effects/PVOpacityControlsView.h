#pragma once
// The opacity slider (0 to 1) with the percentage beside it. The field only
// shows the slider's value, and is enabled with it. The brush-details panel
// embeds the row and marks it used for brushes, so that a change there also
// tells the brush panels.

#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"

#include <QAbstractSlider>
#include <QLineEdit>

class PVOpacityControlsView : public PVToolControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the slider counts hundredths

  static PVOpacityControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVOpacityControlsView>();
  }

  PVOpacityControlsView();

  void setUsedForBrushesFlag(bool on) { usedForBrushes_ = on; }
  bool usedForBrushes() const { return usedForBrushes_; }
  void setValidateFromAttributeRecord(const AttributeRecord* record) { attributeRecord_ = record; }

  void validate() override;
  void handleOpacitySlider(platform::gui::ActionSender* sender);
  // A percentage typed into the field moves the slider as a drag would.
  void handleOpacityTextField(platform::gui::ActionSender* sender);

  QAbstractSlider* opacitySlider() const { return opacitySlider_; }
  QLineEdit* opacityTextField() const { return opacityTextField_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void showAlpha(double alpha);

  bool usedForBrushes_ = false;
  const AttributeRecord* attributeRecord_ = nullptr;
  QPointer<QAbstractSlider> opacitySlider_;
  QPointer<QLineEdit> opacityTextField_;
};
