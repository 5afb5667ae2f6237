#include "app/launch/PVRepaintCheck.h"

#include "app/launch/PVLayoutReport.h"

#include "canvas/view/PVGraphicView.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

using PVLayoutReport::quoted;
using PVLayoutReport::rectText;

bool showsCanvas(const platform::gui::Window& window)
{
  const QWidget* surface = window.surface();
  if (!surface || !window.isVisible())
    return false;
  for (const QWidget* w : surface->findChildren<QWidget*>())
    if (dynamic_cast<const PVGraphicView*>(w) && w->isVisible())
      return true;
  return false;
}

platform::gui::Window* documentWindow(platform::gui::Application& app)
{
  if (platform::gui::Window* main = app.mainWindow(); main && showsCanvas(*main))
    return main;
  for (platform::gui::Window* window : app.windows())
    if (showsCanvas(*window))
      return window;
  return nullptr;
}

// What the screen shows where the widget lies, read back from the X server
// (not from the program's own image of it): a native window the program
// forgot, or a part it never drew, shows here as the user sees it.
QImage screenPixels(const QWidget& widget)
{
  QScreen* screen = widget.screen();
  if (!screen)
    return {};
  const QPoint at = widget.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
  return screen->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The window drawn anew from the document, off the screen.
QImage freshPixels(platform::gui::Window& window)
{
  window.display();
  QWidget& surface = *window.surface();
  const qreal scale = surface.devicePixelRatioF();
  QImage image = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return scale == 1 ? image : image.scaled(surface.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Where other windows of the program (palettes, bars) lie over the window,
// in its own coordinates: there the screen rightly shows them. One byte a
// pixel, set where covered.
QImage coveredByOthers(const QWidget& surface)
{
  QImage covered(surface.size(), QImage::Format_Grayscale8);
  covered.fill(0);
  QPainter painter(&covered);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &surface && top->isVisible() && !top->isMinimized())
      painter.fillRect(QRect(surface.mapFromGlobal(top->frameGeometry().topLeft()), top->frameGeometry().size()),
                       Qt::white);
  return covered;
}

// Lets the window system take what was drawn before the screen is read.
void settle()
{
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

}  // namespace

std::string PVRepaintCheck::json(platform::gui::Application& app)
{
  platform::gui::Window* window = documentWindow(app);
  if (!window)
    return "{\"window\": null, \"pixels\": 0, \"differing\": 0, \"box\": null}";
  QWidget& surface = *window->surface();
  settle();
  const QImage shown = screenPixels(surface);
  const QImage fresh = freshPixels(*window);
  const QImage covered = coveredByOthers(surface);
  if (const char* debugDir = std::getenv("PELLMARK_FRESH_DEBUG")) {
    static int n = 0;
    ++n;
    shown.save(QString::fromUtf8(debugDir) + QString("/shown%1.png").arg(n));
    fresh.save(QString::fromUtf8(debugDir) + QString("/fresh%1.png").arg(n));
  }

  long compared = 0;
  long differing = 0;
  QRect box;
  const int width = std::min({shown.width(), fresh.width(), covered.width()});
  const int height = std::min({shown.height(), fresh.height(), covered.height()});
  for (int y = 0; y < height; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
    const uchar* other = covered.constScanLine(y);
    for (int x = 0; x < width; ++x) {
      if (other[x])
        continue;
      ++compared;
      if (a[x] == b[x])
        continue;
      ++differing;
      box = box.united(QRect(x, y, 1, 1));
    }
  }
  const QPoint origin = surface.mapToGlobal(QPoint(0, 0));
  return "{\"window\": " + quoted(window->title()) + ", \"pixels\": " + std::to_string(compared) +
         ", \"differing\": " + std::to_string(differing) +
         ", \"box\": " + (differing ? rectText(box.translated(origin)) : std::string("null")) + "}";
}
