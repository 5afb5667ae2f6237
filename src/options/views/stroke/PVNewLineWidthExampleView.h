#pragma once
// The stroke row's width example: a vertical line through the middle at
// the context's width at real size (points × screen DPI / 72), in the
// stroke colour over the canvas background, or greyed while disabled.

#include "platform/gui/windows/View.h"

class PVToolContext;

class PVNewLineWidthExampleView : public platform::gui::View {
public:
  explicit PVNewLineWidthExampleView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  void setExampleEnabled(bool enabled) { enabled_ = enabled; }
  bool exampleEnabled() const { return enabled_; }
  // The line's width in points of the view.
  double exampleLineWidth() const;

  void drawRect(const platform::Rect& dirtyRect) override;

private:
  bool enabled_ = false;
  PVToolContext* toolContext_ = nullptr;
};
