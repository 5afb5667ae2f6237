/*
 * Draws a panel's example, a background with the installed drawing over it, or copies back pixels
 * kept earlier. keepShownPixels takes them from the window, putBackKeptPixels arms a single reuse,
 * and stampIntoWindow carries it out if the view still lies where it lay.
 */
#include "options/framework/PVDisplayExampleView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/framework/PVToolControlsView.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

#include <optional>

PVDisplayExampleView::PVDisplayExampleView(const platform::Rect& frame, QWidget* parent)
    : View(frame, parent), keptPixels_(std::make_shared<platform::gui::KeptPixels>())
{
}

PVDrawOptions PVDisplayExampleView::exampleDrawOptions()
{
  PVDrawOptions options;
  const double dpi = PVSettingsHub::shared().screenDPI();
  // At 144 dpi the scale is 0.5, at 72 dpi it is 1; a resolution of zero or less also gives 1.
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
    // Whatever the drawing changes in the graphics state ends with it.
    context->saveGraphicsState();
    drawInvocation_(*context, exampleDrawOptions());
    context->restoreGraphicsState();
  }
}

bool PVDisplayExampleView::isOpaque() const
{
  if (!toolContext_)
    return true;  // grey
  const PVActiveCanvas* canvas = PVToolControlsView::canvasOf(toolContext_);
  return !canvas || canvas->backgroundColor().alphaComponent() >= 1;
}

namespace {

// `r` through a transform that only moves it; nothing otherwise.
std::optional<platform::Rect> movedRect(const platform::AffineTransform& t, const platform::Rect& r)
{
  // A move by (10, 20) takes a 100 by 50 rectangle at the origin to (10, 20) with its size
  // unchanged; a scale of 2 gives nothing.
  const platform::TransformStruct& m = t.transformStruct();
  if (m.m11 != 1 || m.m12 != 0 || m.m21 != 0 || m.m22 != 1)
    return std::nullopt;
  return platform::Rect(r.minX() + m.tX, r.minY() + m.tY, r.width(), r.height());
}

}  // namespace

bool PVDisplayExampleView::keepShownPixels()
{
  // Dropped first, so that each early return below leaves nothing kept.
  dropKeptPixels();
  platform::gui::Window* w = window();
  if (!w || !isVisibleTo(w->surface()) || isLeftOutOfWindow() || needsDisplay())
    return false;
  const std::optional<platform::Rect> inWindow = movedRect(boundsToWindowTransform(), bounds());
  // A partly clipped view would leave gaps in the copy.
  if (!inWindow || visibleRect() != bounds())
    return false;
  keptInWindow_ = *inWindow;
  kept_ = w->keepPixels(*inWindow, keptPixels_);
  return kept_;
}

void PVDisplayExampleView::dropKeptPixels()
{
  kept_ = false;
  putBack_ = false;
}

bool PVDisplayExampleView::stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                                           const platform::Rect& area)
{
  if (!putBack_)
    return false;
  // Once: the example is drawn afresh from then on.
  dropKeptPixels();
  const std::optional<platform::Rect> inWindow = movedRect(toWindow, bounds());
  const std::optional<platform::Rect> areaInWindow = movedRect(toWindow, area);
  // movedRect fails on the transform alone, and both calls share one, so areaInWindow holds a
  // value whenever inWindow does.
  return inWindow && *inWindow == keptInWindow_ && w.putBackKeptPixels(*keptPixels_, *inWindow, *areaInWindow);
}
