#include "platform/gui/controls/PVHilitesByMovingImageButton.h"

#include "platform/gui/controls/PVHilitesByMovingImageButtonCell.h"

namespace platform::gui {

PVHilitesByMovingImageButton::PVHilitesByMovingImageButton(QWidget* parent)
    : PVCellButton(std::make_unique<PVHilitesByMovingImageButtonCell>(), parent)
{
}

}  // namespace platform::gui
