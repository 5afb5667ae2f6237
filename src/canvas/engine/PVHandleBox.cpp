/*
 * Works out the handle squares of a box in view units, paints them and tells which one a point
 * hits. makeHandleRects fills one array that drawing, highlighting and hit tests share, so a box
 * must have gone through drawHandleBox or setTrackingRects before getActiveHandle or
 * setActiveHandle can work on it. Corners come first in that array, so corners-only mode just
 * stops the loops at four.
 */
#include "canvas/engine/PVHandleBox.h"

#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/Window.h"
#include "platform/values/BezierPath.h"

#include <QCursor>

namespace {

const platform::Color kHighlight = platform::Color::deviceRGB(1, 1, 0);

void strokeThinnest(platform::GraphicsContext& context, const platform::Rect& r)
{
  // The width is a default taken by paths made afterwards, so it has to be set before the
  // rectangle path is built.
  platform::BezierPath::setDefaultLineWidth(0);
  context.strokePath(platform::BezierPath::withRect(r));
}

}  // namespace

PVHandleBox::PVHandleBox(PVGraphicView& view, platform::Color color, double handleSize, bool cornersOnly)
    : handleSize_(handleSize), color_(std::move(color)), owningView_(view), cornersOnly_(cornersOnly)
{
}

void PVHandleBox::makeHandleRects(const platform::Rect& box)
{
  const double magnification = owningView_.magnification();
  // A size of 6 at magnification 2 gives squares 3 units wide, which show as 6 screen pixels. A
  // magnification of zero or less would break the division, so the size is then used unscaled.
  const double s = magnification > 0 ? handleSize_ / magnification : handleSize_;
  const double x = box.origin.x;
  const double y = box.origin.y;
  const double w = box.size.width;
  const double h = box.size.height;
  const std::array<platform::Point, kHandleCount> places{{{x, y},
                                                          {x + w, y},
                                                          {x + w, y + h},
                                                          {x, y + h},
                                                          {x + w / 2, y},
                                                          {x + w, y + h / 2},
                                                          {x + w / 2, y + h},
                                                          {x, y + h / 2}}};
  // Fills all eight squares even when only corners are offered, so setCornersOnly can switch
  // without a rebuild.
  for (int i = 0; i < kHandleCount; ++i)
    handleRects_[static_cast<std::size_t>(i)] = platform::Rect(places[static_cast<std::size_t>(i)].x - s / 2,
                                                               places[static_cast<std::size_t>(i)].y - s / 2, s, s);
}

void PVHandleBox::drawHandleBox(const platform::Rect& box, int selected)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // Done before the context check, so hit tests follow the new box even when there is nothing to
  // draw into.
  makeHandleRects(box);
  if (!context)
    return;
  context->setColor(color_);
  strokeThinnest(*context, box);
  for (int i = 0; i < handleCount(); ++i)
    context->fillRect(handleRects_[static_cast<std::size_t>(i)]);
  if (selected >= 0 && selected < handleCount())
    drawHighlight(selected);
}

void PVHandleBox::drawHighlight(int n) const
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  const platform::Rect& square = handleRects_[static_cast<std::size_t>(n)];
  context->setColor(kHighlight);
  context->fillRect(square);
  context->setColor(color_);
  strokeThinnest(*context, square);
}

int PVHandleBox::handleAtPoint(platform::Point point) const
{
  // On a small box squares overlap and corners win over middles: with squares 6 wide on a box 4
  // wide, the strip from x - 1 to x + 3 belongs to both 0 and 4, and 0 is returned.
  for (int i = 0; i < handleCount(); ++i)
    if (platform::pointInRect(point, handleRects_[static_cast<std::size_t>(i)]))
      return i;
  return -1;
}

int PVHandleBox::getActiveHandle() const
{
  const platform::gui::Window* window = owningView_.window();
  if (!window)
    return -1;
  const platform::Point screen = platform::gui::DisplayScreen::pointFromQt(QCursor::pos());
  return handleAtPoint(owningView_.convertPointFromView(window->convertScreenToBase(screen), nullptr));
}

void PVHandleBox::setActiveHandle(int n)
{
  PVOverlayWindow* overlay = owningView_.overlayWindow();
  PVFlippableView* view = overlay ? overlay->contentFlippableView() : nullptr;
  // lockFocus comes last, so focus is taken only once the other checks have passed, and
  // unlockFocus below balances it.
  if (n < 0 || n >= handleCount() || !view || !view->lockFocus())
    return;
  drawHighlight(n);
  view->unlockFocus();
  if (platform::gui::Window* window = view->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}
