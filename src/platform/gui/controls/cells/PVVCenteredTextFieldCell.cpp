/*
 * Centres an item's text by giving the stock delegate a rectangle of the item's natural height,
 * placed in the middle of the row.
 */
#include "platform/gui/controls/cells/PVVCenteredTextFieldCell.h"

#include <QPainter>

#include <cmath>

namespace platform::gui {

QRectF PVVCenteredTextFieldCell::centeredInteriorFrame(const QRectF& rowFrame, double naturalHeight)
{
  return QRectF(rowFrame.x(), rowFrame.y() + (rowFrame.height() - naturalHeight) * 0.5, rowFrame.width(),
                naturalHeight);
}

void PVVCenteredTextFieldCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
  double natural = sizeHint(option, index).height();
  // A row no taller than the text has no space to share out, so it is painted unchanged.
  if (natural >= option.rect.height()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QRectF frame = centeredInteriorFrame(QRectF(option.rect), natural);
  // Item rectangles are whole points; a half-point offset goes through the
  // painter so the text lands where the frame says.
  double whole = std::floor(frame.y());
  // For a row at y 10, 25 high, with text 18 high, the frame starts at 13.5: the rectangle takes
  // 13 and the painter moves by 0.5.
  QStyleOptionViewItem centered(option);
  centered.rect = QRect(option.rect.x(), static_cast<int>(whole), option.rect.width(), static_cast<int>(natural));
  // The painter goes on to other items, so the shift must be undone.
  painter->save();
  painter->translate(0, frame.y() - whole);
  QStyledItemDelegate::paint(painter, centered, index);
  painter->restore();
}

}  // namespace platform::gui
