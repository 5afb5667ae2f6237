#pragma once
// The content of the progress panel: a bar from 0 to 1 and two lines of
// text, from "PVProgressAccessoryView.ui". Every step repaints the bar at
// once, because the work it follows runs on the main thread.

#include "canvas/window/PVAccessoryView.h"

#include <string>

class QLabel;

namespace platform::gui {
class ProgressIndicator;
}

class PVProgressAccessoryView : public PVAccessoryView {
public:
  PVProgressAccessoryView();
  ~PVProgressAccessoryView() override;

  // An empty bar that then advances by `step` each increment().
  void clearAndSetIncrementSize(double step);
  void increment();
  void setLabelText1(const std::string& text);
  void setLabelText2(const std::string& text);
  // None without the interface file.
  platform::gui::ProgressIndicator* progressIndicator() const { return progressIndicator_; }
  QLabel* labelOneTextField() const { return labelOneTextField_; }
  QLabel* labelTwoTextField() const { return labelTwoTextField_; }

  const OutletTable& outletTable() const override;
  void awakeFromInterface() override;

private:
  double incrementSize_ = 0;
  platform::gui::ProgressIndicator* progressIndicator_ = nullptr;
  QLabel* labelOneTextField_ = nullptr;
  QLabel* labelTwoTextField_ = nullptr;
};
