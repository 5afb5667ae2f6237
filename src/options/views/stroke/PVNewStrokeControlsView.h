#pragma once
// The stroke row: a compact strip with the width slider, its example and a
// disclosure; with details open, strips for the cap, join and arrowheads
// (as the current control set asks) and the dash with the exact width,
// stacked below it. The width is shown in the user's unit; typed widths
// that are no number, not finite or outside 0 to 1,000 points are refused.
// Dash and arrowhead pop-ups list the managers' names as preview images:
// item 0 is "none" and the last item opens the panel for a new one.

#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"
#include "options/views/stroke/PVNewLineWidthExampleView.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <optional>
#include <string>

class PVNewStrokeControlsView : public PVToolControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the slider counts hundredths
  static constexpr double kMaxLineWidth = 1000;
  static constexpr double kSliderMaximumPoints = 108;
  static constexpr int kNameItemTag = 0;
  static constexpr int kAddNewItemTag = 1;

  static PVNewStrokeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVNewStrokeControlsView>();
  }

  PVNewStrokeControlsView();

  void setToolContext(PVToolContext* context) override;
  void setHasArrows(bool on) { showArrows_ = on; }
  void setHasLineCap(bool on) { showLineCap_ = on; }
  void setHasLineJoin(bool on) { showLineJoin_ = on; }
  void setValidateFromAttributeRecord(const AttributeRecord* record) { attributeRecord_ = record; }
  bool showDetails() const { return showDetails_; }

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void handleLineWidth(platform::gui::ActionSender* sender);
  void handleShowDetailsButton(platform::gui::ActionSender* sender);
  void handleDashTypePopUp(platform::gui::ActionSender* sender);
  void handleStartArrowPopUp(platform::gui::ActionSender* sender);
  void handleEndArrowPopUp(platform::gui::ActionSender* sender);
  void handleLineCapMatrix(platform::gui::ActionSender* sender);
  void handleLineJoinMatrix(platform::gui::ActionSender* sender);

  double sliderValue() const;
  double sliderMaximum() const;
  PVNewLineWidthExampleView* lineWidthExampleView() const { return example_; }
  QAbstractSlider* lineWidthSlider() const { return slider_; }
  QLineEdit* lineWidthTextField() const { return field_; }
  QDoubleSpinBox* lineWidthStepper() const { return stepper_; }
  QAbstractButton* showDetailsButton() const { return showDetailsButton_; }
  QComboBox* dashTypePopUp() const { return dashPopUp_; }
  QComboBox* startArrowPopUp() const { return startPopUp_; }
  QComboBox* endArrowPopUp() const { return endPopUp_; }
  platform::gui::Matrix* lineCapMatrix() const { return capMatrix_; }
  platform::gui::Matrix* lineJoinMatrix() const { return joinMatrix_; }
  platform::gui::View* dashAndExactWidthControlsView() const { return dashStrip_; }
  platform::gui::View* arrowsControlsView() const { return arrowsStrip_; }
  platform::gui::View* lineCapControlsView() const { return capStrip_; }
  platform::gui::View* lineJoinControlsView() const { return joinStrip_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void loadDashItems();
  void loadArrowItems(QComboBox* popUp, int whichEnd);
  void showWidth(double displayed);
  static void selectName(QComboBox* popUp, const std::optional<std::string>& name);
  // The name the user chose, or nothing for item 0; false for the
  // "Add New …" item.
  static bool chosenName(QComboBox* popUp, std::optional<std::string>& name);
  static void markCell(platform::gui::Matrix* matrix, std::uint64_t tag);

  double unitsScaleFactor_ = 1;
  bool showDetails_ = false;
  bool showArrows_ = false;
  bool showLineCap_ = false;
  bool showLineJoin_ = false;
  const AttributeRecord* attributeRecord_ = nullptr;
  std::optional<platform::gui::NumberFormat> format_;
  QString dashNoneTitle_;
  QString arrowNoneTitle_;
  QPointer<PVNewLineWidthExampleView> example_;
  QPointer<QAbstractSlider> slider_;
  QPointer<QLineEdit> field_;
  QPointer<QDoubleSpinBox> stepper_;
  QPointer<QAbstractButton> showDetailsButton_;
  QPointer<QComboBox> dashPopUp_;
  QPointer<QComboBox> startPopUp_;
  QPointer<QComboBox> endPopUp_;
  QPointer<platform::gui::Matrix> capMatrix_;
  QPointer<platform::gui::Matrix> joinMatrix_;
  QPointer<platform::gui::View> dashStrip_;
  QPointer<platform::gui::View> arrowsStrip_;
  QPointer<platform::gui::View> capStrip_;
  QPointer<platform::gui::View> joinStrip_;
  platform::ObserverToken unitsChanged_;
};
