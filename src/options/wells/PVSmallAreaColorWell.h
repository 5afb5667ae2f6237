#pragma once
// A well too small for the platform's own tracking: a press only notes
// where it began, a move of 2 pixels drags the colour out through the
// colour panel, and a click toggles exclusive activation.

#include "options/wells/PVSetableBorderColorWell.h"

class PVSmallAreaColorWell : public PVSetableBorderColorWell {
public:
  static constexpr double kColorDragThreshold = 2;

  using PVSetableBorderColorWell::PVSetableBorderColorWell;

  void mouseDown(platform::gui::Event& e) override;
  void mouseDragged(platform::gui::Event& e) override;
  void mouseUp(platform::gui::Event& e) override;

private:
  platform::Point mouseDownPoint_;
  bool colorDragged_ = false;
};
