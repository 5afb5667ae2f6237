/*
 * Holds an optional image, draws it scaled into the bounds, and hands mouse events on by calling
 * the superview's handlers directly; without a superview they are dropped. setImage() stores the
 * image and marks the view, and drawRect() later works out the size and place from the bounds of
 * that moment.
 */
#include "canvas/view/PVPassMouseEventsImageView.h"

#include "platform/drawing/GraphicsContext.h"

#include <algorithm>

void PVPassMouseEventsImageView::setImage(std::optional<platform::Image> image)
{
  image_ = std::move(image);
  setNeedsDisplay(true);
}

bool PVPassMouseEventsImageView::acceptsFirstMouse(const platform::gui::Event*)
{
  return true;
}

void PVPassMouseEventsImageView::mouseDown(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseDown(e);
}

void PVPassMouseEventsImageView::mouseMoved(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseMoved(e);
}

void PVPassMouseEventsImageView::mouseDragged(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseDragged(e);
}

void PVPassMouseEventsImageView::mouseUp(platform::gui::Event& e)
{
  if (View* super = superview())
    super->mouseUp(e);
}

void PVPassMouseEventsImageView::drawRect(const platform::Rect&)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const platform::Bitmap* bitmap = image_ ? image_->firstBitmap() : nullptr;
  if (!context || !bitmap)
    return;
  const platform::Size size = image_->size();
  const platform::Rect b = bounds();
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes
  // before the divisions.
  if (!(size.width > 0) || !(size.height > 0))
    return;
  // A 200 x 100 image in a 100 x 100 view gets min(1, 0.5, 1) = 0.5 and is shown 100 x 50.
  const double fit = std::min({1.0, b.width() / size.width, b.height() / size.height});
  const platform::Size shown{size.width * fit, size.height * fit};
  context->drawBitmap(
      *bitmap, platform::Rect(b.midX() - shown.width / 2, b.midY() - shown.height / 2, shown.width, shown.height));
}
