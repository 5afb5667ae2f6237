#pragma once
// The adapters that make Qt's own widgets controls: buttons (state: checked,
// partially checked for mixed), sliders and spin boxes (values), line edits
// (text, numbers through an optional NumberFormat), and combo boxes, as
// pop-ups or editable, whose items carry tags, images and represented
// objects.

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/common/NumberFormat.h"

#include <QImage>
#include <QPointer>

#include <optional>
#include <string>

class QAbstractButton;
class QAbstractSlider;
class QAbstractSpinBox;
class QComboBox;
class QLineEdit;

namespace platform::gui {

class ButtonControl : public Control {
public:
  explicit ButtonControl(QAbstractButton& button);
  QWidget* widget() const override;
  int state() const override;
  void setState(int state) override;
  double doubleValue() const override { return state(); }
  void setDoubleValue(double value) override { setState(value > 0 ? 1 : value < 0 ? -1 : 0); }
  std::string stringValue() const override;

private:
  QPointer<QAbstractButton> button_;
};

class SliderControl : public Control {
public:
  explicit SliderControl(QAbstractSlider& slider);
  QWidget* widget() const override;
  double doubleValue() const override;
  void setDoubleValue(double value) override;

private:
  QPointer<QAbstractSlider> slider_;
};

class SpinBoxControl : public Control {
public:
  explicit SpinBoxControl(QAbstractSpinBox& spinBox);
  QWidget* widget() const override;
  double doubleValue() const override;
  void setDoubleValue(double value) override;
  std::string stringValue() const override;

private:
  // Whether the box shows `value` already, rounded as it would store it,
  // with no typing of the user's pending.
  bool showsValue(double value) const;

  QPointer<QAbstractSpinBox> spinBox_;
  // The last value rounded as a box of these decimals stores it: panels
  // show the same values at every validation, and rounding through text
  // costs more than the rest of a validation's look at the box.
  struct Rounded {
    double value;
    int decimals;
    double stored;
  };
  mutable std::optional<Rounded> lastRounded_;
};

class LineEditControl : public Control {
public:
  explicit LineEditControl(QLineEdit& field);
  QWidget* widget() const override;
  // Numbers are shown and read through the format when one is set.
  void setNumberFormat(std::optional<NumberFormat> format)
  {
    format_ = std::move(format);
    lastFormatted_.reset();
  }
  double doubleValue() const override;
  void setDoubleValue(double value) override;
  std::string stringValue() const override;
  void setStringValue(const std::string& text) override;

private:
  void edited();

  QPointer<QLineEdit> field_;
  std::optional<NumberFormat> format_;
  // The last value put through the format and its text: panels show the
  // same values at every validation.
  struct Formatted {
    double value;
    std::string text;
  };
  std::optional<Formatted> lastFormatted_;
};

// Pop-up (not editable) and combo box (editable) alike.
class ComboBoxControl : public Control {
public:
  explicit ComboBoxControl(QComboBox& box);
  QWidget* widget() const override;

  void addItem(const std::string& title, int tag, const QImage& image = {}, std::any representedObject = {});
  void removeAllItems();
  int numberOfItems() const;
  int indexOfSelectedItem() const;
  void selectItemAtIndex(int index);
  int tagOfItem(int index) const;
  std::any representedObjectOfItem(int index) const;

  int selectedTag() const override;
  bool selectItemWithTag(int tag) override;
  double doubleValue() const override;
  void setDoubleValue(double value) override;
  std::string stringValue() const override;
  void setStringValue(const std::string& text) override;

private:
  QPointer<QComboBox> box_;
};

}  // namespace platform::gui
