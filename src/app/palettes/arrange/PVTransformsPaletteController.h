#pragma once
// The transforms palette: moves, rotates, scales and offsets the selection
// of the active canvas by set amounts, and shows and edits the position of
// a reference point of the selection's box and the box's size. Five
// sections (move, rotate, scale, offset, inspector), each a header with a
// disclosure button above a body that shows only while open. Every
// transform is one undo step of the canvas's commands; the increments and
// options are the palette's own. Lengths are kept in points and shown in
// the user's unit.

#include "app/palettes/framework/PVPaletteController.h"

#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/values/Geometry.h"

#include <array>
#include <optional>

class PVGraphicViewActions;
class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace platform::gui {
class Matrix;
class SegmentedControl;
class View;
}  // namespace platform::gui

class PVTransformsPaletteController : public PVPaletteController {
public:
  enum SectionIndex : int { kMoveSection, kRotateSection, kScaleSection, kOffsetSection, kInspectorSection };
  static constexpr int kSectionCount = 5;
  // How far a typed position may lie: far beyond any page, short of
  // coordinates that lose their fractions.
  static constexpr double kPositionLimit = 1'000'000;

  static PVTransformsPaletteController& sharedPalette();
  static bool exists();

  PVTransformsPaletteController();

  void validate() override;
  // Refreshes the controls from the active canvas: its selection's path
  // box, or `rect` (points) while a tool drags the selection.
  void validateUsingRect(const std::optional<platform::Rect>& rect);
  void unitsChanged();
  void layOutPalette();

  // --- Actions --------------------------------------------------------------------
  void handleMoveButtons(platform::gui::ActionSender* sender);
  void handleRotateButtons(platform::gui::ActionSender* sender);
  void handleScaleButtons(platform::gui::ActionSender* sender);
  void handleOffsetButtons(platform::gui::ActionSender* sender);
  void handleScaleLineWidthSegmentedControl(platform::gui::ActionSender* sender);
  void handleConstrainAspectSegmentedControl(platform::gui::ActionSender* sender);
  void setMoveIncrement(platform::gui::ActionSender* sender);
  void setOffsetIncrement(platform::gui::ActionSender* sender);
  void setRotateIncrement(platform::gui::ActionSender* sender);
  void setScalePercentage(platform::gui::ActionSender* sender);
  void handleOpenClosedButton(platform::gui::ActionSender* sender);
  void handleDisplayedPointMatrix(platform::gui::ActionSender* sender);
  void handleDisplayedPointX(platform::gui::ActionSender* sender);
  void handleDisplayedPointY(platform::gui::ActionSender* sender);
  void handleWidth(platform::gui::ActionSender* sender);
  void handleHeight(platform::gui::ActionSender* sender);

  // --- State ------------------------------------------------------------------------
  bool showsSection(int section) const { return sections_[static_cast<std::size_t>(section)].shows; }
  double moveIncrement() const { return moveIncrement_; }
  double offsetIncrement() const { return offsetIncrement_; }
  double rotateIncrement() const { return rotateIncrement_; }
  double scalePercentage() const { return scalePercentage_; }
  const platform::Rect& selectionRect() const { return selectionRect_; }
  platform::Point displayedPoint() const { return displayedPoint_; }
  int displayedPointLocation() const { return displayedPointLocation_; }
  bool constrainAspect() const { return constrainAspect_; }
  // The format of the six length fields; none before a known unit.
  const std::optional<platform::gui::NumberFormat>& lengthFormat() const { return lengthFormat_; }

  // --- Controls, for those who drive the palette -----------------------------------------
  QAbstractButton* openCloseButton(int section) const { return sections_[static_cast<std::size_t>(section)].button; }
  platform::gui::View* sectionBody(int section) const { return sections_[static_cast<std::size_t>(section)].body; }
  platform::gui::Matrix* moveButtons() const { return moveButtons_; }
  platform::gui::Matrix* rotateButtons() const { return rotateButtons_; }
  platform::gui::Matrix* scaleButtons() const { return scaleButtons_; }
  platform::gui::Matrix* offsetButtons() const { return offsetButtons_; }
  platform::gui::Matrix* displayedPointMatrix() const { return displayedPointMatrix_; }
  QDoubleSpinBox* moveStepper() const { return moveStepper_; }
  QLineEdit* moveTextField() const { return moveTextField_; }
  QDoubleSpinBox* offsetStepper() const { return offsetStepper_; }
  QLineEdit* offsetTextField() const { return offsetTextField_; }
  QComboBox* rotateComboBox() const { return rotateComboBox_; }
  QComboBox* scaleComboBox() const { return scaleComboBox_; }
  QLabel* displayedPointLabelTextField() const { return displayedPointLabelTextField_; }
  QLineEdit* displayedPointXTextField() const { return displayedPointXTextField_; }
  QLineEdit* displayedPointYTextField() const { return displayedPointYTextField_; }
  QLineEdit* widthTextField() const { return widthTextField_; }
  QLineEdit* heightTextField() const { return heightTextField_; }
  QDoubleSpinBox* widthStepper() const { return widthStepper_; }
  platform::gui::SegmentedControl* constrainAspectSegmentedControl() const { return constrainAspectSegmentedControl_; }
  platform::gui::SegmentedControl* scaleLineWidthSegmentedControl(int which) const
  {
    return which == 1 ? scaleLineWidthSegmentedControl1_ : scaleLineWidthSegmentedControl2_;
  }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

protected:
  void awakeFromPalette() override;

private:
  struct Section {
    platform::gui::View* header = nullptr;
    QAbstractButton* button = nullptr;
    platform::gui::View* body = nullptr;
    bool shows = false;
  };

  PVGraphicViewActions* commands() const;
  bool hasUnlockedSelection() const;
  void adoptSectionViews();
  // The view the sections are stacked in.
  platform::gui::View* sectionHolder() const;
  void setUpSwitches();
  void setUpComboBoxes();
  void enableControls(bool hasCanvas, bool canTransform);
  void showIncrements();
  void showSelectionRect();
  // A length typed into a field or set by a stepper, in points; none for
  // anything but a finite number.
  std::optional<double> typedPoints(platform::gui::ActionSender* sender) const;
  void showLength(QLineEdit* field, QDoubleSpinBox* stepper, double points);
  void resizeObjects(double deltaW, double deltaH);
  void resize(platform::gui::ActionSender* sender, bool typedIsWidth);
  void moveReferencePoint(platform::gui::ActionSender* sender, bool horizontal);
  double scaleFactorForUnits() const;

  std::array<Section, kSectionCount> sections_;
  platform::gui::Matrix* moveButtons_ = nullptr;
  QDoubleSpinBox* moveStepper_ = nullptr;
  QLineEdit* moveTextField_ = nullptr;
  platform::gui::Matrix* rotateButtons_ = nullptr;
  QComboBox* rotateComboBox_ = nullptr;
  platform::gui::Matrix* scaleButtons_ = nullptr;
  QComboBox* scaleComboBox_ = nullptr;
  platform::gui::SegmentedControl* scaleLineWidthSegmentedControl1_ = nullptr;
  platform::gui::Matrix* offsetButtons_ = nullptr;
  QDoubleSpinBox* offsetStepper_ = nullptr;
  QLineEdit* offsetTextField_ = nullptr;
  platform::gui::Matrix* displayedPointMatrix_ = nullptr;
  QLabel* displayedPointLabelTextField_ = nullptr;
  QLineEdit* displayedPointXTextField_ = nullptr;
  QDoubleSpinBox* displayedPointXStepper_ = nullptr;
  QLineEdit* displayedPointYTextField_ = nullptr;
  QDoubleSpinBox* displayedPointYStepper_ = nullptr;
  QLineEdit* widthTextField_ = nullptr;
  QDoubleSpinBox* widthStepper_ = nullptr;
  QLineEdit* heightTextField_ = nullptr;
  QDoubleSpinBox* heightStepper_ = nullptr;
  platform::gui::SegmentedControl* constrainAspectSegmentedControl_ = nullptr;
  platform::gui::SegmentedControl* scaleLineWidthSegmentedControl2_ = nullptr;

  double unitsScaleFactor_ = 1;
  double moveIncrement_ = 0.01;
  double offsetIncrement_ = 0.01;
  double rotateIncrement_ = 1;
  double scalePercentage_ = 101;
  platform::Rect selectionRect_;
  platform::Point displayedPoint_;
  int displayedPointLocation_ = 4;
  bool constrainAspect_ = true;
  std::optional<platform::gui::NumberFormat> lengthFormat_;
  std::vector<platform::ObserverToken> observers_;
};
