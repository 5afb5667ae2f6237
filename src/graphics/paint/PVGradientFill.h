#pragma once
// An axial or radial gradient with any number of colour stops, drawn
// through the graphics context's shading with our own colour function.
//
// The points are stored in the fill's own coordinates; `xform` maps them to
// the graphic's, so transforming a graphic only appends to it. The colour
// function's record is rebuilt after every change of the stops, so drawing
// is cheap between changes; the shading itself is made for each drawing,
// since keeping one cost every gradient graphic its bytes. A colorway fill watches its stops' table colours
// and their table: an edited colour or a colorway switch recolours it.

#include "graphics/paint/GradientFunction.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVFillBase.h"

#include "platform/values/AffineTransform.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/NotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PVPSStream;

class PVGradientFill : public PVSpecialFill {
public:
  static constexpr char kClassName[] = "PVGradientFill";
  static constexpr std::uint64_t kAxial = 0;
  static constexpr std::uint64_t kRadial = 1;
  // Bound on the pixels of the image drawn for PDF output; larger images
  // are drawn at a lower scale.
  static constexpr double kMaxImagePixels = 16.0 * 1024 * 1024;

  // Two stops, t 0 and 1 with equal-mix fraction 0.5, from the colours
  // converted into `space` (generic RGB when none is given).
  PVGradientFill(const platform::Color& startColor, const platform::Color& endColor, platform::Point startPoint,
                 platform::Point endPoint, std::uint64_t gradientType, platform::ColorSpacePtr space,
                 bool isNonColorway);
  // A copy with stops of its own. A colorway copy shares each stop's table
  // colour while the current colour table is that colour's table; in
  // another table it finds or adds the colour by value.
  PVGradientFill(const PVGradientFill& other);
  ~PVGradientFill() override;

  // Axial, non-colorway, black to white from (0, 0) to (0, 72).
  static std::shared_ptr<PVGradientFill> blackAndWhiteGradientWithColorSpace(const platform::ColorSpacePtr& space);

  // --- Kind, points and transform ------------------------------------------
  std::uint64_t specialFillType() const override { return 1; }
  std::uint64_t gradientType() const { return gradientType_; }
  bool isRadial() const { return gradientType_ != kAxial; }
  void setGradientType(std::uint64_t type);

  // In the graphic's coordinates (through xform).
  platform::Point startPoint() const { return xform_.transformPoint(startPoint_); }
  platform::Point endPoint() const { return xform_.transformPoint(endPoint_); }
  // In the fill's own coordinates.
  platform::Point rawStartPoint() const { return startPoint_; }
  platform::Point rawEndPoint() const { return endPoint_; }
  // Points in the graphic's coordinates, stored through the inverse of xform.
  void setStartPoint(platform::Point p);
  void setEndPoint(platform::Point p);
  // The points for `rect` at the present direction of the stored points.
  void setStartAndEndPointsFromRect(const platform::Rect& rect);
  // Radial: from the centre to the corner (x + width, y + height). Axial:
  // the diameter at `angle` (radians) of the ellipse inscribed in the rect.
  // Nothing for a rect narrower or lower than 0.001.
  void setStartAndEndPointsFromRect(const platform::Rect& rect, double angle);

  void xformMe(const platform::AffineTransform& t) override;
  const platform::AffineTransform& xform() const { return xform_; }
  // Identity.
  void clearXform() { xform_ = platform::AffineTransform(); }

  // --- Copies and comparison -------------------------------------------------
  std::shared_ptr<PVSpecialFill> copyMe() const override;
  std::shared_ptr<PVSpecialFill> copyMeWithColorSpace(
      const platform::ColorSpacePtr& space,
      platform::RenderingIntent intent = platform::RenderingIntent::Default) const override;
  // Same type; for axial gradients the directions within 0.01 radian (of
  // each other modulo a full turn); the same number of stops with t and
  // fractions within 0.01 and equal colours. Position, transform and colour
  // space are not compared.
  bool hasSameValuesAs(const PVGradientFill& other) const;

  // --- Drawing ---------------------------------------------------------------
  // The shading through xform into `context`; the caller clips. It looks
  // the same whatever the options.
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options) override;
  // The gradient rendered as an image of the rect at `scale` pixels per
  // point (lowered to keep within kMaxImagePixels), then drawn into the
  // rect: PDF output of a fill it cannot keep as vectors. Drawn as a
  // shading when no image can be made.
  void drawMeAsImageInRect(platform::GraphicsContext& context, const platform::Rect& rect, double scale) override;
  // For PDF output: the shading itself, which the PDF keeps as a vector
  // shading, in the colours the picture of drawMeAsImageInRect() would have
  // shown. A fill whose colours cannot be matched so is drawn as that
  // picture.
  void drawMeForPDF(platform::GraphicsContext& context, const platform::Rect& rect, double scale) override;
  // The shading of drawMe() in generic RGB, each colour as a picture of
  // the fill shows it: drawn, stored in the fill's space at the settings'
  // rendering intent and drawn from there at `drawingIntent`. Nothing when
  // no picture can be made in the fill's space or its colours cannot be
  // converted.
  std::optional<platform::Shading> shadingAsPictureShowsIt(platform::RenderingIntent drawingIntent) const;
  // Draws with the rect's origin at (0, 0), scaled by `scale`.
  void drawMeInRect(platform::GraphicsContext& context, const platform::Rect& rect, double scale);
  // The gradient fitted to the rect in generic RGB, clipped to it (swatches).
  void drawInRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
  // Over a black-and-white split when the gradient has transparency.
  void drawSwatchInRect(platform::GraphicsContext& context, const platform::Rect& rect);
  // Axial from the middle of the bottom edge to the middle of the top one,
  // clipped to the rect; the fill's own points and type are kept.
  void drawAsAxialVerticalStripInRect(platform::GraphicsContext& context, const platform::Rect& rect);
  // Upper-left triangle black, lower-right white, under translucent colours.
  static void drawDiagonalSplitSwatch(platform::GraphicsContext& context, const platform::Rect& rect);
  // A non-colorway copy in generic RGB of the same type from (0, 0) to
  // (0, 72) with the same stops, for swatches.
  std::shared_ptr<PVGradientFill> _stupidRGBWorkAroundGradient() const;

  bool hasTransparency() const override;

  // The colour function of the shading: components of the fill's space
  // followed by alpha, written into `out`.
  void evaluateGradientFunction(double t, std::span<double> out) const;
  // The shading drawMe() paints, in the fill's own coordinates.
  platform::Shading shading() const;

  // --- Colour spaces and colorways ---------------------------------------------
  const platform::ColorSpacePtr& colorSpace() const { return nsColorSpace_; }
  // Colour components plus alpha: 2 grey, 4 RGB, 5 CMYK.
  std::int64_t numComponents() const { return numComponents_; }
  // Converts every stop's colour into `space` at `intent`.
  void matchToColorSpace(const platform::ColorSpacePtr& space,
                         platform::RenderingIntent intent = platform::RenderingIntent::Default) override;
  // Keeps the stops' component values in `space` (same colour model); a stop
  // of another model keeps its colour.
  void assignColorSpace(const platform::ColorSpacePtr& space);

  void releaseResources() override;
  void reacquireResources() override;
  void convertToNonColorway() override;
  void convertToColorwayWithColorwayManager(PVColorwayManager& table) override;
  // Watches the stops' table colours and their tables (colorway fills only).
  void resetPVColorNotifications();
  void colorwayChanged();

  void resetColorComponents();

  // --- Stops -----------------------------------------------------------------
  // The fill's own stops, made now for a copy that still shares the stops
  // it was copied from.
  const std::vector<std::shared_ptr<PVGradientColor>>& gradientColors() const;
  void sortColorsByT();
  void setEqualMixFraction(double fraction, PVGradientColor& stop);
  void setEqualMixFractionForEndColor(double fraction);
  double equalMixFractionForEndColor() const;
  void setTValue(double t, PVGradientColor& stop);
  // The colour converted into the fill's space becomes the stop's colour.
  void setColor(const platform::Color& color, PVGradientColor& stop);
  // The same without recomputing components and shading (for batches).
  void setColorWithNoReset(const platform::Color& color, PVGradientColor& stop);
  // Ignored for an index outside the stops.
  void setColor(const platform::Color& color, std::int64_t index);
  // Nothing for an index outside the stops.
  std::optional<platform::Color> colorForIndex(std::int64_t index) const;
  void setStartColor(const platform::Color& color);
  void setEndColor(const platform::Color& color);
  // Opaque black when the fill has no stops.
  platform::Color startColor() const;
  platform::Color endColor() const;
  // The stop's colour is converted into the fill's space; stops are sorted.
  void addGradientColor(std::shared_ptr<PVGradientColor> stop);
  // A gradient left with one stop draws that colour flat.
  void removeGradientColor(const PVGradientColor& stop);

  // --- PostScript and property list -------------------------------------------
  // Defines "SHADING<shadingIndex>" in `shadingDict`; counters unchanged.
  void specialFillToPS(PVPSContext& context) const override;
  // The shading dictionary from "<<" to ">>". A grey gradient is written in
  // the colour model of `documentColorSpace` (RGB when it is neither RGB nor CMYK).
  void writeShadingDictionary(PVPSStream& fp, const platform::ColorSpacePtr& documentColorSpace = nullptr) const;
  // Flag, type, the two stored points, the transform and the stops.
  platform::PlistDictionary propertyListRepresentation() const override;
  // Never fails: absent values read as 0, stops are sorted by t. The colour
  // space is the document's, else the first stop's, else generic RGB.
  static std::shared_ptr<PVGradientFill> loadFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                                            PVContextInfo& context);

private:
  PVGradientFill() = default;

  // The shading through xform into `context`.
  void drawShading(platform::GraphicsContext& context) const;
  // The shading of the stops from `start` to `end` in the fill's own
  // coordinates, axial or radial by `type`.
  platform::Shading shadingOf(std::uint64_t type, platform::Point start, platform::Point end) const;
  // The stops as the shading's exact description; none without two stops.
  std::shared_ptr<const std::vector<platform::ShadingColorStop>> exactStops() const;

  void setColorSpace(const platform::ColorSpacePtr& space);
  // Whether the fill and every stop's colour are in `space`.
  bool isWhollyIn(const platform::ColorSpacePtr& space) const;
  void commonFinishInit();
  // The copy constructor's stops for a non-colorway gradient.
  void copyNonColorwayStops(const PVGradientFill& other);
  // After a stop's colour or the stop list changed.
  void stopsChanged();
  // The stops as they read now: shared or the fill's own.
  const std::vector<std::shared_ptr<PVGradientColor>>& stopsForReading() const;
  // A copy still sharing stops makes its own (safe from several threads).
  void makeOwnStops() const;
  // The same before the stops change.
  void ownStops();
  platform::Color colorInFillSpace(const platform::Color& color) const;

  platform::Point startPoint_;
  platform::Point endPoint_;
  std::uint64_t gradientType_ = kAxial;
  mutable std::vector<std::shared_ptr<PVGradientColor>> gradientColors_;
  // Copies of plain stops made once and shared by the copies of a fill
  // (and the copies of those): a copy takes the stops of its original as
  // they are, and makes stops of its own only when one is asked for or is
  // to change. Never changed while shared.
  mutable std::shared_ptr<const std::vector<std::shared_ptr<PVGradientColor>>> sharedStops_;
  mutable std::atomic<bool> sharesStops_ = false;
  platform::ColorSpacePtr nsColorSpace_;
  std::int64_t numComponents_ = 4;
  platform::AffineTransform xform_;
  // Shared with the shading's function and recomputed in place, so a
  // shading never evaluates stops that are gone.
  std::shared_ptr<GradInterpFnInfo> interpolationFunctionInfo_ = std::make_shared<GradInterpFnInfo>();
  // Whether the record was computed from the stops as they are and in this
  // space: a batch of colour changes or a new space leave it behind.
  bool componentsCurrent_ = false;
  std::vector<platform::ObserverToken> colorObservers_;
};
