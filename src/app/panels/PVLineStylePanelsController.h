#pragma once
// Opens the new line dash and new arrowhead panels for the stroke row's
// "Add New …" items; the application installs it for its lifetime.

#include "options/views/stroke/PVLineStylePanels.h"

class PVLineStylePanelsController final : public PVLineStylePanels {
public:
  static PVLineStylePanelsController& shared();

  void showNewLineDashPanel() override;
  void showNewArrowheadPanel(int whichEnd) override;
};
