#pragma once
// Point comparison with a tolerance, shared by the geometry tests.

#include "platform/values/Geometry.h"

#include <gtest/gtest.h>

inline void expectNear(const platform::Point& actual, const platform::Point& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}
