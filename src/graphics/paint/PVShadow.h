#pragma once
// The shadow of a graphic. Offset and blur radius are kept in points
// ("unscaled") and scaled by the drawing's shadow scale only when the
// shadow is set for drawing, so that shadows look the same at every
// magnification and in PDF and bitmap output. Everything that reads a
// shadow's values sees the unscaled ones and the plain colour.
//
// The colour is a colorway colour of the design's table, or a plain colour
// for non-colorway graphics. A colorway shadow counts itself as one user of
// its colour while its resources are held; a deleted graphic releases them,
// so that its shadow colour does not keep a table entry, and takes them
// again when the deletion is undone.

#include "graphics/paint/PVColorValue.h"

#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"

#include <cstddef>

class PVColorwayManager;

class PVShadow {
public:
  // Holds `color` as given (a table colour is counted on).
  PVShadow(platform::Size offset, double blurRadius, const PVColorValue& color, bool isNonColorway);
  // A platform shadow's values, taken as unscaled. A colorway shadow takes
  // the current colour table's colour for the platform shadow's colour.
  PVShadow(const platform::Shadow& shadow, bool isNonColorway);
  // Another shadow's unscaled values and plain colour under a new flag, the
  // colour resolved as above.
  PVShadow(const PVShadow& other, bool isNonColorway);
  // The same two with the colour taken from `table` (none: the plain
  // colour) instead of the current one.
  PVShadow(const platform::Shadow& shadow, bool isNonColorway, PVColorwayManager* table);
  PVShadow(const PVShadow& other, bool isNonColorway, PVColorwayManager* table);

  // A new shadow with the same values, colour and flag, holding its own
  // count on the colour.
  PVShadow(const PVShadow& other);
  PVShadow& operator=(const PVShadow& other);
  ~PVShadow();

  platform::Size shadowOffset() const { return unscaledOffset_; }
  platform::Size unscaledOffset() const { return unscaledOffset_; }
  void setShadowOffset(platform::Size offset) { unscaledOffset_ = offset; }
  double shadowBlurRadius() const { return unscaledBlurRadius_; }
  double unscaledBlurRadius() const { return unscaledBlurRadius_; }
  void setShadowBlurRadius(double radius) { unscaledBlurRadius_ = radius; }

  bool isNonColorway() const { return isNonColorway_; }
  // Changes the flag only.
  void setIsNonColorway(bool on) { isNonColorway_ = on; }

  // The held colour (colorway or plain).
  const PVColorValue& pvShadowColor() const { return color_; }
  // The plain colour the shadow draws in now (a colorway colour's colour in
  // the current colorway).
  platform::Color shadowColor() const;
  // A non-colorway shadow holds the plain colour; a colorway shadow the
  // current colour table's colour for it (the plain colour while no table
  // is current), counting on the new colour before it lets the old one go.
  void setShadowColor(const platform::Color& color);
  void setPVShadowColor(const PVColorValue& color) { setShadowColor(color.nsColor()); }

  // Nothing when already plain; else the flag is set and the colour becomes
  // its plain colour.
  void convertToNonColorway();
  // Nothing when already colorway; else the flag is cleared and the colour
  // becomes `table`'s colour for it.
  void convertToColorwayWithColorwayManager(PVColorwayManager& table);
  // For deletion and its undo; nothing for a plain colour.
  void releaseResources();
  void reacquireResources();
  bool resourcesReleased() const { return resourcesReleased_; }

  // The shadow as a drawing draws it: offset and blur times the drawing's
  // shadow scale (PVDrawOptions), in the current plain colour.
  platform::Shadow scaledShadow(double shadowScale) const;
  // The unscaled values and plain colour as a platform shadow.
  platform::Shadow unscaledShadow() const;
  // Sets scaledShadow(shadowScale) in `context`.
  void set(platform::GraphicsContext& context, double shadowScale) const;

  // True when `other` has this shadow's plain colour, unscaled blur and
  // unscaled offset, whatever table colour the shadow holds.
  bool hasSameValuesAs(const platform::Shadow& other) const;

  // Colorway shadows are equal only with the very same table colour, plain
  // ones with equal colours.
  friend bool operator==(const PVShadow& a, const PVShadow& b);
  std::size_t hash() const;

private:
  // The counts this shadow holds: one on a table colour unless released.
  bool countsOnColor() const { return color_.isColorway() && !resourcesReleased_; }
  void hold(PVColorValue color);

  platform::Size unscaledOffset_;
  double unscaledBlurRadius_ = 0;
  PVColorValue color_;
  bool isNonColorway_ = false;
  bool resourcesReleased_ = false;
};
