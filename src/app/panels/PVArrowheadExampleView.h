#pragma once
// The new arrowhead panel's preview: a line 10 points wide with butt caps
// from the middle of the left edge (an end arrowhead) or of the right edge
// (a start arrowhead) to the centre, and the arrowhead at the centre, one
// line width to the unit, black on white.

#include "platform/gui/windows/View.h"
#include "platform/values/BezierPath.h"

#include <optional>

class PVArrowheadExampleView : public platform::gui::View {
public:
  static constexpr double kLineWidth = 10;

  explicit PVArrowheadExampleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  // The arrowhead in line widths about the line's end; none clears it.
  void setArrowheadPath(const std::optional<platform::BezierPath>& path);
  // The arrowhead as drawn: moved to the centre and scaled by 10.
  const std::optional<platform::BezierPath>& arrowheadPath() const { return arrowheadPath_; }
  // 0 draws the start line, anything else the end line.
  void setWhichEnd(int whichEnd);
  int whichEnd() const { return whichEnd_; }

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  std::optional<platform::BezierPath> arrowheadPath_;
  int whichEnd_ = 1;
};
