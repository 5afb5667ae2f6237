#pragma once
// The small square glyph with a cross that tools draw at a point they act
// on (a rotation centre, the centre of an arc), and the test whether a point
// lies on the glyph drawn last. The size is kept in screen pixels and turned
// into view units at each draw, so the glyph looks the same at every zoom.

#include "platform/color/Color.h"
#include "platform/values/Geometry.h"

class PVToolOwner;

class PVHotPoint {
public:
  // `view` gives the magnification and the width of a screen pixel; it is
  // kept, not owned, and must outlive the glyph.
  PVHotPoint(const PVToolOwner* view, const platform::Color& color, double glyphSize);

  // Draws into the current focus: a square of glyphSize screen pixels
  // centred on `p` (filled yellow when selected) crossed by its diagonals
  // two screen pixels wide. Leaves the default line width of new paths at
  // that width.
  void drawHotPoint(platform::Point p, bool selected);
  // Whether `p` lies in the square drawn last (the low edges inside, the
  // high edges outside); false before the first draw.
  bool isPointInside(platform::Point p) const;

  const platform::Rect& glyphRect() const { return glyphRect_; }

private:
  double glyphSize_;
  platform::Color color_;
  const PVToolOwner* owningView_;
  platform::Rect glyphRect_;
};
