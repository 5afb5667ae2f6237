/*
 * Paints the part of a palette's background that needs redrawing in one flat grey, and does
 * nothing when there is no current graphics context.
 */
#include "app/PVPaletteBackgroundView.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"

PVPaletteBackgroundView::PVPaletteBackgroundView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVPaletteBackgroundView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(platform::Color::calibratedWhite(kPanelGrey));
  context->fillRect(dirtyRect);
}
