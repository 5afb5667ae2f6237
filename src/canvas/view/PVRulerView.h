#pragma once
// A ruler beside the canvas: a strip along one axis of its client view (the
// canvas) that measures the client's coordinates in one of the units of
// the RulerUnits table. Its zero mark lies at originOffset from the client's
// bounds origin, in the client's coordinates; the ruler scroll view keeps
// it at the model origin while the canvas scrolls. The tool engine moves a
// ruler line along it to show where the pointer is.
//
// Ticks subdivide each labelled step by the unit's step-down cycle while
// they stay a few pixels apart; labels step up by the unit's step-up cycle
// until they lie at least kMinimumLabelSpacing pixels apart. Label numbers
// are written the same way whatever the user's locale.

#include "platform/color/Color.h"
#include "platform/gui/controls/common/RulerUnits.h"
#include "platform/gui/windows/View.h"
#include "platform/values/BezierPath.h"

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class PVRulerView : public platform::gui::View {
public:
  enum class Orientation { Horizontal, Vertical };

  static constexpr double kRuleThickness = 16;
  static constexpr double kMinimumLabelSpacing = 40;
  static constexpr double kMinimumTickSpacing = 4;

  // One tick: where it lies along the ruler (the ruler's own coordinates),
  // its level (0 the labelled ticks, then ever shorter ones) and, for
  // level 0, its label.
  struct Tick {
    double location = 0;
    int level = 0;
    std::string label;
  };

  // Measures in "Inches" until told otherwise.
  explicit PVRulerView(Orientation orientation, const platform::Rect& frame = platform::Rect());

  // What a ruler is drawn on; the scroll view fills the corner between its
  // rulers with it too.
  static platform::Color backgroundColor();

  Orientation orientation() const { return orientation_; }
  double ruleThickness() const { return kRuleThickness; }

  // A name the unit table does not know leaves the units unchanged and
  // answers false.
  bool setMeasurementUnits(const std::string& unitName);
  const std::string& measurementUnits() const { return unit_.name; }

  void setOriginOffset(double offset);
  double originOffset() const { return originOffset_; }

  // Not owned; the ruler forgets a client that goes away.
  void setClientView(platform::gui::View* client);
  platform::gui::View* clientView() const { return client_; }

  // Erases the line at `oldLocation` and draws one at `newLocation` (the
  // ruler's coordinates along its axis); a negative location means none.
  void moveRulerlineFromLocation(double oldLocation, double newLocation);
  std::optional<double> rulerlineLocation() const { return rulerline_; }

  // The ticks over the ruler's visible length, in order.
  std::vector<Tick> ticks() const;
  // The outline of a tick's label as drawn, in the ruler's coordinates.
  platform::BezierPath labelOutline(const Tick& tick) const;

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  // The ruler location of client coordinate c is offset + scale × c.
  struct AxisMapping {
    double offset = 0;
    double scale = 1;
  };
  AxisMapping clientToRuler() const;
  double along(platform::Point p) const;
  void drawTick(const Tick& tick) const;
  void drawLabel(const Tick& tick) const;
  void drawRulerline() const;

  Orientation orientation_;
  platform::gui::RulerUnit unit_;
  double originOffset_ = 0;
  QPointer<platform::gui::View> client_;
  std::optional<double> rulerline_;
};
