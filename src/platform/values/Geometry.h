#pragma once
// The plain value types of drawing coordinates: points, sizes and rectangles
// in doubles, with the exact predicates the drawing code relies on.
// y grows upwards in model coordinates; a rectangle's origin is the corner
// with the smaller coordinates.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// True when the width or the height is zero or negative. Written so that a
// NaN size also counts as empty. Inline, as is unionRect(): boxes are united
// member by member and glyph by glyph.
inline bool isEmptyRect(const Rect& r)
{
  return !(r.size.width > 0 && r.size.height > 0);
}

// Union following the platform rule: an empty rectangle contributes nothing,
// and the union of two empty rectangles is the zero rectangle.
inline Rect unionRect(const Rect& a, const Rect& b)
{
  const bool aEmpty = isEmptyRect(a);
  const bool bEmpty = isEmptyRect(b);
  if (aEmpty && bEmpty)
    return Rect();
  if (aEmpty)
    return b;
  if (bEmpty)
    return a;
  // As std::min and std::max choose.
  const double x0 = b.minX() < a.minX() ? b.minX() : a.minX();
  const double y0 = b.minY() < a.minY() ? b.minY() : a.minY();
  const double x1 = a.maxX() < b.maxX() ? b.maxX() : a.maxX();
  const double y1 = a.maxY() < b.maxY() ? b.maxY() : a.maxY();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Intersection; the zero rectangle when they do not overlap.
Rect intersectionRect(const Rect& a, const Rect& b);

// True when both are non-empty and overlap with a positive area.
bool intersectsRect(const Rect& a, const Rect& b);

// Half-open: the minimum edges are inside, the maximum edges are not.
bool pointInRect(const Point& p, const Rect& r);

// The hit test for views whose y axis grows upwards: inside when
// minX <= x < maxX and minY < y <= maxY.
bool mouseInRect(const Point& p, const Rect& r);

// True when `inner` lies entirely within `outer` (both non-empty).
bool containsRect(const Rect& outer, const Rect& inner);

Rect offsetRect(const Rect& r, double dx, double dy);
Rect insetRect(const Rect& r, double dx, double dy);
// Whether `v` is a whole number but for rounding error (a coordinate times
// a backing scale that lands on a device pixel's edge).
bool isWholeNumber(double v);
// `v` rounded to the nearest whole number, halves away from zero, as
// std::lround rounds, without its library call: placing a widget rounds
// four numbers, and a grid places hundreds. Beyond the range of int it
// answers the nearer end of the range, and 0 for what is not a number.
inline int roundedToInt(double v)
{
  constexpr double kLowest = -2147483648.0;
  constexpr double kHighest = 2147483647.0;
  if (std::isnan(v))
    return 0;
  if (v <= kLowest)
    return static_cast<int>(kLowest);
  if (v >= kHighest)
    return static_cast<int>(kHighest);
  // Half less the smallest step below it, so that the largest number
  // under a half is not carried over to the next whole number.
  return static_cast<int>(v + std::copysign(0.49999999999999994, v));
}
// The whole number `v` is but for rounding error (see isWholeNumber), when
// an int holds it.
inline std::optional<int> wholeIntNear(double v)
{
  const int n = roundedToInt(v);
  if (!(std::abs(v - n) < 1e-9))
    return std::nullopt;
  return n;
}
// The smallest rectangle of whole numbers containing r.
Rect integralRect(const Rect& r);

// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}" with round-trip precision in the
// C locale; readers accept any spacing and missing trailing numbers read 0.
std::string stringFromPoint(const Point& p);
std::string stringFromSize(const Size& s);
std::string stringFromRect(const Rect& r);
Point pointFromString(std::string_view text);
Size sizeFromString(std::string_view text);
Rect rectFromString(std::string_view text);

}  // namespace platform
