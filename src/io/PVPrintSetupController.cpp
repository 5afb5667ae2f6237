/*
 * Runs the print setup sheet, which edits the document's print arguments directly and reports 1
 * for OK or 0 for cancel through a completion. The arguments are the shared state: handlers write
 * a changed value to them, and validate brings the controls back in line, fitting the drawing
 * again when it is to be scaled to the page. Lengths are kept in points and converted only when
 * shown or typed. The scale is held twice, in the arguments and in the print information, and both
 * are set together. The order of use is create, beginSheet, then one endSheet.
 */
#include "io/PVPrintSetupController.h"

#include "options/views/common/PVUnitPresentation.h"

#include "model/PVGraphicsDocument.h"
#include "model/PVPrintArguments.h"
#include "model/PVSelectionList.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The margin kept free around a drawing scaled to the page.
constexpr double kScaledToPageMargin = 18;
// A drawing scaled to the page keeps a little air about it.
constexpr double kScaledToPageGrowth = 1.02;
// The smallest scale the scale field takes, in per cent.
constexpr double kMinimumScalePercent = 5;

// The print-type pop-up's items by type; a type it does not offer selects none.
int itemOfPrintType(const std::string& type)
{
  // The colorway print gives 3, which validate turns into no selection when the pop-up has no such
  // item. An unknown type gives 2, the area print, matching the last branch in validate.
  if (type == kPVPrintPage)
    return 0;
  if (type == kPVPrintScaledToPage)
    return 1;
  if (type == kPVPrintColorways)
    return 3;
  return 2;
}

// The inverse of itemOfPrintType for tags 0 to 3; any other tag gives null, and the pop-up's
// handler then changes nothing.
const char* printTypeOfTag(int tag)
{
  switch (tag) {
  case 0:
    return kPVPrintPage;
  case 1:
    return kPVPrintScaledToPage;
  case 2:
    return kPVPrintArea;
  case 3:
    return kPVPrintColorways;
  default:
    return nullptr;
  }
}

// The scale field has no key here, because handleTextField deals with it before asking.
const char* argumentKeyOfField(int tag)
{
  switch (tag) {
  case PVPrintSetupController::kWidthTag:
    return kPVAreaWidthKey;
  case PVPrintSetupController::kHeightTag:
    return kPVAreaHeightKey;
  case PVPrintSetupController::kOriginXTag:
    return kPVAreaXKey;
  case PVPrintSetupController::kOriginYTag:
    return kPVAreaYKey;
  case PVPrintSetupController::kOverlapTag:
    return kPVAreaOverlapKey;
  default:
    return nullptr;
  }
}

// The length an area field shows of the page.
double lengthOfPage(const platform::Rect& page, int tag)
{
  // The overlap has no counterpart on the page, so showLengths keeps that tag from coming here,
  // where it would be taken for the y origin.
  switch (tag) {
  case PVPrintSetupController::kWidthTag:
    return page.width();
  case PVPrintSetupController::kHeightTag:
    return page.height();
  case PVPrintSetupController::kOriginXTag:
    return page.minX();
  default:
    return page.minY();
  }
}

const platform::gui::NumberFormat& percentFormat()
{
  static const platform::gui::NumberFormat format(0, 1, "");
  return format;
}

}  // namespace

// Gives null when the interface lacks a control, as panel_ is set only once awakeFromInterface has
// found them all. The units observer is added after that check, so validate does not meet missing
// controls.
std::unique_ptr<PVPrintSetupController> PVPrintSetupController::create(PVGraphicsDocument& document,
                                                                       const PVSelectionList* selection)
{
  std::unique_ptr<PVPrintSetupController> controller(new PVPrintSetupController(document, selection));
  platform::gui::InterfaceLoader::loadInterface("PVPrintSetupController", *controller);
  if (!controller->panel_)
    return nullptr;
  controller->unitsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kPVUnitsChanged, nullptr, [c = controller.get()](const platform::Notification&) { c->validate(); });
  controller->validate();
  return controller;
}

PVPrintSetupController::PVPrintSetupController(PVGraphicsDocument& document, const PVSelectionList* selection)
    : document_(document), selection_(selection)
{
}

PVPrintSetupController::~PVPrintSetupController()
{
  // It may be ending right now, inside its own signal.
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
}

QDialog* PVPrintSetupController::panel() const
{
  return panel_;
}

// The names on the left are those the interface file uses for its outlets; a name that does not
// match leaves its member null, and awakeFromInterface then makes no panel.
const platform::gui::InterfaceOwner::OutletTable& PVPrintSetupController::outletTable() const
{
  using T = PVPrintSetupController;
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"printSetupPanel", OutletTable::member(&T::printSetupPanel_)},
                                  {"printTypePopup", OutletTable::member(&T::printTypePopup_)},
                                  {"widthTextField", OutletTable::member(&T::widthTextField_)},
                                  {"heightTextField", OutletTable::member(&T::heightTextField_)},
                                  {"originXTextField", OutletTable::member(&T::originXTextField_)},
                                  {"originYTextField", OutletTable::member(&T::originYTextField_)},
                                  {"regularScaleTextField", OutletTable::member(&T::regularScaleTextField_)},
                                  {"overlapTextField", OutletTable::member(&T::overlapTextField_)},
                                  {"selectedOnlyCheckBox", OutletTable::member(&T::selectedOnlyCheckBox_)},
                                  {"colorChipsCheckBox", OutletTable::member(&T::colorChipsCheckBox_)},
                                  {"regularScaleLabel", OutletTable::member(&T::regularScaleLabel_)},
                                  {"areaPrintBox", OutletTable::member(&T::areaPrintBox_)},
                                  {"cancelButton", OutletTable::member(&T::cancelButton_)},
                                  {"okButton", OutletTable::member(&T::okButton_)}});
  return table;
}

void PVPrintSetupController::awakeFromInterface()
{
  const bool complete = printSetupPanel_ && printTypePopup_ && widthTextField_ && heightTextField_ &&
                        originXTextField_ && originYTextField_ && regularScaleTextField_ && overlapTextField_ &&
                        selectedOnlyCheckBox_ && colorChipsCheckBox_ && regularScaleLabel_ && areaPrintBox_ &&
                        cancelButton_ && okButton_;
  if (!complete)
    return;
  // The sheet is a dialog of ours around the file's panel.
  QObject* panelObject = releaseTopLevelObject(printSetupPanel_);
  if (!panelObject)
    return;
  // Putting the file's panel into the layout makes it a child of this dialog, so deleting the
  // dialog deletes the controls with it.
  panel_ = new QDialog;
  panel_->setWindowTitle(printSetupPanel_->windowTitle());
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(printSetupPanel_);
  panel_->setFixedSize(printSetupPanel_->size());

  // The items' tags are their positions: the colorway print is not offered.
  for (int item = 0; item < printTypePopup_->count(); ++item)
    printTypePopup_->setItemData(item, item);
  // activated is sent for a choice by the user and not for setCurrentIndex, so validate can set
  // the pop-up without starting this handler again. The same holds for clicked and setChecked on
  // the check boxes below.
  QObject::connect(printTypePopup_, &QComboBox::activated, panel_, [this](int) { handlePrintTypePopup(); });
  for (int tag : {kWidthTag, kHeightTag, kOriginXTag, kOriginYTag, kOverlapTag, kScaleTag}) {
    QLineEdit* field = fieldWithTag(tag);
    QObject::connect(field, &QLineEdit::editingFinished, panel_, [this, tag, field] {
      // Leaving a field can finish editing without a change. Storing the shown text then would
      // replace the exact length by its rounded form.
      if (field->isModified())
        handleTextField(tag);
    });
  }
  QObject::connect(selectedOnlyCheckBox_, &QCheckBox::clicked, panel_, [this] { handleSelectedOnlyCheckBox(); });
  QObject::connect(colorChipsCheckBox_, &QCheckBox::clicked, panel_, [this] { handleColorChipsCheckBox(); });
  QObject::connect(cancelButton_, &QPushButton::clicked, panel_, [this] { cancelButtonAction(); });
  QObject::connect(okButton_, &QPushButton::clicked, panel_, [this] { okButtonAction(); });
  // Escape and closing the window cancel.
  QObject::connect(panel_, &QDialog::rejected, panel_, [this] { endSheet(0); });
}

QLineEdit* PVPrintSetupController::fieldWithTag(int tag) const
{
  switch (tag) {
  case kWidthTag:
    return widthTextField_;
  case kHeightTag:
    return heightTextField_;
  case kOriginXTag:
    return originXTextField_;
  case kOriginYTag:
    return originYTextField_;
  case kOverlapTag:
    return overlapTextField_;
  case kScaleTag:
    return regularScaleTextField_;
  default:
    return nullptr;
  }
}

bool PVPrintSetupController::selectionIsEmpty() const
{
  return !selection_ || selection_->count() == 0;
}

// Makes arguments and controls agree, after creation, a change of units, a new print type or a
// check box. It also writes: the selection-only flag is cleared when nothing is selected, which
// must happen before fitDrawingToPage reads that flag, and the fitting must happen before
// showLengths reads the area and scale.
void PVPrintSetupController::validate()
{
  platform::PlistDictionary& args = document_.printArguments();
  const PVSettingsHub& hub = PVSettingsHub::shared();
  // A unit without a presentation leaves the earlier format in place.
  if (const std::optional<PVUnitPresentation> unit = PVUnitPresentation::forUnit(hub.units()))
    lengthFormat_ = platform::gui::NumberFormat::fromPattern(unit->format);

  if (selectionIsEmpty())
    args[kPVPrintSelectionOnlyKey] = false;
  selectedOnlyCheckBox_->setChecked(args.boolean(kPVPrintSelectionOnlyKey).value_or(false));
  // The box is cleared and disabled for every type, and the colorway branch below turns it on
  // again. Only the control changes here; the stored choice is kept for the next colorway print.
  colorChipsCheckBox_->setChecked(false);
  colorChipsCheckBox_->setEnabled(false);

  const std::string* type = args.string(kPVPrintTypeKey);
  const std::string printType = type ? *type : kPVPrintPage;
  if (printType == kPVPrintScaledToPage)
    fitDrawingToPage();
  selectedOnlyCheckBox_->setEnabled(!selectionIsEmpty());

  const int item = itemOfPrintType(printType);
  printTypePopup_->setCurrentIndex(item < printTypePopup_->count() ? item : -1);
  if (printType == kPVPrintPage) {
    enableControls(true, false);
  } else if (printType == kPVPrintScaledToPage) {
    enableControls(false, false);
  } else if (printType == kPVPrintColorways) {
    enableControls(true, false);
    colorChipsCheckBox_->setEnabled(true);
    colorChipsCheckBox_->setChecked(args.boolean(kPVShowColorchipsKey).value_or(false));
  } else {
    // The area print, and any type not known here: scale and area can both be edited.
    enableControls(true, true);
  }
  showLengths();
}

// Replaces the print area and scale by ones worked out from the selected objects or the whole
// drawing. A printable area of 536 by 756 points leaves 500 by 720 inside the margin, and a
// drawing from x 100 to 500 becomes an area from 96 to 504. The area typed for an area print is
// overwritten.
void PVPrintSetupController::fitDrawingToPage()
{
  platform::PlistDictionary& args = document_.printArguments();
  const platform::Rect page = outsetRect(document_.printInfo.imageablePageBounds(), -kScaledToPageMargin);
  const bool selectedOnly = args.boolean(kPVPrintSelectionOnlyKey).value_or(false);
  const platform::Rect drawing = selectedOnly && selection_ ? selection_->totalBbox() : document_.design().totalBbox();
  const platform::Rect area = rectScaledAboutCenter(drawing, kScaledToPageGrowth);
  const double scale = scaleToFitSize(area, page);
  document_.printInfo.scalingFactor = scale;
  args[kPVScaleKey] = scale;
  args[kPVAreaXKey] = area.minX();
  args[kPVAreaYKey] = area.minY();
  args[kPVAreaWidthKey] = area.width();
  args[kPVAreaHeightKey] = area.height();
}

void PVPrintSetupController::showLengths()
{
  const platform::PlistDictionary& args = document_.printArguments();
  const double factor = PVSettingsHub::shared().unitsScaleFactor();
  // A page print covers the page as set up, whatever area was typed for an
  // area print: the greyed fields show that page, so that they agree with
  // Page Setup. The typed area stays for the next area print.
  const std::string* type = args.string(kPVPrintTypeKey);
  const std::optional<platform::Rect> page =
      !type || *type == kPVPrintPage ? std::optional(document_.pageBoundsPath().bounds()) : std::nullopt;
  for (int tag : {kWidthTag, kHeightTag, kOriginXTag, kOriginYTag, kOverlapTag}) {
    // The overlap comes from the arguments even for a page print, since the page has none to show.
    const double points =
        page && tag != kOverlapTag ? lengthOfPage(*page, tag) : args.number(argumentKeyOfField(tag)).value_or(0);
    if (lengthFormat_)
      fieldWithTag(tag)->setText(QString::fromStdString(lengthFormat_->format(points * factor)));
    // The texts set here must not count as edits, or commitEditedFields would store the page's
    // size over the typed area.
    fieldWithTag(tag)->setModified(false);
  }
  regularScaleTextField_->setText(
      QString::fromStdString(percentFormat().format(args.number(kPVScaleKey).value_or(1) * 100)));
  regularScaleTextField_->setModified(false);
}

void PVPrintSetupController::enableControls(bool scaleField, bool areaControls)
{
  // A disabled label takes the platform's dimmed text colour.
  regularScaleTextField_->setEnabled(scaleField);
  regularScaleLabel_->setEnabled(scaleField);
  // findChildren goes through all levels, so fields and labels nested deeper in the box are
  // switched too.
  for (QWidget* child : areaPrintBox_->findChildren<QWidget*>())
    child->setEnabled(areaControls);
}

// Stores the chosen type and lets validate adapt the rest. Leaving the scaled-to-page type resets
// the scale to 100 per cent, so a fitted 0.4 does not carry over into a page or area print. The
// old type has to be compared before the new one is stored.
void PVPrintSetupController::handlePrintTypePopup()
{
  const char* type = printTypeOfTag(printTypePopup_->currentData().toInt());
  if (!type)
    return;
  platform::PlistDictionary& args = document_.printArguments();
  const std::string* old = args.string(kPVPrintTypeKey);
  // The scale worked out for the page is no scale the user chose.
  if (old && *old == kPVPrintScaledToPage && std::string(type) != kPVPrintScaledToPage) {
    document_.printInfo.scalingFactor = 1;
    args[kPVScaleKey] = 1.0;
  }
  args[kPVPrintTypeKey] = type;
  validate();
}

// Stores what was typed in one field. Text that cannot be parsed changes no argument. Area values
// are not checked here but when OK is pressed, because width, height and overlap may pass through
// unusable states while being typed.
void PVPrintSetupController::handleTextField(int tag)
{
  QLineEdit* field = fieldWithTag(tag);
  if (!field)
    return;
  field->setModified(false);
  platform::PlistDictionary& args = document_.printArguments();
  const std::string text = field->text().toStdString();
  if (tag == kScaleTag) {
    const std::optional<double> typed = percentFormat().parse(text);
    if (!typed)
      return;
    // Typing 3 gives 5 in the field and 0.05 as the stored scale; there is no upper limit.
    const double percent = std::max(*typed, kMinimumScalePercent);
    field->setText(QString::fromStdString(percentFormat().format(percent)));
    field->setModified(false);
    args[kPVScaleKey] = percent / 100;
    document_.printInfo.scalingFactor = percent / 100;
    return;
  }
  const char* key = argumentKeyOfField(tag);
  if (!key || !lengthFormat_)
    return;
  // The reverse of showLengths: with a units factor of 0.5, a typed 50 is stored as 100 points.
  if (const std::optional<double> typed = lengthFormat_->parse(text))
    args[key] = *typed / PVSettingsHub::shared().unitsScaleFactor();
}

// Through validate this also fits the drawing again when it is scaled to the page, as the
// selection and the whole drawing have different bounds.
void PVPrintSetupController::handleSelectedOnlyCheckBox()
{
  document_.printArguments()[kPVPrintSelectionOnlyKey] = selectedOnlyCheckBox_->isChecked();
  validate();
}

void PVPrintSetupController::handleColorChipsCheckBox()
{
  document_.printArguments()[kPVShowColorchipsKey] = colorChipsCheckBox_->isChecked();
  validate();
}

// Takes over edits that have not been finished yet, such as text in a field that still has the
// focus when OK is triggered. Unmodified fields are passed over, which keeps their exact stored
// values.
void PVPrintSetupController::commitEditedFields()
{
  for (int tag : {kWidthTag, kHeightTag, kOriginXTag, kOriginYTag, kOverlapTag, kScaleTag})
    if (fieldWithTag(tag)->isModified())
      handleTextField(tag);
}

// Whether the stored area and overlap can be split into pages. Page and colorway prints pass at
// once, since the area is not used for them. The overlap must be below both printable dimensions:
// on 500 by 700 points 499 passes and 500 does not.
bool PVPrintSetupController::areaCanBePaginated() const
{
  const platform::PlistDictionary& args = document_.printArguments();
  const std::string* type = args.string(kPVPrintTypeKey);
  const bool area = type && *type == kPVPrintArea;
  const bool scaledToPage = type && *type == kPVPrintScaledToPage;
  if (!area && !scaledToPage)
    return true;
  const double width = args.number(kPVAreaWidthKey).value_or(0);
  const double height = args.number(kPVAreaHeightKey).value_or(0);
  const double overlap = args.number(kPVAreaOverlapKey).value_or(0);
  const platform::Rect page = document_.printInfo.imageablePageBounds();
  // An empty drawing scaled to the page prints one empty page.
  if (area && !(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
    return false;
  return overlap >= 0 && overlap < page.width() && overlap < page.height();
}

// Edits are committed first, so that the check sees what the fields show. After the alert the
// sheet stays up with the values as typed, and the completion is not called.
void PVPrintSetupController::okButtonAction()
{
  commitEditedFields();
  if (!areaCanBePaginated()) {
    platform::gui::Alert alert;
    alert.setAlertStyle(platform::gui::AlertStyle::Warning);
    alert.setMessageText(platform::localized("Invalid Print Area"));
    alert.setInformativeText(platform::localized("The area must have a width and a height, and the overlap must be "
                                                 "smaller than the printable width and height of the page."));
    alert.runModal();
    return;
  }
  endSheet(1);
}

void PVPrintSetupController::cancelButtonAction()
{
  endSheet(0);
}

// Shows the panel as a sheet of the window and returns without waiting; the answer comes later
// through `done`. A stored completion is also the sign that a sheet is running, so it is set
// before the panel opens.
void PVPrintSetupController::beginSheet(platform::gui::Window& window, Completion done)
{
  done_ = std::move(done);
  panel_->setParent(window.surface(), Qt::Sheet | Qt::Dialog);
  panel_->setWindowModality(Qt::WindowModal);
  panel_->open();
  platform::gui::DialogAnswerer::dialogWillWait(*panel_, {panel_->windowTitle().toStdString(), ""});
}

void PVPrintSetupController::endSheet(int returnCode)
{
  // Without a completion there is no sheet to end, or its end has already been reported.
  if (!done_)
    return;
  // Once only: hiding the dialog rejects it as well.
  Completion done = std::move(done_);
  // Must be cleared before hide, whose rejected signal comes back here with 0; otherwise OK would
  // be reported as a cancel.
  done_ = nullptr;
  if (panel_)
    panel_->hide();
  // Called last and from a local copy, so the completion may start another sheet or let go of this
  // controller: no member is touched afterwards.
  done(returnCode);
}
