/*
 * Derives the printable area, scale divisor and oriented paper size from the stored settings.
 */
#include "model/PVPrintInfo.h"

#include <cmath>
#include <utility>

platform::Rect PVPrintInfo::imageablePageBounds() const
{
  if (imageableBounds)
    return *imageableBounds;
  // A paper side under 36 points gives zero, not a negative length.
  return {kDefaultMargin, kDefaultMargin, std::max(0.0, paperWidth - 2 * kDefaultMargin),
          std::max(0.0, paperHeight - 2 * kDefaultMargin)};
}

double PVPrintInfo::divisorScale() const
{
  // Printing systems keep the factor in single precision.
  const float factor = static_cast<float>(scalingFactor);
  // Tested after narrowing, since a tiny double such as 1e-60 becomes 0 as a float.
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

bool PVPrintInfo::orientPaper()
{
  // Square paper and other orientation codes never swap.
  const bool portraitButWide = orientation == 0 && paperWidth > paperHeight;
  const bool landscapeButTall = orientation == 1 && paperHeight > paperWidth;
  if (!portraitButWide && !landscapeButTall)
    return false;
  std::swap(paperWidth, paperHeight);
  return true;
}
