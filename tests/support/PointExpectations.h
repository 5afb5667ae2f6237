#pragma once
// Point comparison with a tolerance, and rectangles compared to the last
// bit, shared by the geometry tests.

#include "platform/values/Geometry.h"

#include <gtest/gtest.h>

#include <cstring>

inline void expectNear(const platform::Point& actual, const platform::Point& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Two rectangles alike to the last bit: a zero's sign counts, which == does
// not see.
inline bool sameBits(const platform::Rect& a, const platform::Rect& b)
{
  const double x[] = {a.origin.x, a.origin.y, a.size.width, a.size.height};
  const double y[] = {b.origin.x, b.origin.y, b.size.width, b.size.height};
  return std::memcmp(x, y, sizeof x) == 0;
}
