/*
 * Reads the displays through Qt's QScreen and converts points and rectangles between Qt's
 * coordinates, where y grows downwards, and screen coordinates, where y grows upwards from the
 * primary screen's bottom edge. The frames and the conversions share one flip about
 * primaryBottom(), which is read again at each call.
 */
#include "platform/gui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform::gui {
namespace {

// Qt's y of the primary screen's bottom edge: screen y = this − Qt y.
double primaryBottom()
{
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary)
    return 0;
  const QRect g = primary->geometry();
  // QRect::bottom() would give y + height − 1, one short of the edge.
  return g.y() + g.height();
}

}  // namespace

std::optional<Screen> Screen::mainScreen()
{
  if (QScreen* primary = QGuiApplication::primaryScreen())
    return Screen(primary);
  return std::nullopt;
}

std::vector<Screen> Screen::screens()
{
  std::vector<Screen> all;
  for (QScreen* s : QGuiApplication::screens())
    all.emplace_back(s);
  return all;
}

Rect Screen::frame() const
{
  return rectFromQt(QRectF(screen_->geometry()));
}

Rect Screen::visibleFrame() const
{
  return rectFromQt(QRectF(screen_->availableGeometry()));
}

double Screen::backingScaleFactor() const
{
  return screen_->devicePixelRatio();
}

Rect Screen::rectFromQt(const QRectF& r)
{
  // The origin moves from the upper to the lower left corner, so the rectangle's lower edge is the
  // one flipped: with the primary bottom at 1080, a Qt y of 100 and a height of 200 give 1080 −
  // 300 = 780.
  return Rect(r.x(), primaryBottom() - (r.y() + r.height()), r.width(), r.height());
}

QRectF Screen::rectToQt(const Rect& r)
{
  return QRectF(r.minX(), primaryBottom() - r.maxY(), r.width(), r.height());
}

Point Screen::pointFromQt(const QPointF& p)
{
  return {p.x(), primaryBottom() - p.y()};
}

QPointF Screen::pointToQt(const Point& p)
{
  return QPointF(p.x, primaryBottom() - p.y);
}

}  // namespace platform::gui
