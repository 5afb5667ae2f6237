#pragma once
// A button that shows a press by moving its image down rather than by a
// bezel: its cell is a PVHilitesByMovingImageButtonCell, square and
// shadowless. The brush buttons derive from it.

#include "platform/gui/controls/cells/PVCellButton.h"

namespace platform::gui {

class PVHilitesByMovingImageButton : public PVCellButton {
public:
  explicit PVHilitesByMovingImageButton(QWidget* parent = nullptr);
};

}  // namespace platform::gui
