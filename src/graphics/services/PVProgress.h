#pragma once
// What readers and writers need of a progress panel: the document's panel
// while a file is read or saved, a short-lived one for export, import and
// printing. The panel itself is a window of the canvas layer; code below it
// sees only this interface, handed to it in its reading or writing context.
//
// Determinate mode advances the bar by a fixed step per call (callers make
// the step 1 / the number of elements they will process); indeterminate mode
// animates by itself and ignores steps until the next begin.

#include <string>

class PVProgress {
public:
  virtual ~PVProgress() = default;

  // Shows the panel in determinate mode with an empty bar.
  virtual void beginProgressPanelWithIncrement(double step, const std::string& label1, const std::string& label2) = 0;
  // Shows the panel in indeterminate mode.
  virtual void beginIndeterminateProgressPanel(const std::string& label1, const std::string& label2) = 0;
  // Empties the bar and takes a new step; ignored in indeterminate mode.
  virtual void resetProgressPanelWithIncrement(double step) = 0;
  // One step; ignored in indeterminate mode.
  virtual void incrementProgressPanel() = 0;
  // Hides the panel; it can be begun again.
  virtual void endProgressPanel() = 0;
};
