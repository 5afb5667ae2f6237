#pragma once
// The one-value rows of the brush tools' panel: the hair width of a
// multi-hair brush (a slider), its number of hairs and a shaded brush's
// number of shades (a field and a stepper each), and the rows the details
// block embeds: an object brush's motif spacing (a slider) and alignment to
// the path (one switch), and the other brushes' smoothness (a whole-number
// percentage, field and slider). Each writes the current brush, mirrors
// the value into its sibling control, then asks the panel to validate and
// tells the canvas of the change.

#include "options/views/brushes/PVBrushControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include <cstdint>

class PVHairWidthControlsView : public PVBrushControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the slider counts hundredths

  static PVHairWidthControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVHairWidthControlsView>();
  }
  PVHairWidthControlsView();

  void validate() override;
  void handleHairWidthSlider(platform::gui::ActionSender* sender);

  QAbstractSlider* hairWidthSlider() const { return hairWidthSlider_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<QAbstractSlider> hairWidthSlider_;
};

// A count typed or stepped: a whole number within the stepper's range;
// text that is not a number is refused and the stored count shown again.
class PVBrushCountControlsView : public PVBrushControlsView {
public:
  void validate() override;
  void handleCount(platform::gui::ActionSender* sender);

  QLineEdit* countTextField() const { return field_; }
  QSpinBox* countStepper() const { return stepper_; }
  const OutletTable& outletTable() const override;

protected:
  explicit PVBrushCountControlsView(std::string interfaceName) : PVBrushControlsView(std::move(interfaceName)) {}
  virtual std::int64_t storedCount(const PVBrush& brush) const = 0;
  virtual void storeCount(PVBrush& brush, std::int64_t count) const = 0;

private:
  void show(std::int64_t count);

  QPointer<QLineEdit> field_;
  QPointer<QSpinBox> stepper_;
};

class PVNumHairsControlsView : public PVBrushCountControlsView {
public:
  static PVNumHairsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVNumHairsControlsView>();
  }
  PVNumHairsControlsView();
  const platform::gui::ActionTable& actionTable() const override;

protected:
  std::int64_t storedCount(const PVBrush& brush) const override;
  void storeCount(PVBrush& brush, std::int64_t count) const override;
};

class PVNumShadesControlsView : public PVBrushCountControlsView {
public:
  static PVNumShadesControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVNumShadesControlsView>();
  }
  PVNumShadesControlsView();
  const platform::gui::ActionTable& actionTable() const override;

protected:
  std::int64_t storedCount(const PVBrush& brush) const override;
  void storeCount(PVBrush& brush, std::int64_t count) const override;
};

class PVMotifSpacingControlsView : public PVBrushControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the slider counts hundredths

  static PVMotifSpacingControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVMotifSpacingControlsView>();
  }
  PVMotifSpacingControlsView();

  void validate() override;
  void handleMotifSpacingSlider(platform::gui::ActionSender* sender);

  QAbstractSlider* motifSpacingSlider() const { return motifSpacingSlider_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<QAbstractSlider> motifSpacingSlider_;
};

class PVAlignToPathControlsView : public PVBrushControlsView {
public:
  static PVAlignToPathControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVAlignToPathControlsView>();
  }
  PVAlignToPathControlsView();

  void validate() override;
  void handleAlignToPathSegmentedControl(platform::gui::ActionSender* sender);

  platform::gui::SegmentedControl* alignToPathSegmentedControl() const { return alignToPathSegmentedControl_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromInterface() override;

private:
  QPointer<platform::gui::SegmentedControl> alignToPathSegmentedControl_;
};

// Text that is not a number is refused and the stored percentage shown
// again: a brush never smooths by NaN.
class PVSmoothingSliderControlsView : public PVBrushControlsView {
public:
  static PVSmoothingSliderControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVSmoothingSliderControlsView>();
  }
  PVSmoothingSliderControlsView();

  void validate() override;
  void handleSmoothingPercent(platform::gui::ActionSender* sender);

  QLineEdit* smoothingPercentTextField() const { return smoothingPercentTextField_; }
  QAbstractSlider* smoothingPercentSlider() const { return smoothingPercentSlider_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  void show(std::int64_t percent);

  QPointer<QLineEdit> smoothingPercentTextField_;
  QPointer<QAbstractSlider> smoothingPercentSlider_;
};
