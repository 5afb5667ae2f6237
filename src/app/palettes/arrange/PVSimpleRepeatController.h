#pragma once
// The repeat palette: edits the pattern-repeat settings of the active
// document's design in place: the repeat type (plain, drop or slide), the
// unit cell's width and height (shown and typed in the user's unit), the
// drop or slide offset and how it is chosen (typed, or a fraction of the
// cell), the ordering of overlapping cells, and three display aids kept in
// the canvas's tool context. Every change is announced as a repeat-settings
// change of the design, which the canvas answers with a redraw; nothing
// here is undoable.
//
// For a drop the width field shows half the stored width, for a slide the
// height field half the stored height (typed values there are doubled).

#include "app/palettes/framework/PVPaletteController.h"

#include "platform/gui/controls/common/NumberFormat.h"

#include <memory>
#include <optional>

class PVSimpleRepeat;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace platform::gui {
class Matrix;
}

class PVSimpleRepeatController : public PVPaletteController {
public:
  static constexpr int kOrderingCount = 8;

  static PVSimpleRepeatController& sharedPalette();
  static bool exists();

  PVSimpleRepeatController();
  ~PVSimpleRepeatController() override;

  void validate() override;
  void unitsChanged();

  // --- Actions --------------------------------------------------------------------
  void handleDropSlideDirectionButtons(platform::gui::ActionSender* sender);
  void handleDropSlideTypeComboBox(platform::gui::ActionSender* sender);
  void setDropSlide(platform::gui::ActionSender* sender);
  void setHeight(platform::gui::ActionSender* sender);
  void setWidth(platform::gui::ActionSender* sender);
  void setOverlap(platform::gui::ActionSender* sender);
  void setRepeatType(platform::gui::ActionSender* sender);
  void setShowUnitCell(platform::gui::ActionSender* sender);
  void setShowUnitCellBbox(platform::gui::ActionSender* sender);
  void setShowRepeatPoints(platform::gui::ActionSender* sender);

  // --- State and controls, for those who drive the palette ---------------------------------
  // The first repeat settings of the owning canvas's design; none without one.
  std::shared_ptr<PVSimpleRepeat> simpleRepeat() const;
  // Whether the five offset controls are in the palette (drop and slide).
  bool offsetControlsShown() const { return offsetControlsShown_; }
  QLineEdit* widthTextField() const { return widthTextField_; }
  QDoubleSpinBox* widthStepper() const { return widthStepper_; }
  QLineEdit* heightTextField() const { return heightTextField_; }
  QLineEdit* dropSlideTextField() const { return dropSlideTextField_; }
  QComboBox* dropSlideTypeComboBox() const { return dropSlideTypeComboBox_; }
  QLabel* dropSlideLabelTextField() const { return dropSlideLabelTextField_; }
  platform::gui::Matrix* dropSlideDirectionButtons() const { return dropSlideDirectionButtons_; }
  platform::gui::Matrix* overlapButtons() const { return overlapButtons_; }
  platform::gui::Matrix* repeatTypeButtons() const { return repeatTypeButtons_; }
  QCheckBox* showUnitCellButton() const { return showUnitCellButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  void validateOverlapButtons(PVSimpleRepeat& repeat);
  void validateWidthHeightDropSlide(PVSimpleRepeat& repeat);
  void showOffsetControls(bool shown);
  void enableControls(bool enabled);
  void postChange();
  // +1 for down or right, −1 for up or left.
  double directionSign() const;
  // A number typed into a field or set by a stepper, in the shown unit.
  std::optional<double> shownValue(platform::gui::ActionSender* sender) const;
  void showLength(QLineEdit* field, QDoubleSpinBox* stepper, double shown);
  void setSide(platform::gui::ActionSender* sender, bool width);

  QLineEdit* dropSlideTextField_ = nullptr;
  QDoubleSpinBox* dropSlideStepper_ = nullptr;
  QComboBox* dropSlideTypeComboBox_ = nullptr;
  QLineEdit* heightTextField_ = nullptr;
  QDoubleSpinBox* heightStepper_ = nullptr;
  QLineEdit* widthTextField_ = nullptr;
  QDoubleSpinBox* widthStepper_ = nullptr;
  platform::gui::Matrix* overlapButtons_ = nullptr;
  platform::gui::Matrix* repeatTypeButtons_ = nullptr;
  QCheckBox* showUnitCellButton_ = nullptr;
  QCheckBox* showUnitCellBboxButton_ = nullptr;
  QCheckBox* showRepeatPointsButton_ = nullptr;
  QLabel* dropSlideLabelTextField_ = nullptr;
  platform::gui::Matrix* dropSlideDirectionButtons_ = nullptr;
  bool offsetControlsShown_ = true;
  double unitsScaleFactor_ = 1;
  std::optional<platform::gui::NumberFormat> lengthFormat_;
  platform::ObserverToken unitsObserver_;
};
