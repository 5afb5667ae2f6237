#pragma once
// The shadow of a graphic. Offset and blur radius are kept in points
// ("unscaled") and scaled by the drawing's shadow scale only when the
// shadow is set for drawing, so that shadows look the same at every
// magnification and in PDF and bitmap output. Everything that reads a
// shadow's values sees the unscaled ones and the plain colour.

#include "platform/Geometry.h"
#include "platform/GraphicsContext.h"

#include <cstddef>

class PVShadow {
public:
  PVShadow(platform::Size offset, double blurRadius, const platform::Color& color, bool isNonColorway);
  // The values of a platform shadow, taken as unscaled.
  PVShadow(const platform::Shadow& shadow, bool isNonColorway);
  // Another shadow's unscaled values and plain colour under a new flag.
  PVShadow(const PVShadow& other, bool isNonColorway);

  platform::Size shadowOffset() const { return unscaledOffset_; }
  platform::Size unscaledOffset() const { return unscaledOffset_; }
  void setShadowOffset(platform::Size offset) { unscaledOffset_ = offset; }
  double shadowBlurRadius() const { return unscaledBlurRadius_; }
  double unscaledBlurRadius() const { return unscaledBlurRadius_; }
  void setShadowBlurRadius(double radius) { unscaledBlurRadius_ = radius; }

  bool isNonColorway() const { return isNonColorway_; }
  // Changes the flag only.
  void setIsNonColorway(bool on) { isNonColorway_ = on; }

  // The plain colour the shadow draws in.
  platform::Color shadowColor() const;
  void setShadowColor(const platform::Color& color);

  // The shadow as the context draws it: offset and blur times the drawing
  // context's shadow scale.
  platform::Shadow scaledShadow() const;
  // The unscaled values and plain colour as a platform shadow.
  platform::Shadow unscaledShadow() const;
  // Sets scaledShadow() in the current graphics context, if there is one.
  void set() const;

  // True when `other` has this shadow's plain colour, unscaled blur and
  // unscaled offset (a colorway shadow compares by its colour's value here).
  bool hasSameValuesAs(const platform::Shadow& other) const;

  std::size_t hash() const;
  friend bool operator==(const PVShadow& a, const PVShadow& b);

private:
  platform::Size unscaledOffset_;
  double unscaledBlurRadius_ = 0;
  platform::Color color_;
  bool isNonColorway_ = false;
};
