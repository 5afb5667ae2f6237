#pragma once
// One stop of a gradient: a colour, its position t from 0 to 1 and the
// equal-mix fraction of the band that ends at it (where in that band the
// colour is an even mix of the two neighbouring stops).
//
// A colorway stop holds a colour of a design's colour table and counts
// itself as one of its users for as long as it holds it, so a colour used
// only by gradients stays in the table; a non-colorway stop holds a plain
// colour. The gradient keeps the stops' components in its own space,
// recomputed after every change, so that drawing never converts colours.

#include "graphics/paint/GradientFunction.h"
#include "graphics/paint/PVColorValue.h"
#include "graphics/services/PVContextInfo.h"

#include "platform/color/Color.h"
#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <memory>
#include <span>

class PVColorwayManager;

class PVGradientColor {
public:
  // Fractions are kept strictly inside 0 to 1: at either end the exponent
  // would divide by zero.
  static constexpr double kMinEqualMixFraction = 1e-6;
  static constexpr double kMaxEqualMixFraction = 1 - 1e-6;

  // A colorway stop finds `color` by value in the current colour table
  // (adding it when the table has no such colour) and counts itself on it.
  PVGradientColor(const platform::Color& color, double tValue, double equalMixFraction, bool isNonColorway);
  // The same with the colour found in or added to `table` (none: a colour
  // of its own, in no table) instead of the current one.
  PVGradientColor(const platform::Color& color, double tValue, double equalMixFraction, bool isNonColorway,
                  PVColorwayManager* table);
  // A colorway stop on a table colour the caller already holds: copies
  // within one table share the very colour, never one that merely looks alike.
  PVGradientColor(PVColor& color, double tValue, double equalMixFraction);
  // A non-colorway stop with the colour, place and mix of `stop`; a plain
  // colour is immutable, so the copy shares it.
  static std::shared_ptr<PVGradientColor> nonColorwayCopyOf(const PVGradientColor& stop);
  // What only the stop itself can make: the copy's constructor is public
  // for make_shared, which puts the stop and its count in one allocation.
  class CopyKey {
    friend class PVGradientColor;
    CopyKey() = default;
  };
  PVGradientColor(CopyKey, const PVGradientColor& stop);
  ~PVGradientColor();
  PVGradientColor(const PVGradientColor&) = delete;
  PVGradientColor& operator=(const PVGradientColor&) = delete;

  // The active colour's components, alpha last.
  void getComponents(std::span<double> out) const;
  std::int64_t numComponents() const { return static_cast<std::int64_t>(nsColor().numberOfComponents()); }

  double tValue() const { return tValue_; }
  // A value outside 0 to 1 is taken to the nearer end, a NaN to 0.
  void setTValue(double t);
  double equalMixFraction() const { return equalMixFraction_; }
  double interpolationExponent() const { return interpolationExponent_; }
  // Clamped to kMin/kMaxEqualMixFraction (a NaN reads as 0.5); derives the exponent.
  void setEqualMixFraction(double fraction);

  // The active colour's components in `space`, alpha last; zeros with the
  // colour's alpha when it cannot be converted.
  GradientComponents componentsIn(const platform::ColorSpacePtr& space) const;

  void convertToNonColorway();
  // Only a non-colorway stop changes.
  void convertToColorwayWithColorwayManager(PVColorwayManager& table);
  // The stop stops (and starts again) counting itself on its table colour:
  // a deleted graphic's gradient lets its colours leave the table, and undo
  // puts them back at their places.
  void releaseResources();
  void reacquireResources();
  bool resourcesReleased() const { return resourcesReleased_; }

  bool hasTransparency() const { return nsColor().alphaComponent() < 1; }
  bool isNonColorway() const { return isNonColorway_; }
  const PVColorValue& color() const { return color_; }
  // The plain colour to draw with now.
  const platform::Color& nsColor() const { return color_.nsColor(); }
  // A colorway stop takes the table colour for `color` from its own table
  // (the current one when it has none); the new colour is counted before
  // the old one is let go, so a colour equal to the present one never
  // leaves the table, and an equal colour keeps the very same table colour.
  void setColor(const platform::Color& color);

  // t, fraction and flag, then either the plain colour or its index in the
  // colour table.
  platform::PlistDictionary propertyListRepresentation() const;
  // Never fails: a colour that cannot be read, or an index outside the
  // current table, becomes opaque black in the document's colour model and
  // is noted in the context's problems.
  static std::shared_ptr<PVGradientColor> loadFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                             PVContextInfo& context);

private:
  PVColorwayManager* colorTable() const;
  PVColorValue colorwayValue(const platform::Color& color) const;

  double tValue_ = 0;
  double interpolationExponent_ = 1;
  double equalMixFraction_ = 0.5;
  bool resourcesReleased_ = false;
  bool isNonColorway_ = false;
  PVColorValue color_;
};
