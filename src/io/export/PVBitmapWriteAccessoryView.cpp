/*
 * Carries values between the shared bitmap options on screen and the document's export record.
 * Controls are joined to members through the outlet table, then wired and tagged once the
 * interface has loaded; after that, typed values, the check box and the pop-up write to the
 * record, and the show methods copy the record back. isValid() judges the record rather than the
 * controls, so typed text must be stored first.
 */
#include "io/export/PVBitmapWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include "platform/runtime/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The resolution is a count of dots, not a length.
const platform::gui::NumberFormat& resolutionFormat()
{
  static const platform::gui::NumberFormat format(0, 2, "");
  return format;
}

constexpr int kCentimetreUnit = 1;

}  // namespace

PVBitmapWriteAccessoryView::~PVBitmapWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVBitmapWriteAccessoryView::outletTable() const
{
  using T = PVBitmapWriteAccessoryView;
  // Chained to the base table, so outlets of both classes are found by name.
  static const OutletTable table(&PVWriteAccessoryView::outletTable(),
                                 {{"resolutionTextField", OutletTable::member(&T::resolutionTextField_)},
                                  {"antialiasCheckBox", OutletTable::member(&T::antialiasCheckBox_)},
                                  {"colorModelPopUp", OutletTable::member(&T::colorModelPopUp_)}});
  return table;
}

void PVBitmapWriteAccessoryView::awakeFromInterface()
{
  PVWriteAccessoryView::awakeFromInterface();
  connectField(resolutionTextField_, kResolutionTag);
  connectCheckBox(antialiasCheckBox_, [this] { handleAntialiasCheckBox(); });
  // A view without a colour model choice has no pop-up, and the pointer stays null.
  if (colorModelPopUp_) {
    const std::vector<int> tags = colorModelTags();
    // Each item carries its model as data, so translated titles don't matter; the shorter of the
    // two lists sets the end, leaving surplus items as they were.
    for (int item = 0; item < colorModelPopUp_->count() && item < static_cast<int>(tags.size()); ++item)
      colorModelPopUp_->setItemData(item, tags[static_cast<std::size_t>(item)]);
    // activated comes only from the user's choice, so showColorModel() selecting an item doesn't
    // write back to the record.
    QObject::connect(colorModelPopUp_, &QComboBox::activated, colorModelPopUp_,
                     [this](int) { handleColorModelPopUp(); });
  }
}

QLineEdit* PVBitmapWriteAccessoryView::fieldWithTag(int tag) const
{
  return tag == kResolutionTag ? resolutionTextField_ : PVWriteAccessoryView::fieldWithTag(tag);
}

std::string PVBitmapWriteAccessoryView::lengthPattern(std::int64_t unit, const char* pattern) const
{
  // A translation may replace the formats, all but the centimetre one.
  return unit == kCentimetreUnit ? std::string(pattern) : platform::localized(pattern);
}

void PVBitmapWriteAccessoryView::showSwitches()
{
  if (resolutionTextField_) {
    resolutionTextField_->setText(QString::fromStdString(resolutionFormat().format(record().resolutionDPI)));
    resolutionTextField_->setModified(false);
  }
  if (antialiasCheckBox_)
    antialiasCheckBox_->setChecked(record().shouldAntiAlias);
}

void PVBitmapWriteAccessoryView::storeTypedValue(int tag, double value)
{
  if (tag == kResolutionTag)
    record().resolutionDPI = value;  // dots per inch whatever the unit
  else
    PVWriteAccessoryView::storeTypedValue(tag, value);
}

void PVBitmapWriteAccessoryView::handleAntialiasCheckBox()
{
  if (exportContext() && antialiasCheckBox_)
    record().shouldAntiAlias = antialiasCheckBox_->isChecked();
}

void PVBitmapWriteAccessoryView::handleColorModelPopUp()
{
  // An empty selection has index -1 and leaves the record's model as it was.
  if (exportContext() && colorModelPopUp_ && colorModelPopUp_->currentIndex() >= 0)
    record().colorModel = static_cast<std::uint64_t>(colorModelPopUp_->currentData().toInt());
}

void PVBitmapWriteAccessoryView::showColorModel() const
{
  // A model that no item carries gives -1 from findData(), which clears the selection.
  if (colorModelPopUp_)
    colorModelPopUp_->setCurrentIndex(colorModelPopUp_->findData(static_cast<int>(record().colorModel)));
}

bool PVBitmapWriteAccessoryView::isValid() const
{
  if (!exportContext())
    return false;
  const platform::Rect& area = record().exportRect;
  // Written as a negation so that a NaN side is refused too, as with the resolution below.
  if (!(area.width() > 0 && area.height() > 0)) {
    refuseChoice(platform::localized("Zero Area"),
                 platform::localized("You have requested an area with zero width or zero height."));
    return false;
  }
  // The writers divide by the resolution: below one dot there is no image.
  if (usesResolution() && !(record().resolutionDPI >= 1)) {
    refuseChoice(platform::localized("Invalid Resolution"),
                 platform::localized("The resolution must be at least 1 dot per inch."));
    return false;
  }
  return true;
}
