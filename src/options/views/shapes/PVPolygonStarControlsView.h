#pragma once
// The polygon/star tool's shape: polygon, regular star or custom star, the
// number of sides (3 to 100) and, for the custom star, the inner radius in
// percent of the outer one (0 to 100; a row shown only then). It builds
// the template path the tool scales into the dragged box, centred on the
// origin with a vertex straight up, and keeps it with its radius in a
// dictionary of its own, which the panel installs as the tool info.

#include "options/framework/PVToolControlsView.h"
#include "platform/values/BezierPath.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdint>

class PVPolygonStarControlsView : public PVToolControlsView {
public:
  enum PolygonType : std::int32_t { kPolygon = 0, kRegularStar = 1, kCustomStar = 2 };
  static constexpr int kPolygonTag = 2690;
  static constexpr int kRegularStarTag = 2691;
  static constexpr int kCustomStarTag = 2692;
  static constexpr std::int64_t kMinimumSides = 3;
  static constexpr std::int64_t kMaximumSides = 100;

  static PVPolygonStarControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVPolygonStarControlsView>();
  }

  PVPolygonStarControlsView();

  // The set gives the radius of its example at every attach; one that is
  // not a positive finite number leaves the template as it is.
  void setRadius(double radius);
  const platform::BezierPath& getPath() const { return polygonPath_; }
  void setUpPath();
  // The inner radius of the regular star of n sides, as a fraction of the
  // outer one: where the lines joining every second vertex cross, and 0
  // where they would cross beyond the centre.
  static double regularStarInnerRatio(std::int64_t sides);

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  PVToolInfo* ownToolInfo() override { return &pathDictionary_; }

  void handlePolygonStarPopUp(platform::gui::ActionSender* sender);
  void handleNumSides(platform::gui::ActionSender* sender);
  void handleInnerRadius(platform::gui::ActionSender* sender);

  double radius() const { return radius_; }
  double innerRadius() const { return innerRadius_; }
  std::int64_t numSides() const { return numSides_; }
  PolygonType polygonType() const { return polygonType_; }
  bool innerRadiusVisible() const { return innerRadiusVisible_; }
  QComboBox* polygonStarPopUp() const { return polygonStarPopUp_; }
  QLineEdit* numSidesTextField() const { return numSidesTextField_; }
  QLabel* numSidesLabel() const { return numSidesLabel_; }
  QLineEdit* innerRadiusTextField() const { return innerRadiusTextField_; }
  QAbstractSlider* innerRadiusSlider() const { return innerRadiusSlider_; }
  platform::gui::View* innerRadiusControlsView() const { return innerRadiusControlsView_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  double innerPercent() const;
  void showSides();
  void showInnerPercent(double percent);
  void useRegularStarRadius();

  double innerRadius_ = 0.5;
  double radius_ = 1;
  std::int64_t numSides_ = 6;
  bool innerRadiusVisible_ = false;
  PolygonType polygonType_ = kPolygon;
  platform::BezierPath polygonPath_;
  PVToolInfo pathDictionary_;
  QPointer<QComboBox> polygonStarPopUp_;
  QPointer<QLabel> numSidesLabel_;
  QPointer<QLineEdit> numSidesTextField_;
  QPointer<QSpinBox> numSidesStepper_;
  QPointer<QAbstractSlider> innerRadiusSlider_;
  QPointer<QLineEdit> innerRadiusTextField_;
  QPointer<platform::gui::View> innerRadiusControlsView_;
};
