/*
 * Keeps the controls of an export option view and the document's export record in step.
 * setDocument() binds the record, and validate() works out the area and shows everything in the
 * user's unit. A user's action goes the other way: the handler writes into the record, and for the
 * fields and the pop-up validate() then shows the result. Lengths are points in the record and are
 * multiplied by one cached units factor for display and divided by it for storing. Derived views
 * add their controls through the virtual hooks.
 */
#include "io/export/PVWriteAccessoryView.h"

#include "io/export/ExportAreaFunctions.h"

#include "options/views/common/PVUnitPresentation.h"

#include "model/PVFileExportContext.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QWidget>

namespace {

// The what-pop-up's items carry the kinds of export as tags, in order.
constexpr int kExportWhatItems = 4;

}  // namespace

PVWriteAccessoryView::PVWriteAccessoryView()
{
  // The callback captures this, so the observation must not outlive the view; its token is kept as
  // a member. A change of units before setDocument() does nothing in this class's validate(),
  // which returns without a record.
  unitsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kPVUnitsChanged, nullptr, [this](const platform::Notification&) { unitsChanged(); });
}

PVWriteAccessoryView::~PVWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVWriteAccessoryView::outletTable() const
{
  using T = PVWriteAccessoryView;
  static const OutletTable table(&PVAccessoryView::outletTable(),
                                 {{"widthTextField", OutletTable::member(&T::widthTextField_)},
                                  {"heightTextField", OutletTable::member(&T::heightTextField_)},
                                  {"originXTextField", OutletTable::member(&T::originXTextField_)},
                                  {"originYTextField", OutletTable::member(&T::originYTextField_)},
                                  {"marginTextField", OutletTable::member(&T::marginTextField_)},
                                  {"exportWhatPopUp", OutletTable::member(&T::exportWhatPopUp_)},
                                  {"drawBackgroundCheckBox", OutletTable::member(&T::drawBackgroundCheckBox_)}});
  return table;
}

void PVWriteAccessoryView::awakeFromInterface()
{
  connectField(widthTextField_, kWidthTag);
  connectField(heightTextField_, kHeightTag);
  connectField(originXTextField_, kOriginXTag);
  connectField(originYTextField_, kOriginYTag);
  connectField(marginTextField_, marginTag());
  if (exportWhatPopUp_) {
    // An item's index becomes its tag and is later stored as exportWhat, so the order of the items
    // in the interface must follow the values of the kinds.
    for (int item = 0; item < exportWhatPopUp_->count(); ++item)
      exportWhatPopUp_->setItemData(item, item);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so validate() can
    // set the item without running the handler.
    QObject::connect(exportWhatPopUp_, &QComboBox::activated, exportWhatPopUp_,
                     [this](int) { handleExportWhatPopUp(); });
  }
  connectCheckBox(drawBackgroundCheckBox_, [this] { handleDrawBackgroundCheckBox(); });
}

void PVWriteAccessoryView::connectField(QLineEdit* field, int tag)
{
  if (!field)
    return;
  QObject::connect(field, &QLineEdit::editingFinished, field, [this, field, tag] {
    // Only edited text is stored. The text shown may be rounded, so storing an untouched field
    // could replace an exact length with its rounded form. Storing clears the flag, so leaving the
    // field after Return does not store it again.
    if (field->isModified())
      handleTextField(tag);
  });
}

void PVWriteAccessoryView::connectCheckBox(QCheckBox* box, std::function<void()> handler)
{
  if (box)
    QObject::connect(box, &QCheckBox::clicked, box, [handler = std::move(handler)] { handler(); });
}

void PVWriteAccessoryView::setDocument(PVGraphicsDocument& document, const PVSelectionList* selection)
{
  document_ = &document;
  selection_ = selection;
  // The document, selection and record are all set before validate(), which uses the three
  // together.
  exportContext_ = document.fileExportContext();
  validate();
}

QLineEdit* PVWriteAccessoryView::fieldWithTag(int tag) const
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
  default:
    return tag == marginTag() ? marginTextField_ : nullptr;
  }
}

std::string PVWriteAccessoryView::lengthPattern(std::int64_t, const char* pattern) const
{
  return pattern;
}

void PVWriteAccessoryView::validate()
{
  if (!exportContext_)
    return;
  const PVSettingsHub& hub = PVSettingsHub::shared();
  // Refreshed only here, together with the text shown, so typed text is divided by the same factor
  // that the field was displayed with.
  unitsScaleFactor_ = hub.unitsScaleFactor();
  showSwitches();

  PVFileExportContext& settings = record();
  // Done before the lengths are shown, since those are read from the same record afterwards.
  const std::optional<PVExportAreaFields> fields = deriveExportArea(settings, *document_, selection_);
  if (exportWhatPopUp_) {
    enableExportWhatItems();
    // A kind outside the pop-up's four items, such as 7, selects no item.
    exportWhatPopUp_->setCurrentIndex(settings.exportWhat < kExportWhatItems ? static_cast<int>(settings.exportWhat)
                                                                             : -1);
  }
  if (fields) {
    enableAreaTextFields(fields->areaEnabled);
    if (marginTextField_)
      marginTextField_->setEnabled(fields->marginEnabled);
  }

  // A unit without a presentation leaves the earlier format in force; if there is none yet,
  // showLength() leaves the fields as they are.
  if (const std::optional<PVUnitPresentation> unit = PVUnitPresentation::forUnit(hub.units()))
    lengthFormat_ = platform::gui::NumberFormat::fromPattern(lengthPattern(hub.units(), unit->format));
  showLength(widthTextField_, settings.exportRect.width());
  showLength(heightTextField_, settings.exportRect.height());
  showLength(originXTextField_, settings.exportRect.minX());
  showLength(originYTextField_, settings.exportRect.minY());
  showLength(marginTextField_, settings.margin);
  showOtherLengths();

  if (QWidget* view = getView())
    view->update();
}

void PVWriteAccessoryView::showDrawBackground() const
{
  if (exportContext_ && drawBackgroundCheckBox_)
    drawBackgroundCheckBox_->setChecked(!record().shouldDrawBackground);
}

void PVWriteAccessoryView::refuseChoice(const std::string& message, const std::string& informative)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Warning);
  alert.setMessageText(message);
  alert.setInformativeText(informative);
  alert.runModal();
}

void PVWriteAccessoryView::showLength(QLineEdit* field, double points) const
{
  if (!field || !lengthFormat_)
    return;
  // With a factor of 0.5, 20 points are shown as 10, and storeTypedValue() turns a typed 10 back
  // into 20.
  field->setText(QString::fromStdString(lengthFormat_->format(points * unitsScaleFactor_)));
  field->setModified(false);
}

std::optional<double> PVWriteAccessoryView::typedValue(const QLineEdit* field) const
{
  if (!field)
    return std::nullopt;
  const std::string text = field->text().toStdString();
  // Until a unit's format is known, a plain number format reads the text.
  return lengthFormat_ ? lengthFormat_->parse(text) : platform::gui::NumberFormat(0, 6, "").parse(text);
}

void PVWriteAccessoryView::enableExportWhatItems()
{
  // Single items can be disabled only through a standard item model, which is a combo box's
  // default; with another model they stay as they are.
  auto* items = qobject_cast<QStandardItemModel*>(exportWhatPopUp_->model());
  if (!items)
    return;
  for (int item = 0; item < exportWhatPopUp_->count(); ++item)
    if (QStandardItem* entry = items->item(item))
      entry->setEnabled(validateMenuItem(exportWhatPopUp_->itemData(item).toInt()));
}

void PVWriteAccessoryView::handleExportWhatPopUp()
{
  // With no current item, currentData() would convert to 0 and choose the first kind.
  if (!exportContext_ || !exportWhatPopUp_ || exportWhatPopUp_->currentIndex() < 0)
    return;
  record().exportWhat = static_cast<std::uint64_t>(exportWhatPopUp_->currentData().toInt());
  validate();
}

void PVWriteAccessoryView::handleTextField(int tag)
{
  storeTypedText(tag);
  validate();
}

void PVWriteAccessoryView::storeTypedText(int tag)
{
  QLineEdit* field = fieldWithTag(tag);
  if (field)
    field->setModified(false);
  // Text that is no number keeps the value the record has; validate shows it again.
  if (const std::optional<double> typed = typedValue(field); typed && exportContext_)
    storeTypedValue(tag, static_cast<float>(*typed));
}

void PVWriteAccessoryView::storeTypedValue(int tag, double value)
{
  PVFileExportContext& settings = record();
  const double points = value / unitsScaleFactor_;
  switch (tag) {
  case kWidthTag:
    settings.exportRect.size.width = points;
    return;
  case kHeightTag:
    settings.exportRect.size.height = points;
    return;
  case kOriginXTag:
    settings.exportRect.origin.x = points;
    return;
  case kOriginYTag:
    settings.exportRect.origin.y = points;
    return;
  default:
    // marginTag() is virtual and cannot be a case label, so the margin is tested here; an unknown
    // tag changes nothing.
    if (tag == marginTag())
      settings.margin = points;
  }
}

void PVWriteAccessoryView::handleDrawBackgroundCheckBox()
{
  // A ticked box leaves the background out.
  if (exportContext_ && drawBackgroundCheckBox_)
    record().shouldDrawBackground = !drawBackgroundCheckBox_->isChecked();
}

void PVWriteAccessoryView::unitsChanged()
{
  validate();
}

void PVWriteAccessoryView::enableAreaTextFields(bool enable)
{
  for (QLineEdit* field : {widthTextField_, heightTextField_, originXTextField_, originYTextField_})
    if (field)
      field->setEnabled(enable);
}

bool PVWriteAccessoryView::validateMenuItem(int tag) const
{
  // Only the selection item depends on anything; the other tags are accepted.
  return tag != static_cast<int>(PVFileExportContext::kSelection) || !exportSelectionIsEmpty(selection_);
}

void PVWriteAccessoryView::commitEditing()
{
  // Every field first: showing the record would overwrite the others' text.
  bool stored = false;
  // marginTag() must be the highest tag in use, since the walk ends there. Tags without a field
  // give none and are passed over.
  for (int tag = 0; tag <= marginTag(); ++tag) {
    if (QLineEdit* field = fieldWithTag(tag); field && field->isModified()) {
      storeTypedText(tag);
      stored = true;
    }
  }
  if (stored)
    validate();
}
