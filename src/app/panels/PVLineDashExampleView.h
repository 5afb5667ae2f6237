#pragma once
// The new line dash panel's preview: a vertical line 10 points wide with
// butt caps through the middle of the view, black on white, in the dash
// being defined.

#include "platform/gui/windows/View.h"

#include <vector>

class PVLineDashExampleView : public platform::gui::View {
public:
  explicit PVLineDashExampleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  // The lengths (on, off, ...) with phase 0; none draws a solid line.
  void setExampleLineDash(const std::vector<double>& lengths);
  const std::vector<double>& exampleLineDash() const { return dash_; }

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  std::vector<double> dash_;
};
