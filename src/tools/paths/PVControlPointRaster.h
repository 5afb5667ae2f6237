#pragma once
// The control points of many paths drawn as one picture: every mark is set
// straight into a coverage mask at the device pixels of the area shown, and
// the mask is filled in the context's fill colour in one call. A selection
// of a thousand paths has tens of thousands of marks; a drawing call (or a
// tessellated path) per mark costs many times more than the whole mask.
//
// Marks are crisp, not antialiased: squares on vertices, round dots on
// handles and the thinnest lines from handles to their vertices.

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <vector>

class PVControlPointRaster {
public:
  // A mask of `pixelsWide` × `pixelsHigh` device pixels over `shown` (view
  // units, y up). An empty size or area gives a mask that draws nothing.
  PVControlPointRaster(const platform::Rect& shown, int pixelsWide, int pixelsHigh);

  // The marks of the path's control points, `size` view units wide.
  void addPath(const platform::BezierPath& path, double size);
  // Fills the marks over `shown` in the context's fill colour.
  void draw(platform::GraphicsContext& context) const;

  // Whether the device pixel (x right, y down from the top) is inked.
  bool isInked(int x, int y) const;
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }

private:
  static constexpr std::uint8_t kInk = 0;
  static constexpr std::uint8_t kClear = 255;

  // Device pixel coordinates, not rounded.
  platform::Point toPixels(platform::Point p) const;
  void ink(int x, int y);
  void square(platform::Point centre, int side);
  void dot(platform::Point centre, double radius);
  void line(platform::Point from, platform::Point to);

  platform::Rect shown_;
  int width_ = 0;
  int height_ = 0;
  double scaleX_ = 0;
  double scaleY_ = 0;
  std::vector<std::uint8_t> samples_;
};
