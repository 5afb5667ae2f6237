#include "platform/gui/controls/cells/ScaledImageCell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace platform::gui {

QRectF ScaledImageCell::imageFrame(const QRectF& cell, const QSizeF& imageSize)
{
  const QRectF inner = cell.adjusted(kInset, kInset, -kInset, -kInset);
  QSizeF size = imageSize;
  if (size.width() > inner.width() || size.height() > inner.height())
    size.scale(inner.size(), Qt::KeepAspectRatio);
  QRectF frame(QPointF(), size);
  frame.moveCenter(inner.center());
  return frame;
}

void ScaledImageCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // The row's background and selection as any cell draws them, without the image.
  QStyleOptionViewItem background(option);
  initStyleOption(&background, index);
  background.features &= ~QStyleOptionViewItem::HasDecoration;
  background.icon = QIcon();
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  const QImage image = index.data(Qt::DecorationRole).value<QImage>();
  if (image.isNull())
    return;
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(imageFrame(QRectF(option.rect), image.deviceIndependentSize()), image);
  painter->restore();
}

}  // namespace platform::gui
