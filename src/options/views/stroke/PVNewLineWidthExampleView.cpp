/*
 * Draws a sample line at the tool's current stroke width and registers the view class by name so
 * interface files can create it. The owner supplies the tool context and enabled state; drawRect
 * reads both afresh on each draw, so a change shows only after a redraw.
 */
#include "options/views/stroke/PVNewLineWidthExampleView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"

#include <QApplication>
#include <QPalette>

namespace {

// Initialising this constant runs the registration during static initialisation, without an
// explicit call.
const bool kLineWidthExampleRegistered = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVNewLineWidthExampleView", [](QWidget* parent) -> QWidget* {
    return new PVNewLineWidthExampleView(platform::Rect(), parent);
  });
  return true;
}();

platform::Color disabledTextColor()
{
  const QColor c = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
  return platform::Color::deviceRGB(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

}  // namespace

PVNewLineWidthExampleView::PVNewLineWidthExampleView(const platform::Rect& frame, QWidget* parent)
    : View(frame, parent)
{
}

double PVNewLineWidthExampleView::exampleLineWidth() const
{
  // Points are 1/72 inch, so 10 points at 144 DPI give 20. Without a context the width is 0.
  return toolContext_ ? toolContext_->maxLineWidth() * PVSettingsHub::shared().screenDPI() / 72 : 0;
}

void PVNewLineWidthExampleView::drawRect(const platform::Rect&)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context || !toolContext_)
    return;
  const platform::Rect b = bounds();
  const PVActiveCanvas* canvas = PVToolControlsView::canvasOf(toolContext_);
  // The disabled grey wins over the canvas colour; white stands in when an enabled view has no
  // canvas.
  const platform::Color background = !enabled_ ? platform::Color::calibratedWhite(2.0 / 3)
                                     : canvas  ? canvas->backgroundColor()
                                               : platform::Color::white();
  context->setFillColor(background);
  context->fillRect(b);
  platform::BezierPath line;
  line.moveTo({b.midX(), b.minY()});
  line.lineTo({b.midX(), b.maxY()});
  line.setLineWidth(exampleLineWidth());
  context->setStrokeColor(enabled_ ? toolContext_->strokeColor() : disabledTextColor());
  context->strokePath(line);
}
