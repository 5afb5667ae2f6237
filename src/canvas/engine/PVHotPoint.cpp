/*
 * Draws a crossed square at a point and remembers it, so that isPointInside can test against the
 * glyph as last placed.
 */
#include "canvas/engine/PVHotPoint.h"

#include "canvas/interfaces/PVToolOwner.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

PVHotPoint::PVHotPoint(const PVToolOwner* view, const platform::Color& color, double glyphSize)
    : glyphSize_(glyphSize), color_(color), owningView_(view)
{
}

void PVHotPoint::drawHotPoint(platform::Point p, bool selected)
{
  if (!owningView_ || !(owningView_->magnification() > 0))
    return;
  // A glyph size of 8 at magnification 4 gives d = 2 view units.
  const double d = glyphSize_ / owningView_->magnification();
  // Stored before the context check, so the hit area moves even when nothing can be drawn.
  glyphRect_ = platform::Rect(p.x - d / 2, p.y - d / 2, d, d);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  if (selected) {
    context->setFillColor(platform::Color::calibratedRGB(1, 1, 0));
    context->fillRect(glyphRect_);
  }
  context->setStrokeColor(color_);
  // Must precede the making of the path, which takes its width from this default.
  platform::BezierPath::setDefaultLineWidth(2 * owningView_->oneScreenPixel());
  const double x = glyphRect_.minX();
  const double y = glyphRect_.minY();
  platform::BezierPath cross;
  cross.moveTo({x, y});
  cross.lineTo({x + d, y + d});
  cross.moveTo({x + d, y});
  cross.lineTo({x, y + d});
  context->strokePath(cross);
}

bool PVHotPoint::isPointInside(platform::Point p) const
{
  return platform::pointInRect(p, glyphRect_);
}
