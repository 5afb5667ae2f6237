/*
 * Covers an area with overlapping tiles, handed out one by one by nextTile, left to right and then
 * upwards. Neighbours start one tile size minus the overlap apart, and tiles are cut off at the
 * area's edge. An empty Rect marks the end, and arguments that cannot be tiled give it at once.
 */
#include "geometry/PVRectangleTiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Rect;
using platform::Size;

namespace {

std::vector<Rect> allTiles(PVRectangleTiler& tiler)
{
  std::vector<Rect> tiles;
  // The limit of 1000 turns a tiler that never ends into a failed test instead of a hang.
  for (Rect t = tiler.nextTile(); t != Rect() && tiles.size() < 1000; t = tiler.nextTile())
    tiles.push_back(t);
  return tiles;
}

}  // namespace

TEST(PVRectangleTiler, WalksRowsFromTheBottom)
{
  PVRectangleTiler tiler(Rect(0, 0, 100, 50), Size{60, 60}, 10);
  EXPECT_EQ(tiler.numTiles(), 2);
  // The step is 60 - 10 = 50, so the second tile starts at 50 and is cut to a width of 50 at the
  // right edge. Both are cut to the area's height of 50.
  EXPECT_EQ(tiler.nextTile(), Rect(0, 0, 60, 50));
  EXPECT_EQ(tiler.nextTile(), Rect(50, 0, 50, 50));
  EXPECT_EQ(tiler.nextTile(), Rect());
  EXPECT_EQ(tiler.nextTile(), Rect());

  PVRectangleTiler grid(Rect(10, 20, 30, 25), Size{20, 20}, 5);
  std::vector<Rect> expected = {Rect(10, 20, 20, 20), Rect(25, 20, 15, 20), Rect(10, 35, 20, 10),
                                Rect(25, 35, 15, 10)};
  EXPECT_EQ(allTiles(grid), expected);
  EXPECT_EQ(grid.numTiles(), 4);
}

TEST(PVRectangleTiler, InvalidArgumentsMakeNoTiles)
{
  struct Case {
    Rect rect;
    Size tile;
    double overlap;
  };
  const Case cases[] = {
      {Rect(0, 0, 100, 50), Size{60, 60}, 60},   // overlap equal to the tile width
      {Rect(0, 0, 100, 50), Size{60, 30}, 40},   // tile height below the overlap
      {Rect(0, 0, 0, 50), Size{60, 60}, 10},     // empty area
      {Rect(0, 0, 100, 50), Size{-1, 60}, -5},   // negative tile
      {Rect(0, 0, INFINITY, 50), Size{60, 60}, 10},
      {Rect(0, 0, 100, 50), Size{NAN, 60}, 10},
  };
  for (const auto& c : cases) {
    PVRectangleTiler tiler(c.rect, c.tile, c.overlap);
    EXPECT_EQ(tiler.numTiles(), 0);
    EXPECT_EQ(tiler.nextTile(), Rect());
  }
}

TEST(PVRectangleTiler, EndsWhenTheStepIsLostInRounding)
{
  // Doubles near 1e20 are 16384 apart, so adding the step of 1 leaves x unchanged and a walk that
  // waits to reach the right edge would not end.
  PVRectangleTiler tiler(Rect(1e20, 0, 1e6, 1), Size{2, 2}, 1);
  EXPECT_LE(allTiles(tiler).size(), 2u);
}
