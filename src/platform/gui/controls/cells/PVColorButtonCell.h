#pragma once
// A button cell that shows a colour swatch in a bevel: pressed in (dark
// upper-left edges) while on, raised while off. No title or image.

#include "platform/color/Color.h"
#include "platform/gui/controls/cells/PVButtonCell.h"

namespace platform::gui {

class PVColorButtonCell : public PVButtonCell {
public:
  PVColorButtonCell();

  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color) { backgroundColor_ = color; }

  // In flipped coordinates (y down), as the buttons holding it use.
  void drawWithFrame(const Rect& frame, View& view) override;
  void drawInteriorWithFrame(const Rect& frame, View& view) override;

private:
  Color backgroundColor_;
};

}  // namespace platform::gui
