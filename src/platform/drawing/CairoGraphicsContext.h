#pragma once
// The raster backend of GraphicsContext, drawing with cairo. Made only by
// the image and recording contexts, which own the cairo surface; cairo
// itself stays out of this header (the surface is handed over as an opaque
// pointer).
//
// What cairo lacks is built here: the global alpha is folded into each
// operation's colour or paint, shadows are drawn into an alpha image of the
// operation's device box, blurred and composited before the operation, and a
// transparency layer is a cairo group limited to the layer's device box.

#include "platform/drawing/GraphicsContext.h"

#include <functional>
#include <memory>

namespace platform {

class ChannelPass;

// Whole device pixels from (x0, y0) up to but not including (x1, y1), rows
// counted from the surface's first row.
struct DeviceArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
  friend bool operator==(const DeviceArea&, const DeviceArea&) = default;
};

class CairoGraphicsContext : public GraphicsContext {
public:
  ~CairoGraphicsContext() override;

  AffineTransform transform() const override;
  std::optional<AffineTransform> pixelTransform() const override;
  void setTransform(const AffineTransform& t) override;
  void concatTransform(const AffineTransform& t) override;

  void fillPath(const BezierPath& path) override;
  void strokePath(const BezierPath& path) override;
  void strokeHairlines(std::span<const LineSegment> lines, std::span<const double> dash) override;
  void strokeDashedOverSolid(const BezierPath& path, const Color& under, const Color& over,
                             std::span<const double> dash) override;
  void clipToPath(const BezierPath& path) override;
  void drawShading(const Shading& shading) override;
  void drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction = 1) override;
  void drawBitmapClearOutside(const Bitmap& bitmap, const Rect& into, double fraction = 1) override;
  void fillImageMask(const ImageMask& mask, const Rect& into) override;
  void drawRecording(const Recording& recording, const AffineTransform& t) override;
  void drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into) override;

  // Device pixels per base unit (the backing scale of an image).
  double deviceScale() const;

  // Draws every colour, shading and image as its grey in `channel` (none:
  // in RGB, as usual).
  void setChannelPass(std::shared_ptr<const ChannelPass> channel);

  // Whether a shape a clip cuts paints exactly the pixels it paints uncut
  // (on from the start). A view that repairs parts of itself under small
  // clips needs that, at the cost of painting each cut shape through a
  // mask of its own; a drawing that is never pieced together from parts
  // (the picking bitmap) can go without.
  void setCutShapesMatchUncut(bool on);
  bool cutShapesMatchUncut() const;

  // Whether bitmaps are drawn from device tiles resampled once and kept
  // with their pixels (off from the start). A view that draws the same
  // pictures at the same scale on every repair gains; a one-off drawing
  // (an export, a print, a measure) would only fill the cache.
  void setKeepsResampledBitmaps(bool on);
  bool keepsResampledBitmaps() const;

protected:
  // Draws onto `cairoSurface` (a cairo_surface_t*, referenced for the life of
  // the context). `baseToDevice` maps base space to the surface's pixels
  // (scale and, for images, the flip to rows from the top); its linear
  // part must be a uniform scale, optionally flipped.
  CairoGraphicsContext(void* cairoSurface, const AffineTransform& baseToDevice);

  // Finishes drawing into the surface: pending layers stay open, but what
  // was drawn outside them is in the surface afterwards.
  void flush();

  // Maps base space onto the surface's pixels anew, keeping the user
  // transform, for a surface whose pixels moved in device space (its
  // device offset changed). Only between drawings: false, with nothing
  // changed, while a state is saved or a layer open.
  bool setBaseToDevice(const AffineTransform& baseToDevice);

  // Calls `observer` after each painting operation with the device pixels
  // it may have changed (its box and its shadow's, inside the clip), so
  // that a window knows what to copy to the screen. Inside a transparency
  // layer the operations report too; the layer reports again when it is
  // composited.
  void observeDrawnBoxes(std::function<void(const DeviceArea&)> observer);

  void backendSave() override;
  void backendRestore() override;
  void backendBeginLayer(const std::optional<Rect>& bounds) override;
  void backendEndLayer() override;

private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
