/*
 * Builds a cell button around a PVHilitesByMovingImageButtonCell, which PVCellButton then owns and
 * draws.
 */
#include "platform/gui/PVHilitesByMovingImageButton.h"

#include "platform/gui/PVHilitesByMovingImageButtonCell.h"

namespace platform::gui {

PVHilitesByMovingImageButton::PVHilitesByMovingImageButton(QWidget* parent)
    : PVCellButton(std::make_unique<PVHilitesByMovingImageButtonCell>(), parent)
{
}

}  // namespace platform::gui
