#pragma once
// The tool control palette's content: the panel grey the option panels are
// stacked on, knowing the tool context of the canvas the palette serves.

#include "app/palettes/PVPaletteBackgroundView.h"

class PVToolContext;

class PVToolControlPaletteContentView : public PVPaletteBackgroundView {
public:
  explicit PVToolControlPaletteContentView(const platform::Rect& frame);

  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  PVToolContext* toolContext() const { return toolContext_; }

private:
  PVToolContext* toolContext_ = nullptr;
};
