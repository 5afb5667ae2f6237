/*
 * Wraps Qt cursors and keeps two pieces of shared state: the cursor last set and a stack of pushed
 * ones. set() records its cursor and hands it to the application to show, while push() and pop()
 * move this stack and Qt's override cursors together. current() looks at the stack first, so a
 * cursor set during a push is remembered and answered again after the last pop().
 */
#include "platform/gui/windows/Cursor.h"

#include "platform/gui/windows/Application.h"
#include "platform/images/ImageDecoder.h"
#include "platform/color/RenderingIntent.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::gui {
namespace {

std::vector<Cursor>& pushed()
{
  static std::vector<Cursor> stack;
  return stack;
}

Cursor& lastSet()
{
  static Cursor cursor = Cursor::arrowCursor();
  return cursor;
}

}  // namespace

Cursor::Cursor(const QImage& image, Point hotSpot)
{
  // An image of more pixels than points (its device pixel ratio above 1)
  // keeps its size in points; the hot spot is in points too.
  const QPixmap pixmap = QPixmap::fromImage(image);
  const QSizeF points = pixmap.deviceIndependentSize();
  // The last whole point is one less than the size: in an image 16 points wide, x = 15.6 rounds to
  // 16 and is clamped to 15. The max() keeps the upper bound at 0 for an empty image, as clamp
  // needs ordered bounds.
  const int x = std::clamp(static_cast<int>(std::lround(hotSpot.x)), 0, std::max(0, int(points.width()) - 1));
  const int y = std::clamp(static_cast<int>(std::lround(hotSpot.y)), 0, std::max(0, int(points.height()) - 1));
  cursor_ = QCursor(pixmap, x, y);
}

std::optional<Cursor> Cursor::fromImageFile(const std::string& path, Point hotSpot)
{
  const ImageDecodeResult decoded = decodeImageFile(path);
  if (!decoded)
    return std::nullopt;
  const Bitmap* bitmap = decoded->firstBitmap();
  if (!bitmap)
    return std::nullopt;
  std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(RenderingIntent::Default);
  const QImage image(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->pixelsWide() * 4,
                     QImage::Format_ARGB32_Premultiplied);
  // The image above only borrows `pixels`, which goes when this function returns; the copy has its
  // own memory.
  QImage owned = image.copy();
  // A file of more pixels than points (a 144 dpi image for sharp screens).
  if (bitmap->size().width > 0 && bitmap->pixelsWide() > bitmap->size().width)
    owned.setDevicePixelRatio(bitmap->pixelsWide() / bitmap->size().width);
  return Cursor(owned, hotSpot);
}

Point Cursor::hotSpot() const
{
  const QPoint p = cursor_.hotSpot();
  return {double(p.x()), double(p.y())};
}

bool Cursor::isSameAs(const Cursor& other) const
{
  if (shape() != other.shape())
    return false;
  if (shape() != Qt::BitmapCursor)
    return true;
  // Cache keys match for copies of one pixmap, not for equal pixels: a file loaded twice gives two
  // different cursors.
  return cursor_.pixmap().cacheKey() == other.cursor_.pixmap().cacheKey() && hotSpot() == other.hotSpot();
}

void Cursor::set() const
{
  lastSet() = *this;
  if (Application* app = Application::shared())
    app->showCursor(*this);
}

void Cursor::push() const
{
  pushed().push_back(*this);
  if (QGuiApplication::instance())
    QGuiApplication::setOverrideCursor(cursor_);
}

void Cursor::pop()
{
  if (pushed().empty())
    return;  // unbalanced; nothing to pop
  pushed().pop_back();
  if (QGuiApplication::instance())
    QGuiApplication::restoreOverrideCursor();
}

Cursor Cursor::current()
{
  return pushed().empty() ? lastSet() : pushed().back();
}

}  // namespace platform::gui
