#include "app/palettes/arrange/PVTransformsArithmetic.h"

#include <cmath>
#include <cstdio>

namespace transforms_palette {

namespace {

// Where along an axis a location sits: 0 the low edge, 1 the middle, 2 the
// high edge.
int columnOf(int location)
{
  return location % 3;
}

int rowOf(int location)
{
  return location / 3;
}

bool validLocation(int location)
{
  return location >= 0 && location < kReferencePointCount;
}

// The new low edge of a side of `length` at `low` grown by `delta` about
// the place `column` keeps fixed.
double grownLowEdge(double low, double delta, int column)
{
  switch (column) {
  case 0:
    return low;
  case 1:
    return low - delta / 2;
  default:
    return low - delta;
  }
}

std::string printed(const char* format, double value)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

const char* referencePointLabel(int location)
{
  static const char* const labels[kReferencePointCount] = {
      "Lower Left", "Middle Bottom", "Lower Right", "Middle Left", "Center",
      "Middle Right", "Upper Left", "Middle Top", "Upper Right"};
  return validLocation(location) ? labels[location] : nullptr;
}

platform::Point referencePoint(const platform::Rect& rect, int location)
{
  if (!validLocation(location))
    location = kCenterLocation;
  return {rect.origin.x + rect.size.width * columnOf(location) / 2,
          rect.origin.y + rect.size.height * rowOf(location) / 2};
}

platform::Rect resizedRect(const platform::Rect& rect, int location, double deltaW, double deltaH)
{
  if (!validLocation(location))
    location = kCenterLocation;
  return {grownLowEdge(rect.origin.x, deltaW, columnOf(location)),
          grownLowEdge(rect.origin.y, deltaH, rowOf(location)), rect.size.width + deltaW,
          rect.size.height + deltaH};
}

std::optional<platform::Size> resizedSize(const platform::Rect& rect, double typedPoints, bool typedIsWidth,
                                          bool constrainAspect)
{
  const double w = rect.size.width;
  const double h = rect.size.height;
  // Path boxes widen a side with no extent to kMinimumSize: such a side
  // counts as none.
  if (!(w > kMinimumSize && h > kMinimumSize))
    return std::nullopt;
  if (!std::isfinite(typedPoints) || !(typedPoints >= kMinimumSize))
    return std::nullopt;
  if (typedIsWidth)
    return platform::Size{typedPoints, constrainAspect ? h * typedPoints / w : h};
  return platform::Size{constrainAspect ? w * typedPoints / h : w, typedPoints};
}

double storedScalePercentage(double typed)
{
  if (!(typed >= 1))
    return 1;
  if (typed == 33.3)
    return 100.0 / 3;
  if (typed == 66.6)
    return 200.0 / 3;
  return typed;
}

std::string rotateIncrementText(double degrees)
{
  return printed("%.0f°", degrees);
}

std::string scalePercentageText(double percentage)
{
  return printed("%.0f%%", percentage);
}

}  // namespace transforms_palette
