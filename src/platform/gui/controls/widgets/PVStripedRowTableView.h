#pragma once
// A table whose odd rows (1, 3, 5... counted from 0) are tinted pale blue
// behind the cells, so long lists read easily. Stripes fill the whole width
// and continue below the last row; the selection is drawn over them.

#include <QColor>
#include <QTableView>

class QPainter;

namespace platform::gui {

class PVStripedRowTableView : public QTableView {
public:
  explicit PVStripedRowTableView(QWidget* parent = nullptr);

  static QColor stripeColor();
  // Row height plus the gap between rows, in points.
  double rowPitch() const;
  void setVerticalIntercellSpacing(double spacing) { verticalIntercellSpacing_ = spacing; }

  // Fills the odd-row bands that meet `clip` (viewport coordinates, whose
  // rows are `pitch` apart from y = 0).
  static void drawStripesInRect(QPainter& painter, const QRectF& clip, double pitch);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double verticalIntercellSpacing_ = 0;
};

}  // namespace platform::gui
