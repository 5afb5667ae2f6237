/*
 * Draws a button cell in two steps, a background fill and then the interior, each of which a
 * subclass can replace. The base interior is the image, at half strength while disabled.
 * Everything goes to the current graphics context, and without one nothing is drawn.
 */
#include "platform/gui/controls/cells/PVButtonCell.h"

#include "platform/color/ColorSpace.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Bitmap.h"

namespace platform::gui {

PVButtonCell::~PVButtonCell() = default;

void PVButtonCell::drawWithFrame(const Rect& frame, View& view)
{
  GraphicsContext* context = GraphicsContext::current();
  if (context && !transparent_) {
    context->saveGraphicsState();
    context->setFillColor(backgroundColorForState());
    context->fillRect(frame);
    context->restoreGraphicsState();
  }
  drawInteriorWithFrame(frame, view);
}

Color PVButtonCell::backgroundColorForState() const
{
  return Color::calibratedWhite(0.94);
}

void PVButtonCell::drawInteriorWithFrame(const Rect& frame, View&)
{
  drawImage(imageRectForBounds(frame), enabled_ ? 1.0 : 0.5);
}

Rect PVButtonCell::imageRectForBounds(const Rect& frame) const
{
  if (image_.isNull())
    return Rect(frame.midX(), frame.midY(), 0, 0);
  // The size in pixels is divided by the image's pixel ratio to give points: 32 pixels at ratio 2
  // take 16 points, and in a frame 40 wide from x 0 they start at 20 − 8 = 12. A ratio of 0 or
  // less counts as 1.
  const double ratio = image_.devicePixelRatio() > 0 ? image_.devicePixelRatio() : 1;
  const double w = image_.width() / ratio;
  const double h = image_.height() / ratio;
  return Rect(frame.midX() - w / 2, frame.midY() - h / 2, w, h);
}

void PVButtonCell::takeOverFrom(const PVButtonCell& other)
{
  // Highlight and transparency are not copied: the new cell keeps its own.
  title_ = other.title_;
  image_ = other.image_;
  bordered_ = other.bordered_;
  state_ = other.state_;
  enabled_ = other.enabled_;
}

void PVButtonCell::drawImage(const Rect& into, double fraction) const
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context || image_.isNull() || isEmptyRect(into))
    return;
  // Format_RGBA8888 fixes the byte order at red, green, blue, alpha on every processor, while
  // QImage's ARGB32 formats follow the processor's own order.
  const QImage rgba = image_.convertToFormat(QImage::Format_RGBA8888);
  const auto bitmap =
      Bitmap::fromRGBARows(rgba.constBits(), rgba.width(), rgba.height(), static_cast<std::size_t>(rgba.bytesPerLine()),
                           ColorSpace::genericRGB(), RenderingIntent::Default, true);
  if (bitmap)
    context->drawBitmap(*bitmap, into, fraction);
}

}  // namespace platform::gui
