#pragma once
// The effects row: a disclosure strip that, while open, stacks the shadow,
// blend-mode and opacity rows and the soft-edges switch above itself, each
// as the current control set asks. The flags, like the row, are shared by
// every panel; the sets that show the row set them before attaching it.

#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QAbstractButton>

class PVShadowControlsView;
class PVBlendModeControlsView;
class PVOpacityControlsView;

class PVEffectsControlsView : public PVToolControlsView {
public:
  static PVEffectsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVEffectsControlsView>();
  }

  PVEffectsControlsView();

  void setShowSoftEdges(bool on) { showSoftEdges_ = on; }
  void setShowShadows(bool on) { showShadows_ = on; }
  void setShowBlendMode(bool on) { showBlendMode_ = on; }
  void setShowOpacity(bool on) { showOpacity_ = on; }
  bool showsSoftEdges() const { return showSoftEdges_; }
  bool showsShadows() const { return showShadows_; }
  bool showsBlendMode() const { return showBlendMode_; }
  bool controlsVisible() const { return controlsVisible_; }
  // Lends the record (or takes it back with nothing) to the three rows too.
  void setValidateFromAttributeRecord(const AttributeRecord* record);
  void setToolContext(PVToolContext* context) override;

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  void deactivateColorWells() override;

  void handleShowControlsButton(platform::gui::ActionSender* sender);
  void handleSoftEdgesSegmentedControl(platform::gui::ActionSender* sender);

  QAbstractButton* showControlsButton() const { return showControlsButton_; }
  platform::gui::View* softEdgesView() const { return softEdgesView_; }
  platform::gui::SegmentedControl* softEdgesSegmentedControl() const { return softEdgesControl_; }
  PVShadowControlsView& shadowControlsView() const { return shadow_; }
  PVBlendModeControlsView& blendModeControlsView() const { return blendMode_; }
  PVOpacityControlsView& opacityControlsView() const { return opacity_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  bool controlsVisible_ = false;
  bool showSoftEdges_ = true;
  bool showShadows_ = true;
  bool showBlendMode_ = true;
  bool showOpacity_ = true;
  const AttributeRecord* attributeRecord_ = nullptr;
  PVShadowControlsView& shadow_;
  PVBlendModeControlsView& blendMode_;
  PVOpacityControlsView& opacity_;
  QPointer<QAbstractButton> showControlsButton_;
  QPointer<platform::gui::View> softEdgesView_;
  QPointer<platform::gui::SegmentedControl> softEdgesControl_;
};
