/*
 * Shows and edits the settings of the current design's first repeat: its size, offset, overlap
 * ordering and the marks drawn for it. Actions write to the repeat or to the canvas's tool context
 * and then call postChange. validate goes the other way, from the repeat to the controls, and its
 * helpers also correct the repeat where type, ordering and offset do not fit together. Lengths are
 * shown multiplied by unitsScaleFactor_ and divided by it when stored, so unitsChanged has to set
 * the factor and the format before any length is shown.
 */
#include "app/palettes/arrange/PVSimpleRepeatController.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVSimpleRepeat.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/runtime/Localization.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using platform::gui::Control;
using platform::gui::Matrix;

namespace {

PVSimpleRepeatController* sharedRepeat = nullptr;

// Repeat types as the model stores them. Offsets belong to drops and slides only; for any other
// type they are hidden and zeroed.
constexpr std::uint64_t kPlain = 0;
constexpr std::uint64_t kDrop = 1;
constexpr std::uint64_t kSlide = 2;
// Wide enough for any cell, short of numbers that lose their fractions.
constexpr double kLengthLimit = 100'000;

// Units without a format of their own show points, as their factor is the
// points' one.
PVUnitPresentation repeatUnitPresentation(std::int64_t unit)
{
  // value_or evaluates its argument even when the unit has a presentation of its own, so unit 2
  // must always have one.
  return PVUnitPresentation::forUnit(unit).value_or(*PVUnitPresentation::forUnit(2));
}

void setWidgetsEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
  for (QWidget* w : widgets)
    if (w)
      w->setEnabled(enabled);
}

}  // namespace

PVSimpleRepeatController& PVSimpleRepeatController::sharedPalette()
{
  if (!sharedRepeat)
    sharedRepeat = new PVSimpleRepeatController;  // lives as long as the process
  return *sharedRepeat;
}

bool PVSimpleRepeatController::exists()
{
  return sharedRepeat != nullptr;
}

PVSimpleRepeatController::PVSimpleRepeatController()
{
  loadPalette("PVSimpleRepeatController");
}

PVSimpleRepeatController::~PVSimpleRepeatController() = default;

const platform::gui::InterfaceOwner::OutletTable& PVSimpleRepeatController::outletTable() const
{
  using Self = PVSimpleRepeatController;
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"dropSlideTextField", OutletTable::member(&Self::dropSlideTextField_)},
       {"dropSlideStepper", OutletTable::member(&Self::dropSlideStepper_)},
       {"dropSlideTypeComboBox", OutletTable::member(&Self::dropSlideTypeComboBox_)},
       {"heightTextField", OutletTable::member(&Self::heightTextField_)},
       {"heightStepper", OutletTable::member(&Self::heightStepper_)},
       {"widthTextField", OutletTable::member(&Self::widthTextField_)},
       {"widthStepper", OutletTable::member(&Self::widthStepper_)},
       {"overlapButtons", OutletTable::member(&Self::overlapButtons_)},
       {"repeatTypeButtons", OutletTable::member(&Self::repeatTypeButtons_)},
       {"showUnitCellButton", OutletTable::member(&Self::showUnitCellButton_)},
       {"showUnitCellBboxButton", OutletTable::member(&Self::showUnitCellBboxButton_)},
       {"showRepeatPointsButton", OutletTable::member(&Self::showRepeatPointsButton_)},
       {"dropSlideLabelTextField", OutletTable::member(&Self::dropSlideLabelTextField_)},
       {"dropSlideDirectionButtons", OutletTable::member(&Self::dropSlideDirectionButtons_)}});
  return table;
}

const platform::gui::ActionTable& PVSimpleRepeatController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVSimpleRepeatController;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleDropSlideDirectionButtons:", ActionTable::member(&Self::handleDropSlideDirectionButtons)},
       {"handleDropSlideTypeComboBox:", ActionTable::member(&Self::handleDropSlideTypeComboBox)},
       {"setDropSlide:", ActionTable::member(&Self::setDropSlide)},
       {"setHeight:", ActionTable::member(&Self::setHeight)},
       {"setWidth:", ActionTable::member(&Self::setWidth)},
       {"setOverlap:", ActionTable::member(&Self::setOverlap)},
       {"setRepeatType:", ActionTable::member(&Self::setRepeatType)},
       {"setShowUnitCell:", ActionTable::member(&Self::setShowUnitCell)},
       {"setShowUnitCellBbox:", ActionTable::member(&Self::setShowUnitCellBbox)},
       {"setShowRepeatPoints:", ActionTable::member(&Self::setShowRepeatPoints)}});
  return table;
}

void PVSimpleRepeatController::awakeFromPalette()
{
  // QDoubleSpinBox clamps values to its range, 0 to 99.99 unless set, so the range must be widened
  // before unitsChanged shows a length. It can start at 0 because the direction buttons carry an
  // offset's sign.
  for (QDoubleSpinBox* stepper : {widthStepper_, heightStepper_, dropSlideStepper_})
    if (stepper)
      stepper->setRange(0, kLengthLimit);
  if (dropSlideTypeComboBox_)
    dropSlideTypeComboBox_->setCurrentIndex(0);
  unitsObserver_ =
      notificationCenter().addObserver(kPVUnitsChanged, nullptr, [this](const auto&) { unitsChanged(); });
  palettePanel()->setFrameAutosaveName("PVSimpleRepeatController");
  // The observer only hears of later changes; this first call sets the factor, format and steps
  // and shows the current settings.
  unitsChanged();
}

std::shared_ptr<PVSimpleRepeat> PVSimpleRepeatController::simpleRepeat() const
{
  const PVActiveCanvas* canvas = owningView();
  // Only the repeat at index 0 is served. Null means no canvas, no design or no repeat, and the
  // actions that edit the repeat then do nothing.
  const PVDesign* design = canvas ? canvas->currentDesign() : nullptr;
  return design ? design->repeat(0) : nullptr;
}

void PVSimpleRepeatController::unitsChanged()
{
  // With a factor of 0.5 a stored 144 is shown as 72, and a typed 72 is stored as 144. Factor and
  // format must both be new before validate shows the lengths again.
  unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
  const PVUnitPresentation unit = repeatUnitPresentation(PVSettingsHub::shared().units());
  lengthFormat_ = platform::gui::NumberFormat::fromPattern(unit.format);
  for (QLineEdit* field : {widthTextField_, heightTextField_, dropSlideTextField_})
    if (auto* control = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(field)))
      control->setNumberFormat(lengthFormat_);
  for (QDoubleSpinBox* stepper : {widthStepper_, heightStepper_, dropSlideStepper_})
    if (stepper)
      stepper->setSingleStep(unit.increment);
  validate();
}

// --- Showing the settings ------------------------------------------------------------------------

void PVSimpleRepeatController::showLength(QLineEdit* field, QDoubleSpinBox* stepper, double shown)
{
  // Field and stepper show one length and are set together, so stepping starts from the number in
  // the field.
  if (Control* c = Control::attach(field))
    c->setDoubleValue(shown);
  if (Control* c = Control::attach(stepper))
    c->setDoubleValue(shown);
}

void PVSimpleRepeatController::enableControls(bool enabled)
{
  setWidgetsEnabled({widthTextField_, widthStepper_, heightTextField_, heightStepper_, dropSlideTextField_,
                     dropSlideStepper_, showUnitCellButton_, showUnitCellBboxButton_, showRepeatPointsButton_},
                    enabled);
  for (Control* c : std::initializer_list<Control*>{overlapButtons_, repeatTypeButtons_, dropSlideDirectionButtons_})
    if (c)
      c->setEnabled(enabled);
}

void PVSimpleRepeatController::validate()
{
  PVPaletteController::validate();
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  // This has to come before validateWidthHeightDropSlide, which narrows it: enabling afterwards
  // would reopen the offset field for fractional offsets.
  enableControls(repeat != nullptr);
  if (!repeat)
    return;
  const std::uint64_t type = repeat->repeatType();
  showLength(dropSlideTextField_, dropSlideStepper_, repeat->dropSlide() * unitsScaleFactor_);
  // A slide's stored height and a drop's stored width are twice the size shown: a slide stored 200
  // high shows 100 at a factor of 1. setSide doubles the value on the way back.
  showLength(heightTextField_, heightStepper_, repeat->height() * unitsScaleFactor_ / (type == kSlide ? 2 : 1));
  showLength(widthTextField_, widthStepper_, repeat->width() * unitsScaleFactor_ / (type == kDrop ? 2 : 1));
  validateOverlapButtons(*repeat);
  validateWidthHeightDropSlide(*repeat);
  // The type is 64 bits wide; the cap keeps the cast to int from wrapping a huge stored value into
  // a small tag.
  if (repeatTypeButtons_)
    repeatTypeButtons_->selectCellWithTag(static_cast<int>(std::min<std::uint64_t>(type, 1000)));
  // owningView() cannot be null here, since the repeat was found through it.
  if (const PVToolContext* context = owningView()->toolContext()) {
    if (showUnitCellButton_)
      showUnitCellButton_->setChecked(context->showUnitCell());
    if (showUnitCellBboxButton_)
      showUnitCellBboxButton_->setChecked(context->showUnitCellBbox());
    if (showRepeatPointsButton_)
      showRepeatPointsButton_->setChecked(context->showRepeatPoints());
  }
}

void PVSimpleRepeatController::validateOverlapButtons(PVSimpleRepeat& repeat)
{
  if (!overlapButtons_)
    return;
  const std::uint64_t type = repeat.repeatType();
  std::uint64_t ordering = repeat.ordering();
  // Drops use the lower four orderings' upper twins, slides the lower four.
  if (type == kDrop && ordering < 4)
    ordering += 4;
  else if (type == kSlide && ordering >= 4 && ordering < 8)
    ordering -= 4;
  // The ordering, moved into the half its type uses, is written back, so showing the settings can
  // change the repeat: a drop stored with 2 becomes 6, a slide stored with 6 becomes 2. Values
  // from 8 up stay as they are.
  repeat.setOrdering(ordering);
  for (int tag = 0; tag < kOrderingCount; ++tag) {
    QAbstractButton* cell = overlapButtons_->cellWithTag(tag);
    if (!cell)
      continue;
    const bool unused = (type == kDrop && tag < 4) || (type == kSlide && tag >= 4);
    cell->setEnabled(!unused);
    cell->setVisible(!unused);
    overlapButtons_->setStateOfCellWithTag(tag, 0);
  }
  // A stored ordering outside the eight selects none.
  if (ordering < kOrderingCount)
    overlapButtons_->setStateOfCellWithTag(static_cast<int>(ordering), 1);
}

void PVSimpleRepeatController::showOffsetControls(bool shown)
{
  // Kept in a field because a widget's own isVisible() is also false while its window is hidden.
  offsetControlsShown_ = shown;
  for (QWidget* w : std::initializer_list<QWidget*>{dropSlideTextField_, dropSlideStepper_, dropSlideTypeComboBox_,
                                                   dropSlideLabelTextField_, dropSlideDirectionButtons_})
    if (w)
      w->setVisible(shown);
}

void PVSimpleRepeatController::validateWidthHeightDropSlide(PVSimpleRepeat& repeat)
{
  const std::uint64_t type = repeat.repeatType();
  if (type != kDrop && type != kSlide) {
    showOffsetControls(false);
    // The offset is cleared in the repeat as well as in the controls, so none is left over from an
    // earlier drop or slide.
    repeat.setDropSlide(0);
    repeat.setDropSlideType(0);
    showLength(dropSlideTextField_, dropSlideStepper_, 0);
    setWidgetsEnabled({dropSlideTextField_, dropSlideStepper_, dropSlideTypeComboBox_}, false);
    if (dropSlideTypeComboBox_)
      dropSlideTypeComboBox_->setCurrentIndex(0);
    return;
  }
  showOffsetControls(true);
  const bool drop = type == kDrop;
  if (dropSlideLabelTextField_)
    dropSlideLabelTextField_->setText(QString::fromStdString(platform::localized(drop ? "Drop" : "Slide")));
  if (dropSlideDirectionButtons_) {
    if (QAbstractButton* up = dropSlideDirectionButtons_->cellWithTag(0))
      up->setText(QString::fromStdString(platform::localized(drop ? "Drop Up" : "Slide Left")));
    if (QAbstractButton* down = dropSlideDirectionButtons_->cellWithTag(1))
      down->setText(QString::fromStdString(platform::localized(drop ? "Drop Down" : "Slide Right")));
    // The buttons hold the sign: tag 1 for an offset above 0, tag 0 for a negative one and for 0.
    // directionSign reads them back.
    dropSlideDirectionButtons_->selectCellWithTag(repeat.dropSlide() > 0 ? 1 : 0);
  }
  // Type 0 is a typed offset, the only kind the field can edit. A type n from 2 up is the nth part
  // of the measured side and sits at list index n - 1: a half (2) is item 1, a third (3) item 2.
  const std::uint64_t offsetType = repeat.dropSlideType();
  setWidgetsEnabled({dropSlideTypeComboBox_}, true);
  setWidgetsEnabled({dropSlideTextField_, dropSlideStepper_}, offsetType == 0);
  if (dropSlideTypeComboBox_) {
    // A stored fraction the list does not offer shows the typed choice.
    const bool listed = offsetType != 0 && offsetType - 1 < static_cast<std::uint64_t>(dropSlideTypeComboBox_->count());
    dropSlideTypeComboBox_->setCurrentIndex(listed ? static_cast<int>(offsetType - 1) : 0);
  }
  // Drops shift along the height and slides along the width, in both cases the side that is not
  // stored doubled.
  const double measured = drop ? repeat.height() : repeat.width();
  const double offset = repeat.dropSlide();
  // fmod keeps the sign: an offset of -250 against a height of 100 becomes -50. An offset equal to
  // the side is left alone.
  if (std::fabs(offset) > std::fabs(measured))
    // A cell of no size takes no offset: the remainder by 0 has no value.
    repeat.setDropSlide(measured == 0 ? 0 : std::fmod(offset, measured));
  // The offset is read again because it may just have been reduced, and shown without its sign,
  // replacing the signed number from validate.
  showLength(dropSlideTextField_, dropSlideStepper_, std::fabs(repeat.dropSlide() * unitsScaleFactor_));
}

// --- Actions ------------------------------------------------------------------------------------

void PVSimpleRepeatController::postChange()
{
  // Without a canvas or a design there is nothing to announce. The controls are not refreshed
  // here; actions that need it do so before calling this.
  if (const PVActiveCanvas* canvas = owningView())
    if (const PVDesign* design = canvas->currentDesign())
      postDesignChanged(design, PVDesignChangeRepeatSettings);
}

double PVSimpleRepeatController::directionSign() const
{
  // Anything but tag 1, missing buttons included, counts as up or left.
  return dropSlideDirectionButtons_ && dropSlideDirectionButtons_->selectedTag() == 1 ? 1 : -1;
}

std::optional<double> PVSimpleRepeatController::shownValue(platform::gui::ActionSender* sender) const
{
  return sentNumber(sender, lengthFormat_);
}

void PVSimpleRepeatController::handleDropSlideDirectionButtons(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat)
    return;
  // Only the sign changes: -30 becomes 30 when tag 1 is chosen. The field shows the magnitude and
  // so needs no update.
  repeat->setDropSlide(directionSign() * std::fabs(repeat->dropSlide()));
  postChange();
}

void PVSimpleRepeatController::handleDropSlideTypeComboBox(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat || !dropSlideTypeComboBox_)
    return;
  const int item = dropSlideTypeComboBox_->currentIndex();
  // Read before validateWidthHeightDropSlide, which selects the direction button again from the
  // new offset.
  const double sign = directionSign();
  if (item <= 0) {
    // Going back to a typed offset takes over the number standing in the field. Text that is no
    // number counts as 0.
    const std::optional<double> typed =
        lengthFormat_ && dropSlideTextField_ ? lengthFormat_->parse(dropSlideTextField_->text().toStdString())
                                             : std::nullopt;
    repeat->setDropSlide(sign * std::fabs(typed.value_or(0)) / unitsScaleFactor_);
    repeat->setDropSlideType(0);
  } else {
    // For a drop 90 high, item 2 gives 90 / 3 = 30 and type 3. The side is already in stored
    // units, so unlike the typed number it is not divided by the factor.
    const double measured = repeat->repeatType() == kDrop ? repeat->height() : repeat->width();
    repeat->setDropSlide(sign * measured / (item + 1));
    repeat->setDropSlideType(static_cast<std::uint64_t>(item) + 1);
  }
  validateWidthHeightDropSlide(*repeat);
  postChange();
}

void PVSimpleRepeatController::setDropSlide(platform::gui::ActionSender* sender)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat)
    return;
  const std::optional<double> shown = shownValue(sender);
  if (!shown || std::fabs(*shown) > kLengthLimit) {
    // Refused input is not stored; validate puts the repeat's own numbers back in the controls.
    validate();
    return;
  }
  // A typed sign is ignored, as the buttons decide the direction: -20 with tag 1 chosen is stored
  // as 20 at a factor of 1.
  repeat->setDropSlide(directionSign() * std::fabs(*shown) / unitsScaleFactor_);
  validateWidthHeightDropSlide(*repeat);
  validate();
  postChange();
}

// Width and height mirror each other: drops double the stored width and measure offsets along the
// height, slides the other way round. So a drop typed 50 wide is stored as 100 at a factor of 1.
void PVSimpleRepeatController::setSide(platform::gui::ActionSender* sender, bool width)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat)
    return;
  const std::optional<double> shown = shownValue(sender);
  // A cell of no size, or of a size that is no number, would leave
  // nothing to repeat and the offsets to divide by it.
  if (!shown || !(*shown > 0) || *shown > kLengthLimit) {
    // NaN ends up here too, since it fails the test for being above 0.
    validate();
    return;
  }
  const std::uint64_t type = repeat->repeatType();
  if (width)
    showLength(widthTextField_, widthStepper_, *shown);
  else
    showLength(heightTextField_, heightStepper_, *shown);
  const bool halved = width ? type == kDrop : type == kSlide;
  const double stored = (halved ? 2 * *shown : *shown) / unitsScaleFactor_;
  width ? repeat->setWidth(stored) : repeat->setHeight(stored);
  const std::uint64_t fraction = repeat->dropSlideType();
  const bool measured = width ? type == kSlide : type == kDrop;
  // A fractional offset follows the side it is measured along: for a drop of type 3 whose height
  // goes from 90 to 120, it grows from 30 to 40.
  if (fraction != 0 && measured)
    repeat->setDropSlide(directionSign() * stored / static_cast<double>(fraction));
  // A typed offset stays unless it now exceeds its side: in a drop, 80 against a new height of 60
  // is reduced to 20.
  validateWidthHeightDropSlide(*repeat);
  postChange();
}

void PVSimpleRepeatController::setHeight(platform::gui::ActionSender* sender)
{
  setSide(sender, false);
}

void PVSimpleRepeatController::setWidth(platform::gui::ActionSender* sender)
{
  setSide(sender, true);
}

void PVSimpleRepeatController::setOverlap(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat || !overlapButtons_)
    return;
  const int tag = overlapButtons_->selectedTag();
  // A tag outside the range stores nothing, and the call below selects the stored ordering's
  // button again.
  if (tag >= 0 && tag < kOrderingCount)
    repeat->setOrdering(static_cast<std::uint64_t>(tag));
  validateOverlapButtons(*repeat);
  postChange();
}

void PVSimpleRepeatController::setRepeatType(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVSimpleRepeat> repeat = simpleRepeat();
  if (!repeat || !repeatTypeButtons_)
    return;
  const int tag = repeatTypeButtons_->selectedTag();
  if (tag < 0)
    return;
  // The size conversion below depends on the old type, so it is read before setRepeatType replaces
  // it.
  const std::uint64_t old = repeat->repeatType();
  const auto type = static_cast<std::uint64_t>(tag);
  repeat->setRepeatType(type);
  // Sizes are converted so that the size shown stays the same: a slide stored 100 wide and 200
  // high shows 100 by 100 and becomes a drop stored 200 wide and 100 high. Choosing drop again
  // leaves the sizes alone but resets the offset.
  if (type == kDrop) {
    if (old == kSlide) {
      repeat->setHeight(repeat->height() / 2);
      repeat->setWidth(repeat->width() * 2);
    } else if (old == kPlain) {
      repeat->setWidth(repeat->width() * 2);
    }
    // A new drop starts at half the height, taken after the conversion above. The offset is
    // positive, so validate selects the down button.
    repeat->setDropSlide(repeat->height() / 2);
    repeat->setDropSlideType(2);
  } else if (type == kSlide) {
    if (old == kDrop) {
      repeat->setHeight(repeat->height() * 2);
      repeat->setWidth(repeat->width() / 2);
    } else if (old == kPlain) {
      repeat->setHeight(repeat->height() * 2);
    }
    // The width must already be converted here too: coming from a drop stored 200 wide, it is 100
    // by now and the offset 50.
    repeat->setDropSlide(repeat->width() / 2);
    repeat->setDropSlideType(2);
  } else {
    // A plain repeat stores both sides as shown, so the doubled side is halved again: a drop
    // stored 200 wide becomes 100 wide.
    repeat->setDropSlide(0);
    repeat->setDropSlideType(0);
    if (old == kSlide)
      repeat->setHeight(repeat->height() / 2);
    else if (old == kDrop)
      repeat->setWidth(repeat->width() / 2);
  }
  // Needed even where the size shown stays the same: the ordering may move to the new type's half,
  // and the offset controls appear or go.
  validate();
  postChange();
}

void PVSimpleRepeatController::setShowUnitCell(platform::gui::ActionSender*)
{
  // The flag lives in the canvas's tool context, not in the repeat, so no repeat is asked for. It
  // is still announced as a change of the repeat settings.
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  if (!context || !showUnitCellButton_)
    return;
  context->setShowUnitCell(showUnitCellButton_->isChecked());
  postChange();
}

void PVSimpleRepeatController::setShowUnitCellBbox(platform::gui::ActionSender*)
{
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  if (!context || !showUnitCellBboxButton_)
    return;
  context->setShowUnitCellBbox(showUnitCellBboxButton_->isChecked());
  postChange();
}

void PVSimpleRepeatController::setShowRepeatPoints(platform::gui::ActionSender*)
{
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  if (!context || !showRepeatPointsButton_)
    return;
  // The value comes from the button's state, not from the sender; validate later reads the same
  // flag back into the button.
  context->setShowRepeatPoints(showRepeatPointsButton_->isChecked());
  postChange();
}
