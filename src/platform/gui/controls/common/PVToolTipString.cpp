#include "platform/gui/controls/common/PVToolTipString.h"

#include <QFontMetricsF>
#include <QPainter>

namespace platform::gui {

char16_t PVToolTipString::characterAtIndex(qsizetype index) const
{
  if (index < 0 || index >= string_.size())
    return 0;
  return string_.at(index).unicode();
}

QSizeF PVToolTipString::sizeWithAttributes(const Attributes& attributes) const
{
  return QFontMetricsF(attributes.font).size(Qt::TextSingleLine, string_);
}

void PVToolTipString::drawAtPoint(QPainter& painter, QPointF point, const Attributes& attributes) const
{
  painter.save();
  painter.setFont(attributes.font);
  painter.setPen(attributes.color);
  painter.drawText(QRectF(point, sizeWithAttributes(attributes)), Qt::TextSingleLine, string_);
  painter.restore();
}

void PVToolTipString::drawInRect(QPainter& painter, const QRectF& rect, const Attributes& attributes) const
{
  painter.save();
  painter.setFont(attributes.font);
  painter.setPen(attributes.color);
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawText(rect, Qt::TextWordWrap, string_);
  painter.restore();
}

}  // namespace platform::gui
