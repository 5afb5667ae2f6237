#pragma once
// The grid of one document window: spacing, snap steps per grid cell, line
// colour, and the switches to draw it under or over the design and to snap
// to it. It draws its lines into the canvas, snaps points to the nearest
// snap point, and corrects moves so that a reference point of the moved box
// lands on one. Every setter posts PVGridChanged (object: the grid), also
// when the value stays the same.

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstdint>

namespace platform {
class GraphicsContext;
}

inline constexpr char PVGridChanged[] = "PVGridChanged";

// What grid drawing needs of the canvas: the part of the design it shows
// (its bounds, whose origin sits on a corner of a window pixel) and the
// length of one window pixel in canvas units.
struct PVGridViewport {
  platform::Rect visibleRect;
  double oneScreenPixel = 1;
};

class PVGrid {
public:
  static constexpr double defaultSpacing = 72;

  explicit PVGrid(platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

  const platform::Color& gridColor() const { return gridColor_; }
  void setGridColor(const platform::Color& color);
  bool drawUnder() const { return drawUnder_; }
  void setDrawUnder(bool on);
  bool drawOver() const { return drawOver_; }
  void setDrawOver(bool on);
  bool snapToGrid() const { return snapToGrid_; }
  void setSnapToGrid(bool on);

  // Distance between grid lines, the same both ways. Values come from
  // documents and the grid palette: a spacing that is not a finite positive
  // number is taken as 72.
  double horizontalSpacing() const { return horizontalSpacing_; }
  double verticalSpacing() const { return verticalSpacing_; }
  void setHorizontalSpacing(double spacing);
  // Snap points per grid cell along each axis; fewer than 1 is taken as 1.
  std::int64_t snapSubdivisions() const { return snapSubdivisions_; }
  void setSnapSubdivisions(std::int64_t subdivisions);
  double snapSpacing() const { return snapSpacing_; }
  double recipSSpacing() const { return recipSSpacing_; }

  // Strokes the grid lines crossing `rect` (canvas units), each on the
  // centre of a window pixel. Where lines would come closer than two window
  // pixels only every k-th is drawn, so a dense grid costs no more than the
  // pixels it covers.
  void drawGridInRect(platform::GraphicsContext& context, const platform::Rect& rect,
                      const PVGridViewport& viewport) const;

  // The nearest snap point to `point` (halves go to the even snap step) and
  // the squared distance to it.
  double getSquaredDistanceAndSnappedPoint(platform::Point& snapped, const platform::Point& point) const;

  // Corrects a proposed move of `rect`: of its corners (lower left, lower
  // right, upper right, upper left) and its centre, the one whose point
  // minus `proposed` lies nearest a snap point wins (the earlier on a tie),
  // and the answer is that point minus its snap point, so that the point
  // minus the answer lies exactly on it.
  platform::Point snappedMoveVectorForRect(const platform::Rect& rect, const platform::Point& proposed) const;

private:
  void changed();
  void updateSnapSpacing();

  platform::NotificationCenter& center_;
  double horizontalSpacing_ = defaultSpacing;
  double verticalSpacing_ = defaultSpacing;
  double snapSpacing_ = defaultSpacing;
  double recipSSpacing_ = 1 / defaultSpacing;
  std::int64_t snapSubdivisions_ = 1;
  platform::Color gridColor_ = platform::Color::calibratedWhite(0.5);  // the platform's grey
  bool drawUnder_ = false;
  bool drawOver_ = false;
  bool snapToGrid_ = false;
};
