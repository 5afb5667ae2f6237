#pragma once
// Exports an area of the canvas as one BMP, GIF, JPEG or PNG file at a
// resolution. The whole area is rendered at once into a colour-managed
// off-screen bitmap, then encoded with the format's properties and written
// atomically: the file appears under its name only when it is whole, and an
// earlier file of that name stays as it was when the export fails. Unlike
// the banded TIFF writer, memory grows with the pixel area, so areas beyond
// the format's or a sane size are refused before anything is drawn.

#include "platform/color/ColorSpace.h"
#include "platform/runtime/Result.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class PVGraphicView;

namespace platform {
class Bitmap;
class GraphicsContext;
}  // namespace platform

class PVBitmapWriter {
public:
  enum BitmapType : std::uint64_t { kBMP = 1, kGIF = 2, kJPEG = 3, kPNG = 4 };

  // No more pixels than this in one export, whatever the format allows.
  static constexpr double kMaxPixels = 512e6;
  static constexpr const char* kTooLarge =
      "The image would be too large; choose a lower resolution or a smaller area.";

  // `imageRect` (points) is snapped to whole pixels at the resolution; a
  // resolution below 0 is taken as 0, which nothing can be written at.
  // `quality` (0 to 1) is JPEG's.
  PVBitmapWriter(PVGraphicView& view, std::uint64_t bitmapType, const platform::Rect& imageRect,
                 std::int64_t resolution, double quality, bool ditherTransparency, bool interlace, bool antialias,
                 bool drawBackground, bool selectionOnly, std::string fileName,
                 platform::ColorSpacePtr colorSpace);

  // Nothing written, with the reason, for a resolution of 0, an area of no
  // pixels or too many, a type or colour space the format cannot take, an
  // image that cannot be drawn or encoded, or a file that cannot be written.
  platform::Result<void> writeBitmap();

  const platform::Rect& imageRect() const { return imageRect_; }
  const platform::Rect& pixelImageRect() const { return pixelImageRect_; }

  // The writer's own drawing of `rect` (points) into the off-screen bitmap.
  void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) const;

private:
  platform::Result<void> checkArea() const;
  platform::Result<std::vector<std::uint8_t>> encode(platform::Bitmap& bitmap) const;

  PVGraphicView& owningView_;
  platform::Rect imageRect_;
  platform::Rect pixelImageRect_;
  double quality_;
  std::uint64_t bitmapType_;
  bool shouldAntialias_;
  bool shouldDrawBackground_;
  bool ditherTransparency_;
  bool interlace_;
  bool selectionOnly_;
  std::int64_t resolution_;
  std::string fileName_;
  platform::ColorSpacePtr colorSpace_;
};
