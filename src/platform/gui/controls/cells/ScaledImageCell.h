#pragma once
// Draws a cell's image whole: scaled down, keeping its proportions, when it
// is larger than the cell, and centred. (Qt's own cell draws an image at
// its size from the left, so a wide picture is cut off by its column.)

#include <QRectF>
#include <QStyledItemDelegate>

namespace platform::gui {

class ScaledImageCell : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Points kept clear around the image inside the cell.
  static constexpr double kInset = 2;

  // Where an image of `imageSize` points is drawn in `cell`.
  static QRectF imageFrame(const QRectF& cell, const QSizeF& imageSize);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace platform::gui
