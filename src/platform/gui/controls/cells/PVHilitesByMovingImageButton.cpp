/*
 * Gives a cell button its PVHilitesByMovingImageButtonCell; tracking the press and sending the
 * action stay with PVCellButton.
 */
#include "platform/gui/controls/cells/PVHilitesByMovingImageButton.h"

#include "platform/gui/controls/cells/PVHilitesByMovingImageButtonCell.h"

namespace platform::gui {

PVHilitesByMovingImageButton::PVHilitesByMovingImageButton(QWidget* parent)
    : PVCellButton(std::make_unique<PVHilitesByMovingImageButtonCell>(), parent)
{
}

}  // namespace platform::gui
