#pragma once
// Tool 2: rectangles, with square or rounded corners. The user drags a
// rubber band from one corner (or the centre) and the release creates one
// closed path graphic.

#include "tools/creation/PVCreationTool.h"

#include "platform/values/BezierPath.h"

#include <optional>

class PVBoxTool : public PVCreationTool {
public:
  PVBoxTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;
  bool wantsToIgnoreDragConstrain() const override { return true; }

  // Stores the rectangle from the press point to `p` in dragBox() and
  // answers the closed path for it.
  virtual std::optional<platform::BezierPath> setPathForCurrentPoint(platform::Point p);
  const platform::Rect& dragBox() const { return dragBox_; }

protected:
  // The rectangle of the drag to `p`, kept in dragBox_.
  platform::Rect dragRectTo(platform::Point p);
  // Oval and polygon tools tell the window's views they need no display
  // after each band; the box leaves that to the engine.
  virtual bool bandClearsViewsNeedDisplay() const { return false; }
  // The graphic for the released path; none creates nothing.
  virtual std::shared_ptr<PVGraphic> makeGraphic(platform::BezierPath path);
  virtual const char* actionName() const { return "Create Box"; }
  // Reads what the press takes from the context; false refuses the gesture.
  virtual bool takePressSettings();

  platform::Point initialPoint_;
  platform::Rect dragBox_;

private:
  bool roundRect_ = false;
  double cornerRadius_ = 0;
};
