/*
 * Turns hue, saturation and brightness controls and clicks on a grid of chips into colours for the
 * colour panel, and mirrors the panel's colour back into both. Values are kept from 0 to 1 while
 * the controls show degrees and percent. A control handler stores its value, raises its flag and
 * sends the colour; the panel's answer comes in through setColor, which lowers the flags and
 * centres the grid. A chip click locks setColor out while the panel takes the colour. The
 * interface loads on the first provideNewView, so the outlets are null before it.
 */
#include "app/palettes/color/PVColorPicker.h"

#include "app/palettes/framework/PVPaletteClasses.h"
#include "app/palettes/color/TNChipView.h"
#include "platform/color/ColorSpace.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"
#include "platform/system/ResourceLocator.h"

#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <cstdio>
#include <initializer_list>

namespace {

struct RoundedHSB {
  long hue, saturation, brightness;
};

// Whole degrees and percent; a hue that rounds past 360 reads from 0 again.
RoundedHSB rounded(double hue, double saturation, double brightness)
{
  // Adding 0.5 before the cast rounds to the nearest whole number, which holds for values that are
  // not negative: hue 0.3333 gives 119.988, then 120.488, cut to 120.
  long h = static_cast<long>(hue * 360 + 0.5);
  if (h > 360)
    h -= 360;
  return {h, static_cast<long>(saturation * 100 + 0.5), static_cast<long>(brightness * 100 + 0.5)};
}

double senderValue(platform::gui::ActionSender* sender)
{
  auto* control = dynamic_cast<platform::gui::Control*>(sender);
  // A sender that is not a Control, null included, counts as 0.
  return control ? control->doubleValue() : 0;
}

// Shows `value` in controls without sending their actions.
void showIn(std::initializer_list<QWidget*> controls, double value)
{
  // Outlets the interface did not fill are null and are skipped.
  for (QWidget* widget : controls)
    if (platform::gui::Control* control = widget ? platform::gui::Control::attach(widget) : nullptr)
      control->setDoubleValue(value);
}

QImage loadButtonImage()
{
  // The double-size image is tried first; the pixel ratio of 2 makes Qt draw it at half its pixel
  // size. If it is missing or unreadable the plain one is used, and with neither the result is a
  // null QImage.
  if (const auto path = platform::resourcePath("menu/tinyPell@2x.png")) {
    QImage image(QString::fromStdString(*path));
    if (!image.isNull()) {
      image.setDevicePixelRatio(2);
      return image;
    }
  }
  const auto path = platform::resourcePath("menu/tinyPell.png");
  return path ? QImage(QString::fromStdString(*path)) : QImage();
}

}  // namespace

std::unique_ptr<PVColorPicker> PVColorPicker::initWithPickerMask(unsigned mask, platform::gui::ColorPanel& panel)
{
  // Without the HSB bit the caller gets null and no page.
  if ((mask & platform::gui::kHSBModeColorPanelMask) == 0)
    return nullptr;
  return std::make_unique<PVColorPicker>(panel);
}

PVColorPicker::PVColorPicker(platform::gui::ColorPanel& panel) : panel_(panel) {}

// containerView_ is a QPointer, so a view the panel has already deleted reads as null here and is
// not deleted twice.
PVColorPicker::~PVColorPicker()
{
  // The view is the panel's once handed out; one never handed out is ours.
  if (containerView_ && !containerView_->parent())
    delete containerView_.data();
}

QImage PVColorPicker::provideNewButtonImage()
{
  return loadButtonImage();
}

std::string PVColorPicker::buttonToolTip()
{
  return platform::localized("Pell Color Picker");
}

QWidget* PVColorPicker::provideNewView(bool)
{
  if (!loaded_) {
    // Set before loading, so the interface is loaded at most once; if that load gives no view,
    // later requests return null too.
    loaded_ = true;
    registerPaletteClasses();
    platform::gui::InterfaceLoader::loadInterface("PVColorPicker", *this);
    if (containerView_)
      releaseTopLevelObject(containerView_.data());
  }
  if (chipView_)
    chipView_->setTrackingRects();
  return containerView_.data();
}

const platform::gui::InterfaceOwner::OutletTable& PVColorPicker::outletTable() const
{
  using T = PVColorPicker;
  static const OutletTable table(
      &InterfaceOwner::outletTable(),
      {{"containerView",
        [](InterfaceOwner& self, QObject* object) {
          // This outlet is a QPointer, unlike the plain pointers below, so it has its own setter;
          // an object that is not a QWidget leaves it null.
          static_cast<T&>(self).containerView_ = qobject_cast<QWidget*>(object);
        }},
       {"chipView", OutletTable::member(&T::chipView_)},
       {"whichConstantSegmentedControl", OutletTable::member(&T::whichConstantSegmentedControl_)},
       {"hueSlider", OutletTable::member(&T::hueSlider_)},
       {"hueTextField", OutletTable::member(&T::hueTextField_)},
       {"hueStepper", OutletTable::member(&T::hueStepper_)},
       {"hueStepTextField", OutletTable::member(&T::hueStepTextField_)},
       {"hueStepStepper", OutletTable::member(&T::hueStepStepper_)},
       {"saturationSlider", OutletTable::member(&T::saturationSlider_)},
       {"saturationTextField", OutletTable::member(&T::saturationTextField_)},
       {"saturationStepper", OutletTable::member(&T::saturationStepper_)},
       {"saturationStepTextField", OutletTable::member(&T::saturationStepTextField_)},
       {"saturationStepStepper", OutletTable::member(&T::saturationStepStepper_)},
       {"brightnessSlider", OutletTable::member(&T::brightnessSlider_)},
       {"brightnessTextField", OutletTable::member(&T::brightnessTextField_)},
       {"brightnessStepper", OutletTable::member(&T::brightnessStepper_)},
       {"brightnessStepTextField", OutletTable::member(&T::brightnessStepTextField_)},
       {"brightnessStepStepper", OutletTable::member(&T::brightnessStepStepper_)},
       {"pickedColorLabelTextField", OutletTable::member(&T::pickedColorLabelTextField_)}});
  return table;
}

const platform::gui::ActionTable& PVColorPicker::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &InterfaceOwner::actionTable(),
      {{"handleHueControls:", ActionTable::member(&PVColorPicker::handleHueControls)},
       {"handleSaturationControls:", ActionTable::member(&PVColorPicker::handleSaturationControls)},
       {"handleBrightnessControls:", ActionTable::member(&PVColorPicker::handleBrightnessControls)},
       {"handleHueStepControls:", ActionTable::member(&PVColorPicker::handleHueStepControls)},
       {"handleSaturationStepControls:", ActionTable::member(&PVColorPicker::handleSaturationStepControls)},
       {"handleBrightnessStepControls:", ActionTable::member(&PVColorPicker::handleBrightnessStepControls)},
       {"handleWhichConstantSegmentedControl:",
        ActionTable::member(&PVColorPicker::handleWhichConstantSegmentedControl)}});
  return table;
}

void PVColorPicker::awakeFromInterface()
{
  if (whichConstantSegmentedControl_) {
    whichConstantSegmentedControl_->setSegmentCount(3);
    // Segment indexes double as the grid's hold constants: handleWhichConstantSegmentedControl
    // passes the selected index on unchanged. The order of the labels must therefore stay in step
    // with TNColorChipGrid's constants.
    const char* const labels[] = {"H", "S", "B"};
    for (int i = 0; i < 3; ++i)
      whichConstantSegmentedControl_->setLabel(labels[i], i);
    whichConstantSegmentedControl_->setSelectedSegment(TNColorChipGrid::kHoldHue);
  }
  if (chipView_) {
    chipView_->awakeFromNib();
    chipView_->activeGrid().setHoldConstant(TNColorChipGrid::kHoldHue);
    chipView_->setOwningPicker(this);
  }
  // Cleared before setColor, which returns at once while locked and would put back the saved hue
  // and saturation while a flag is up.
  lockColors_ = false;
  handlingHueControls_ = false;
  handlingSaturationControls_ = false;
  handlingBrightnessControls_ = false;
  setColor(platform::Color::calibratedWhite(0.5));
  if (chipView_)
    chipView_->setTrackingRects();
}

// --- Controls ---------------------------------------------------------------------------

void PVColorPicker::showHue(double degrees)
{
  showIn({hueSlider_, hueTextField_, hueStepper_}, degrees);
}

void PVColorPicker::showSaturation(double percent)
{
  showIn({saturationSlider_, saturationTextField_, saturationStepper_}, percent);
}

void PVColorPicker::showBrightness(double percent)
{
  showIn({brightnessSlider_, brightnessTextField_, brightnessStepper_}, percent);
}

// No control here sets the alpha, so the one last taken from the panel or a chip goes along, and
// changing the hue keeps the opacity.
void PVColorPicker::sendColorToPanel()
{
  panel_.setColor(platform::Color::calibratedHSB(hue_, saturation_, brightness_, alpha_));
}

// Typing 90 stores hue 0.25 and shows 90 in the slider, field and stepper. The saved pair and the
// flag must be set before the colour is sent, because setColor reads them when the panel answers.
void PVColorPicker::handleHueControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showHue(v);
  hue_ = v / 360;
  savedHue_ = hue_;
  savedSaturation_ = saturation_;
  handlingHueControls_ = true;
  sendColorToPanel();
}

// With hue 0.6 set, dragging the saturation to 0 and up again comes back to hue 0.6, since
// savedHue_ outlasts the grey in between.
void PVColorPicker::handleSaturationControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showSaturation(v);
  saturation_ = v / 100;
  handlingSaturationControls_ = true;
  savedHue_ = hue_;
  savedSaturation_ = saturation_;
  sendColorToPanel();
}

// Brightness has no saved copy: setColor takes it from the panel's answer and only hue and
// saturation from the saved pair, which carries both through black.
void PVColorPicker::handleBrightnessControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showBrightness(v);
  brightness_ = v / 100;
  savedHue_ = hue_;
  savedSaturation_ = saturation_;
  handlingBrightnessControls_ = true;
  sendColorToPanel();
}

// A step changes the spacing of the chips and sends no colour to the panel. The grid counts in
// fractions of the full range, so 18 degrees becomes 0.05.
void PVColorPicker::handleHueStepControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showIn({hueStepTextField_, hueStepStepper_}, v);
  if (chipView_)
    chipView_->activeGrid().setStepSize(v / 360, TNColorChipGrid::kHoldHue);
}

// Percent here, so 10 becomes 0.1, and the constant tells the grid which of its three steps is
// meant.
void PVColorPicker::handleSaturationStepControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showIn({saturationStepTextField_, saturationStepStepper_}, v);
  if (chipView_)
    chipView_->activeGrid().setStepSize(v / 100, TNColorChipGrid::kHoldSaturation);
}

void PVColorPicker::handleBrightnessStepControls(platform::gui::ActionSender* sender)
{
  const double v = senderValue(sender);
  showIn({brightnessStepTextField_, brightnessStepStepper_}, v);
  if (chipView_)
    chipView_->activeGrid().setStepSize(v / 100, TNColorChipGrid::kHoldBrightness);
}

void PVColorPicker::handleWhichConstantSegmentedControl(platform::gui::ActionSender*)
{
  if (chipView_ && whichConstantSegmentedControl_)
    chipView_->activeGrid().setHoldConstant(whichConstantSegmentedControl_->selectedSegment());
}

void PVColorPicker::chipClicked(const TNColorChip& chip)
{
  // The panel's answer must not re-centre the grid on the chip.
  setLockColors(true);
  panel_.setColor(chip.color());
  // The lock must come off again, or the page would stop following the panel.
  setLockColors(false);
  // The controls show the chip too, so that the next typed value starts
  // from it.
  const platform::Color& c = chip.color();
  // With setColor locked out, nothing else updates the stored values, so they are read from the
  // chip.
  hue_ = c.hueComponent();
  saturation_ = c.saturationComponent();
  brightness_ = c.brightnessComponent();
  alpha_ = c.alphaComponent();
  showHue(hue_ * 360);
  showSaturation(saturation_ * 100);
  showBrightness(brightness_ * 100);
  updatePickedColorLabel(hue_, saturation_, brightness_);
}

// --- Following the panel ------------------------------------------------------------------

void PVColorPicker::setColor(const platform::Color& color)
{
  if (lockColors_)
    return;
  // A colour with no calibrated RGB form is ignored, leaving the stored values, the controls and
  // the flags as they were.
  const std::optional<platform::Color> rgb = color.colorUsingColorSpace(platform::ColorSpace::calibratedRGB());
  if (!rgb)
    return;
  hue_ = rgb->hueComponent();
  saturation_ = rgb->saturationComponent();
  brightness_ = rgb->brightnessComponent();
  alpha_ = rgb->alphaComponent();
  // While the user sets the hue, saturation or brightness, the hue and the
  // saturation stay as they were set: a colour without brightness has no
  // saturation of its own, and one without saturation no hue, so the
  // panel's answer would otherwise drop the value just typed.
  if (handlingHueControls_ || handlingSaturationControls_ || handlingBrightnessControls_) {
    // Only the stored values are put back; the hue and saturation controls already show what the
    // user set and are not written again.
    hue_ = savedHue_;
    saturation_ = savedSaturation_;
  } else {
    showHue(hue_ * 360);
    showSaturation(saturation_ * 100);
  }
  // The flags cover a single answer, so the next colour the panel takes by itself is followed in
  // full.
  handlingHueControls_ = false;
  handlingSaturationControls_ = false;
  handlingBrightnessControls_ = false;
  // Shown in both cases, as the brightness comes from the panel's colour even while the user sets
  // it.
  showBrightness(brightness_ * 100);
  if (chipView_)
    chipView_->activeGrid().setCenterColor(*rgb);
  // Unlike the grid's centre, the label uses the hue and saturation put back above.
  updatePickedColorLabel(hue_, saturation_, brightness_);
}

std::string PVColorPicker::pickedColorLabel(double hue, double saturation, double brightness)
{
  const RoundedHSB v = rounded(hue, saturation, brightness);
  char text[96];
  // The text has two spaces between its parts, and snprintf cuts it at the buffer's size instead
  // of writing past it.
  std::snprintf(text, sizeof text, "H: %ld  S: %ld%%  B: %ld%%", v.hue, v.saturation, v.brightness);
  return text;
}

std::string PVColorPicker::hsbLines(double hue, double saturation, double brightness)
{
  const RoundedHSB v = rounded(hue, saturation, brightness);
  char text[96];
  std::snprintf(text, sizeof text, "H: %ld\nS: %ld%%\nB: %ld%%", v.hue, v.saturation, v.brightness);
  return text;
}

void PVColorPicker::updatePickedColorLabel(double hue, double saturation, double brightness)
{
  if (pickedColorLabelTextField_)
    pickedColorLabelTextField_->setText(QString::fromStdString(pickedColorLabel(hue, saturation, brightness)));
}
