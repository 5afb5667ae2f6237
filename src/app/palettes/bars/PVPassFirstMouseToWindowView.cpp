/*
 * Forwards the press, drag and release that land on a bar's background to the bar window, which is
 * held by reference and so must outlive this view; the inherited handlers are not called.
 */
#include "app/palettes/bars/PVPassFirstMouseToWindowView.h"

#include "app/palettes/bars/PVDockableBorderlessKeyWindow.h"

PVPassFirstMouseToWindowView::PVPassFirstMouseToWindowView(const platform::Rect& frame,
                                                           PVDockableBorderlessKeyWindow& bar)
    : PVPaletteBackgroundView(frame), bar_(bar)
{
}

// Docked, the view lies in the document window; the bar still moves.
void PVPassFirstMouseToWindowView::mouseDown(platform::gui::Event& e)
{
  bar_.mouseDown(e);
}

void PVPassFirstMouseToWindowView::mouseDragged(platform::gui::Event& e)
{
  bar_.mouseDragged(e);
}

void PVPassFirstMouseToWindowView::mouseUp(platform::gui::Event& e)
{
  bar_.mouseUp(e);
}
