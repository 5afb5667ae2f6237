/*
 * Pins down the edge rules of the rectangle functions, the rounding of doubles to int, and the
 * text form of points, sizes and rectangles. Most tests run a table of cases through one or two
 * functions and compare the results exactly, with no tolerance. The text tests go both ways,
 * writing values and reading them back, and also feed in incomplete or malformed text.
 */
#include "platform/values/Geometry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using platform::Point;
using platform::Rect;
using platform::Size;

TEST(Geometry, UnionIgnoresEmptyRectangles)
{
  struct Case {
    Rect a, b, expected;
  };
  // In the last case the far edges lie at 6 and the near ones at -5, which gives a size of 11.
  const Case cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15)},
      {Rect(0, 0, 10, 10), Rect(100, 100, 0, 5), Rect(0, 0, 10, 10)},   // zero width adds nothing
      {Rect(100, 100, 5, -1), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},  // negative height too
      {Rect(3, 4, 0, 0), Rect(7, 8, 0, 0), Rect()},                     // union of nothing
      {Rect(-5, -5, 1, 1), Rect(5, 5, 1, 1), Rect(-5, -5, 11, 11)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::unionRect(c.a, c.b), c.expected);
    // Swapping the arguments must not change the result, so an empty rectangle is ignored on
    // either side.
    EXPECT_EQ(platform::unionRect(c.b, c.a), c.expected);
  }
}

TEST(Geometry, IntersectionNeedsPositiveArea)
{
  struct Case {
    Rect a, b;
    bool intersects;
    Rect intersection;
  };
  // The first overlap runs from max(0, 5) = 5 to min(10, 15) = 10 on both axes, hence a size of 5.
  const Case cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false, Rect()},  // touching edges
      {Rect(0, 0, 10, 10), Rect(5, 5, 0, 0), false, Rect()},     // a zero-size rect meets nothing
      {Rect(0, 0, 10, 10), Rect(5, 0, 0, 10), false, Rect()},
      {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true, Rect(2, 2, 3, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::intersectsRect(c.a, c.b), c.intersects);
    EXPECT_EQ(platform::intersectionRect(c.a, c.b), c.intersection);
  }
}

TEST(Geometry, PointAndMouseInRectEdges)
{
  const Rect r(0, 0, 10, 10);
  struct Case {
    Point p;
    bool inRect, mouseIn;
  };
  const Case cases[] = {
      {{0, 0}, true, false},    // bottom-left corner: low edges in for points, bottom out for the mouse
      {{10, 5}, false, false},  // right edge never
      {{5, 10}, false, true},   // top edge in for the mouse only
      {{0, 10}, false, true},
      {{5, 5}, true, true},
      {{-1e-12, 5}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::pointInRect(c.p, r), c.inRect) << c.p.x << "," << c.p.y;
    EXPECT_EQ(platform::mouseInRect(c.p, r), c.mouseIn) << c.p.x << "," << c.p.y;
  }
  // With zero size the low and high edges coincide, so even the origin is outside.
  EXPECT_FALSE(platform::pointInRect(Point{0, 0}, Rect(0, 0, 0, 0)));
}

TEST(Geometry, ContainsAndIntegral)
{
  EXPECT_TRUE(platform::containsRect(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)));
  // An empty rectangle is not contained, even though its origin lies inside.
  EXPECT_FALSE(platform::containsRect(Rect(0, 0, 10, 10), Rect(5, 5, 0, 0)));
  // The right edge, 5 + 6 = 11, passes 10.
  EXPECT_FALSE(platform::containsRect(Rect(0, 0, 10, 10), Rect(5, 5, 6, 1)));
  // Edges move outwards to whole numbers: x from 0.5..1.5 to 0..2, y from -0.5..0.7 to -1..1.
  // Rounding origin and size separately would not guarantee that the original stays covered.
  EXPECT_EQ(platform::integralRect(Rect(0.5, -0.5, 1, 1.2)), Rect(0, -1, 2, 2));
  EXPECT_EQ(platform::integralRect(Rect(0.5, 0.5, 0, 1)), Rect());
  // The inset applies to both sides, so the width loses 2 and the height 4.
  EXPECT_EQ(platform::insetRect(Rect(0, 0, 10, 10), 1, 2), Rect(1, 2, 8, 6));
  EXPECT_EQ(platform::offsetRect(Rect(0, 0, 10, 10), 1, 2), Rect(1, 2, 10, 10));
}

TEST(Geometry, RoundingToIntMatchesLroundAndStaysInRange)
{
  // Halves go away from zero, the largest number under a half does not,
  // and what lies beyond an int's range stops at its ends.
  const double belowHalf = std::nextafter(0.5, 0.0);
  // Adding 0.5 and taking the floor would fail for belowHalf, because that sum already rounds up
  // to 1.0 in double arithmetic. The last two values round to the very ends of an int's range.
  const double cases[] = {0,         0.5,        -0.5,         1.5,          2.5,          -2.5,
                          belowHalf, -belowHalf, 1 + belowHalf, 2 - 1e-12, 12.25 * 1.5, -7.75,
                          1e9 + 0.5, 2147483646.6, -2147483647.6};
  for (const double v : cases)
    EXPECT_EQ(platform::roundedToInt(v), std::lround(v)) << v;
  const struct {
    double v;
    int rounded;
  } beyond[] = {{3e9, 2147483647}, {-3e9, -2147483647 - 1}, {HUGE_VAL, 2147483647}, {-HUGE_VAL, -2147483647 - 1},
                {std::nan(""), 0}};
  for (const auto& c : beyond)
    EXPECT_EQ(platform::roundedToInt(c.v), c.rounded) << c.v;

  // A whole number but for rounding error, as isWholeNumber judges it.
  EXPECT_EQ(platform::wholeIntNear(17 * 1.5 / 1.5), 17);
  // In doubles this product comes out slightly above 3, so an exact comparison with 3 would reject
  // it.
  EXPECT_EQ(platform::wholeIntNear(0.1 * 3 * 10), 3);
  EXPECT_EQ(platform::wholeIntNear(-4), -4);
  // 1e-6 is already too far from 0 to count as rounding error, and 3e9 is whole but does not fit
  // an int.
  for (const double v : {0.5, 16.5 * 1.5, 1e-6, 3e9, std::nan("")})
    EXPECT_FALSE(platform::wholeIntNear(v).has_value()) << v;
}

TEST(Geometry, StringsRoundTripExactly)
{
  // These need up to 17 significant digits or an exponent to survive as text. The negative entry
  // also gives the rectangle a negative width and height, which must come back unchanged.
  const double values[] = {0.1, 1.0 / 3.0, -1e-300, 1e22, -0.0, 123456789.123456789};
  for (double v : values) {
    Point p{v, -v * 7};
    EXPECT_EQ(platform::pointFromString(platform::stringFromPoint(p)), p);
    Rect r(v, 2 * v, 3 * v, v / 7);
    EXPECT_EQ(platform::rectFromString(platform::stringFromRect(r)), r);
  }
  EXPECT_EQ(platform::stringFromPoint(Point{1.5, -2}), "{1.5, -2}");
  EXPECT_EQ(platform::stringFromSize(Size{3, 4}), "{3, 4}");
  EXPECT_EQ(platform::stringFromRect(Rect(1, 2, 3, 4)), "{{1, 2}, {3, 4}}");
}

TEST(Geometry, StringsIgnoreTheUserLocale)
{
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed call leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "de_DE.UTF-8 not available";
  std::string text = platform::stringFromPoint(Point{0.5, 2.25});
  Point back = platform::pointFromString("{0.5, 2.25}");
  // The locale is process-wide, so it is put back before the results are compared.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "{0.5, 2.25}");
  EXPECT_EQ(back, (Point{0.5, 2.25}));
}

TEST(Geometry, StringsReadLeniently)
{
  struct Case {
    const char* text;
    Rect expected;
  };
  // Braces, commas and blanks are all optional separators. A number too large for a double, such
  // as 1e999, reads as 0 without stopping the numbers after it.
  const Case cases[] = {
      {"{{1, 2}, {3, 4}}", Rect(1, 2, 3, 4)},
      {"  {{ 1 ,2},{3,4 }}  ", Rect(1, 2, 3, 4)},
      {"1 2 3 4", Rect(1, 2, 3, 4)},
      {"{{-1.5e2, +.25}}", Rect(-150, 0.25, 0, 0)},  // missing numbers read 0
      {"", Rect()},
      {"nonsense", Rect()},
      {"{{1e999, 2}, {3, 4}}", Rect(0, 2, 3, 4)},  // no infinity gets in
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::rectFromString(c.text), c.expected) << c.text;
  EXPECT_EQ(platform::pointFromString("{7}"), (Point{7, 0}));
  EXPECT_EQ(platform::sizeFromString("{7, -8}"), (Size{7, -8}));
}
