/*
 * Checks how 31 random bits become two signed jitter values between -1 and 1, and that a seed
 * fixes the sequence. The first test feeds chosen bits to the static conversion; the others draw
 * from a seeded generator, whose state moves on with each draw.
 */
#include "graphics/brushes/PVJitterGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

TEST(PVJitterGenerator, TenBitsAndASignBitMakeEachValue)
{
  struct Case {
    std::uint32_t bits;
    double first, second;
  };
  // Bits 0 to 9 are the magnitude over 1023 and bit 10 the sign, set for positive; bits 16 to 26
  // do the same for the second value. So 0x600 gives +512/1023.
  const Case cases[] = {
      {0x3FF, -1, 0},
      {0x7FF, 1, 0},
      {0x200 | 0x400, 512.0 / 1023, 0},
      {0x3FF0000, 0, -1},
      {0x3FF0000 | 0x4000000, 0, 1},
      {0x7FFFFFFF, 1, 1},
      {0x0000F800, -0.0, -0.0},  // bits 11 to 15 play no part
  };
  for (const Case& c : cases) {
    // 9 lies outside the range, so an output left unwritten fails the comparison.
    double first = 9, second = 9;
    PVJitterGenerator::jitterFromBits(c.bits, first, second);
    EXPECT_EQ(first, c.first) << std::hex << c.bits;
    EXPECT_EQ(second, c.second) << std::hex << c.bits;
  }
}

std::vector<std::pair<double, double>> draws(PVJitterGenerator& generator, int n)
{
  std::vector<std::pair<double, double>> values;
  for (int i = 0; i < n; ++i) {
    double first, second;
    double answered = generator.randomJitter(first, second);
    EXPECT_EQ(answered, second);
    values.emplace_back(first, second);
  }
  return values;
}

TEST(PVJitterGenerator, TheSameSeedJittersTheSameWay)
{
  PVJitterGenerator a(42), b(7);
  auto fromA = draws(a, 200);
  EXPECT_NE(draws(b, 200), fromA);
  b.seed(42);
  EXPECT_EQ(draws(b, 200), fromA);

  int negative = 0;
  for (auto [first, second] : fromA) {
    for (double v : {first, second}) {
      EXPECT_LE(std::fabs(v), 1.0);
      EXPECT_DOUBLE_EQ(std::round(v * 1023), v * 1023) << "on a step of 1/1023";
      negative += v < 0;
    }
  }
  // Of the 400 values about half should be negative.
  EXPECT_GT(negative, 100);
  EXPECT_LT(negative, 300);
}

TEST(PVJitterGenerator, NextBitsFitIn31Bits)
{
  PVJitterGenerator generator(1);
  std::uint32_t all = 0;
  for (int i = 0; i < 1000; ++i)
    all |= generator.nextBits();
  EXPECT_EQ(all, 0x7FFFFFFFu);
}

}  // namespace
