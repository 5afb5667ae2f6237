/*
 * Hands its frame to the background view; the tool context stays null until setToolContext() is
 * called.
 */
#include "app/palettes/PVToolControlPaletteContentView.h"

PVToolControlPaletteContentView::PVToolControlPaletteContentView(const platform::Rect& frame)
    : PVPaletteBackgroundView(frame)
{
}
