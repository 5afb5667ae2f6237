#pragma once
// A small floating window with a progress bar and two lines of text, shown
// while a document is read or saved and while export, import and printing
// work. Determinate, it advances by a fixed step per call; indeterminate, its
// bar moves by itself while the event loop turns. It is shown 150 points
// below the centre of the main screen, above the document windows.

#include "graphics/services/PVProgress.h"

#include <memory>
#include <string>

class PVProgressAccessoryView;

namespace platform::gui {
class PVBorderlessKeyWindow;
}

class PVProgressPanel : public PVProgress {
public:
  static constexpr double kDistanceBelowCentre = 150;

  PVProgressPanel();
  ~PVProgressPanel() override;
  PVProgressPanel(const PVProgressPanel&) = delete;
  PVProgressPanel& operator=(const PVProgressPanel&) = delete;

  // A short-lived panel for one export, import or print.
  static std::unique_ptr<PVProgressPanel> progressPanel() { return std::make_unique<PVProgressPanel>(); }

  void beginProgressPanelWithIncrement(double step, const std::string& label1, const std::string& label2) override;
  void beginIndeterminateProgressPanel(const std::string& label1, const std::string& label2) override;
  void resetProgressPanelWithIncrement(double step) override;
  void incrementProgressPanel() override;
  void endProgressPanel() override;

  // Shows the panel in its place without changing its mode or labels.
  void orderFront();
  void moveProgressPanelDown();
  // Paints the shown panel and lets the window system's events through,
  // while a long step (a PostScript conversion) waits. User input and
  // timers wait for the step's end: a click now would land in its middle.
  void keepPaintingWhileWaiting();

  bool isIndeterminate() const { return isIndeterminate_; }
  // None without the content's interface file.
  platform::gui::PVBorderlessKeyWindow* window() const { return window_.get(); }
  PVProgressAccessoryView& progressView() const { return *progressView_; }

private:
  void setLabels(const std::string& label1, const std::string& label2);

  std::unique_ptr<PVProgressAccessoryView> progressView_;
  std::unique_ptr<platform::gui::PVBorderlessKeyWindow> window_;
  bool isIndeterminate_ = false;
};
