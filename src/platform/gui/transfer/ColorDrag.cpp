/*
 * Paints a small picture of a colour and starts a drag with it. The colour goes onto a fresh drag
 * pasteboard first; only then is the picture placed around the pointer and handed with the
 * pasteboard to DragSession, whose answer is passed back when the drag has ended.
 */
#include "platform/gui/transfer/ColorDrag.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/View.h"

#include <QPainter>
#include <QPolygonF>

namespace platform::gui {

QImage ColorDrag::swatchImage(const Color& color)
{
  QImage image(kSwatchSize, kSwatchSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  const RGBA& rgba = color.toRGBA();
  if (rgba.alpha < 1) {
    // Upper-left black under a translucent colour, so that it shows.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(kSwatchSize, 0), QPointF(0, kSwatchSize)}));
  }
  // Blends over what is already painted: red at alpha 0.5 comes out dark red on the black half and
  // pink on the white one.
  painter.fillRect(image.rect(), QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue),
                                                  float(rgba.alpha)));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, kSwatchSize - 1, kSwatchSize - 1));
  painter.end();
  return image;
}

DragOperation ColorDrag::dragColor(const Color& color, const Event& event, View& view, DraggingSource* source)
{
  auto pasteboard = Pasteboard::forDrag();
  pasteboard->declareTypes({kColorPboardType});
  if (!pasteboard->setColor(color))
    return kDragOperationNone;
  // The image's lower-left corner, half a swatch below and left of the
  // pointer (above it in a flipped view).
  const Point p = view.convertPointFromView(event.location, nullptr);
  const double half = kSwatchSize / 2.0;
  // With a swatch of 12 and the pointer at (50, 40) the corner is (44, 34), or (44, 46) in a
  // flipped view.
  const Point at{p.x - half, view.isFlipped() ? p.y + half : p.y - half};
  return DragSession::dragImage(view, swatchImage(color), at, event, pasteboard, source, true);
}

}  // namespace platform::gui
