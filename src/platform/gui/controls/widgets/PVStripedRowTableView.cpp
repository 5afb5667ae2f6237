/*
 * Paints tinted bands on the viewport first and then lets QTableView draw its cells over them.
 */
#include "platform/gui/controls/widgets/PVStripedRowTableView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace platform::gui {

PVStripedRowTableView::PVStripedRowTableView(QWidget* parent) : QTableView(parent)
{
  // The cells must let the stripes show through.
  setAlternatingRowColors(false);
}

QColor PVStripedRowTableView::stripeColor()
{
  return QColor::fromRgbF(0.929f, 0.953f, 0.996f, 1.0f);
}

double PVStripedRowTableView::rowPitch() const
{
  // The stripes match the rows only while these keep the header's default height.
  return verticalHeader()->defaultSectionSize() + verticalIntercellSpacing_;
}

void PVStripedRowTableView::drawStripesInRect(QPainter& painter, const QRectF& clip, double pitch)
{
  // Written as a negation so that a NaN pitch is rejected too.
  if (!(pitch > 0))
    return;
  // With pitch 20 and a clip from 50 to 110, row 2 is even, so bands start at 60 and 100.
  double first = std::floor(clip.y() / pitch);
  if (std::fmod(first, 2) == 0)
    first += 1;
  for (double y = first * pitch; y < clip.bottom(); y += 2 * pitch)
    painter.fillRect(QRectF(clip.x(), y, clip.width(), pitch), stripeColor());
}

void PVStripedRowTableView::paintEvent(QPaintEvent* event)
{
  {
    // The inner block ends this painter before the base class opens its own on the same viewport.
    QPainter painter(viewport());
    // Rows scroll with the content: stripe in content rows, then shift back.
    double offset = verticalOffset();
    painter.translate(0, -offset);
    drawStripesInRect(painter, QRectF(event->rect()).translated(0, offset), rowPitch());
  }
  QTableView::paintEvent(event);
}

}  // namespace platform::gui
