#pragma once
// The device pixels of one drawing that opaque graphics drawn above others
// cover whole. Where a graphic leaves only its own colour, whatever lies
// beneath, a graphic below it whose every pixel in the drawing is covered
// would show nowhere, and need not be drawn. Pixels are the target's,
// reached through the drawing's user-to-pixel transform, which must keep
// rectangles upright (no rotation or skew).

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

class PVPixelCover {
public:
  // Nothing covered yet of the pixels `area` (user space) touches; none
  // when the transform turns or skews rectangles.
  static std::optional<PVPixelCover> over(const platform::AffineTransform& userToPixels, const platform::Rect& area);

  // Whether every pixel that a graphic inside `box` (user space) may touch
  // in the area is covered; antialiasing and soft edges reach a few pixels
  // past a box.
  bool hides(const platform::Rect& box) const;
  // Covers the pixels lying wholly inside `rect` (user space).
  void cover(const platform::Rect& rect);
  void clear();

private:
  struct Pixels {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
  };
  PVPixelCover(const platform::AffineTransform& userToPixels, Pixels area);
  // The pixel box of `rect`: widened to whole pixels, or narrowed to them.
  static std::optional<Pixels> pixelsOf(const platform::AffineTransform& toPixels, const platform::Rect& rect,
                                        bool widen);
  Pixels inArea(Pixels p) const;
  // The words of one row holding columns [x0, x1), with their masks.
  template <class Visit>
  void forEachWord(int row, int x0, int x1, Visit&& visit) const;

  platform::AffineTransform toPixels_;
  Pixels area_;
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;
};
