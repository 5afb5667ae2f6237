/*
 * Hands the canvas to the base window and keeps its address.
 */
#include "canvas/PVOverlayWindow.h"

#include "canvas/PVGraphicView.h"

PVOverlayWindow::PVOverlayWindow(PVGraphicView& canvas, platform::gui::Window&)
    : OverlayWindow(canvas), canvas_(&canvas)
{
}
