#pragma once
// Moves the view with the pointer (also pushed while the space bar is
// held). The steps of a drag are not undoable one by one; the mouse-up
// records the whole gesture as one step of the view history, back to the
// bounds of the mouse-down.

#include "canvas/engine/PVTool.h"

#include "platform/values/Geometry.h"

class PVDragScrollTool : public PVTool {
public:
  PVDragScrollTool();

  void mouseDown(_ToolEngineEvent& event) override;
  void mouseDragged(_ToolEngineEvent& event) override;
  void mouseUp(_ToolEngineEvent& event) override;

private:
  void setHandCursor(const platform::gui::Cursor& cursor);

  platform::Point initialPoint_;
  platform::Rect originalBounds_;
};
