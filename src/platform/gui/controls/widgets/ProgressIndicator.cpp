/*
 * Draws a bar that is either filled in proportion to a value or crossed by moving stripes. Value
 * changes are clamped and turned into a count of device pixels, and a redraw follows only when
 * that count differs from the last one shown. In the indeterminate state a repeating timer shifts
 * the stripes instead, from startAnimation() until it is stopped.
 */
#include "platform/gui/controls/widgets/ProgressIndicator.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

#include <algorithm>
#include <cmath>

namespace platform::gui {

namespace {

// A gap of the same width follows each stripe, so the pattern repeats every 24 units.
constexpr double kStripeWidth = 12;
constexpr double kAnimationInterval = 1.0 / 30;

}  // namespace

ProgressIndicator::ProgressIndicator(const Rect& frame, QWidget* parent) : View(frame, parent) {}

ProgressIndicator::~ProgressIndicator()
{
  // The timer's callback holds this object's pointer, so it must not outlive it.
  stopAnimation();
}

void ProgressIndicator::setMinValue(double value)
{
  min_ = value;
  // Clamps the current value to the new range for good: 50 becomes 10 when the maximum drops to
  // 10, and raising it again does not bring 50 back.
  setDoubleValue(value_);
}

void ProgressIndicator::setMaxValue(double value)
{
  max_ = value;
  setDoubleValue(value_);
}

void ProgressIndicator::setDoubleValue(double value)
{
  // The bounds are set one at a time and may be reversed for a while; std::clamp needs them in
  // order.
  const double low = std::min(min_, max_);
  const double high = std::max(min_, max_);
  value_ = std::isfinite(value) ? std::clamp(value, low, high) : low;
  if (!indeterminate_)
    showChange();
}

int ProgressIndicator::filledDevicePixels() const
{
  // An empty or reversed range counts as unfilled, which also avoids dividing by zero.
  if (max_ <= min_)
    return 0;
  const Window* w = window();
  const double scale = w ? w->backingScaleFactor() : 1;
  const double fraction = (value_ - min_) / (max_ - min_);
  // The small addition keeps rounding from losing a pixel: 29 of 100 on a width of 100 computes as
  // just under 29 and would otherwise floor to 28.
  return static_cast<int>(std::floor(fraction * bounds().size.width * scale + 1e-9));
}

void ProgressIndicator::showChange()
{
  const int pixels = filledDevicePixels();
  if (pixels == shownPixels_)
    return;
  shownPixels_ = pixels;
  if (window() && isVisible())
    display();
  else
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool flag)
{
  if (flag == indeterminate_)
    return;
  indeterminate_ = flag;
  if (!flag)
    stopAnimation();
  shownPixels_ = -1;  // whatever shows now is the other kind of bar
  if (flag)
    setNeedsDisplay(true);
  else
    showChange();
}

void ProgressIndicator::startAnimation()
{
  // A second timer would overwrite the handle of the first, which could then no longer be
  // cancelled.
  if (!indeterminate_ || timer_)
    return;
  timer_ = RunLoop::main().scheduleRepeatingTimer(kAnimationInterval, [this] { advanceStripes(); }, this);
}

void ProgressIndicator::stopAnimation()
{
  if (!timer_)
    return;
  RunLoop::main().cancel(timer_);
  timer_ = {};
}

void ProgressIndicator::advanceStripes()
{
  // The phase runs from 0 to 23 and wraps where the pattern repeats, so no jump shows.
  stripePhase_ = std::fmod(stripePhase_ + 1, 2 * kStripeWidth);
  if (window() && isVisible())
    display();
}

void ProgressIndicator::drawRect(const Rect&)
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context)
    return;
  const Rect all = bounds();
  context->setFillColor(Color::deviceRGB(0.85, 0.85, 0.85));
  context->fillRect(all);
  if (indeterminate_) {
    context->setFillColor(Color::deviceRGB(0.55, 0.65, 0.85));
    // Starting one full period to the left covers the stripe entering at the edge: at phase 18 and
    // origin 0 it spans -6 to 6 and is clipped to 0 to 6.
    for (double x = all.origin.x - 2 * kStripeWidth + stripePhase_; x < all.maxX(); x += 2 * kStripeWidth)
      context->fillRect(intersectionRect(Rect(x, all.origin.y, kStripeWidth, all.size.height), all));
    return;
  }
  const Window* w = window();
  const double scale = w ? w->backingScaleFactor() : 1;
  // Converts whole device pixels back to drawing units, so the edge falls on a pixel: 101 pixels
  // at scale 2 are 50.5.
  const double filled = std::max(0, filledDevicePixels()) / scale;
  if (filled > 0) {
    context->setFillColor(Color::deviceRGB(0.2, 0.45, 0.85));
    context->fillRect(Rect(all.origin.x, all.origin.y, filled, all.size.height));
  }
}

}  // namespace platform::gui
