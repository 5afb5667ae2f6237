#include "options/framework/PVDisplayExampleView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/drawing/GraphicsContext.h"

PVDisplayExampleView::PVDisplayExampleView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

PVDrawOptions PVDisplayExampleView::exampleDrawOptions()
{
  PVDrawOptions options;
  const double dpi = PVSettingsHub::shared().screenDPI();
  options.shadowScale = dpi > 0 ? 72 / dpi : 1;
  return options;
}

void PVDisplayExampleView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  PVToolControlsView::fillExampleBackground(*context, dirtyRect, toolContext_);
  if (!toolContext_)
    return;
  if (drawInvocation_) {
    context->saveGraphicsState();
    drawInvocation_(*context, exampleDrawOptions());
    context->restoreGraphicsState();
  }
}
