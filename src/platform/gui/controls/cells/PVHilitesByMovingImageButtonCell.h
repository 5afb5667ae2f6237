#pragma once
// A button cell that shows a press by moving its image 3 points down, and
// a disabled button by drawing the image at half strength. The image fills
// the cell.

#include "platform/gui/controls/cells/PVButtonCell.h"

namespace platform::gui {

class PVHilitesByMovingImageButtonCell : public PVButtonCell {
public:
  static constexpr double kPressedDrop = 3;

  void drawInteriorWithFrame(const Rect& frame, View& view) override;

protected:
  // A darker background while on: the cell shows its state so.
  Color backgroundColorForState() const override;
};

}  // namespace platform::gui
