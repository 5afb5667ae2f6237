#pragma once
// A button cell with a heavy frame that shows its state: black while on,
// light grey while off.

#include "platform/gui/controls/cells/PVButtonCell.h"

namespace platform::gui {

class PVCustomBorderButtonCell : public PVButtonCell {
public:
  void drawWithFrame(const Rect& frame, View& view) override;
};

}  // namespace platform::gui
