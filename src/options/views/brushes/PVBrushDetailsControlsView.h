#pragma once
// The details block of the brush tools' panel: a disclosure button and,
// disclosed, the position, width and angle jitter sliders with the rows
// the brush type uses (motif spacing and alignment to the path for an
// object brush, smoothness for the others) and the shared blend-mode and
// opacity rows, which it marks as used for brushes while it shows them.
// The panel says which of the optional rows to show before each attach.

#include "options/views/brushes/PVBrushControlsView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QPointer>

class PVAlignToPathControlsView;
class PVBlendModeControlsView;
class PVMotifSpacingControlsView;
class PVOpacityControlsView;
class PVSmoothingSliderControlsView;

class PVBrushDetailsControlsView : public PVBrushControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the jitter sliders count hundredths

  static PVBrushDetailsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBrushDetailsControlsView>();
  }

  PVBrushDetailsControlsView();

  // Hands the context to the embedded rows too.
  void setToolContext(PVToolContext* context) override;
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void setShowAngleSlider(bool on) { showAngleSlider_ = on; }
  void setShowMotifSpacingSlider(bool on) { showMotifSpacingSlider_ = on; }
  void setShowSmoothingSlider(bool on) { showSmoothingSlider_ = on; }
  void setShowAlignToPathSegmentedControl(bool on) { showAlignToPath_ = on; }

  void handlePositionJitterSlider(platform::gui::ActionSender* sender);
  void handleWidthJitterSlider(platform::gui::ActionSender* sender);
  void handleAngleJitterSlider(platform::gui::ActionSender* sender);
  void handleShowSlidersButton(platform::gui::ActionSender* sender);

  bool slidersVisible() const { return slidersVisible_; }
  QAbstractButton* showSlidersButton() const { return showSlidersButton_; }
  QAbstractSlider* positionJitterSlider() const { return positionJitterSlider_; }
  QAbstractSlider* widthJitterSlider() const { return widthJitterSlider_; }
  QAbstractSlider* angleJitterSlider() const { return angleJitterSlider_; }
  platform::gui::View* positionAndWidthView() const { return positionAndWidthView_; }
  platform::gui::View* angleView() const { return angleView_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  // Stores the slider's value through `setter` and tells of the change.
  void storeJitter(QAbstractSlider* slider, void (PVBrush::*setter)(double));

  bool slidersVisible_ = false;
  bool showAngleSlider_ = false;
  bool showMotifSpacingSlider_ = false;
  bool showSmoothingSlider_ = true;
  bool showAlignToPath_ = false;
  QPointer<QAbstractButton> showSlidersButton_;
  QPointer<platform::gui::View> positionAndWidthView_;
  QPointer<platform::gui::View> angleView_;
  QPointer<QAbstractSlider> positionJitterSlider_;
  QPointer<QAbstractSlider> widthJitterSlider_;
  QPointer<QAbstractSlider> angleJitterSlider_;
  PVMotifSpacingControlsView& motifSpacingControlsView_;
  PVSmoothingSliderControlsView& smoothingSliderControlsView_;
  PVAlignToPathControlsView& alignToPathControlsView_;
  PVBlendModeControlsView& blendModeControlsView_;
  PVOpacityControlsView& opacityControlsView_;
};
