#pragma once
// The arithmetic of the transforms palette, apart from its panel: the
// reference points of the shown rectangle, the rectangle a typed size
// makes, and the rules for the typed percentage and lengths. Lengths are
// points; locations are the reference-point matrix's tags, 0 lower left to
// 8 upper right, row by row from the bottom.

#include "platform/values/Geometry.h"

#include <optional>
#include <string>

namespace transforms_palette {

inline constexpr int kReferencePointCount = 9;
inline constexpr int kCenterLocation = 4;
// A size below this (points) is no size: neither a shown rectangle this thin
// nor a typed size this small can be resized from or to.
inline constexpr double kMinimumSize = 0.001;

// The untranslated name of a location ("Lower Left" … "Upper Right"); none
// outside 0 to 8.
const char* referencePointLabel(int location);

// The point of `rect` a location names.
platform::Point referencePoint(const platform::Rect& rect, int location);

// `rect` grown by the deltas about the point `location` keeps fixed.
platform::Rect resizedRect(const platform::Rect& rect, int location, double deltaW, double deltaH);

// The size a typed width (`typedIsWidth`) or height makes of `rect`, the
// other side following in proportion when `constrainAspect`. None when
// `rect` is no wider or higher than kMinimumSize, or when the typed length
// is not a number or below kMinimumSize: mapping onto no extent could not
// be undone.
std::optional<platform::Size> resizedSize(const platform::Rect& rect, double typedPoints, bool typedIsWidth,
                                          bool constrainAspect);

// The percentage a typed value stores: at least 1, and the combo box's
// thirds (33.3 and 66.6) as exact thirds.
double storedScalePercentage(double typed);

// "15°" and "101%": the combo boxes' texts.
std::string rotateIncrementText(double degrees);
std::string scalePercentageText(double percentage);

}  // namespace transforms_palette
