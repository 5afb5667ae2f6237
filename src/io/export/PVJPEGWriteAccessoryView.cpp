/*
 * Adds a quality slider and text field to the bitmap export options. Both controls feed
 * handleJPEGQuality, which stores the value in the export record, and showQuality then sets both
 * from the record, so the record is the one source of what they show. Without an export context
 * the quality is neither stored nor shown.
 */
#include "io/export/PVJPEGWriteAccessoryView.h"

#include "model/PVFileExportContext.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

const platform::gui::NumberFormat& jpegQualityFormat()
{
  static const platform::gui::NumberFormat format(0, 1, "");
  return format;
}

}  // namespace

PVJPEGWriteAccessoryView::PVJPEGWriteAccessoryView()
{
  loadView("PVJPEGWriteAccessoryView");
}

PVJPEGWriteAccessoryView::~PVJPEGWriteAccessoryView() = default;

const platform::gui::InterfaceOwner::OutletTable& PVJPEGWriteAccessoryView::outletTable() const
{
  using T = PVJPEGWriteAccessoryView;
  static const OutletTable table(&PVBitmapWriteAccessoryView::outletTable(),
                                 {{"jpegQualitySlider", OutletTable::member(&T::jpegQualitySlider_)},
                                  {"jpegQualityTextField", OutletTable::member(&T::jpegQualityTextField_)}});
  return table;
}

void PVJPEGWriteAccessoryView::awakeFromInterface()
{
  PVBitmapWriteAccessoryView::awakeFromInterface();
  if (jpegQualitySlider_)
    QObject::connect(jpegQualitySlider_, &QSlider::valueChanged, jpegQualitySlider_,
                     [this](int value) { handleJPEGQuality(value); });
  if (jpegQualityTextField_)
    QObject::connect(jpegQualityTextField_, &QLineEdit::editingFinished, jpegQualityTextField_, [this] {
      // The signal also comes when the field merely loses the focus. Without this test the
      // displayed text would be read back and could replace a more exact value in the record.
      if (!jpegQualityTextField_->isModified())
        return;
      const std::optional<double> typed = jpegQualityFormat().parse(jpegQualityTextField_->text().toStdString());
      if (typed)
        handleJPEGQuality(*typed);
      else
        showQuality();
    });
}

void PVJPEGWriteAccessoryView::validate()
{
  showQuality();
  if (exportContext())
    showColorModel();
  PVBitmapWriteAccessoryView::validate();
}

void PVJPEGWriteAccessoryView::handleJPEGQuality(double quality)
{
  if (!exportContext())
    return;
  record().jpegQuality = quality;
  showQuality();
}

void PVJPEGWriteAccessoryView::showQuality()
{
  if (!exportContext())
    return;
  const double quality = record().jpegQuality;
  if (jpegQualitySlider_) {
    // Showing the value is no choice of the user's.
    const QSignalBlocker quiet(jpegQualitySlider_);
    // The slider has whole steps, so 7.5 is shown at 8. Were its signal not blocked, that 8 would
    // come back through handleJPEGQuality and overwrite the 7.5.
    jpegQualitySlider_->setValue(static_cast<int>(std::lround(quality)));
  }
  if (jpegQualityTextField_) {
    jpegQualityTextField_->setText(QString::fromStdString(jpegQualityFormat().format(quality)));
    jpegQualityTextField_->setModified(false);
  }
}
