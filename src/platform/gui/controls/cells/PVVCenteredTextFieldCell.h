#pragma once
// Draws a cell's text centred vertically in a row taller than the text
// (left alone, text sits at the top of a tall row).

#include <QRectF>
#include <QStyledItemDelegate>

namespace platform::gui {

class PVVCenteredTextFieldCell : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The frame a cell of `naturalHeight` is drawn into within `rowFrame`.
  static QRectF centeredInteriorFrame(const QRectF& rowFrame, double naturalHeight);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace platform::gui
