/*
 * Shows cursor positions and drag distances in the user's unit. Each cursor update carries
 * unscaled values, which cursorUpdate() multiplies by unitsScaleFactor_ before show() puts them in
 * the fields. units_ selects the number format that validate() applies, and it is cached together
 * with the factor, so the two must change together. Posting the begin and end notifications as the
 * palette is shown and hidden tells the engines when updates are wanted. When the unit changes,
 * unitsChanged() converts the shown numbers before validate() swaps the format.
 */
#include "app/palettes/arrange/PVCursorReadoutController.h"

#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/controls/common/ControlAdapters.h"

#include <QLineEdit>

#include <cmath>

namespace {

PVCursorReadoutController* sharedReadout = nullptr;

// The six values a cursor update carries, in field order.
constexpr const char* kUpdateKeys[] = {"cursorXPosition",    "cursorYPosition", "mouseDownXPosition",
                                       "mouseDownYPosition", "mouseDragXDelta", "mouseDragYDelta"};

// An unknown unit gives null, which validate() takes as a reason to leave the fields' formats
// alone.
const char* formatOfUnit(std::uint64_t units)
{
  switch (units) {
  case 0:
    return "0.00# in";
  case 1:
    return "0.0# cm";
  case 2:
    return "0.# pt";
  case 3:
    return "0.0# mm";
  default:
    return nullptr;
  }
}

// Null for a missing field, and also when the attached control is not a line edit control, so
// callers must check the result.
platform::gui::LineEditControl* controlOf(QLineEdit* field)
{
  return field ? dynamic_cast<platform::gui::LineEditControl*>(platform::gui::Control::attach(field)) : nullptr;
}

}  // namespace

PVCursorReadoutController& PVCursorReadoutController::sharedPalette()
{
  if (!sharedReadout)
    sharedReadout = new PVCursorReadoutController;  // lives as long as the process
  return *sharedReadout;
}

bool PVCursorReadoutController::exists()
{
  return sharedReadout != nullptr;
}

PVCursorReadoutController::PVCursorReadoutController()
{
  loadPalette("PVCursorReadoutController");
}

PVCursorReadoutController::~PVCursorReadoutController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVCursorReadoutController::outletTable() const
{
  // Makes one setter per field by capturing its index. An object that is not a QLineEdit is stored
  // as null, which the other methods treat as a missing field.
  auto outlet = [](Field f) -> OutletTable::Setter {
    return [f](InterfaceOwner& self, QObject* object) {
      static_cast<PVCursorReadoutController&>(self).fields_[f] = dynamic_cast<QLineEdit*>(object);
    };
  };
  static const OutletTable table(&PVPaletteController::outletTable(), {{"xPositionTextField", outlet(X)},
                                                                       {"yPositionTextField", outlet(Y)},
                                                                       {"mouseDownXTextField", outlet(MouseDownX)},
                                                                       {"mouseDownYTextField", outlet(MouseDownY)},
                                                                       {"dragDeltaXTextField", outlet(DragDeltaX)},
                                                                       {"dragDeltaYTextField", outlet(DragDeltaY)},
                                                                       {"dragLengthTextField", outlet(DragLength)}});
  return table;
}

void PVCursorReadoutController::awakeFromPalette()
{
  // Unit and factor are read before the observers are registered and before validate() runs, since
  // updates scale by the one and validate() formats by the other.
  units_ = static_cast<std::uint64_t>(PVSettingsHub::shared().units());
  unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
  palettePanel()->setFrameAutosaveName("PVCursorReadoutController");
  unitsObserver_ = notificationCenter().addObserver(kPVUnitsChanged, nullptr, [this](const auto&) { unitsChanged(); });
  cursorObserver_ =
      notificationCenter().addObserver(kPVCursorUpdate, nullptr, [this](const auto& n) { cursorUpdate(n); });
  // However the panel closes, the engines stop their updates.
  closeObserver_ =
      notificationCenter().addObserver(platform::gui::kWindowWillCloseNotification, palettePanel(),
                                       [this](const auto&) { notificationCenter().post(kPVEndCursorReadout, this); });
  for (QLineEdit* f : fields_)
    if (f)
      f->setReadOnly(true);
  validate();
}

void PVCursorReadoutController::orderFront()
{
  notificationCenter().post(kPVBeginCursorReadout, this);
  PVPaletteController::orderFront();
}

void PVCursorReadoutController::orderOut()
{
  notificationCenter().post(kPVEndCursorReadout, this);
  PVPaletteController::orderOut();
}

void PVCursorReadoutController::validate()
{
  PVPaletteController::validate();
  const bool on = owningView() != nullptr;
  const char* pattern = formatOfUnit(units_);
  const auto format = pattern ? platform::gui::NumberFormat::fromPattern(pattern) : std::nullopt;
  for (QLineEdit* f : fields_) {
    if (!f)
      continue;
    f->setEnabled(on);
    platform::gui::LineEditControl* control = controlOf(f);
    // Without a usable format the field has only its enabled state changed.
    if (!control || !format)
      continue;
    // The value shown stays; only its unit text follows.
    const bool empty = f->text().isEmpty();
    // The number is read before the format is replaced and written back after, so the text is
    // rebuilt with the new unit. An empty field stays empty instead of gaining a zero.
    const double value = control->doubleValue();
    control->setNumberFormat(format);
    if (!empty)
      control->setDoubleValue(value);
  }
}

void PVCursorReadoutController::show(Field f, double value)
{
  if (platform::gui::LineEditControl* control = controlOf(fields_[f]))
    control->setDoubleValue(value);
}

void PVCursorReadoutController::cursorUpdate(const platform::Notification& n)
{
  double values[6] = {};
  // The index serves both kUpdateKeys and Field, so the keys must keep the order of the enum from
  // X to DragDeltaY.
  for (int i = 0; i < 6; ++i) {
    const double* v = n.userInfoValue<double>(kUpdateKeys[i]);
    // A value missing from the notification counts as 0 and is shown as such.
    values[i] = v ? *v : 0;
    show(static_cast<Field>(i), values[i] * unitsScaleFactor_);
  }
  // The length comes from the unscaled deltas and is scaled once: deltas of 3 and 4 with a factor
  // of 2 show as 6 and 8, with a length of 10.
  show(DragLength, std::hypot(values[4], values[5]) * unitsScaleFactor_);
}

void PVCursorReadoutController::unitsChanged()
{
  // The settings hub must already hold the new unit when the notification arrives, because both
  // values are read from there.
  const double newFactor = PVSettingsHub::shared().unitsScaleFactor();
  for (int i = 0; i < DragLength; ++i) {
    platform::gui::LineEditControl* control = controlOf(fields_[static_cast<std::size_t>(i)]);
    // Fields that have shown nothing yet are skipped, so no zero appears in them.
    if (!control || fields_[static_cast<std::size_t>(i)]->text().isEmpty())
      continue;
    const float shown = static_cast<float>(control->doubleValue());
    // Dividing by the old factor recovers the unscaled value, and the new factor scales it again:
    // 72 shown at factor 1 becomes 36 at factor 0.5. unitsScaleFactor_ must therefore keep its old
    // value until the loop ends.
    control->setDoubleValue(shown / unitsScaleFactor_ * newFactor);
  }
  // validate() picks the format from units_, so the new unit has to be stored before it is called.
  units_ = static_cast<std::uint64_t>(PVSettingsHub::shared().units());
  unitsScaleFactor_ = newFactor;
  validate();
}
