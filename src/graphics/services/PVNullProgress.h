#pragma once
// A progress panel that shows nothing: for headless work and tests.

#include "graphics/services/PVProgress.h"

class PVNullProgress final : public PVProgress {
public:
  void beginProgressPanelWithIncrement(double, const std::string&, const std::string&) override {}
  void beginIndeterminateProgressPanel(const std::string&, const std::string&) override {}
  void resetProgressPanelWithIncrement(double) override {}
  void incrementProgressPanel() override {}
  void endProgressPanel() override {}
};
