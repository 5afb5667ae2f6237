/*
 * Draws one colour chip and keeps the tracking rectangle through which the chip view learns that
 * the pointer entered it. trackingRectSet_ tells whether trackingRectTag_ names a registered
 * rectangle. The view is given this chip as the rectangle's owner, so the destructor takes the
 * rectangle back, and the view must still be there then.
 */
#include "app/palettes/color/TNColorChip.h"

#include "app/palettes/color/TNChipView.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

TNColorChip::TNColorChip(const platform::Rect& rect, TNChipView& view) : chipRect_(rect), owningView_(view) {}

TNColorChip::~TNColorChip()
{
  if (trackingRectSet_)
    owningView_.removeTrackingRect(trackingRectTag_);
}

void TNColorChip::setTrackingRect()
{
  // The view asks for tracking again at each show; removing the old rectangle first keeps it to
  // one per chip.
  if (trackingRectSet_)
    owningView_.removeTrackingRect(trackingRectTag_);
  trackingRectTag_ = owningView_.addTrackingRect(chipRect_, this, nullptr, false);
  trackingRectSet_ = true;
}

void TNColorChip::mouseEntered(platform::gui::Event&)
{
  owningView_.setChipUnderMouse(this);
}

void TNColorChip::drawMe() const
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->saveGraphicsState();
  platform::Rect r = chipRect_;
  if (isSelected_) {
    context->setFillColor(platform::Color::black());
    context->frameRect(r, 1);
    // Two insets take 4 points off each side length: a selected chip 34.476 wide keeps 30.476 for
    // its colour.
    r = platform::insetRect(r, 1, 1);
    context->setFillColor(platform::Color::white());
    context->frameRect(r, 1);
    r = platform::insetRect(r, 1, 1);
  }
  // Split along the diagonal from lower left to upper right, so that a
  // translucent colour shows.
  platform::BezierPath upperLeft;
  upperLeft.appendPolygon({{r.minX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}});
  platform::BezierPath lowerRight;
  lowerRight.appendPolygon({{r.minX(), r.minY()}, {r.maxX(), r.maxY()}, {r.maxX(), r.minY()}});
  context->setFillColor(platform::Color::black());
  context->fillPath(upperLeft);
  context->setFillColor(platform::Color::white());
  context->fillPath(lowerRight);
  // The colour goes on last, over both triangles, so an opaque one hides the split.
  context->setFillColor(color_);
  context->fillRect(r);
  context->restoreGraphicsState();
}
