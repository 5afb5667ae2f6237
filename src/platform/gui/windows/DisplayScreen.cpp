/*
 * Reads the displays from Qt at each call and flips y about the primary screen's bottom edge, for
 * rectangles and points on other displays too. Nothing is kept between calls, so a converted value
 * goes stale when the primary screen's geometry changes.
 */
#include "platform/gui/windows/DisplayScreen.h"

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
  // Not QRect::bottom(), which is one less than y + height.
  return g.y() + g.height();
}

}  // namespace

std::optional<DisplayScreen> DisplayScreen::mainScreen()
{
  if (QScreen* primary = QGuiApplication::primaryScreen())
    return DisplayScreen(primary);
  return std::nullopt;
}

std::vector<DisplayScreen> DisplayScreen::screens()
{
  std::vector<DisplayScreen> all;
  for (QScreen* s : QGuiApplication::screens())
    all.emplace_back(s);
  return all;
}

Rect DisplayScreen::frame() const
{
  return rectFromQt(QRectF(screen_->geometry()));
}

Rect DisplayScreen::visibleFrame() const
{
  return rectFromQt(QRectF(screen_->availableGeometry()));
}

double DisplayScreen::mainScreenBackingScaleFactor()
{
  auto screen = mainScreen();
  return screen ? screen->backingScaleFactor() : 1;
}

double DisplayScreen::backingScaleFactor() const
{
  return screen_->devicePixelRatio();
}

Rect DisplayScreen::rectFromQt(const QRectF& r)
{
  // The lower edge in Qt becomes the origin's y: with the primary bottom at 1080, y = 100 and
  // height 200 give 1080 − 300 = 780.
  return Rect(r.x(), primaryBottom() - (r.y() + r.height()), r.width(), r.height());
}

QRectF DisplayScreen::rectToQt(const Rect& r)
{
  return QRectF(r.minX(), primaryBottom() - r.maxY(), r.width(), r.height());
}

Point DisplayScreen::pointFromQt(const QPointF& p)
{
  return {p.x(), primaryBottom() - p.y()};
}

QPointF DisplayScreen::pointToQt(const Point& p)
{
  return QPointF(p.x, primaryBottom() - p.y);
}

}  // namespace platform::gui
