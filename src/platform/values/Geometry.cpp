/*
 * Tests how rectangles and points lie to each other, derives new rectangles from old ones, and
 * writes points, sizes and rectangles as text and reads them back. The rectangle tests answer
 * false for an empty rectangle, and intersection and rounding turn one into the zero rectangle.
 * The three readers share one scanner that takes numbers in order and ignores what stands between
 * them. No function keeps state.
 */
#include "platform/values/Geometry.h"

#include "platform/values/CNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

bool isWholeNumber(double v)
{
  // The tolerance is absolute: 2.9999999999 passes and 2.99999 does not. NaN and the infinities
  // fail, because their difference is NaN.
  return std::abs(v - std::round(v)) < 1e-9;
}

bool intersectsRect(const Rect& a, const Rect& b)
{
  if (isEmptyRect(a) || isEmptyRect(b))
    return false;
  // Strict comparisons, so rectangles that only share an edge, such as x from 0 to 10 and from 10
  // to 20, do not overlap.
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect intersectionRect(const Rect& a, const Rect& b)
{
  // Without this test, rectangles that lie apart would yield a negative width or height below.
  if (!intersectsRect(a, b))
    return Rect();
  double x0 = std::max(a.minX(), b.minX());
  double y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX());
  double y1 = std::min(a.maxY(), b.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool pointInRect(const Point& p, const Rect& r)
{
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool mouseInRect(const Point& p, const Rect& r)
{
  // The y edges are swapped against pointInRect(): for y from 0 to 10, 0 is outside and 10 inside.
  return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}

bool containsRect(const Rect& outer, const Rect& inner)
{
  if (isEmptyRect(outer) || isEmptyRect(inner))
    return false;
  // Edges may coincide, so a non-empty rectangle contains itself.
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

Rect offsetRect(const Rect& r, double dx, double dy)
{
  return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

Rect insetRect(const Rect& r, double dx, double dy)
{
  // Both sides move, hence twice the inset. Nothing is clamped: a width of 10 inset by 6 becomes
  // -2, which isEmptyRect() counts as empty. Negative insets enlarge.
  return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect integralRect(const Rect& r)
{
  if (isEmptyRect(r))
    return Rect();
  // The edges are rounded, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2.
  double x0 = std::floor(r.minX());
  double y0 = std::floor(r.minY());
  double x1 = std::ceil(r.maxX());
  double y1 = std::ceil(r.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

std::string pair(double a, double b)
{
  return formatC("{%.17g, %.17g}", a, b);
}

// Reads up to N numbers in order, skipping anything that is not a number
// (braces, commas, words), so hand-edited or foreign text still reads.
// Missing or non-finite numbers read as 0.
template <std::size_t N>
std::array<double, N> scanNumbers(std::string_view text)
{
  std::array<double, N> values{};
  std::size_t found = 0;
  std::size_t pos = 0;
  while (found < N && pos < text.size()) {
    char c = text[pos];
    bool mayStartNumber = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    if (!mayStartNumber) {
      ++pos;
      continue;
    }
    std::size_t consumed = 0;
    if (auto value = parseDouble(text.substr(pos), &consumed); value && consumed > 0) {
      values[found++] = std::isfinite(*value) ? *value : 0.0;
      pos += consumed;
    } else {
      // Not readable (a lone sign, an out-of-range exponent): skip the whole
      // token so its digits do not read as the next number.
      bool hadDigit = false;
      // The body runs before the test, so the scan moves on by at least one character. When 1e999
      // cannot be read, it fills one slot with 0, and a following 5 still lands in the next slot.
      // A lone sign fills none.
      do {
        hadDigit = hadDigit || (text[pos] >= '0' && text[pos] <= '9');
        ++pos;
      } while (pos < text.size() && std::string_view("0123456789.eE+-").find(text[pos]) != std::string_view::npos);
      if (hadDigit)
        values[found++] = 0.0;
    }
  }
  return values;
}

}  // namespace

std::string stringFromPoint(const Point& p)
{
  return pair(p.x, p.y);
}

std::string stringFromSize(const Size& s)
{
  return pair(s.width, s.height);
}

std::string stringFromRect(const Rect& r)
{
  return formatC("{{%.17g, %.17g}, {%.17g, %.17g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
}

Point pointFromString(std::string_view text)
{
  auto v = scanNumbers<2>(text);
  return Point{v[0], v[1]};
}

Size sizeFromString(std::string_view text)
{
  auto v = scanNumbers<2>(text);
  return Size{v[0], v[1]};
}

Rect rectFromString(std::string_view text)
{
  auto v = scanNumbers<4>(text);
  return Rect(v[0], v[1], v[2], v[3]);
}

}  // namespace platform
