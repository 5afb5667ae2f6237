/*
 * Turns an image's first bitmap into a QImage that Qt lays out at the image's point size.
 */
#include "platform/gui/controls/images/PointSizedImages.h"

#include "platform/color/RenderingIntent.h"
#include "platform/images/Bitmap.h"

#include <cstdint>
#include <vector>

namespace platform::gui {

QImage qImageAtPointSize(const std::optional<Image>& image)
{
  const Bitmap* bitmap = image ? image->firstBitmap() : nullptr;
  if (!bitmap || bitmap->pixelsWide() <= 0 || bitmap->pixelsHigh() <= 0)
    return {};
  const std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(RenderingIntent::Default);
  // The copy owns its pixels; the QImage it is taken from points into the local vector.
  QImage owned = QImage(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), 4 * bitmap->pixelsWide(),
                        QImage::Format_ARGB32_Premultiplied)
                     .copy();
  const double width = image->size().width > 0 ? image->size().width : bitmap->pixelsWide();
  // 64 pixels across 32 points give a ratio of 2.
  owned.setDevicePixelRatio(bitmap->pixelsWide() / width);
  return owned;
}

}  // namespace platform::gui
