#pragma once
// The program's own page of the colour panel ("Pell Color Picker", mode
// 9999): hue, saturation and brightness controls above a 5 × 5 grid of
// colour chips around the panel's colour. The page follows every colour the
// panel takes and sends the colours it makes to the panel; while the user
// drags saturation or brightness it keeps the hue (and, for brightness, the
// saturation) it had, since a grey has no hue of its own.

#include "platform/color/Color.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/panels/ColorPanel.h"

#include <QPointer>

#include <memory>
#include <string>

class QLabel;
class QSlider;
class QSpinBox;
class TNChipView;
class TNColorChip;

namespace platform::gui {
class SegmentedControl;
}

class PVColorPicker : public platform::gui::InterfaceOwner, public platform::gui::ColorPanelPage {
public:
  static constexpr int kMode = 9999;

  // A picker for a panel whose modes (`mask`) include HSB; nothing otherwise.
  static std::unique_ptr<PVColorPicker> initWithPickerMask(unsigned mask, platform::gui::ColorPanel& panel);
  explicit PVColorPicker(platform::gui::ColorPanel& panel);
  ~PVColorPicker() override;

  // --- The page ------------------------------------------------------------------------
  int currentMode() const override { return kMode; }
  bool supportsMode(int mode) const override { return mode == kMode; }
  QImage provideNewButtonImage() override;
  std::string buttonToolTip() override;
  // Loads the interface file "PVColorPicker" on the first request.
  QWidget* provideNewView(bool initialRequest) override;
  // The panel's colour changed.
  void setColor(const platform::Color& color) override;

  // --- Controls ------------------------------------------------------------------------
  void handleHueControls(platform::gui::ActionSender* sender);
  void handleSaturationControls(platform::gui::ActionSender* sender);
  void handleBrightnessControls(platform::gui::ActionSender* sender);
  void handleHueStepControls(platform::gui::ActionSender* sender);
  void handleSaturationStepControls(platform::gui::ActionSender* sender);
  void handleBrightnessStepControls(platform::gui::ActionSender* sender);
  void handleWhichConstantSegmentedControl(platform::gui::ActionSender* sender);
  void setLockColors(bool lock) { lockColors_ = lock; }
  // A chip was clicked: the panel takes its colour, the grid keeps its centre.
  void chipClicked(const TNColorChip& chip);

  // "H: 120  S: 50%  B: 70%", and the chips' tooltip lines "H: 120\nS: 50%\nB: 70%".
  static std::string pickedColorLabel(double hue, double saturation, double brightness);
  static std::string hsbLines(double hue, double saturation, double brightness);
  void updatePickedColorLabel(double hue, double saturation, double brightness);

  TNChipView* chipView() const { return chipView_; }
  QSlider* hueSlider() const { return hueSlider_; }
  QSlider* saturationSlider() const { return saturationSlider_; }
  QSlider* brightnessSlider() const { return brightnessSlider_; }
  QSpinBox* hueTextField() const { return hueTextField_; }
  QSpinBox* saturationTextField() const { return saturationTextField_; }
  QSpinBox* brightnessTextField() const { return brightnessTextField_; }
  QLabel* pickedColorLabel() const { return pickedColorLabelTextField_; }
  double hue() const { return hue_; }
  double saturation() const { return saturation_; }
  double brightness() const { return brightness_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // The panel gets the colour of the controls' values.
  void sendColorToPanel();
  void showHue(double degrees);
  void showSaturation(double percent);
  void showBrightness(double percent);

  platform::gui::ColorPanel& panel_;
  double hue_ = 0, saturation_ = 0, brightness_ = 0;
  double savedHue_ = 0, savedSaturation_ = 0;
  double alpha_ = 1;
  bool lockColors_ = false;
  bool handlingHueControls_ = false;
  bool handlingSaturationControls_ = false;
  bool handlingBrightnessControls_ = false;
  bool loaded_ = false;

  QPointer<QWidget> containerView_;
  TNChipView* chipView_ = nullptr;
  platform::gui::SegmentedControl* whichConstantSegmentedControl_ = nullptr;
  QSlider* hueSlider_ = nullptr;
  QSpinBox* hueTextField_ = nullptr;
  QSpinBox* hueStepper_ = nullptr;
  QSpinBox* hueStepTextField_ = nullptr;
  QSpinBox* hueStepStepper_ = nullptr;
  QSlider* saturationSlider_ = nullptr;
  QSpinBox* saturationTextField_ = nullptr;
  QSpinBox* saturationStepper_ = nullptr;
  QSpinBox* saturationStepTextField_ = nullptr;
  QSpinBox* saturationStepStepper_ = nullptr;
  QSlider* brightnessSlider_ = nullptr;
  QSpinBox* brightnessTextField_ = nullptr;
  QSpinBox* brightnessStepper_ = nullptr;
  QSpinBox* brightnessStepTextField_ = nullptr;
  QSpinBox* brightnessStepStepper_ = nullptr;
  QLabel* pickedColorLabelTextField_ = nullptr;
};
