#include "platform/gui/controls/common/ControlAdapters.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>

#include <cmath>

namespace platform::gui {
namespace {

constexpr int kTagRole = Qt::UserRole;
constexpr int kRepresentedRole = Qt::UserRole + 1;

}  // namespace

// --- Buttons ---------------------------------------------------------------------

ButtonControl::ButtonControl(QAbstractButton& button) : button_(&button)
{
  // clicked() comes from the user (or click()), never from setChecked().
  QObject::connect(&button, &QAbstractButton::clicked, &button, [this] { userChanged(); });
}

QWidget* ButtonControl::widget() const
{
  return button_.data();
}

int ButtonControl::state() const
{
  if (!button_)
    return 0;
  if (auto* box = qobject_cast<QCheckBox*>(button_.data()); box && box->checkState() == Qt::PartiallyChecked)
    return -1;
  return button_->isChecked() ? 1 : 0;
}

void ButtonControl::setState(int state)
{
  if (!button_)
    return;
  ProgramChange change(*this);
  if (auto* box = qobject_cast<QCheckBox*>(button_.data())) {
    if (state < 0)
      box->setTristate(true);
    box->setCheckState(state < 0 ? Qt::PartiallyChecked : state > 0 ? Qt::Checked : Qt::Unchecked);
    return;
  }
  button_->setChecked(state > 0);
}

std::string ButtonControl::stringValue() const
{
  return button_ ? button_->text().toStdString() : std::string();
}

// --- Sliders ---------------------------------------------------------------------

SliderControl::SliderControl(QAbstractSlider& slider) : slider_(&slider)
{
  // Every value while the knob is dragged, as the tools redraw live.
  slider.setTracking(true);
  QObject::connect(&slider, &QAbstractSlider::valueChanged, &slider, [this] { userChanged(); });
}

QWidget* SliderControl::widget() const
{
  return slider_.data();
}

double SliderControl::doubleValue() const
{
  return slider_ ? slider_->value() : 0;
}

void SliderControl::setDoubleValue(double value)
{
  if (!slider_ || !std::isfinite(value))
    return;
  ProgramChange change(*this);
  slider_->setValue(static_cast<int>(std::lround(value)));
}

// --- Spin boxes --------------------------------------------------------------------

SpinBoxControl::SpinBoxControl(QAbstractSpinBox& spinBox) : spinBox_(&spinBox)
{
  // Typed numbers count when the typing ends, not at every key.
  spinBox.setKeyboardTracking(false);
  if (auto* whole = qobject_cast<QSpinBox*>(&spinBox))
    QObject::connect(whole, &QSpinBox::valueChanged, whole, [this] { userChanged(); });
  else if (auto* real = qobject_cast<QDoubleSpinBox*>(&spinBox))
    QObject::connect(real, &QDoubleSpinBox::valueChanged, real, [this] { userChanged(); });
}

QWidget* SpinBoxControl::widget() const
{
  return spinBox_.data();
}

double SpinBoxControl::doubleValue() const
{
  if (auto* whole = qobject_cast<QSpinBox*>(spinBox_.data()))
    return whole->value();
  if (auto* real = qobject_cast<QDoubleSpinBox*>(spinBox_.data()))
    return real->value();
  return 0;
}

void SpinBoxControl::setDoubleValue(double value)
{
  if (!std::isfinite(value))
    return;
  // A spin box given the value it shows still lays its text out again and
  // repaints: panels set every control at each validation.
  if (showsValue(value))
    return;
  ProgramChange change(*this);
  if (auto* whole = qobject_cast<QSpinBox*>(spinBox_.data()))
    whole->setValue(static_cast<int>(std::lround(value)));
  else if (auto* real = qobject_cast<QDoubleSpinBox*>(spinBox_.data()))
    real->setValue(value);
}

bool SpinBoxControl::showsValue(double value) const
{
  // Typing is pending only in the focused box; the value is rounded to the
  // box's decimals as the box itself rounds it.
  if (auto* real = qobject_cast<QDoubleSpinBox*>(spinBox_.data()); real && !real->hasFocus()) {
    const int decimals = real->decimals();
    if (!lastRounded_ || lastRounded_->value != value || lastRounded_->decimals != decimals)
      lastRounded_ = Rounded{value, decimals, QString::number(value, 'f', decimals).toDouble()};
    return real->value() == lastRounded_->stored;
  }
  if (auto* whole = qobject_cast<QSpinBox*>(spinBox_.data()); whole && !whole->hasFocus())
    return whole->value() == static_cast<int>(std::lround(value));
  return false;
}

std::string SpinBoxControl::stringValue() const
{
  return spinBox_ ? spinBox_->text().toStdString() : std::string();
}

// --- Line edits ----------------------------------------------------------------------

LineEditControl::LineEditControl(QLineEdit& field) : field_(&field)
{
  // Return sends; leaving the field sends only when it was changed.
  QObject::connect(&field, &QLineEdit::returnPressed, &field, [this] {
    field_->setModified(false);
    userChanged();
  });
  QObject::connect(&field, &QLineEdit::editingFinished, &field, [this] {
    if (field_->isModified()) {
      field_->setModified(false);
      userChanged();
    }
  });
}

QWidget* LineEditControl::widget() const
{
  return field_.data();
}

double LineEditControl::doubleValue() const
{
  if (!field_)
    return 0;
  const std::string text = field_->text().toStdString();
  if (format_)
    return format_->parse(text).value_or(0);
  return NumberFormat(0, 6, "").parse(text).value_or(0);
}

void LineEditControl::setDoubleValue(double value)
{
  if (!format_) {
    const NumberFormat plain(0, 6, "");
    setStringValue(plain.format(value));
    return;
  }
  if (!lastFormatted_ || lastFormatted_->value != value)
    lastFormatted_ = Formatted{value, format_->format(value)};
  setStringValue(lastFormatted_->text);
}

std::string LineEditControl::stringValue() const
{
  return field_ ? field_->text().toStdString() : std::string();
}

void LineEditControl::setStringValue(const std::string& text)
{
  if (!field_)
    return;
  const QString shown = QString::fromStdString(text);
  // Setting the text a field shows lays it out and repaints it all the
  // same; it only ends the field's edit.
  if (field_->text() == shown) {
    field_->setModified(false);
    return;
  }
  ProgramChange change(*this);
  field_->setText(shown);
}

// --- Pop-ups and combo boxes ------------------------------------------------------------

ComboBoxControl::ComboBoxControl(QComboBox& box) : box_(&box)
{
  // activated() is the user's choice; setCurrentIndex() does not send it.
  QObject::connect(&box, &QComboBox::activated, &box, [this] { userChanged(); });
}

QWidget* ComboBoxControl::widget() const
{
  return box_.data();
}

void ComboBoxControl::addItem(const std::string& title, int tag, const QImage& image, std::any representedObject)
{
  if (!box_)
    return;
  ProgramChange change(*this);
  const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
  box_->addItem(icon, QString::fromStdString(title), tag);
  box_->setItemData(box_->count() - 1, QVariant::fromValue(std::move(representedObject)), kRepresentedRole);
}

void ComboBoxControl::removeAllItems()
{
  if (!box_)
    return;
  ProgramChange change(*this);
  box_->clear();
}

int ComboBoxControl::numberOfItems() const
{
  return box_ ? box_->count() : 0;
}

int ComboBoxControl::indexOfSelectedItem() const
{
  return box_ ? box_->currentIndex() : -1;
}

void ComboBoxControl::selectItemAtIndex(int index)
{
  if (!box_)
    return;
  ProgramChange change(*this);
  box_->setCurrentIndex(index >= 0 && index < box_->count() ? index : -1);
}

int ComboBoxControl::tagOfItem(int index) const
{
  if (!box_ || index < 0 || index >= box_->count())
    return -1;
  const QVariant tag = box_->itemData(index, kTagRole);
  return tag.isValid() ? tag.toInt() : 0;
}

std::any ComboBoxControl::representedObjectOfItem(int index) const
{
  if (!box_ || index < 0 || index >= box_->count())
    return {};
  return box_->itemData(index, kRepresentedRole).value<std::any>();
}

int ComboBoxControl::selectedTag() const
{
  return tagOfItem(indexOfSelectedItem());
}

bool ComboBoxControl::selectItemWithTag(int tag)
{
  if (!box_)
    return false;
  for (int i = 0; i < box_->count(); ++i)
    if (tagOfItem(i) == tag) {
      selectItemAtIndex(i);
      return true;
    }
  return false;
}

double ComboBoxControl::doubleValue() const
{
  if (!box_)
    return 0;
  if (box_->isEditable())
    return NumberFormat(0, 6, "").parse(box_->currentText().toStdString()).value_or(0);
  return box_->currentIndex();
}

void ComboBoxControl::setDoubleValue(double value)
{
  if (!box_ || !std::isfinite(value))
    return;
  if (box_->isEditable())
    setStringValue(NumberFormat(0, 6, "").format(value));
  else
    selectItemAtIndex(static_cast<int>(std::lround(value)));
}

std::string ComboBoxControl::stringValue() const
{
  return box_ ? box_->currentText().toStdString() : std::string();
}

void ComboBoxControl::setStringValue(const std::string& text)
{
  if (!box_ || !box_->isEditable())
    return;
  ProgramChange change(*this);
  box_->setEditText(QString::fromStdString(text));
}

}  // namespace platform::gui
