#pragma once
// A graphics context over pixels someone else owns: premultiplied 32-bit
// ARGB words in native byte order (the layout of a QImage in
// Format_ARGB32_Premultiplied and of a cairo ARGB32 image), rows from the
// top. A window draws its retained image through it; each painting
// operation reports the device pixels it may have changed.
//
// Base space is points with y growing upwards from the bottom-left corner,
// `scale` device pixels to the point.

#include "platform/drawing/CairoGraphicsContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class PixelBufferContext : public CairoGraphicsContext {
public:
  // Nothing for a null buffer, a size that is not positive, a stride too
  // short for the width or not a multiple of 4, or a scale that is not a
  // positive finite number. The pixels must outlive the context.
  static std::unique_ptr<PixelBufferContext> create(std::uint8_t* pixels, int width, int height,
                                                    std::size_t bytesPerRow, double scale);
  ~PixelBufferContext() override;

  // The pixels drawn into: all of the buffer, or the part chosen last.
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }

  // Draws from now on into the `width` × `height` pixels at the bottom-left
  // of the buffer as if they were all of it: base space, device areas and
  // rows count from their top-left pixel. A window whose image is the
  // lower part of a larger store draws each of its sizes through one
  // context. False, with nothing changed, for a size the buffer does not
  // hold, or while a state is saved or a layer open.
  bool drawIntoBottomLeft(int width, int height);

  // The word a fill of the opaque colour `c` leaves on each pixel it covers
  // whole: each channel rounded to 16 bits, then its high byte. Whoever
  // fills whole pixels of a colour himself gets the pixels drawing gives.
  static std::uint32_t opaquePixel(const RGBA& c);

  // Finishes pending drawing, so the pixels can be read or copied.
  void flushDrawing() { flush(); }
  // Tells cairo that someone else changed the pixels in this area (rows
  // from the top), so that nothing it holds over them is stale.
  void markChanged(const DeviceArea& area);

  using CairoGraphicsContext::observeDrawnBoxes;

private:
  PixelBufferContext(void* surface, double scale, int width, int height);

  void* surface_;  // cairo_surface_t*, one reference
  double scale_;
  int bufferWidth_;
  int bufferHeight_;
  int width_;
  int height_;
};

}  // namespace platform
