#pragma once
// The current drawing attributes of one document: what tools give the
// graphics they make (colours, fill, line, shadow, effects, brush, font,
// shape options), the pick filter and eyedropper choices the selection
// tools obey, the rasterize options, and the tool-info dictionary of the
// option panel that is showing. Option panels, palettes, commands and the
// eyedropper write it; tools read it while they run.
//
// Setters of the attributes observers follow post PVToolContextChanged
// with the attribute's code (see PVToolContextChanged.h); they post nothing
// when the value is the one stored, except the colour, shadow and filter
// colour setters, which post every time. The font, text alignment, leading
// and add-select setters post notifications of their own. The rest store
// silently. All posting can be switched off while many attributes are
// loaded at once; a code set meanwhile is dropped, not posted later.
//
// Colours, gradients and the shadow colour are kept in the document's
// colour space: the setters convert what they are given. A colour the
// colour engine cannot convert is kept as it is.
//
// Tool contexts live in a std::shared_ptr (create()): undo entries of a
// colour-space match keep only a weak reference, so an entry outliving its
// context does nothing.

#include "model/PVBusyIndicator.h"
#include "model/PVEyedropperPick.h"
#include "model/PVToolInfo.h"

#include "graphics/brushes/PVBrushingContext.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/paint/PVShadow.h"
#include "graphics/services/PVOwningView.h"

#include "platform/values/BezierPath.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/text/Font.h"
#include "platform/values/Geometry.h"
#include "platform/runtime/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class PVBrush;
class PVColor;
class PVDocumentColorInfo;
class PVGradientFill;
class PVGraphic;
class PVUndoRecorder;

class PVToolContext : public std::enable_shared_from_this<PVToolContext>, public PVBrushingContext {
public:
  // What the pick filter compares with: a plain colour, a colorway colour
  // or a gradient. Only a plain colour matches graphics' colours.
  using FilterPickValue =
      std::variant<platform::Color, std::shared_ptr<PVColor>, std::shared_ptr<PVGradientFill>>;

  // Fill types.
  static constexpr std::uint64_t kFlatColorFill = 1;
  static constexpr std::uint64_t kGradientFill = 2;
  // filterByColorType values.
  static constexpr std::uint64_t kFilterByFill = 0;
  static constexpr std::uint64_t kFilterByStroke = 1;
  static constexpr std::uint64_t kFilterByFillOrStroke = 2;

  // A context for `document` (not owned; it owns the context and outlives
  // it), starting from the launch-time snapshot of the settings hub, with
  // the font `initialFont` or, when none is given, defaultInitialFont().
  // Notifications go through `center`.
  static std::shared_ptr<PVToolContext> create(
      PVDocumentColorInfo& document, std::optional<platform::Font> initialFont = std::nullopt,
      platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
  ~PVToolContext() override;
  PVToolContext(const PVToolContext&) = delete;
  PVToolContext& operator=(const PVToolContext&) = delete;

  // The text font new text starts with: "Times" at 36 points, or the
  // system font at 36 points when "Times" is not installed.
  static platform::Font defaultInitialFont();

  PVDocumentColorInfo& document() const { return document_; }
  PVOwningView* owningView() const { return owningView_; }
  void setOwningView(PVOwningView* view) { owningView_ = view; }

  // --- Posting -------------------------------------------------------------
  bool postsChangeNotifications() const { return postsChangeNotifications_; }
  // Switching on posts nothing: what changed while it was off is dropped.
  void setPostsChangeNotifications(bool on) { postsChangeNotifications_ = on; }
  // Posts PVToolContextChanged with a copy of the pending information and
  // clears it; while posting is off the information stays pending, and the
  // next setter overwrites its code.
  void postChangeNotification();
  const platform::UserInfo& notificationInfo() const { return notificationInfo_; }
  // While PVToolContextChanged is being posted: the code it announces.
  std::optional<std::int64_t> changeBeingAnnounced() const { return changeBeingAnnounced_; }
  // Moves on with every change of an attribute but the line width, posted
  // or not, and is never the same for two contexts: a preview drawn with a
  // line width of its own still shows this context while it is unchanged.
  std::uint64_t changesBesidesLineWidth() const { return changesBesidesLineWidth_; }

  // --- Colours ---------------------------------------------------------------
  const platform::Color& strokeColor() const { return strokeColor_; }
  void setStrokeColor(const platform::Color& color);  // 3, always
  const platform::Color& fillColor() const { return fillColor_; }
  void setFillColor(const platform::Color& color);  // 2, always
  // Store the colour as given, without posting (colour-space matching).
  void _setStrokeColorNoMatch(const platform::Color& color) { strokeColor_ = color; }
  void _setFillColorNoMatch(const platform::Color& color) { fillColor_ = color; }
  const platform::Color& stencilColor() const { return stencilColor_; }
  void setStencilColor(const platform::Color& color);
  bool createAsNonColorway() const { return createAsNonColorway_; }
  void setCreateAsNonColorway(bool on) { createAsNonColorway_ = on; }

  // --- Fill ----------------------------------------------------------------
  bool isFilled() const { return isFilled_; }
  void setIsFilled(bool on);  // 0
  std::uint64_t fillType() const { return fillType_; }
  void setFillType(std::uint64_t type);  // 9
  // Never null.
  const std::shared_ptr<PVGradientFill>& gradientFill() const { return gradientFill_; }
  // Nothing when `fill` is the stored gradient (or null); else keeps a copy
  // in the document's colour space with its transform cleared (10).
  void setGradientFill(const std::shared_ptr<PVGradientFill>& fill);
  // Keeps `fill` itself, transform cleared, without posting.
  void _setGradientFillNoMatch(const std::shared_ptr<PVGradientFill>& fill);
  const std::shared_ptr<PVGradientFill>& savedGradientPanelGradientFill() const
  {
    return savedGradientPanelGradientFill_;
  }
  void setSavedGradientPanelGradientFill(std::shared_ptr<PVGradientFill> fill)
  {
    savedGradientPanelGradientFill_ = std::move(fill);
  }
  // None until the gradient tool keeps one.
  const std::shared_ptr<PVGradientFill>& gradientToolGradientFill() const { return gradientToolGradientFill_; }
  void setGradientToolGradientFill(std::shared_ptr<PVGradientFill> fill)
  {
    gradientToolGradientFill_ = std::move(fill);
  }
  double requestedGradientAngle() const { return requestedGradientAngle_; }
  void setRequestedGradientAngle(double radians) { requestedGradientAngle_ = radians; }

  // --- Line ------------------------------------------------------------------
  bool isStroked() const { return isStroked_; }
  void setIsStroked(bool on);  // 1
  double maxLineWidth() const { return maxLineWidth_; }
  void setMaxLineWidth(double width);  // 4
  // 0 butt, 1 round, 2 square.
  std::uint64_t lineCapStyle() const { return lineCapStyle_; }
  void setLineCapStyle(std::uint64_t style);  // 14
  // 0 miter, 1 round, 2 bevel.
  std::uint64_t lineJoinStyle() const { return lineJoinStyle_; }
  void setLineJoinStyle(std::uint64_t style);  // 15
  // None: a solid line.
  const std::optional<std::string>& lineDashName() const { return lineDashName_; }
  void setLineDashName(const std::optional<std::string>& name);  // 31
  // None: no arrowhead.
  const std::optional<std::string>& startArrowName() const { return startArrowName_; }
  void setStartArrowName(const std::optional<std::string>& name);  // 32
  const std::optional<std::string>& endArrowName() const { return endArrowName_; }
  void setEndArrowName(const std::optional<std::string>& name);  // 33

  // --- Shadow and effects --------------------------------------------------------
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool on);  // 7
  // A plain-colour shadow the context keeps as its own.
  const PVShadow& shadow() const { return shadow_; }
  // Take over the values of the given shadow, the colour converted (8, always).
  void setShadow(const PVShadow& shadow);
  void setShadow(const platform::Shadow& shadow);
  void setShadowColor(const platform::Color& color);     // 8, always
  void setShadowOffset(platform::Size offset);           // 8, always
  void setShadowBlurRadius(double radius);               // 8, always
  bool softEdges() const { return softEdges_; }
  void setSoftEdges(bool on);  // 17
  // 0 (normal) to 15 (luminosity).
  std::int32_t blendMode() const { return blendMode_; }
  void setBlendMode(std::int32_t mode);  // 35
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);  // 36

  // --- Brushes -------------------------------------------------------------------
  const std::shared_ptr<PVBrush>& currentBrush() const { return currentBrush_; }
  // 18 when `brush` is not already current. A brush of type 1 to 4 also
  // becomes the last brush of its type.
  void setCurrentBrush(std::shared_ptr<PVBrush> brush);
  // The last brush of `type` (1 to 4; other values keep the current brush)
  // becomes current and takes the fill colour. Announces nothing.
  void setCurrentBrushType(std::uint64_t type);
  const std::shared_ptr<PVBrush>& lastSmoothBrush() const { return lastSmoothBrush_; }
  const std::shared_ptr<PVBrush>& lastObjectBrush() const { return lastObjectBrush_; }
  const std::shared_ptr<PVBrush>& lastMultiHairBrush() const { return lastMultiHairBrush_; }
  const std::shared_ptr<PVBrush>& lastShadedBrush() const { return lastShadedBrush_; }
  // The current brush's maximum width, or 25 when it is not above 0.
  double maxBrushWidth() const;
  // Compared with and written to the current brush's own width: 5.
  void setMaxBrushWidth(double width);
  double minBrushWidth() const;
  // 6, as setMaxBrushWidth.
  void setMinBrushWidth(double width);
  const std::shared_ptr<PVBrush>& pushedCurrentBrush() const { return pushedCurrentBrush_; }
  // Brush strokes work with their own brush while they rebuild: false, and
  // nothing changes, while a brush is pushed; else the current brush is
  // kept aside and `brush` becomes current.
  bool pushCurrentBrush(std::shared_ptr<PVBrush> brush) override;
  // Nothing when no brush is pushed.
  void popCurrentBrush() override;
  bool brushInspectorHasOnlyPaths() const { return brushInspectorHasOnlyPaths_; }
  void setBrushInspectorHasOnlyPaths(bool on) { brushInspectorHasOnlyPaths_ = on; }
  bool applyBrushToPathMode() const { return applyBrushToPathMode_; }
  void setApplyBrushToPathMode(bool on) { applyBrushToPathMode_ = on; }

  // --- Text --------------------------------------------------------------------------
  const platform::Font& font() const { return *font_; }
  // Nothing when `font` is the stored one; else stores it, takes its family
  // and size, makes it the unsubstituted font and posts PVFontChanged.
  void setFont(const platform::Font& font);
  const std::string& fontFamily() const { return fontFamily_; }
  double fontSize() const { return fontSize_; }
  const std::optional<std::string>& fontFace() const { return fontFace_; }
  // The font in the face (the system font of 18 points when it has none).
  void setFontFace(const std::string& face);
  // The font in the family; kept when the family has no such face.
  void setFontFamily(const std::string& family);
  // The font at the size; kept for a size that is not a positive number.
  void setFontSize(double size);
  void toggleBoldFontTrait(bool add);
  void toggleItalicFontTrait(bool add);
  std::uint64_t textAlignment() const { return textAlignment_; }
  void setTextAlignment(std::uint64_t alignment);
  double leading() const { return leading_; }
  void setLeading(double leading);
  bool isSubstitutedFont() const { return isSubstitutedFont_; }
  void setIsSubstitutedFont(bool on) { isSubstitutedFont_ = on; }
  const std::string& unsubstitutedFontName() const { return unsubstitutedFontName_; }
  void setUnsubstitutedFontName(const std::string& name) { unsubstitutedFontName_ = name; }

  // --- Shapes ------------------------------------------------------------------------
  bool roundRect() const { return roundRect_; }
  void setRoundRect(bool on);  // 19
  double roundRectCornerRadius() const { return roundRectCornerRadius_; }
  void setRoundRectCornerRadius(double radius);  // 20
  bool closed() const { return closed_; }
  void setClosed(bool on);  // 24
  bool constrainAspect() const { return constrainAspect_; }
  void setConstrainAspect(bool on);  // 25
  bool fromCenter() const { return fromCenter_; }
  void setFromCenter(bool on);  // 26
  bool constrainAngle() const { return constrainAngle_; }
  void setConstrainAngle(bool on) { constrainAngle_ = on; }
  double constrainAngleIncrement() const { return constrainAngleIncrement_; }
  void setConstrainAngleIncrement(double radians) { constrainAngleIncrement_ = radians; }
  bool scaleUniformScale() const { return scaleUniformScale_; }
  void setScaleUniformScale(bool on);  // 27
  bool scaleLineWidth() const { return scaleLineWidth_; }
  void setScaleLineWidth(bool on);  // 23
  std::uint64_t keepInsideOrOutside() const { return keepInsideOrOutside_; }
  void setKeepInsideOrOutside(std::uint64_t value);  // 28
  // 1 horizontal, 0 vertical.
  std::uint64_t orientation() const { return orientation_; }
  void setOrientation(std::uint64_t orientation);  // 34
  bool smoothingOn() const { return smoothingOn_; }
  void setSmoothingOn(bool on);  // 22
  std::int64_t smoothingPercent() const { return smoothingPercent_; }
  void setSmoothingPercent(std::int64_t percent);  // 21
  std::uint64_t lastPathToolType() const { return lastPathToolType_; }
  void setLastPathToolType(std::uint64_t type) { lastPathToolType_ = type; }

  // --- Picking -------------------------------------------------------------------------
  bool pickFilteringOn() const { return pickFilteringOn_; }
  void setPickFilteringOn(bool on);  // 29
  const FilterPickValue& filterPickColor() const { return filterPickColor_; }
  // Stored as given (30, always).
  void setFilterPickColor(FilterPickValue value);
  std::uint64_t filterByColorType() const { return filterByColorType_; }
  void setFilterByColorType(std::uint64_t type) { filterByColorType_ = type; }
  bool allowPickingLockedObjects() const { return allowPickingLockedObjects_; }
  void setAllowPickingLockedObjects(bool on) { allowPickingLockedObjects_ = on; }
  bool addSelectMode() const { return addSelectMode_; }
  void setAddSelectMode(bool on);
  // The eyedropper's choices, edited in place.
  PVEyedropperPick* eyedropperPick() { return &eyedropperPick_; }

  // --- Rasterize and repeat display --------------------------------------------------
  double rasterizeObjectsDPI() const { return rasterizeObjectsDPI_; }
  void setRasterizeObjectsDPI(double dpi) { rasterizeObjectsDPI_ = dpi; }
  bool rasterizeObjectsIsStencil() const { return rasterizeObjectsIsStencil_; }
  void setRasterizeObjectsIsStencil(bool on) { rasterizeObjectsIsStencil_ = on; }
  bool rasterizeObjectsIncludeShadows() const { return rasterizeObjectsIncludeShadows_; }
  void setRasterizeObjectsIncludeShadows(bool on) { rasterizeObjectsIncludeShadows_ = on; }
  bool showUnitCell() const { return showUnitCell_; }
  void setShowUnitCell(bool on) { showUnitCell_ = on; }
  bool showUnitCellBbox() const { return showUnitCellBbox_; }
  void setShowUnitCellBbox(bool on) { showUnitCellBbox_ = on; }
  bool showRepeatPoints() const { return showRepeatPoints_; }
  void setShowRepeatPoints(bool on) { showRepeatPoints_ = on; }

  // --- Borrowed objects ----------------------------------------------------------------
  // The dictionary of the option panel that is showing; not owned.
  PVToolInfo* toolInfo() const { return toolInfo_; }
  void setToolInfo(PVToolInfo* info) { toolInfo_ = info; }
  // The indicator the canvas spins while it draws; not owned.
  PVBusyIndicator* progressWheel() const { return progressWheel_; }
  void setProgressWheel(PVBusyIndicator* wheel) { progressWheel_ = wheel; }

  // --- Previews (drawn into the given graphics context) --------------------------------
  // A width above 0 replaces maxLineWidth. The path takes the line
  // attributes it is drawn with. Shadow (at the options' shadow scale),
  // blend mode and alpha act on fill, stroke and arrowheads as one. A
  // gradient fill takes its end points from the previewed path, which
  // changes the context's gradientFill.
  void drawClosedPathWithCurrentState(platform::GraphicsContext& context, const PVDrawOptions& options,
                                      platform::BezierPath& path, double overrideLineWidth);
  // Stroked whether or not isStroked is on, with the arrowheads; a path of
  // fewer than two elements draws nothing.
  void drawOpenPathWithCurrentState(platform::GraphicsContext& context, const PVDrawOptions& options,
                                    platform::BezierPath& path, double overrideLineWidth);
  // The arrowheads at the path's ends, filled in the context's fill colour.
  void drawArrowheadsForPath(platform::GraphicsContext& context, const platform::BezierPath& path, double lineWidth);

  // (smoothingPercent / 2)²: the squared error bound of freehand fitting.
  double squaredSmoothingError() const;

  // Whether the pick tools may select `graphic`: always while filtering is
  // off; else by the filter colour and filterByColorType.
  bool filterGraphicByColor(const PVGraphic& graphic) const;

  // --- Colour spaces -----------------------------------------------------------------
  // The document was given another profile without conversion: stroke and
  // fill colours and the three gradients keep their values in `space`;
  // stencil, filter and shadow colours stay. Posts nothing.
  void assignColorSpace(const platform::ColorSpacePtr& space);
  // The document is matched to `space`: stroke and fill colours and the
  // three gradients are converted at `intent`, each as one undoable change
  // on `undoer`. Posts nothing, nor do undo and redo.
  void matchToColorSpace(const platform::ColorSpacePtr& space, PVUndoRecorder& undoer,
                         platform::RenderingIntent intent = platform::RenderingIntent::Default);

private:
  PVToolContext(PVDocumentColorInfo& document, const platform::Font& initialFont,
                platform::NotificationCenter& center);

  // The colour in `space`, or as it is when it cannot be converted.
  static platform::Color convertedOrSame(const platform::Color& color, const platform::ColorSpacePtr& space,
                                         platform::RenderingIntent intent = platform::RenderingIntent::Default);
  platform::Color inDocumentSpace(const platform::Color& color) const;
  std::shared_ptr<PVGradientFill> gradientInSpace(
      const PVGradientFill& fill, const platform::ColorSpacePtr& space,
      platform::RenderingIntent intent = platform::RenderingIntent::Default) const;
  // Stores `value` and announces `code` unless it equals the stored value.
  template <typename T>
  void change(T& stored, const T& value, std::int64_t code);
  void announce(std::int64_t code);
  // The last-brush slot of a brush type; none for other types.
  std::shared_ptr<PVBrush>* lastBrushSlot(std::int64_t type);
  // Posts a notification of the context's own, when posting is on.
  void post(const char* name, platform::UserInfo userInfo = {});
  // After a font conversion: stores the font and takes its family and size;
  // its PVFontChanged says that the change of one attribute follows.
  void takeConvertedFont(const std::optional<platform::Font>& font);
  void setFont(const platform::Font& font, platform::UserInfo userInfo);
  // Shadow, blend mode and alpha into the context's graphics state.
  void setPreviewEffects(platform::GraphicsContext& context, const PVDrawOptions& options) const;
  // Posts PVFontTraitChanged with the trait (a FontTraitMask bit) and `add`.
  void toggleFontTrait(unsigned trait, bool add);

  PVDocumentColorInfo& document_;
  platform::NotificationCenter& center_;
  PVOwningView* owningView_ = nullptr;

  platform::Color strokeColor_;
  platform::Color fillColor_;
  platform::Color stencilColor_;
  FilterPickValue filterPickColor_;
  std::uint64_t fillType_ = kFlatColorFill;
  bool isFilled_ = false;
  bool isStroked_ = true;
  double maxLineWidth_ = 2;
  std::uint64_t lineCapStyle_ = 0;
  std::uint64_t lineJoinStyle_ = 0;
  std::optional<std::string> lineDashName_;
  std::optional<std::string> startArrowName_;
  std::optional<std::string> endArrowName_;
  bool hasShadow_ = false;
  PVShadow shadow_;
  bool softEdges_ = false;
  std::int32_t blendMode_ = 0;
  double alpha_ = 1;
  std::shared_ptr<PVGradientFill> gradientFill_;
  std::shared_ptr<PVGradientFill> savedGradientPanelGradientFill_;
  std::shared_ptr<PVGradientFill> gradientToolGradientFill_;
  double requestedGradientAngle_;

  std::shared_ptr<PVBrush> currentBrush_;
  std::shared_ptr<PVBrush> lastSmoothBrush_;
  std::shared_ptr<PVBrush> lastObjectBrush_;
  std::shared_ptr<PVBrush> lastMultiHairBrush_;
  std::shared_ptr<PVBrush> lastShadedBrush_;
  std::shared_ptr<PVBrush> pushedCurrentBrush_;
  bool brushInspectorHasOnlyPaths_ = false;
  bool applyBrushToPathMode_ = false;

  std::optional<platform::Font> font_;  // always set
  std::string fontFamily_;
  double fontSize_ = 0;
  std::optional<std::string> fontFace_;
  std::uint64_t textAlignment_ = 0;
  double leading_ = 0;
  bool isSubstitutedFont_ = false;
  std::string unsubstitutedFontName_;

  bool roundRect_ = false;
  double roundRectCornerRadius_ = 18;
  bool closed_ = false;
  bool constrainAspect_ = false;
  bool fromCenter_ = false;
  bool constrainAngle_ = false;
  double constrainAngleIncrement_;
  bool scaleUniformScale_ = true;
  bool scaleLineWidth_ = false;
  std::uint64_t keepInsideOrOutside_ = 1;
  std::uint64_t orientation_ = 1;
  bool smoothingOn_ = false;
  std::int64_t smoothingPercent_ = 1;
  std::uint64_t lastPathToolType_ = 31;
  bool createAsNonColorway_ = false;

  bool pickFilteringOn_ = false;
  std::uint64_t filterByColorType_ = kFilterByFill;
  bool allowPickingLockedObjects_ = false;
  bool addSelectMode_ = false;
  PVEyedropperPick eyedropperPick_;

  double rasterizeObjectsDPI_ = 100;
  bool rasterizeObjectsIsStencil_ = false;
  bool rasterizeObjectsIncludeShadows_ = false;
  bool showUnitCell_ = false;
  bool showUnitCellBbox_ = false;
  bool showRepeatPoints_ = false;

  PVToolInfo* toolInfo_ = nullptr;
  PVBusyIndicator* progressWheel_ = nullptr;

  bool postsChangeNotifications_ = true;
  platform::UserInfo notificationInfo_;
  std::optional<std::int64_t> changeBeingAnnounced_;
  std::uint64_t changesBesidesLineWidth_ = 0;
};
