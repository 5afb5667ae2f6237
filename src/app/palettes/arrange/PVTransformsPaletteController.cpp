/*
 * Runs a panel of collapsible sections that move, rotate, scale and offset the active canvas's
 * selection by set amounts, and an inspector that shows and edits its position and size. Lengths
 * are held in points and multiplied by unitsScaleFactor_ only on their way to a control; typed
 * ones are divided by it. Notifications and option changes end in validateUsingRect, which
 * refreshes the controls and stores selectionRect_ and displayedPoint_. The inspector's edits are
 * computed from those two stored values, so they must match what is shown. Changes to the drawing
 * go through the canvas's PVGraphicViewActions; without one the buttons do nothing.
 */
#include "app/palettes/arrange/PVTransformsPaletteController.h"

#include "app/palettes/arrange/PVTransformsArithmetic.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVSelectionDragNotifications.h"
#include "commands/PVGraphicViewActions.h"
#include "geometry/VectorFunctions.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <initializer_list>

using platform::gui::Control;
using platform::gui::Matrix;
using platform::gui::SegmentedControl;
using platform::gui::View;
using namespace transforms_palette;

namespace {

// Null until the first call of sharedPalette(), and set only after the constructor has returned,
// so exists() is still false while the palette is loading.
PVTransformsPaletteController* sharedTransforms = nullptr;

// The combo boxes' choices (the thirds read back as exact thirds).
constexpr double kRotateChoices[] = {1, 5, 15, 30, 45, 90};
// Written out as text because scalePercentageText rounds to whole numbers: it would list 33.3 as
// "33%" and 66.6 as "67%", and storedScalePercentage recognises only 33.3 and 66.6 as thirds.
const char* const kScaleChoices[] = {"33.3%", "50%", "66.6%", "101%", "150%", "200%"};

// Outlets the interface file did not connect are null and are skipped, so callers can list their
// controls without checking them.
void enableWidgets(std::initializer_list<QWidget*> widgets, bool enabled)
{
  for (QWidget* widget : widgets)
    if (widget)
      widget->setEnabled(enabled);
}

// Segment 0 carries the whole state of an on/off switch: it alone is set here and read back in the
// handlers. The "Off" segment is never read.
void setSegmentSelected(SegmentedControl* control, bool selected)
{
  if (control)
    control->setSelected(selected, 0);
}

// A two-segment switch whose first segment means on.
void setUpOnOffSwitch(SegmentedControl* control, const char* label)
{
  // A control that already has segments was set up earlier or by the interface file, and is left
  // as it is.
  if (!control || control->segmentCount() != 0)
    return;
  control->setSegmentCount(2);
  control->setLabel(platform::localized(label), 0);
  control->setLabel(platform::localized("Off"), 1);
  control->setTrackingMode(SegmentedControl::Tracking::SelectOne);
}

}  // namespace

// Creates the palette on first use. Code that only wants to know whether there is one should ask
// exists(), which creates nothing.
PVTransformsPaletteController& PVTransformsPaletteController::sharedPalette()
{
  if (!sharedTransforms)
    sharedTransforms = new PVTransformsPaletteController;  // lives as long as the process
  return *sharedTransforms;
}

bool PVTransformsPaletteController::exists()
{
  return sharedTransforms != nullptr;
}

PVTransformsPaletteController::PVTransformsPaletteController()
{
  // Virtual calls made while this runs reach this class's overrides, but not those of a class
  // derived from it, whose construction has not begun yet.
  loadPalette("PVTransformsPaletteController");
}

// --- Interface file ------------------------------------------------------------------------------

const platform::gui::InterfaceOwner::OutletTable& PVTransformsPaletteController::outletTable() const
{
  using Self = PVTransformsPaletteController;
  using Setter = OutletTable::Setter;
  // The three factories below each make a setter for one field of one section. The index is
  // captured by value because the setters live on in the static table. An object of the wrong type
  // casts to null, which the layout and enabling code skips.
  const auto header = [](int i) -> Setter {
    return [i](InterfaceOwner& self, QObject* o) {
      static_cast<Self&>(self).sections_[static_cast<std::size_t>(i)].header = dynamic_cast<View*>(o);
    };
  };
  const auto button = [](int i) -> Setter {
    return [i](InterfaceOwner& self, QObject* o) {
      static_cast<Self&>(self).sections_[static_cast<std::size_t>(i)].button = qobject_cast<QAbstractButton*>(o);
    };
  };
  const auto body = [](int i) -> Setter {
    return [i](InterfaceOwner& self, QObject* o) {
      static_cast<Self&>(self).sections_[static_cast<std::size_t>(i)].body = dynamic_cast<View*>(o);
    };
  };
  // Built once, on the first call, and shared by all instances: the setters therefore take the
  // owner as an argument and capture no object. The base palette's outlets are chained in through
  // the first argument.
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"moveOpenCloseView", header(kMoveSection)},
       {"rotateOpenCloseView", header(kRotateSection)},
       {"scaleOpenCloseView", header(kScaleSection)},
       {"offsetOpenCloseView", header(kOffsetSection)},
       {"inspectorOpenCloseView", header(kInspectorSection)},
       {"moveOpenCloseButton", button(kMoveSection)},
       {"rotateOpenCloseButton", button(kRotateSection)},
       {"scaleOpenCloseButton", button(kScaleSection)},
       {"offsetOpenCloseButton", button(kOffsetSection)},
       {"inspectorOpenCloseButton", button(kInspectorSection)},
       {"moveControlsView", body(kMoveSection)},
       {"rotateControlsView", body(kRotateSection)},
       {"scaleControlsView", body(kScaleSection)},
       {"offsetControlsView", body(kOffsetSection)},
       {"inspectorControlsView", body(kInspectorSection)},
       {"moveButtons", OutletTable::member(&Self::moveButtons_)},
       {"moveStepper", OutletTable::member(&Self::moveStepper_)},
       {"moveTextField", OutletTable::member(&Self::moveTextField_)},
       {"rotateButtons", OutletTable::member(&Self::rotateButtons_)},
       {"rotateComboBox", OutletTable::member(&Self::rotateComboBox_)},
       {"scaleButtons", OutletTable::member(&Self::scaleButtons_)},
       {"scaleComboBox", OutletTable::member(&Self::scaleComboBox_)},
       {"scaleLineWidthSegmentedControl1", OutletTable::member(&Self::scaleLineWidthSegmentedControl1_)},
       {"offsetButtons", OutletTable::member(&Self::offsetButtons_)},
       {"offsetStepper", OutletTable::member(&Self::offsetStepper_)},
       {"offsetTextField", OutletTable::member(&Self::offsetTextField_)},
       {"displayedPointMatrix", OutletTable::member(&Self::displayedPointMatrix_)},
       {"displayedPointLabelTextField", OutletTable::member(&Self::displayedPointLabelTextField_)},
       {"displayedPointXTextField", OutletTable::member(&Self::displayedPointXTextField_)},
       {"displayedPointXStepper", OutletTable::member(&Self::displayedPointXStepper_)},
       {"displayedPointYTextField", OutletTable::member(&Self::displayedPointYTextField_)},
       {"displayedPointYStepper", OutletTable::member(&Self::displayedPointYStepper_)},
       {"widthTextField", OutletTable::member(&Self::widthTextField_)},
       {"widthStepper", OutletTable::member(&Self::widthStepper_)},
       {"heightTextField", OutletTable::member(&Self::heightTextField_)},
       {"heightStepper", OutletTable::member(&Self::heightStepper_)},
       {"constrainAspectSegmentedControl", OutletTable::member(&Self::constrainAspectSegmentedControl_)},
       {"scaleLineWidthSegmentedControl2", OutletTable::member(&Self::scaleLineWidthSegmentedControl2_)}});
  return table;
}

const platform::gui::ActionTable& PVTransformsPaletteController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVTransformsPaletteController;
  // The five open/close actions share one handler, which finds the section by the button that sent
  // the action. A new section therefore needs an entry here and its outlets, but no handler of its
  // own.
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleMoveButtons:", ActionTable::member(&Self::handleMoveButtons)},
       {"handleRotateButtons:", ActionTable::member(&Self::handleRotateButtons)},
       {"handleScaleButtons:", ActionTable::member(&Self::handleScaleButtons)},
       {"handleOffsetButtons:", ActionTable::member(&Self::handleOffsetButtons)},
       {"handleScaleLineWidthSegmentedControl:", ActionTable::member(&Self::handleScaleLineWidthSegmentedControl)},
       {"handleConstrainAspectSegmentedControl:", ActionTable::member(&Self::handleConstrainAspectSegmentedControl)},
       {"setMoveIncrement:", ActionTable::member(&Self::setMoveIncrement)},
       {"setOffsetIncrement:", ActionTable::member(&Self::setOffsetIncrement)},
       {"setRotateIncrement:", ActionTable::member(&Self::setRotateIncrement)},
       {"setScalePercentage:", ActionTable::member(&Self::setScalePercentage)},
       {"handleMoveOpenClosedButton:", ActionTable::member(&Self::handleOpenClosedButton)},
       {"handleRotateOpenClosedButton:", ActionTable::member(&Self::handleOpenClosedButton)},
       {"handleScaleOpenClosedButton:", ActionTable::member(&Self::handleOpenClosedButton)},
       {"handleOffsetOpenClosedButton:", ActionTable::member(&Self::handleOpenClosedButton)},
       {"handleInspectorOpenClosedButton:", ActionTable::member(&Self::handleOpenClosedButton)},
       {"handleDisplayedPointMatrix:", ActionTable::member(&Self::handleDisplayedPointMatrix)},
       {"handleDisplayedPointX:", ActionTable::member(&Self::handleDisplayedPointX)},
       {"handleDisplayedPointY:", ActionTable::member(&Self::handleDisplayedPointY)},
       {"handleWidth:", ActionTable::member(&Self::handleWidth)},
       {"handleHeight:", ActionTable::member(&Self::handleHeight)}});
  return table;
}

// The order matters: ranges come before the first values, the unit factor before the increments
// derived from it, and the section views must be in their holder before they are laid out.
void PVTransformsPaletteController::awakeFromPalette()
{
  setUpSwitches();
  setUpComboBoxes();
  // Positions may be negative; the increments and sizes below may not. The limits are in the shown
  // unit. QDoubleSpinBox clamps its value to its range, 0 to 99.99 unless set, so this has to come
  // before real values are shown.
  for (QDoubleSpinBox* stepper : {displayedPointXStepper_, displayedPointYStepper_})
    if (stepper)
      stepper->setRange(-kPositionLimit, kPositionLimit);
  for (QDoubleSpinBox* stepper : {moveStepper_, offsetStepper_, widthStepper_, heightStepper_})
    if (stepper)
      stepper->setRange(0, kPositionLimit);

  platform::NotificationCenter& center = notificationCenter();
  // The callbacks capture this, and their tokens are kept in observers_ with the palette.
  observers_.push_back(center.addObserver(kPVUnitsChanged, nullptr, [this](const auto&) { unitsChanged(); }));
  // Each of these can make the shown values stale, so they share one answer: read everything again
  // from the canvas, with no rectangle supplied.
  for (const char* name : {PVToolContextChanged, PVSelectionChanged, PVSelectionListBboxChanged,
                           platform::UndoManagerDidUndoChange, platform::UndoManagerDidRedoChange})
    observers_.push_back(
        center.addObserver(name, nullptr, [this](const auto&) { validateUsingRect(std::nullopt); }));
  // During a drag the notification may carry the transformed rectangle, which is then shown in
  // place of the selection's own box. Without one, the box is read as usual.
  observers_.push_back(center.addObserver(PVSelectionScaledOrMovedByDrag, nullptr, [this](const auto& n) {
    const platform::Rect* rect = n.template userInfoValue<platform::Rect>(PVTransformedSelectionRectKey);
    validateUsingRect(rect ? std::optional<platform::Rect>(*rect) : std::nullopt);
  }));

  // Sets unitsScaleFactor_, which the next two lines divide by.
  unitsChanged();
  // The starting increment is 0.01 of the user's unit, stored in points. With a factor of 1/72,
  // for instance, it is 0.72 points and reads 0.01 in the field. A later change of unit keeps the
  // points and changes the number shown.
  moveIncrement_ = 0.01 / unitsScaleFactor_;
  offsetIncrement_ = 0.01 / unitsScaleFactor_;
  rotateIncrement_ = 1;
  // One percent of growth for each press of a scale button.
  scalePercentage_ = 101;
  adoptSectionViews();
  layOutPalette();
  palettePanel()->setFrameAutosaveName("PVTransformsPaletteController");
}

void PVTransformsPaletteController::setUpSwitches()
{
  setUpOnOffSwitch(constrainAspectSegmentedControl_, "Constrain");
  setUpOnOffSwitch(scaleLineWidthSegmentedControl1_, "Scale Line Width");
  setUpOnOffSwitch(scaleLineWidthSegmentedControl2_, "Scale Line Width");
}

void PVTransformsPaletteController::setUpComboBoxes()
{
  // Without this, Qt would add each value typed and ended with Return to the list of choices.
  for (QComboBox* box : {rotateComboBox_, scaleComboBox_})
    if (box)
      box->setInsertPolicy(QComboBox::NoInsert);
  // Choices the interface file already supplies are kept; filling a box that has items would list
  // them twice.
  if (rotateComboBox_ && rotateComboBox_->count() == 0)
    for (double degrees : kRotateChoices)
      rotateComboBox_->addItem(QString::fromStdString(rotateIncrementText(degrees)));
  if (scaleComboBox_ && scaleComboBox_->count() == 0)
    for (const char* choice : kScaleChoices)
      scaleComboBox_->addItem(QString::fromUtf8(choice));
  // A value typed and ended with Return counts as much as one chosen.
  onComboBoxTyped(rotateComboBox_, [this] { setRotateIncrement(Control::of(rotateComboBox_)); });
  onComboBoxTyped(scaleComboBox_, [this] { setScalePercentage(Control::of(scaleComboBox_)); });
}

// --- Units and validation --------------------------------------------------------------------------

double PVTransformsPaletteController::scaleFactorForUnits() const
{
  // Lengths are divided by this factor, so zero, a negative number, infinity or NaN is replaced by
  // 1, which shows plain points.
  const double factor = PVSettingsHub::shared().unitsScaleFactor();
  return std::isfinite(factor) && factor > 0 ? factor : 1;
}

// The stored lengths stay in points, so changing the unit alters no increment and no object: it
// replaces the factor, the number format and the step size, then shows the same lengths again.
void PVTransformsPaletteController::unitsChanged()
{
  unitsScaleFactor_ = scaleFactorForUnits();
  // With no presentation for the unit, the fields and steppers keep their former format and step.
  if (const std::optional<PVUnitPresentation> unit = PVUnitPresentation::forUnit(PVSettingsHub::shared().units())) {
    // Kept in a member as well as given to the fields, because typedPoints reads the sent numbers
    // with the same format.
    lengthFormat_ = platform::gui::NumberFormat::fromPattern(unit->format);
    for (QLineEdit* field : {moveTextField_, offsetTextField_, displayedPointXTextField_, displayedPointYTextField_,
                             widthTextField_, heightTextField_})
      if (auto* control = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(field)))
        control->setNumberFormat(lengthFormat_);
    for (QDoubleSpinBox* stepper : {moveStepper_, offsetStepper_, displayedPointXStepper_, displayedPointYStepper_,
                                     widthStepper_, heightStepper_})
      if (stepper)
        stepper->setSingleStep(unit->increment);
  }
  validateUsingRect(std::nullopt);
}

// A hidden palette does no work, here or in validateUsingRect, so nothing may count on
// selectionRect_ being current while it is hidden.
void PVTransformsPaletteController::validate()
{
  if (!isVisible())
    return;
  validateUsingRect(std::nullopt);
  PVPaletteController::validate();
}

PVGraphicViewActions* PVTransformsPaletteController::commands() const
{
  PVActiveCanvas* canvas = owningView();
  // Null without a canvas, and also when the canvas's actions are of another kind. Every handler
  // that changes the drawing checks for this before it acts.
  return canvas ? dynamic_cast<PVGraphicViewActions*>(canvas->canvasActions()) : nullptr;
}

bool PVTransformsPaletteController::hasUnlockedSelection() const
{
  PVActiveCanvas* canvas = owningView();
  const PVSelectionList* selection = canvas ? canvas->selectionList() : nullptr;
  // Locked objects do not count: a selection made up only of locked ones leaves the transform
  // controls disabled.
  return selection && selection->topLevelUnlockedCount() > 0;
}

// Two levels: opening and closing sections and the inspector's line-width switch need only a
// canvas, while the rest needs at least one unlocked object in the selection.
void PVTransformsPaletteController::enableControls(bool hasCanvas, bool canTransform)
{
  for (const Section& section : sections_)
    if (section.button)
      section.button->setEnabled(hasCanvas);
  enableWidgets({moveButtons_, moveStepper_, moveTextField_, rotateButtons_, rotateComboBox_, scaleButtons_,
                 scaleComboBox_, offsetButtons_, offsetStepper_, offsetTextField_, scaleLineWidthSegmentedControl1_,
                 displayedPointMatrix_, displayedPointLabelTextField_, displayedPointXTextField_,
                 displayedPointXStepper_, displayedPointYTextField_, displayedPointYStepper_, widthTextField_,
                 widthStepper_, heightTextField_, heightStepper_, constrainAspectSegmentedControl_},
                canTransform);
  enableWidgets({scaleLineWidthSegmentedControl2_}, hasCanvas);
}

// The central refresh, which reads state and changes nothing in the drawing. A given rectangle
// stands in for the selection's box; passing none reads the box from the selection.
void PVTransformsPaletteController::validateUsingRect(const std::optional<platform::Rect>& rect)
{
  if (!isVisible())
    return;
  PVActiveCanvas* canvas = owningView();
  enableControls(canvas != nullptr, canvas && hasUnlockedSelection());
  PVToolContext* context = canvas ? canvas->toolContext() : nullptr;
  if (context) {
    // Both switches show the one flag kept in the tool context, so they always agree after a
    // refresh.
    setSegmentSelected(scaleLineWidthSegmentedControl1_, context->scaleLineWidth());
    setSegmentSelected(scaleLineWidthSegmentedControl2_, context->scaleLineWidth());
  }
  // The increments belong to the palette and not to a document, so they are shown even without a
  // canvas. The inspector then keeps its last values, with its controls disabled.
  showIncrements();
  if (!canvas)
    return;
  setSegmentSelected(constrainAspectSegmentedControl_, constrainAspect_);
  if (displayedPointMatrix_)
    displayedPointMatrix_->selectCellWithTag(displayedPointLocation_);
  if (displayedPointLabelTextField_)
    displayedPointLabelTextField_->setText(
        QString::fromStdString(platform::localized(referencePointLabel(displayedPointLocation_))));
  const PVSelectionList* selection = canvas->selectionList();
  // The supplied rectangle wins, then the selection's path box; without a selection list the
  // rectangle is empty and the inspector shows zeros.
  selectionRect_ = rect ? *rect : selection ? selection->pathBbox() : platform::Rect();
  showSelectionRect();
}

void PVTransformsPaletteController::showIncrements()
{
  showLength(moveTextField_, moveStepper_, moveIncrement_);
  showLength(offsetTextField_, offsetStepper_, offsetIncrement_);
  // Sets the edit text and not the current item, since the increment need not be one of the listed
  // choices.
  if (rotateComboBox_)
    rotateComboBox_->setEditText(QString::fromStdString(rotateIncrementText(rotateIncrement_)));
  if (scaleComboBox_)
    scaleComboBox_->setEditText(QString::fromStdString(scalePercentageText(scalePercentage_)));
}

// Also puts the fields back after a refused entry, because it writes the stored rectangle over
// whatever was typed.
void PVTransformsPaletteController::showSelectionRect()
{
  showLength(widthTextField_, widthStepper_, selectionRect_.size.width);
  showLength(heightTextField_, heightStepper_, selectionRect_.size.height);
  // Must follow every change of selectionRect_ or displayedPointLocation_: moveReferencePoint
  // measures its move from this stored point.
  displayedPoint_ = referencePoint(selectionRect_, displayedPointLocation_);
  showLength(displayedPointXTextField_, displayedPointXStepper_, displayedPoint_.x);
  showLength(displayedPointYTextField_, displayedPointYStepper_, displayedPoint_.y);
}

// The one place where points become the shown unit. Field and stepper get the same number, so that
// the next step starts from what the field reads.
void PVTransformsPaletteController::showLength(QLineEdit* field, QDoubleSpinBox* stepper, double points)
{
  const double shown = points * unitsScaleFactor_;
  if (Control* control = Control::attach(field))
    control->setDoubleValue(shown);
  if (Control* control = Control::attach(stepper))
    control->setDoubleValue(shown);
}

// The inverse of showLength: with a factor of 1/72, a typed 0.5 becomes 36 points. Returns none
// when the sender yields no number, which the callers treat as a refused entry.
std::optional<double> PVTransformsPaletteController::typedPoints(platform::gui::ActionSender* sender) const
{
  const std::optional<double> value = sentNumber(sender, lengthFormat_);
  return value ? std::optional<double>(*value / unitsScaleFactor_) : std::nullopt;
}

// --- Layout --------------------------------------------------------------------------------------

void PVTransformsPaletteController::adoptSectionViews()
{
  // The interface file's holder stacks them, so that none lies over it.
  View* holder = sectionHolder();
  // Without a holder nothing is released, so the views stay with their present owner.
  if (!holder)
    return;
  // It owns them from now on, closed bodies too (hidden).
  for (const Section& section : sections_)
    for (View* view : {section.header, section.body})
      if (view) {
        // Ownership is given up here before the holder takes the view, so that the two never both
        // own it. The view then stays hidden until layOutPalette shows it.
        releaseTopLevelObject(view);
        holder->addSubview(view);
        view->hide();
      }
}

platform::gui::View* PVTransformsPaletteController::sectionHolder() const
{
  // The interface file's layout view is preferred; the panel's content view is the fallback.
  // layOutPalette asks here too, so both use the same parent.
  if (View* layout = paletteLayoutView())
    return layout;
  return palettePanel() ? palettePanel()->contentView() : nullptr;
}

// Rebuilds the whole stack from each section's shows flag, so it can be called after any change of
// those flags. The panel's height is the sum of the stacked frames.
void PVTransformsPaletteController::layOutPalette()
{
  platform::gui::Window* panel = palettePanel();
  View* content = panel ? panel->contentView() : nullptr;
  if (!content)
    return;
  // Stacked from the bottom: the last section first, each body under its
  // header; closed bodies take no room.
  std::vector<View*> stack;
  // Runs backwards and puts a body before its header because y grows upwards: what is pushed first
  // ends up lowest.
  for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
    // The header's triangle points down at an open body, right at a closed one.
    if (auto* disclosure = qobject_cast<QToolButton*>(section->button))
      disclosure->setArrowType(section->shows ? Qt::DownArrow : Qt::RightArrow);
    // The loop at the end shows only the stacked views, so a body that has just been closed has to
    // be hidden here.
    if (section->body && !section->shows)
      section->body->hide();
    if (section->shows && section->body)
      stack.push_back(section->body);
    if (section->header)
      stack.push_back(section->header);
  }
  double height = 0;
  for (View* view : stack)
    height += view->frame().size.height;

  validateUsingRect(std::nullopt);
  // The top-left corner stays where it is: the panel grows or shrinks
  // downwards. Sized by its content: before the window manager has framed
  // the panel its title bar is not known yet.
  panel->setContentSize({panel->contentSize().width, height});
  if (panel->isVisible())
    panel->display();
  View* holder = sectionHolder();
  // When the holder is the content view itself, resizing the panel is enough. Otherwise the holder
  // must be given the same height, or the stack would not fit it.
  if (holder && holder != content)
    holder->setFrame(platform::Rect(0, 0, content->frame().width(), height));

  // For example, take two sections with headers 20 high, the last one open with a body of 100: the
  // body sits at 0, its header at 100, the other header at 120, and the height is 140.
  double y = 0;
  for (View* view : stack) {
    view->setFrameOrigin({0, y});
    view->show();
    y += view->frame().size.height;
  }
}

void PVTransformsPaletteController::handleOpenClosedButton(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  // The flag is read from the button's checked state and not toggled, so button and section cannot
  // drift apart. A sender that matches no section changes no flag.
  for (Section& section : sections_)
    if (control && section.button && section.button == control->widget())
      section.shows = section.button->isChecked();
  layOutPalette();
}

// --- Transforms by set amounts ---------------------------------------------------------------------

void PVTransformsPaletteController::handleMoveButtons(platform::gui::ActionSender* sender)
{
  PVGraphicViewActions* actions = commands();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!actions || !control)
    return;
  // The command moves by the negated vector.
  const double i = moveIncrement_;
  // Because of that negation, tag 0 lowers x, tag 1 raises x, tag 2 raises y and tag 3 lowers y.
  // With an increment of 5, tag 0 passes {5, 0} and the objects move by −5 in x.
  switch (control->selectedTag()) {
  case 0:
    actions->moveSelectedObjects({i, 0});
    break;
  case 1:
    actions->moveSelectedObjects({-i, 0});
    break;
  case 2:
    actions->moveSelectedObjects({0, -i});
    break;
  case 3:
    actions->moveSelectedObjects({0, i});
    break;
  default:
    break;
  }
}

void PVTransformsPaletteController::handleRotateButtons(platform::gui::ActionSender* sender)
{
  PVGraphicViewActions* actions = commands();
  const auto* control = dynamic_cast<const Control*>(sender);
  // Unlike the move and offset buttons, this needs the selection list as well, for the centre to
  // turn about.
  const PVSelectionList* selection = owningView() ? owningView()->selectionList() : nullptr;
  if (!actions || !control || !selection)
    return;
  const int tag = control->selectedTag();
  // Tag 0 passes the increment as it is and tag 1 its negative. Another tag does nothing.
  if (tag == 0 || tag == 1)
    actions->rotateSelectedObjects(selection->centerOfSelectedObjects(),
                                   tag == 0 ? rotateIncrement_ : -rotateIncrement_);
}

void PVTransformsPaletteController::handleScaleButtons(platform::gui::ActionSender* sender)
{
  PVGraphicViewActions* actions = commands();
  const auto* control = dynamic_cast<const Control*>(sender);
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  if (!actions || !control)
    return;
  // A percentage becomes a factor: 101 gives 1.01. Repeated presses multiply, so two of them give
  // 1.0201 and not 1.02.
  const double f = scalePercentage_ * 0.01;
  // Without a tool context line widths are left unscaled.
  const bool lineWidths = context && context->scaleLineWidth();
  switch (control->selectedTag()) {
  case 0:
    actions->scaleSelectedObjectsByX(f, 1, lineWidths);
    break;
  case 1:
    actions->scaleSelectedObjectsByX(1, f, lineWidths);
    break;
  case 2:
    actions->scaleSelectedObjectsByX(f, f, lineWidths);
    break;
  default:
    break;
  }
}

void PVTransformsPaletteController::handleOffsetButtons(platform::gui::ActionSender* sender)
{
  PVGraphicViewActions* actions = commands();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!actions || !control)
    return;
  const int tag = control->selectedTag();
  // The sign carries the direction, which is why setOffsetIncrement refuses negative increments.
  if (tag == 0 || tag == 1)
    actions->offsetSelectedObjects(tag == 0 ? offsetIncrement_ : -offsetIncrement_);
}

// --- Options ---------------------------------------------------------------------------------------

void PVTransformsPaletteController::handleScaleLineWidthSegmentedControl(platform::gui::ActionSender* sender)
{
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  if (auto* control = dynamic_cast<SegmentedControl*>(sender); control && context)
    context->setScaleLineWidth(control->isSelected(0));
}

void PVTransformsPaletteController::handleConstrainAspectSegmentedControl(platform::gui::ActionSender* sender)
{
  // Kept in the palette and not in the tool context; it takes effect at the next typed width or
  // height and resizes nothing by itself.
  if (auto* control = dynamic_cast<SegmentedControl*>(sender))
    constrainAspect_ = control->isSelected(0);
}

void PVTransformsPaletteController::setMoveIncrement(platform::gui::ActionSender* sender)
{
  // Zero is accepted. A negative amount is refused because the buttons supply the direction, and
  // it would swap their meaning.
  if (const std::optional<double> points = typedPoints(sender); points && *points >= 0)
    moveIncrement_ = *points;
  // Shown again in either case, so a refused entry is replaced by the increment still in force.
  showLength(moveTextField_, moveStepper_, moveIncrement_);
}

void PVTransformsPaletteController::setOffsetIncrement(platform::gui::ActionSender* sender)
{
  if (const std::optional<double> points = typedPoints(sender); points && *points >= 0)
    offsetIncrement_ = *points;
  showLength(offsetTextField_, offsetStepper_, offsetIncrement_);
}

void PVTransformsPaletteController::setRotateIncrement(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return;
  // The box shows the increment rounded: reading that back changes nothing.
  const std::string typed = control->stringValue();
  // With an increment of 12.4 the box reads "12°"; without this test, pressing Return there would
  // quietly store 12.
  if (typed == rotateIncrementText(rotateIncrement_))
    return;
  if (const std::optional<double> degrees = parseTypedNumber(QString::fromStdString(typed), "°"))
    rotateIncrement_ = *degrees;
  // Writes the box again from the stored increment, which adds the degree sign to a bare number
  // and puts back the old text after an unreadable one.
  validateUsingRect(std::nullopt);
}

void PVTransformsPaletteController::setScalePercentage(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return;
  // The box shows the percentage rounded (100/3 as 33%): reading that back
  // changes nothing.
  const std::string text = control->stringValue();
  if (text == scalePercentageText(scalePercentage_))
    return;
  // A typed 33.3 is stored as 100/3 and a typed 0.5 as 1, the least allowed, so the selection
  // cannot be scaled to nothing or mirrored here.
  if (const std::optional<double> typed = parseTypedNumber(QString::fromStdString(text), "%"))
    scalePercentage_ = storedScalePercentage(*typed);
  validateUsingRect(std::nullopt);
}

void PVTransformsPaletteController::handleDisplayedPointMatrix(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  const int tag = control ? control->selectedTag() : -1;
  // The label doubles as the range check: it is null for the −1 of a missing control and for any
  // tag outside 0 to 8, and the location then stays as it was.
  if (referencePointLabel(tag))
    displayedPointLocation_ = tag;
  // Moves no object: it shows the coordinates of the newly chosen point of the same selection.
  // That point is also the one later resizes keep fixed.
  validateUsingRect(std::nullopt);
}

// --- The inspector's position and size ---------------------------------------------------------------

void PVTransformsPaletteController::moveReferencePoint(platform::gui::ActionSender* sender, bool horizontal)
{
  // The limit below is in the shown unit, as for the steppers, and is divided by the factor to
  // compare it with points.
  PVGraphicViewActions* actions = commands();
  const std::optional<double> typed = typedPoints(sender);
  // A position that is no number, or one far off any drawing, is refused:
  // the field shows the selection where it is.
  if (!actions || !typed || std::fabs(*typed) > kPositionLimit / unitsScaleFactor_) {
    showSelectionRect();
    return;
  }
  // The vector is old minus new because the command negates it. With the point at x = 10 and 15
  // typed, it passes −5 and the objects move by +5. The other axis gets 0, so each field moves
  // along its own axis only.
  if (horizontal)
    actions->moveSelectedObjects({displayedPoint_.x - *typed, 0});
  else
    actions->moveSelectedObjects({0, displayedPoint_.y - *typed});
}

void PVTransformsPaletteController::handleDisplayedPointX(platform::gui::ActionSender* sender)
{
  moveReferencePoint(sender, true);
}

void PVTransformsPaletteController::handleDisplayedPointY(platform::gui::ActionSender* sender)
{
  moveReferencePoint(sender, false);
}

void PVTransformsPaletteController::resize(platform::gui::ActionSender* sender, bool typedIsWidth)
{
  const std::optional<double> typed = typedPoints(sender);
  // resizedSize also refuses a selection with almost no width or height, even when only the other
  // side was typed, since neither a ratio nor an inverse could be formed from it.
  const std::optional<platform::Size> size =
      typed ? resizedSize(selectionRect_, *typed, typedIsWidth, constrainAspect_) : std::nullopt;
  // A size of nothing could not be undone; the field shows the size again.
  if (!size || !commands()) {
    showSelectionRect();
    return;
  }
  // Passed on as growth and not as a size, so that resizedRect can share it out around the chosen
  // reference point.
  resizeObjects(size->width - selectionRect_.size.width, size->height - selectionRect_.size.height);
}

void PVTransformsPaletteController::handleWidth(platform::gui::ActionSender* sender)
{
  resize(sender, true);
}

void PVTransformsPaletteController::handleHeight(platform::gui::ActionSender* sender)
{
  resize(sender, false);
}

// Turns the growth into a pair of transforms, one to apply and one to reverse it. It relies on
// resize having refused sides without extent; there would be no inverse for those.
void PVTransformsPaletteController::resizeObjects(double deltaW, double deltaH)
{
  PVGraphicViewActions* actions = commands();
  if (!actions)
    return;
  const platform::Rect from = selectionRect_;
  // For example, a box at (10, 20) of 100 by 50, grown by 100 and 50 about its centre, becomes one
  // at (−40, −5) of 200 by 100. About the lower left, the origin would stay at (10, 20).
  const platform::Rect to = resizedRect(from, displayedPointLocation_, deltaW, deltaH);
  const platform::Point fromFar{from.maxX(), from.maxY()};
  const platform::Point toFar{to.maxX(), to.maxY()};
  // The low and high corners together fix the scale and the shift on both axes. In the example
  // above, (10, 20) goes to (−40, −5) and (110, 70) to (160, 95), a scale by 2 that leaves the
  // centre (60, 45) in place.
  const platform::AffineTransform forward(transformMappingPointPair(from.origin, fromFar, to.origin, toFar));
  const platform::AffineTransform backward(transformMappingPointPair(to.origin, toFar, from.origin, fromFar));
  PVToolContext* context = owningView() ? owningView()->toolContext() : nullptr;
  // The line-width flag is added to the scale type only when the tool context asks for it, as with
  // the scale buttons.
  const int type = context && context->scaleLineWidth() ? kXformScale + kXformScalesLineWidths : kXformScale;
  actions->xformSelectedObjects(forward, backward, platform::localized("Scale Objects"), type);
}
