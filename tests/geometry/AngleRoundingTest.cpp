#include "geometry/AngleRounding.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct RoundingCase {
  double degrees;
  double expected;
};

// Halves go to the even step; the same in radians, where the quotient of
// two converted angles misses the half by a rounding error.
constexpr RoundingCase kRoundingCases[] = {{37, 30},   {38, 45}, {37.5, 30}, {22.5, 30}, {-37.5, -30},
                                           {-38, -45}, {7.5, 0}, {52.5, 60}, {-7.5, 0},  {47, 45}};

}  // namespace

TEST(AngleRounding, HalvesGoToTheEvenStep)
{
  for (const RoundingCase& c : kRoundingCases)
    EXPECT_EQ(roundAngleToStep(c.degrees, 15), c.expected) << c.degrees;
}

TEST(AngleRounding, RadiansRoundAsTheirDegreesDo)
{
  for (const RoundingCase& c : kRoundingCases)
    EXPECT_NEAR(roundAngleToStep(c.degrees * kRadiansPerDegree, 15 * kRadiansPerDegree), c.expected * kRadiansPerDegree,
                1e-12)
        << c.degrees;
}

TEST(AngleRounding, AStepThatIsNotPositiveOrFiniteLeavesTheAngle)
{
  for (double step : {0.0, -15.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(roundAngleToStep(37, step), 37) << step;
}
