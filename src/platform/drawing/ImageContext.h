#pragma once
// An off-screen image to draw into: a transparent RGBA raster of a size in
// points at a backing scale (pixels per point; 1 in tests, the screen's
// factor for what is shown). Model (0, 0) is the bottom-left corner and y
// grows upwards. The drawing is read back as straight RGBA rows or as a
// bitmap in a grey, RGB or CMYK colour space.

#include "platform/images/Bitmap.h"
#include "platform/drawing/CairoGraphicsContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class ImageContext : public CairoGraphicsContext {
public:
  // Each pixel dimension is the size times the scale rounded up. Nothing for
  // an empty or non-finite size or scale, or an image too large to make.
  static std::unique_ptr<ImageContext> create(Size size, double backingScale = 1);
  ~ImageContext() override;

  Size size() const { return size_; }
  double backingScale() const { return deviceScale(); }
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }

  // Straight (not premultiplied) 8-bit RGBA, 4 × pixelsWide() bytes per
  // row, the top row first. Open transparency layers are not included.
  std::vector<std::uint8_t> rgbaRows();
  // Only the alpha of each pixel, pixelsWide() bytes per row, the top row
  // first: all that finding where something was drawn needs, at a fraction
  // of the cost of whole pixels.
  std::vector<std::uint8_t> alphaRows();
  // One byte of each pixel of row `y` (the top row 0) into `out`, every
  // `outStep` bytes: `byteOfPixel` 0 to 2 picks blue, green or red of the
  // premultiplied pixel, 3 its alpha. What a channel pass reads back.
  void copyPixelBytes(int y, int byteOfPixel, std::uint8_t* out, std::size_t outStep);
  // Row `y` (the top row 0) as drawn: pixelsWide() premultiplied 32-bit
  // words A·2²⁴ + R·2¹⁶ + G·2⁸ + B, good until the next drawing.
  const std::uint32_t* premultipliedRow(int y);

  // The drawing converted into `space` (grey, RGB or CMYK) at the intent,
  // sized as this context in points; with alpha when `keepAlpha`.
  std::optional<Bitmap> bitmap(const ColorSpacePtr& space, RenderingIntent intent, bool keepAlpha = true);

private:
  ImageContext(void* surface, Size size, double scale, int width, int height);

  void* surface_;  // cairo_surface_t*, one reference
  Size size_;
  int width_;
  int height_;
};

}  // namespace platform
