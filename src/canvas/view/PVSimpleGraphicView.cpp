/*
 * Paints a display list of its own over a filled background and hands mouse presses, drags and
 * releases to a delegate, dropping them when none is set. Construction and each resize recompute
 * the bounds from the frame, so that drawing works in units of 1/72 inch. Changes to the list
 * request no redraw here.
 */
#include "canvas/view/PVSimpleGraphicView.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "platform/drawing/GraphicsContext.h"

#include <cmath>

PVSimpleGraphicView::PVSimpleGraphicView(const platform::Rect& frame)
    : View(frame), displayList_(std::make_unique<PVDisplayList>())
{
  scaleBoundsToRealSize();
}

PVSimpleGraphicView::~PVSimpleGraphicView() = default;

void PVSimpleGraphicView::scaleBoundsToRealSize()
{
  // At 144 dots per inch a frame 400 wide gets bounds 200 wide, so one unit covers two of the
  // frame's.
  const double dpi = PVSettingsHub::shared().screenDPI();
  // Written as a negation so that NaN is refused too; the bounds then stay as they were.
  if (!(dpi > 0) || !std::isfinite(dpi))
    return;
  const platform::Size size = frame().size;
  // A collapsed frame keeps its bounds: the view refuses an empty one.
  setBounds(platform::Rect(bounds().origin, platform::Size{size.width * 72 / dpi, size.height * 72 / dpi}));
}

void PVSimpleGraphicView::resizeEvent(QResizeEvent* event)
{
  View::resizeEvent(event);
  scaleBoundsToRealSize();
}

void PVSimpleGraphicView::acceptNewGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (graphic)
    displayList_->addGraphic(std::move(graphic));
}

void PVSimpleGraphicView::clearDisplayList()
{
  displayList_->clearList();
}

void PVSimpleGraphicView::mouseDown(platform::gui::Event& e)
{
  if (eventDelegate_)
    eventDelegate_->mouseDown(e);
}

void PVSimpleGraphicView::mouseDragged(platform::gui::Event& e)
{
  if (eventDelegate_)
    eventDelegate_->mouseDragged(e);
}

void PVSimpleGraphicView::mouseUp(platform::gui::Event& e)
{
  if (eventDelegate_)
    eventDelegate_->mouseUp(e);
}

bool PVSimpleGraphicView::acceptsFirstMouse(const platform::gui::Event*)
{
  return true;
}

void PVSimpleGraphicView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  // Saved so that the fill colour set here does not carry over into later drawing.
  context->saveGraphicsState();
  context->setFillColor(backgroundColor_);
  context->fillRect(dirtyRect);
  // Shadows as the document canvas draws them at magnification 1.
  PVDrawOptions options = PVDrawingContext::currentOptions();
  options.shadowScale = 72.0 / PVSettingsHub::shared().screenDPI();
  displayList_->drawMe(*context, options, dirtyRect);
  context->restoreGraphicsState();
}
