/*
 * Folds the paint attributes of several graphics into one record, group by group. Each merge
 * method first looks at its group's bit in `isSet`: while the bit is clear it sets it, stores the
 * values and returns, otherwise it compares the new values with the stored ones and leaves those
 * untouched. The groups share one `mixedAttributes` flag, which is raised here but not lowered, so
 * a record has to start out cleared for each query.
 */
#include "graphics/services/AttributeRecord.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVShadow.h"

#include <cmath>

namespace {

// Two missing colours count as the same, a missing and a present one as different. The test for
// missing values must come first, because the comparison below dereferences both.
bool sameColor(const std::optional<platform::Color>& a, const std::optional<platform::Color>& b)
{
  if (!a || !b)
    return !a && !b;
  return areColorsEqual(*a, *b);
}

// Gradients are compared by value: two graphics given the same gradient
// hold separate copies of it.
bool sameGradient(const PVGradientFill* a, const PVGradientFill* b)
{
  // With a null on either side the gradients match only when both are null.
  if (!a || !b)
    return a == b;
  // The same object needs no comparison of values.
  return a == b || a->hasSameValuesAs(*b);
}

}  // namespace

void AttributeRecord::mergeFill(std::uint64_t type, const std::optional<platform::Color>& color,
                                 const PVGradientFill* gradient)
{
  if (!isSet.fillAttributes()) {
    isSet.set(_isSetStruct::kFillAttributes);
    fillType = type;
    // Only the value that belongs to the type is kept. A colour passed along with type 2 is
    // dropped, and so is a gradient passed with type 1.
    fillColor = type == 1 ? color : std::nullopt;
    gradientFill = type == 2 ? gradient : nullptr;
    return;
  }
  if (type != fillType || (type == 1 && !sameColor(color, fillColor)) ||
      (type == 2 && !sameGradient(gradient, gradientFill)))
    mixedAttributes = true;
}

void AttributeRecord::mergeCommonStroke(bool stroked, const std::optional<platform::Color>& color, double width,
                                         const std::optional<std::string>& dashName, std::uint64_t join)
{
  if (!isSet.commonStrokeAttributes()) {
    isSet.set(_isSetStruct::kCommonStrokeAttributes);
    isStroked = stroked;
    // An unstroked first graphic leaves the colour, width, dash and join fields as they were. That
    // is harmless to later merges, which read them only when `isStroked` is true.
    if (stroked) {
      strokeColor = color;
      maxLineWidth = width;
      lineDashName = dashName;
      lineJoinStyle = join;
    }
    return;
  }
  if (stroked != isStroked)
    mixedAttributes = true;
  else if (stroked && (!sameColor(color, strokeColor) || width != maxLineWidth || dashName != lineDashName ||
                       join != lineJoinStyle))
    mixedAttributes = true;
}

void AttributeRecord::mergeOpenStroke(std::uint64_t cap, const std::optional<std::string>& startName,
                                       const std::optional<std::string>& endName)
{
  // Cap and arrowheads have a bit of their own, so graphics that do not report this group neither
  // fill it nor count as a difference.
  if (!isSet.openStrokeOnlyAttributes()) {
    isSet.set(_isSetStruct::kOpenStrokeOnlyAttributes);
    lineCapStyle = cap;
    startArrowName = startName;
    endArrowName = endName;
    return;
  }
  if (cap != lineCapStyle || startName != startArrowName || endName != endArrowName)
    mixedAttributes = true;
}

void AttributeRecord::mergeShadow(bool has, const PVShadow* theShadow)
{
  if (!isSet.shadowAttributes()) {
    isSet.set(_isSetStruct::kShadowAttributes);
    hasShadow = has;
    shadow = has ? theShadow : nullptr;
    return;
  }
  // One graphic with a shadow and one without are mixed. When both claim a shadow but either
  // pointer is null, there are no values to compare and the flag stays as it is.
  if (has != hasShadow)
    mixedAttributes = true;
  else if (has && shadow && theShadow && !shadow->hasSameValuesAs(theShadow->unscaledShadow()))
    mixedAttributes = true;
}

void AttributeRecord::mergeSoftEdges(bool on)
{
  if (!isSet.softEdgesAttributes()) {
    isSet.set(_isSetStruct::kSoftEdgesAttributes);
    softEdges = on;
    return;
  }
  if (on != softEdges)
    mixedAttributes = true;
}

void AttributeRecord::mergeBlendMode(std::int32_t mode)
{
  if (!isSet.blendModeAttributes()) {
    isSet.set(_isSetStruct::kBlendModeAttributes);
    blendMode = mode;
    return;
  }
  if (mode != blendMode)
    mixedAttributes = true;
}

void AttributeRecord::mergeAlpha(double value)
{
  if (!isSet.alphaAttributes()) {
    isSet.set(_isSetStruct::kAlphaAttributes);
    alpha = value;
    return;
  }
  // The comparison is exact: after 0.5, another 0.5 changes nothing and 0.7 sets the flag.
  if (value != alpha || std::isnan(value) || std::isnan(alpha))
    mixedAttributes = true;
}
