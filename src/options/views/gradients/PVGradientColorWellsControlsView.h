#pragma once
// One colour well per stop of the gradient the gradient tool edits, in a
// column, bottom stop first. Wells are made as stops need them and never
// removed: those beyond the stops wait outside the strip, deactivated. A
// well's change is posted for the tool to apply. Gradients read from files
// may hold any number of stops; the column shows the first kMaximumWells.

#include "options/framework/PVToolControlsView.h"
#include "options/wells/PVSetableBorderColorWell.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstddef>
#include <vector>

class PVGradientFill;

class PVGradientColorWellsControlsView : public PVToolControlsView {
public:
  static constexpr std::size_t kInitialWells = 12;
  static constexpr std::size_t kMaximumWells = 32;
  static constexpr double kWellWidth = 41;
  static constexpr double kWellHeight = 27;
  static constexpr double kWellPitch = 29;
  // Surplus wells wait here, outside the strip.
  static constexpr double kParkedOrigin = 1000;

  static PVGradientColorWellsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVGradientColorWellsControlsView>();
  }

  PVGradientColorWellsControlsView();

  // The strip sized to the stops shown (n × 29 + 10 high).
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void validate() override;
  void deactivateColorWells() override;

  void handleColorWell(platform::gui::ActionSender* sender);

  using Wells = std::vector<QPointer<PVSetableBorderColorWell>>;
  const Wells& colorWells() const { return colorWells_; }
  std::size_t numActiveColors() const { return numActiveColors_; }

  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  const PVGradientFill* editedGradient() const;
  // The stops shown: those of the edited gradient, at most kMaximumWells.
  std::size_t stopsShown() const;
  void newColorWell();

  Wells colorWells_;  // children of the strip
  std::size_t numActiveColors_ = 2;
  platform::ObserverToken gradientFillChanged_;
};
