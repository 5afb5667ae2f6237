// The grid must answer what reading the whole list answers: the first
// point, in list order, whose square holds the pointer as a view holds a
// mouse point (left and top edges in, right and bottom out).

#include "geometry/InterestingPointGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using platform::Point;

std::size_t firstByReading(const std::vector<std::shared_ptr<PVInterestingPoint>>& points, Point at)
{
  for (std::size_t i = 0; i < points.size(); ++i)
    if (platform::mouseInRect(at, points[i]->rect()))
      return i;
  return InterestingPointGrid::kNone;
}

TEST(InterestingPointGrid, AnswersTheFirstPointThatReadingTheListFinds)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(-50, 400);
  std::vector<std::shared_ptr<PVInterestingPoint>> points;
  for (int i = 0; i < 3000; ++i)
    points.push_back(std::make_shared<PVInterestingPoint>(Point{at(random), at(random)}, i % 7 == 0 ? 25.0 : 8.0));
  // Overlapping squares where the earlier must win, one on a cell edge,
  // and squares no grid can hold.
  points.push_back(std::make_shared<PVInterestingPoint>(Point{100, 100}, 8.0));
  points.insert(points.begin() + 2, std::make_shared<PVInterestingPoint>(Point{101, 101}, 8.0));
  points.push_back(std::make_shared<PVInterestingPoint>(Point{std::numeric_limits<double>::quiet_NaN(), 0}, 8.0));
  points.push_back(
      std::make_shared<PVInterestingPoint>(Point{0, 0}, std::numeric_limits<double>::infinity()));

  InterestingPointGrid grid;
  grid.build(points);
  std::vector<Point> pointers{{100, 100}, {97, 97}, {105, 101}, {96, 104}, {-1e9, 3}, {1e300, 1e300}};
  for (const auto& p : points)
    if (std::isfinite(p->rect().minX()) && std::isfinite(p->rect().maxX()))
      pointers.push_back({p->rect().minX(), p->rect().maxY()});  // the corner the square holds
  for (int i = 0; i < 2000; ++i)
    pointers.push_back({at(random), at(random)});
  for (Point pointer : pointers)
    EXPECT_EQ(grid.firstHolding(points, pointer), firstByReading(points, pointer))
        << pointer.x << ", " << pointer.y;

  // Spread past what a grid can span, the points are still found.
  std::vector<std::shared_ptr<PVInterestingPoint>> spread{
      std::make_shared<PVInterestingPoint>(Point{-1.7e308, 0}, 8.0),
      std::make_shared<PVInterestingPoint>(Point{1.7e308, 0}, 8.0),
      std::make_shared<PVInterestingPoint>(Point{0, 0}, 8.0)};
  grid.build(spread);
  EXPECT_EQ(grid.firstHolding(spread, {1, 1}), 2u);
  EXPECT_EQ(grid.firstHolding(spread, {50, 0}), InterestingPointGrid::kNone);
}

}  // namespace
