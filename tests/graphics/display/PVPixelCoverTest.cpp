#include "graphics/display/PVPixelCover.h"

#include "platform/values/AffineTransform.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::AffineTransform;
using platform::Rect;

// Pixels are whole: a cover takes only the pixels wholly inside its
// rectangle, and a graphic is hidden only when every pixel it may touch,
// four pixels past its box included, is covered.
TEST(PVPixelCover, HidesOnlyWhatWholeCoveredPixelsHide)
{
  const AffineTransform doubled = AffineTransform::scaling(2, 2);
  struct Case {
    const char* name;
    AffineTransform toPixels;
    Rect covered;
    Rect box;
    bool hidden;
  };
  const Case cases[] = {
      {"inside, with room for the edge", {}, {10, 10, 20, 20}, {15, 15, 10, 10}, true},
      {"the edge would reach an uncovered pixel", {}, {10, 10, 20, 20}, {13.5, 15, 10, 10}, false},
      {"a half-covered pixel is not covered", {}, {10.5, 10, 20, 20}, {14.6, 15, 10, 10}, false},
      {"whole pixels of a fractional cover", {}, {10.5, 10, 20, 20}, {15.6, 15, 10, 10}, true},
      {"twice the pixels", doubled, {10, 10, 20, 20}, {12, 12, 16, 16}, true},
      {"twice the pixels, the edge outside", doubled, {10, 10, 20, 20}, {11.5, 12, 16, 16}, false},
      {"a box beside the cover", {}, {10, 10, 20, 20}, {40, 13, 4, 4}, false},
      {"a box not a number", {}, {10, 10, 20, 20}, {std::numeric_limits<double>::quiet_NaN(), 13, 4, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<PVPixelCover> cover = PVPixelCover::over(c.toPixels, {0, 0, 100, 100});
    ASSERT_TRUE(cover);
    cover->cover(c.covered);
    EXPECT_EQ(cover->hides(c.box), c.hidden);
    cover->clear();
    EXPECT_FALSE(cover->hides(c.box));
  }
}

TEST(PVPixelCover, CoversFromPiecesAcrossWordsAndOnlyInItsArea)
{
  std::optional<PVPixelCover> cover = PVPixelCover::over({}, {0, 0, 200, 50});
  ASSERT_TRUE(cover);
  // Two covers meeting at a pixel edge inside the second 64-pixel word.
  cover->cover({0, 0, 100, 50});
  cover->cover({100, 0, 100, 50});
  EXPECT_TRUE(cover->hides({60, 10, 70, 20}));
  // The drawing leaves pixels outside its area alone: only the part inside
  // counts.
  EXPECT_TRUE(cover->hides({190, 10, 30, 20}));
  cover->clear();
  cover->cover({0, 0, 200, 30});
  EXPECT_FALSE(cover->hides({190, 20, 30, 20})) << "reaching below the covered rows";

  EXPECT_FALSE(PVPixelCover::over(AffineTransform::rotationByDegrees(30), {0, 0, 10, 10})) << "a turned grid";
  EXPECT_FALSE(PVPixelCover::over({}, {0, 0, 0, 0})) << "no pixels";
}

}  // namespace
