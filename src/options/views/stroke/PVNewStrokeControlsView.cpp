/*
 * Edits a tool's stroke: width, dash, arrowheads, cap and join, with a live width example and
 * extra rows behind a details button. validate pulls the context's state into the widgets, while
 * each handler pushes one choice back or restores the display when the choice is refused. Widths
 * are kept in points and shown through unitsScaleFactor_. The pop-ups are rebuilt from the dash
 * and arrowhead managers, and the name stored with each item links a menu choice to the context.
 * Layout depends on showDetails_ and the row flags, so changing the details button posts a layout
 * request.
 */
#include "options/views/stroke/PVNewStrokeControlsView.h"

#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/stroke/PVLineStylePanels.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/runtime/Localization.h"

#include <QImage>
#include <QToolButton>

#include <cmath>
#include <variant>

using platform::gui::ComboBoxControl;
using platform::gui::Control;
using platform::gui::Matrix;

namespace {

// A menu preview as the pop-up shows it, at the screen's backing scale.
QImage menuImage(const std::optional<platform::Image>& image, double scale)
{
  // A missing picture, or one whose first representation is not a bitmap, gives a null QImage.
  if (!image || image->representations().empty())
    return {};
  const auto* bitmap = std::get_if<platform::Bitmap>(&image->representations().front());
  if (!bitmap)
    return {};
  const std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(platform::RenderingIntent::Default);
  // This QImage only borrows the pixel buffer, with rows packed at four bytes a pixel.
  QImage converted(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), 4 * bitmap->pixelsWide(),
                   QImage::Format_ARGB32_Premultiplied);
  // The deep copy is needed because the pixel vector is destroyed when the function returns.
  QImage owned = converted.copy();
  // At a scale of 2, a bitmap 64 pixels wide is drawn 32 wide in the menu.
  owned.setDevicePixelRatio(scale);
  return owned;
}

// Gives null when no adapter is attached or it is not a combo box one; callers stop in that case.
ComboBoxControl* popUpControl(QComboBox* popUp)
{
  return dynamic_cast<ComboBoxControl*>(Control::attach(popUp));
}

}  // namespace

PVNewStrokeControlsView::PVNewStrokeControlsView()
    : PVToolControlsView("PVNewStrokeControlsView"), unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor())
{
  unitsChanged_ =
      platform::NotificationCenter::defaultCenter().addObserver(kPVUnitsChanged, nullptr, [this](const auto&) {
        // Updated ahead of validate, which uses it for the format, the slider range and the shown
        // width.
        unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
        validate();
      });
}

const platform::gui::InterfaceOwner::OutletTable& PVNewStrokeControlsView::outletTable() const
{
  using Self = PVNewStrokeControlsView;
  // These helpers build a setter from a pointer to member. The pointer is captured by value
  // because the static table keeps the setters after this call ends.
  auto view = [](QPointer<platform::gui::View> Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) {
      static_cast<Self&>(self).*member = dynamic_cast<platform::gui::View*>(o);
    };
  };
  auto popUp = [](QPointer<QComboBox> Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).*member = qobject_cast<QComboBox*>(o); };
  };
  auto matrix = [](QPointer<Matrix> Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).*member = dynamic_cast<Matrix*>(o); };
  };
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"lineWidthExampleView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).example_ = dynamic_cast<PVNewLineWidthExampleView*>(o);
        }},
       {"lineWidthSlider",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).slider_ = qobject_cast<QAbstractSlider*>(o); }},
       {"lineWidthTextField",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).field_ = qobject_cast<QLineEdit*>(o); }},
       {"lineWidthStepper",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).stepper_ = qobject_cast<QDoubleSpinBox*>(o); }},
       {"showDetailsButton",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).showDetailsButton_ = qobject_cast<QAbstractButton*>(o);
        }},
       {"dashTypePopUp", popUp(&Self::dashPopUp_)},
       {"startArrowPopUp", popUp(&Self::startPopUp_)},
       {"endArrowPopUp", popUp(&Self::endPopUp_)},
       {"lineCapMatrix", matrix(&Self::capMatrix_)},
       {"lineJoinMatrix", matrix(&Self::joinMatrix_)},
       {"dashAndExactWidthControlsView", view(&Self::dashStrip_)},
       {"arrowsControlsView", view(&Self::arrowsStrip_)},
       {"lineCapControlsView", view(&Self::capStrip_)},
       {"lineJoinControlsView", view(&Self::joinStrip_)}});
  return table;
}

const platform::gui::ActionTable& PVNewStrokeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVNewStrokeControlsView;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handleLineWidth:", ActionTable::member(&Self::handleLineWidth)},
                                  {"handleShowDetailsButton:", ActionTable::member(&Self::handleShowDetailsButton)},
                                  {"handleDashTypePopUp:", ActionTable::member(&Self::handleDashTypePopUp)},
                                  {"handleStartArrowPopUp:", ActionTable::member(&Self::handleStartArrowPopUp)},
                                  {"handleEndArrowPopUp:", ActionTable::member(&Self::handleEndArrowPopUp)},
                                  {"handleLineCapMatrix:", ActionTable::member(&Self::handleLineCapMatrix)},
                                  {"handleLineJoinMatrix:", ActionTable::member(&Self::handleLineJoinMatrix)}});
  return table;
}

void PVNewStrokeControlsView::awakeFromInterface()
{
  // Item 0 ("none") comes from the interface file; the rest is rebuilt.
  dashNoneTitle_ = dashPopUp_ && dashPopUp_->count() ? dashPopUp_->itemText(0) : QString();
  // The start pop-up's title serves both arrow menus. It must be read before the loads below,
  // which clear the items.
  arrowNoneTitle_ = startPopUp_ && startPopUp_->count() ? startPopUp_->itemText(0) : QString();
  loadDashItems();
  loadArrowItems(startPopUp_, 0);
  loadArrowItems(endPopUp_, 1);
  PVSettingsHub& hub = PVSettingsHub::shared();
  // The pop-ups are the only menus of dashes and arrowheads.
  if (PVLineDashManager* dashes = hub.lineDashManager())
    dashes->setAdditionObserver([this](const PVLineDash&) {
      // Reloading discards the selection, so validate follows to select the context's dash again.
      loadDashItems();
      validate();
    });
  if (PVArrowheadManager* arrows = hub.arrowheadManager())
    arrows->setAdditionObserver([this](const PVArrowhead&) {
      // One new arrowhead changes both menus, since each end has its own preview of the same
      // names.
      loadArrowItems(startPopUp_, 0);
      loadArrowItems(endPopUp_, 1);
      validate();
    });
}

// Builds the menu in a fixed order: the "none" item, the named dashes, then the add item.
// selectName relies on "none" being at index 0.
void PVNewStrokeControlsView::loadDashItems()
{
  ComboBoxControl* popUp = popUpControl(dashPopUp_);
  if (!popUp)
    return;
  popUp->removeAllItems();
  popUp->addItem(dashNoneTitle_.toStdString(), kNameItemTag);
  const double scale = platform::gui::DisplayScreen::mainScreenBackingScaleFactor();
  // Named items have no title, only a preview; the name travels as the represented object, where
  // selectName and chosenName look for it. Without a manager the menu has just its first and last
  // items.
  if (const PVLineDashManager* dashes = PVSettingsHub::shared().lineDashManager())
    for (const std::string& name : dashes->lineDashNames())
      popUp->addItem({}, kNameItemTag, menuImage(dashes->previewImage(name, scale), scale), name);
  popUp->addItem(platform::localized("Add New Line Dash"), kAddNewItemTag);
}

// Same layout as the dash menu; whichEnd decides only which preview is drawn, 0 for the start and
// anything else for the end.
void PVNewStrokeControlsView::loadArrowItems(QComboBox* box, int whichEnd)
{
  ComboBoxControl* popUp = popUpControl(box);
  if (!popUp)
    return;
  popUp->removeAllItems();
  popUp->addItem(arrowNoneTitle_.toStdString(), kNameItemTag);
  const double scale = platform::gui::DisplayScreen::mainScreenBackingScaleFactor();
  if (const PVArrowheadManager* arrows = PVSettingsHub::shared().arrowheadManager())
    for (const std::string& name : arrows->arrowheadNames())
      popUp->addItem({}, kNameItemTag, menuImage(whichEnd == 0 ? arrows->startPreviewImage(name, scale) : arrows->endPreviewImage(name, scale), scale), name);
  popUp->addItem(platform::localized("Add New Arrowhead"), kAddNewItemTag);
}

void PVNewStrokeControlsView::setToolContext(PVToolContext* context)
{
  // The example keeps its own pointer to the context, so it has to be passed on here or it would
  // go on drawing from the previous one.
  PVToolControlsView::setToolContext(context);
  if (example_)
    example_->setToolContext(context);
}

double PVNewStrokeControlsView::sliderValue() const
{
  // Turns the slider's whole steps back into the display unit.
  return slider_ ? slider_->value() / kSliderSteps : 0;
}

double PVNewStrokeControlsView::sliderMaximum() const
{
  return slider_ ? slider_->maximum() / kSliderSteps : 0;
}

platform::Size PVNewStrokeControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* strip = controlsView();
  if (!strip)
    return {0, 0};
  platform::Size size = strip->frame().size;
  // Each row advances the point and adds to the total height, so the next one lands after it.
  auto stack = [&](platform::gui::View* row) {
    const double height = addRow(row, superview, point).height;
    point.y += height;
    size.height += height;
  };
  // The row flags count only while details are open. With cap and dash rows of 30 and 25 and a
  // main strip of 40, the cap row sits at y, the dash row at y + 30, the strip at y + 55, and the
  // height returned is 95.
  if (showDetails_) {
    if (showLineCap_)
      stack(capStrip_);
    if (showLineJoin_)
      stack(joinStrip_);
    if (showArrows_)
      stack(arrowsStrip_);
    stack(dashStrip_);
  }
  addRow(strip, superview, point);
  return size;
}

void PVNewStrokeControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // The details rows are removed without consulting the flags, which may have changed since they
  // were attached.
  for (platform::gui::View* row : {dashStrip_.data(), arrowsStrip_.data(), capStrip_.data(), joinStrip_.data()})
    removeRow(row);
}

void PVNewStrokeControlsView::showWidth(double displayed)
{
  if (Control* field = Control::attach(field_.data()))
    field->setDoubleValue(displayed);
  if (Control* stepper = Control::attach(stepper_.data()))
    stepper->setDoubleValue(displayed);
  // Rounding picks the nearest whole step. A product such as 0.29 × 100 falls just below 29 in
  // floating point and would lose a step if it were cut off.
  if (Control* slider = Control::attach(slider_.data()))
    slider->setDoubleValue(std::round(displayed * kSliderSteps));
}

void PVNewStrokeControlsView::selectName(QComboBox* box, const std::optional<std::string>& name)
{
  ComboBoxControl* popUp = popUpControl(box);
  if (!popUp)
    return;
  // No name means the "none" item, which is how the context expresses a solid line or a bare end.
  if (!name) {
    popUp->selectItemAtIndex(0);
    return;
  }
  // Starts past "none". Items that carry no string, such as the add item, fail the cast and are
  // skipped.
  for (int i = 1; i < popUp->numberOfItems(); ++i) {
    const std::any item = popUp->representedObjectOfItem(i);
    if (const auto* itemName = std::any_cast<std::string>(&item); itemName && *itemName == *name) {
      popUp->selectItemAtIndex(i);
      return;
    }
  }
  popUp->selectItemAtIndex(-1);  // a name the menu lacks selects nothing
}

void PVNewStrokeControlsView::markCell(Matrix* matrix, std::uint64_t tag)
{
  if (!matrix)
    return;
  // Cells are tagged 0 to 2. A style of 1 turns on the middle tag and clears the others; a style
  // outside the range clears them all.
  for (int cellTag = 0; cellTag < 3; ++cellTag) {
    const bool on = static_cast<std::uint64_t>(cellTag) == tag;
    matrix->setStateOfCellWithTag(cellTag, on ? 1 : 0);
    // The chosen cell is drawn with its border, the others flat.
    if (auto* cell = qobject_cast<QToolButton*>(matrix->cellWithTag(cellTag)); cell && cell->autoRaise() == on)
      cell->setAutoRaise(!on);  // relays the button out even when it was so
  }
}

void PVNewStrokeControlsView::validate()
{
  // Done before the context check, so the widgets get the right unit and range even with no tool.
  if (auto format = presentLengthInUserUnit({field_, stepper_, slider_, kSliderSteps}, kSliderMaximumPoints,
                                            unitsScaleFactor_))
    format_ = std::move(format);
  PVToolContext* context = toolContext();
  // With no attribute record nothing is restricted, and enabling depends on the context alone.
  const bool allowsStroke = !attributeRecord_ || attributeRecord_->allowsStroke;
  const bool allowsOpenStroke = !attributeRecord_ || attributeRecord_->allowsOpenStroke;
  const bool stroked = context && context->isStroked();
  // Opening the details needs a context but not a stroke, so the rows can be looked at while
  // stroking is off.
  if (showDetailsButton_)
    showDetailsButton_->setEnabled(context != nullptr);
  for (QWidget* control : std::initializer_list<QWidget*>{stepper_, field_, slider_, joinMatrix_, dashPopUp_})
    if (control)
      control->setEnabled(allowsStroke && stroked);
  // Caps and arrowheads belong to the ends of open paths, hence the separate permission.
  for (QWidget* control : std::initializer_list<QWidget*>{capMatrix_, startPopUp_, endPopUp_})
    if (control)
      control->setEnabled(allowsOpenStroke && stroked);
  if (example_)
    example_->setExampleEnabled(allowsStroke && stroked);
  if (!context)
    return;
  // The values are shown even when the controls are greyed, so an unstroked tool still displays
  // its settings.
  selectName(startPopUp_, context->startArrowName());
  selectName(endPopUp_, context->endArrowName());
  selectName(dashPopUp_, context->lineDashName());
  showWidth(context->maxLineWidth() * unitsScaleFactor_);
  markCell(capMatrix_, context->lineCapStyle());
  markCell(joinMatrix_, context->lineJoinStyle());
  // Redrawn last, after its enabled state has been set above; its width and colour come straight
  // from the context.
  if (example_)
    example_->display();
}

void PVNewStrokeControlsView::handleLineWidth(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  std::optional<double> value = control->doubleValue();
  // Slider steps and typed text are both brought to the display unit; the stepper's number needs
  // no change.
  if (control->widget() == slider_)
    value = *value / kSliderSteps;
  else if (control->widget() == field_)
    value = format_ ? format_->parse(field_->text().toStdString()) : parseTypedNumber(field_->text());
  // Narrowed before the range test, so the number tested is the one that gets stored and shown.
  if (value)
    value = static_cast<float>(*value);
  // The limit is in points and the entry in the display unit, so the limit is scaled. With a
  // factor of 0.5, a limit of 100 points would allow entries up to 50.
  const double maxDisplayed = kMaxLineWidth * unitsScaleFactor_;
  // Zero and the limit itself are accepted. Unparsed text, NaN and infinity are refused, and the
  // widgets go back to the context's width.
  if (!value || !std::isfinite(*value) || !(*value >= 0 && *value <= maxDisplayed)) {
    showWidth(context->maxLineWidth() * unitsScaleFactor_);
    return;
  }
  context->setMaxLineWidth(*value / unitsScaleFactor_);
  // Shown after the context is set, so the widgets finish on the entered value even if setting it
  // caused a validate.
  showWidth(*value);
}

void PVNewStrokeControlsView::handleShowDetailsButton(platform::gui::ActionSender*)
{
  if (!showDetailsButton_)
    return;
  // attachToSuperview reads this flag, so the rows change only when the requested layout runs. No
  // tool context is needed.
  showDetails_ = showDetailsButton_->isChecked();
  postNeedsLayout();
}

// False means there is no name to apply, because the pop-up is missing or the add item was picked.
// True with an empty name is a real choice: "none".
bool PVNewStrokeControlsView::chosenName(QComboBox* box, std::optional<std::string>& name)
{
  ComboBoxControl* popUp = popUpControl(box);
  if (!popUp || popUp->selectedTag() == kAddNewItemTag)
    return false;
  const std::any item = popUp->representedObjectOfItem(popUp->indexOfSelectedItem());
  const auto* itemName = std::any_cast<std::string>(&item);
  name = itemName ? std::optional<std::string>(*itemName) : std::nullopt;
  return true;
}

void PVNewStrokeControlsView::handleDashTypePopUp(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  std::optional<std::string> name;
  if (chosenName(dashPopUp_, name)) {
    context->setLineDashName(name);
    return;
  }
  if (PVLineStylePanels* panels = PVLineStylePanels::installed())
    panels->showNewLineDashPanel();
  // Moves the menu off the add item and back to the dash the context still has.
  validate();
}

void PVNewStrokeControlsView::handleStartArrowPopUp(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  std::optional<std::string> name;
  if (chosenName(startPopUp_, name)) {
    context->setStartArrowName(name);
    return;
  }
  // Choosing the add item leaves the context's start arrow alone; validate then selects it again.
  if (PVLineStylePanels* panels = PVLineStylePanels::installed())
    panels->showNewArrowheadPanel(0);
  validate();
}

void PVNewStrokeControlsView::handleEndArrowPopUp(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  std::optional<std::string> name;
  // An empty name is passed on as well, which clears the end arrow.
  if (chosenName(endPopUp_, name)) {
    context->setEndArrowName(name);
    return;
  }
  if (PVLineStylePanels* panels = PVLineStylePanels::installed())
    panels->showNewArrowheadPanel(1);
  validate();
}

void PVNewStrokeControlsView::handleLineCapMatrix(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  // A negative tag means no cell is chosen. It has to be stopped before the unsigned cast, which
  // would turn -1 into a huge style number.
  if (!context || !capMatrix_ || capMatrix_->selectedTag() < 0)
    return;
  context->setLineCapStyle(static_cast<std::uint64_t>(capMatrix_->selectedTag()));
  // Validation reaches markCell, which moves the border to the newly chosen cell.
  postNeedsValidation();
}

void PVNewStrokeControlsView::handleLineJoinMatrix(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  // Guards the unsigned cast in the same way as for caps, leaving the join unchanged when no cell
  // is selected.
  if (!context || !joinMatrix_ || joinMatrix_->selectedTag() < 0)
    return;
  context->setLineJoinStyle(static_cast<std::uint64_t>(joinMatrix_->selectedTag()));
  postNeedsValidation();
}
