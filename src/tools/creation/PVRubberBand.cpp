/*
 * Holds a saved image of the owner's window and brackets each redraw of feedback over it. A
 * gesture takes the copy with begin or renew, draws between beginDrawing or beginDrawingIn and
 * endDrawing, and lets the copy go with end or discard. window_ is set only while a copy is held,
 * and the methods that use the copy test it first.
 */
#include "tools/creation/PVRubberBand.h"

#include "canvas/interfaces/PVToolOwner.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

PVRubberBand::~PVRubberBand() = default;

void PVRubberBand::begin(PVToolOwner* owner)
{
  end();
  cacheWindowOf(owner);
}

void PVRubberBand::renew(PVToolOwner* owner)
{
  discard();
  cacheWindowOf(owner);
}

void PVRubberBand::cacheWindowOf(PVToolOwner* owner)
{
  platform::gui::Window* window = owner ? owner->window() : nullptr;
  if (!window)
    return;
  // Only the frame's size counts: the rectangle is in the window's own coordinates, so it starts
  // at zero wherever the window stands.
  window->cacheImageInRect(platform::Rect(platform::Point{}, window->frame().size));
  window_ = window;
}

void PVRubberBand::discard()
{
  if (window_)
    window_->discardCachedImage();
  window_ = nullptr;
}

void PVRubberBand::restore()
{
  if (window_)
    window_->restoreCachedImage();
}

void PVRubberBand::end()
{
  if (!window_)
    return;
  window_->restoreCachedImage();
  window_->discardCachedImage();
  window_->flushWindow();
  window_ = nullptr;
}

bool PVRubberBand::beginDrawing(PVToolOwner* owner)
{
  restore();
  return owner && owner->lockFocus();
}

bool PVRubberBand::beginDrawingIn(PVToolOwner* owner, const platform::Rect& area)
{
  if (window_)
    window_->restoreCachedImageInRect(area);
  if (!owner || !owner->lockFocus())
    return false;
  if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
    // The clip is set in window coordinates, where `area` lies on whole
    // device pixels.
    const platform::AffineTransform toWindow = context->transform();
    context->setTransform(platform::AffineTransform());
    context->clipToRect(area);
    context->setTransform(toWindow);
  }
  return true;
}

void PVRubberBand::endDrawing(PVToolOwner* owner, bool viewsNeedNoDisplay)
{
  // Call this only after a beginDrawing or beginDrawingIn that returned true: it gives back the
  // focus locked there and uses the owner without a null test.
  owner->unlockFocus();
  if (platform::gui::Window* window = owner->window()) {
    window->flushWindow();
    if (viewsNeedNoDisplay)
      window->setViewsNeedDisplay(false);
  }
}
