#pragma once
// Whether the cursor readout is shown, as the application answers it. A tool
// engine asks when it is made: the readout's begin and end notifications
// only tell of later changes, and the readout may have been shown before
// the engine existed (brought back at launch, or opened over another
// document). Without an answer installed the readout counts as hidden.

#include <functional>

class PVCursorReadoutVisibility {
public:
  using Query = std::function<bool()>;

  // An empty query uninstalls.
  static void install(Query query);
  static bool isVisible();
};
