#pragma once
// The base of every element of a display list: paths, groups and text
// groups, full-colour and stencil images, brush strokes. It holds what all
// graphics share (cached box, stroke and fill colour, two serial numbers
// from which the picking colours follow, the flags word, clip paths, shadow, blend
// mode, alpha, selection date and owner) and gives every operation the
// rest of the program sends to a graphic a default that the kinds replace.
//
// Graphics live in std::shared_ptr (layers, groups, undo entries and the
// clipboard share them) and are made with PVGraphic::create<Kind>(...),
// which numbers the new graphic in the current serial-number registry; a
// kind keeps its constructors protected and befriends PVGraphic.
//
// Colours: a colorway graphic holds colours of the design's colour table
// and counts itself as one user of each while its resources are held; a
// non-colorway graphic holds plain colours. Deleting a graphic releases its
// resources so that its colours can leave the table; undeleting takes them
// again.

#include "graphics/services/AttributeRecord.h"
#include "graphics/display/PVAlignmentGuideRect.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/paint/PVColorValue.h"
#include "graphics/services/PVContextInfo.h"
#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/kinds/PVGraphicStore.h"
#include "graphics/paint/PVShadow.h"

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/plist/PlistValue.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PVBrush;
class PVBrushingContext;
class PVColorwayManager;
class PVInterestingPoint;
class PVObjectSerialNumRegistry;
class PVSpecialFill;
struct ElementCount;
struct PVPSContext;

// The 32-bit flags word of a graphic. The document file stores the whole
// word, so every bit keeps its place: bit 0 is the least significant.
struct flagStruct {
  static constexpr std::uint32_t kPaddingMask = (1u << 14) - 1;  // bits 0 to 13, not used
  static constexpr std::uint32_t kHasEditableSpline = 1u << 14;
  static constexpr std::uint32_t kHasSpecialFill = 1u << 15;
  static constexpr std::uint32_t kHasShadow = 1u << 16;
  static constexpr std::uint32_t kOwnerIsTextGroup = 1u << 17;
  static constexpr std::uint32_t kLocked = 1u << 18;
  static constexpr std::uint32_t kSoftEdges = 1u << 19;
  static constexpr std::uint32_t kIsNonColorway = 1u << 20;
  static constexpr std::uint32_t kIsGuideline = 1u << 21;
  static constexpr std::uint32_t kIsPath = 1u << 22;
  static constexpr std::uint32_t kSmoothed = 1u << 23;
  static constexpr std::uint32_t kIsGroup = 1u << 24;
  static constexpr std::uint32_t kClosed = 1u << 25;
  static constexpr std::uint32_t kHasClips = 1u << 26;
  static constexpr std::uint32_t kNotUsed = 1u << 27;
  static constexpr std::uint32_t kVisible = 1u << 28;
  static constexpr std::uint32_t kSelected = 1u << 29;
  static constexpr std::uint32_t kStroked = 1u << 30;
  static constexpr std::uint32_t kFilled = 1u << 31;

  std::uint32_t word = 0;

  bool test(std::uint32_t bits) const { return (word & bits) != 0; }
  void put(std::uint32_t bits, bool on) { word = on ? (word | bits) : (word & ~bits); }

  std::uint32_t padding() const { return word & kPaddingMask; }
  bool hasEditableSpline() const { return test(kHasEditableSpline); }
  bool hasSpecialFill() const { return test(kHasSpecialFill); }
  bool hasShadow() const { return test(kHasShadow); }
  bool ownerIsTextGroup() const { return test(kOwnerIsTextGroup); }
  bool locked() const { return test(kLocked); }
  bool softEdges() const { return test(kSoftEdges); }
  bool isNonColorway() const { return test(kIsNonColorway); }
  bool isGuideline() const { return test(kIsGuideline); }
  bool isPath() const { return test(kIsPath); }
  bool smoothed() const { return test(kSmoothed); }
  bool isGroup() const { return test(kIsGroup); }
  bool closed() const { return test(kClosed); }
  bool hasClips() const { return test(kHasClips); }
  bool notUsed() const { return test(kNotUsed); }
  bool visible() const { return test(kVisible); }
  bool selected() const { return test(kSelected); }
  bool stroked() const { return test(kStroked); }
  bool filled() const { return test(kFilled); }
};

// The type number that goes with a transform handed to xformMe().
enum PVXformType : int {
  kXformMove = 0,
  kXformScale = 1,
  kXformRotate = 2,
  kXformShear = 3,
  kXformReflect = 4,
  kXformTranslateAndResetBounds = 5,
  // Added to a type: line widths scale with the transform too.
  kXformScalesLineWidths = 128,
};

class PVGraphic : public std::enable_shared_from_this<PVGraphic> {
public:
  // When a graphic was selected, as a stamp that only orders selections:
  // a per-process sequence, so that two selections in quick succession
  // never share a stamp and a clock set back never reorders them.
  using Date = std::uint64_t;
  // The sequence starts after it.
  static constexpr Date kNoDate = 0;

  // A new graphic of kind T, numbered in the current serial-number registry
  // (two numbers: stroke, then fill; both 0 without a current registry).
  template <class T, class... Args>
  static std::shared_ptr<T> create(Args&&... args)
  {
    std::shared_ptr<T> graphic = std::allocate_shared<T>(KindAllocator<T>(), std::forward<Args>(args)...);
    graphic->takeSerialNumbers(currentSerialNumRegistry());
    return graphic;
  }
  // A new graphic of kind T for a reader, numbered in the reading context's
  // registry (both numbers 0 when the context has none).
  template <class T>
  static std::shared_ptr<T> createForReading(const PVContextInfo& context)
  {
    return createNumberedIn<T>(context.serialNumRegistry);
  }
  // A new graphic of kind T numbered in `registry` (none: both numbers 0).
  template <class T>
  static std::shared_ptr<T> createNumberedIn(const std::shared_ptr<PVObjectSerialNumRegistry>& registry)
  {
    std::shared_ptr<T> graphic = std::allocate_shared<T>(KindAllocator<T>());
    graphic->takeSerialNumbers(registry);
    return graphic;
  }

  // A colorway graphic stops counting on its colours when it goes.
  virtual ~PVGraphic();
  PVGraphic(const PVGraphic&) = delete;
  PVGraphic& operator=(const PVGraphic&) = delete;

  // The name stored under kClassNameKey, by which readers find the kind again.
  virtual std::string_view className() const = 0;

  // --- Bounds ----------------------------------------------------------------
  // Recomputes the cached box from the geometry.
  virtual void resetBounds() {}
  // What the graphic paints, without its shadow.
  virtual platform::Rect bbox() const { return bbox_; }
  virtual platform::Rect pathBbox() const { return bbox_; }
  // The box grown to cover the shadow's offset and blur: the area drawing
  // the graphic can touch, for culling and damage.
  virtual platform::Rect totalBbox() const;
  // The box of what the graphic really paints inside `maximumBbox` (which
  // must contain all of it), found by drawing it into an off-screen image
  // at the main screen's backing scale. Zero width and height when it
  // paints nothing.
  platform::Rect approximateBboxByRenderingUsingMaximumBbox(const platform::Rect& maximumBbox);
  platform::Rect approximateBboxByRenderingUsingMaximumBbox(const platform::Rect& maximumBbox, double backingScale);

  // --- Fill and stroke -------------------------------------------------------
  // 0 none, 1 colour (path graphics answer 2 for a gradient).
  virtual std::uint64_t fillType() const { return flags_.filled() ? 1 : 0; }
  // None clears `filled`. A colorway graphic takes the current colour
  // table's colour for the given one and counts on it.
  virtual void setFill(const std::optional<platform::Color>& color);
  // Path graphics take a special fill; other kinds ignore it.
  virtual void setFill(const std::shared_ptr<PVSpecialFill>& specialFill);
  // The plain colour in the current colorway, or none.
  std::optional<platform::Color> fillColor() const;
  virtual void setStrokeColor(const std::optional<platform::Color>& color);
  std::optional<platform::Color> strokeColor() const;
  // The held colours, colorway or plain.
  const std::optional<PVColorValue>& pvFillColor() const { return fillColor_; }
  const std::optional<PVColorValue>& pvStrokeColor() const { return strokeColor_; }
  // Converts the held colours (and the special fill) into `space`.
  virtual void matchToColorSpace(const platform::ColorSpacePtr& space, bool ask);

  virtual void setMaxLineWidth(double width);
  double maxLineWidth() const { return maxLineWidth_; }
  virtual void setLineJoinStyle(std::uint64_t) {}
  virtual void setLineCapStyle(std::uint64_t) {}
  virtual std::uint64_t lineJoinStyle() const { return 0; }
  virtual std::uint64_t lineCapStyle() const { return 0; }
  virtual std::optional<std::string> startArrowName() const { return std::nullopt; }
  virtual std::optional<std::string> endArrowName() const { return std::nullopt; }
  virtual std::optional<std::string> lineDashName() const { return std::nullopt; }
  virtual void setStartArrowName(const std::optional<std::string>&) {}
  virtual void setEndArrowName(const std::optional<std::string>&) {}
  virtual void setLineDashName(const std::optional<std::string>&) {}

  bool hasSpecialFill() const { return flags_.hasSpecialFill(); }
  virtual std::shared_ptr<PVSpecialFill> specialFill() const { return nullptr; }

  // --- Effects ---------------------------------------------------------------
  // A value above 1, below 0 or not a number is stored as 1.
  virtual void setAlpha(double alpha);
  // As stored by the undo history: the value is taken in single precision.
  void setAlphaAsNSNumber(double alpha) { setAlpha(static_cast<float>(alpha)); }
  double alpha() const { return alpha_; }
  // 0 (normal) to 15 (luminosity); stored as given.
  virtual void setBlendMode(std::int32_t mode) { blendMode_ = mode; }
  std::int32_t blendMode() const { return blendMode_; }
  // The bounds are not recomputed here.
  virtual void setSoftEdges(bool on) { flags_.put(flagStruct::kSoftEdges, on); }
  bool softEdges() const { return flags_.softEdges(); }
  // A shadow with unscaled values, or none. A colorway graphic's shadow
  // takes the current colour table's colour for the shadow's colour.
  virtual void setShadow(const std::optional<platform::Shadow>& shadow);
  bool hasShadow() const { return flags_.hasShadow(); }
  const PVShadow* shadow() const { return shadow_.get(); }

  // --- Attribute reports -----------------------------------------------------
  // Shadow, blend mode and alpha.
  virtual void reportGroupableAttributes(AttributeRecord& record) const;
  // The kind's own groups (fill, stroke, soft edges...).
  virtual void reportOtherAttributes(AttributeRecord&) const {}

  // --- Colorways -------------------------------------------------------------
  // Replaces colorway colours by their plain colours in the current
  // colorway; nothing for a graphic that is already plain.
  virtual void convertToNonColorway();
  // Replaces plain colours by `table`'s colours for them; nothing for a
  // graphic that is already colorway.
  virtual void convertToColorwayWithColorwayManager(PVColorwayManager& table);
  virtual bool canChangeColor() const { return true; }

  // --- Flags -----------------------------------------------------------------
  const flagStruct& flags() const { return flags_; }
  // Replaces the whole word (reading only).
  void setAllFlags(std::uint32_t word)
  {
    ++selectedFlagWrites_;
    flags_.word = word;
  }
  virtual void setSelected(bool on)
  {
    ++selectedFlagWrites_;
    flags_.put(flagStruct::kSelected, on);
  }
  bool isSelected() const { return flags_.selected(); }
  // How many times this thread has set any graphic's selected flag. The
  // selection is changed on the main thread only: a selection list that
  // finds no writes but its own since it last listed its graphics may list
  // them again from those it changed, without walking the design.
  static std::uint64_t selectedFlagWrites() { return selectedFlagWrites_; }
  virtual void setVisible(bool on) { flags_.put(flagStruct::kVisible, on); }
  bool isVisible() const { return flags_.visible(); }
  virtual void setLocked(bool on) { flags_.put(flagStruct::kLocked, on); }
  bool isLocked() const { return flags_.locked(); }
  bool lockedOrLayerIsLocked() const;
  virtual void setClosed(bool on) { flags_.put(flagStruct::kClosed, on); }
  virtual bool isClosed() const { return flags_.closed(); }
  void setSmoothed(bool on) { flags_.put(flagStruct::kSmoothed, on); }
  bool isSmoothed() const { return flags_.smoothed(); }
  virtual void setIsPath(bool on) { flags_.put(flagStruct::kIsPath, on); }
  virtual bool isPath() const { return flags_.isPath(); }
  virtual void setIsGuideline(bool on) { flags_.put(flagStruct::kIsGuideline, on); }
  bool isGuideline() const { return flags_.isGuideline(); }
  bool isGroup() const { return flags_.isGroup(); }
  void setIsNonColorway(bool on) { flags_.put(flagStruct::kIsNonColorway, on); }
  bool isNonColorway() const { return flags_.isNonColorway(); }
  bool hasEditableSpline() const { return flags_.hasEditableSpline(); }
  // Path graphics mark glyph outlines of a text group.
  virtual void setOwnerIsTextGroup(bool) {}
  bool ownerIsTextGroup() const { return flags_.ownerIsTextGroup(); }

  // --- Clip paths ------------------------------------------------------------
  // Sets the flag only (the paths follow, as when reading).
  void setHasClips(bool on) { flags_.put(flagStruct::kHasClips, on); }
  virtual bool hasClips() const { return flags_.hasClips(); }
  // Keeps a copy of the path, then recomputes the bounds.
  virtual void addClip(const platform::BezierPath& path);
  // addClip() of each path in order, asking `keepGoing` before each (a
  // group asks before each of each member's): every clip makes the graphic
  // measure itself again under all its clips, which for many large clips
  // takes minutes. False when it said no; the clips added until then stay.
  virtual bool addClips(std::span<const std::shared_ptr<const platform::BezierPath>> paths,
                        const std::function<bool()>& keepGoing);
  // Nothing without clips; drops the flag with the last path.
  virtual void removeLastClip();
  // None when there are no clip paths.
  virtual const std::vector<platform::BezierPath>* clips() const { return clipPaths_ ? &*clipPaths_ : nullptr; }

  // --- Serial numbers and picking colours ----------------------------------------
  std::uint32_t strokeSerialNum() const { return strokeSerialNum_; }
  std::uint32_t fillSerialNum() const { return fillSerialNum_; }
  // The low 24 bits of the number as device RGB: red bits 16 to 23, green
  // 8 to 15, blue 0 to 7.
  static platform::Color objectIDColorForSerialNumber(std::uint32_t number);
  // Worked out from the numbers when asked: only picking draws with them,
  // and keeping two colours in every graphic would cost more than making them.
  platform::Color strokeObjectIDColor() const { return objectIDColorForSerialNumber(strokeSerialNum_); }
  platform::Color fillObjectIDColor() const { return objectIDColorForSerialNumber(fillSerialNum_); }
  // The registry that numbered the graphic, while it exists.
  std::shared_ptr<PVObjectSerialNumRegistry> serialNumRegistry() const { return registry_.lock(); }

  // --- Owner -----------------------------------------------------------------
  void setOwner(PVGraphicOwner* owner) { owner_ = owner; }
  PVGraphicOwner* owner() const { return owner_; }
  // Tells the owner, if any, that its cached box no longer covers this
  // graphic: after a change the graphic does not report itself (a
  // transform walk, an attribute setting, an undo replay). Named, the
  // graphic is all a list's spatial index has to look at again.
  void setOwnerBboxDirty() const
  {
    if (owner_)
      owner_->graphicBoundsChanged(*this);
  }
  // Where the owning display list's spatial index last saw the graphic: a
  // hint, which the list checks before it relies on it.
  std::uint32_t indexSlot() const { return indexSlot_; }
  void setIndexSlot(std::uint32_t slot) { indexSlot_ = slot; }
  // Where the graphic was in its owner while it is deleted; -1 otherwise.
  std::int64_t oldPositionInList() const { return oldPositionInList_; }
  // The layer above the chain of owning groups, or none.
  PVGraphicLayer* layer() const;
  // The highest instancing graphic among the owning groups, or the graphic
  // itself.
  PVGraphic* highestLevelInstancingOwner();
  virtual bool isInstancingGraphic() const { return false; }
  // Groups and text groups: the graphics that hold members.
  virtual bool isGroupGraphic() const { return false; }
  virtual std::int64_t primitiveCount() const { return 1; }

  // --- Deleting ----------------------------------------------------------------
  // Takes the graphic out of its owner, remembering owner and position, and
  // releases its resources and its registry entries; undeleteMe() undoes it.
  void deleteMe();
  void undeleteMe();
  // The same for many graphics, each owner giving up its share in one pass:
  // one at a time, each would cost a search and a shift of a long layer.
  // Each remembers where it stood before any left, so graphics deleted
  // together are undeleted together, by undeleteGraphics().
  static void deleteGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics);
  static void undeleteGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics);
  virtual void releaseResources();
  virtual void reacquireResources();
  bool resourcesReleased() const { return resourcesReleased_; }

  // --- Drawing -----------------------------------------------------------------
  // Every draw call takes the context it draws into and the options of the
  // drawing under way; nothing is read from process-wide state.
  //
  // Draws the graphic where it meets `rect`.
  virtual void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) = 0;
  // An upright rectangle where the graphic as drawn on screen leaves only
  // its own colours, whatever lies beneath: what it hides need not be
  // drawn. None when the graphic cannot say (the base).
  virtual std::optional<platform::Rect> opaqueInteriorRect() const { return std::nullopt; }
  // Draws the graphic with `path` in place of its own geometry (tools use it
  // while a path is being edited); the base ignores the path.
  virtual void drawMeWithAlternatePath(platform::GraphicsContext& context, const PVDrawOptions& options,
                                       const platform::Rect& rect, const platform::BezierPath& path);
  // The fill area in the fill's and the stroke in the stroke's picking colour.
  virtual void objectIDDrawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) {}
  // The selection highlight.
  virtual void selectedDrawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) {}
  virtual void countElements(ElementCount&) const {}
  virtual void psDrawMe(PVPSContext&) const {}
  virtual bool isSlowDrawing() const { return false; }

  // --- Copying and transforming ----------------------------------------------
  // A real copy with new serial numbers; the base answers the graphic itself.
  virtual std::shared_ptr<PVGraphic> copyMe();
  // `type` is a PVXformType, possibly with kXformScalesLineWidths added.
  virtual void xformMe(const platform::AffineTransform&, int /*type*/) {}
  // A step of a gesture that transforms the graphic again when it ends
  // (the transform tool's scale, followed step by step): as xformMe(), but
  // the box need only cover what is drawn; the gesture's last transform
  // finds the box itself. The base is xformMe().
  virtual void xformMeWithCoveringBox(const platform::AffineTransform& transform, int type)
  {
    xformMe(transform, type);
  }
  // Asks the processor to start fetching what a transform reads `depth`
  // steps from the graphic's first bytes (1: its own fields that lead to
  // its geometry, 2: what they point to, 3: the points); changes nothing.
  // See prefetchAheadOfTransform().
  virtual void prefetchGeometry(int /*depth*/) const {}
  // Asks the processor to start fetching what destroying the graphic reads
  // beyond its own fields (a path's block of points, which the allocator
  // looks at as it is given back); changes nothing.
  virtual void prefetchForRelease() const {}
  virtual void offsetMe(double /*distance*/) {}
  virtual void setTranslationIgnoringClips(platform::Point) {}

  // The type without kXformScalesLineWidths.
  static int baseXformType(int type) { return type >= kXformScalesLineWidths ? type - kXformScalesLineWidths : type; }
  // Only scaling and the translation that recomputes bounds, asked to.
  static bool xformScalesLineWidths(int type);
  // √(|m11| × |m22|): how much a transform scales line widths.
  static double lineWidthScaleFactor(const platform::AffineTransform& transform);

  // --- Flattening, points and geometry -----------------------------------------
  virtual void addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText);
  // The graphics that make up this one; the base answers itself.
  virtual std::vector<std::shared_ptr<PVGraphic>> flatChildrenList();
  virtual platform::Point pointOnGraphic() const { return {}; }
  virtual void setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>&, const platform::Rect&,
                                    platform::Size)
  {
  }
  // Writes the box's lower-left corner, centre and upper-right corner into
  // `rects[index]` when the graphic is visible and its box meets `rect`.
  // False (and nothing written) otherwise or for an index outside `rects`.
  bool setAlignmentGuidesRects(std::span<PVAlignmentGuideRect> rects, std::size_t index,
                               const platform::Rect& rect) const;
  virtual const platform::BezierPath* getPath() const { return nullptr; }
  virtual void setPath(const platform::BezierPath&) {}
  virtual const platform::BezierPath* pressureSpline() const { return nullptr; }
  virtual void setPressureSpline(const std::optional<platform::BezierPath>&) {}
  virtual bool isPointInTextRectangle(platform::Point) const { return false; }
  virtual bool convertibleToOutlines() const { return false; }

  // --- Brushes and placed PDF --------------------------------------------------
  virtual bool isBrush() const { return false; }
  virtual std::shared_ptr<PVBrush> selfBrush() const { return nullptr; }
  virtual bool requiresNewGraphicForPathChange() const { return false; }
  virtual std::shared_ptr<PVGraphic> newGraphicForNewPath(const platform::BezierPath&,
                                                          const std::optional<platform::BezierPath>&,
                                                          PVBrushingContext&)
  {
    return nullptr;
  }
  virtual bool hasPDFData() const { return false; }
  virtual const platform::PlistData* getPDFData() const { return nullptr; }

  // --- Selection date ------------------------------------------------------------
  virtual void setDate() { date_ = nextSelectionStamp(); }
  virtual void clearDate() { date_ = kNoDate; }
  virtual void setDateToDate(const std::optional<Date>& date) { date_ = date.value_or(kNoDate); }
  std::optional<Date> date() const { return date_ == kNoDate ? std::nullopt : std::optional<Date>(date_); }
  // Orders graphics by selection stamp; one without a stamp comes first.
  std::weak_ordering compareDates(const PVGraphic& other) const;

  // --- Property list -------------------------------------------------------------
  // The base keys; each kind adds its own to this dictionary.
  virtual platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const;
  // Reads the base keys into a new graphic; kinds call it first.
  void loadBaseGraphicFromPropertyListRepresentation(const platform::PlistDictionary& dict, PVContextInfo& context);
  // Once the kind's reader has run: the flags that describe content (special
  // fill, shadow, clips, group, stroked, filled) are made to agree with what
  // was read, so that a damaged or foreign flags word cannot claim content
  // that is not there. The other bits are kept as stored.
  void makeFlagsAgreeWithContent();

protected:
  PVGraphic();

  // Every change of the cached box goes through here and is reported to
  // the owner (boundsChanged()).
  void setBbox(const platform::Rect& box);
  // The cached box as it stands (what bbox() answers unless a kind says
  // otherwise).
  const platform::Rect& cachedBbox() const { return bbox_; }
  // Replaces the cached box for the length of one drawing that puts the
  // answer back afterwards: nothing is reported.
  platform::Rect exchangeBboxForDrawing(const platform::Rect& box);
  // Tells the owner that the graphic's boxes changed. setBbox() does it;
  // kinds call it for what changes the boxes otherwise (a shadow, a
  // group's members).
  void boundsChanged();
  // resetBounds(), and the owner told once whether the box moved or not.
  void resetBoundsAndTellOwner();
  // Codes 0 and 4 map the cached box's corners; the others recompute it.
  void updateBboxAfterXform(const platform::AffineTransform& transform, int type);

  // The frame every kind's drawMe() follows: nothing when invisible or off
  // `rect`; else, inside a saved state, the shadow (unless the options
  // suppress it), the blend mode and alpha, a transparency layer when
  // `useTransparencyLayer`, the clip paths, then `content`.
  void drawWithFrame(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect,
                     bool useTransparencyLayer, const std::function<void(platform::GraphicsContext&)>& content);

  // Hands over a held colour: counts on the new one before the old one goes
  // (they may be the same table colour).
  void holdColor(std::optional<PVColorValue>& slot, std::optional<PVColorValue> color);
  // The colour a graphic of this kind holds for `color`: the plain colour
  // for a non-colorway graphic, else the current table's colour for it.
  std::optional<PVColorValue> colorToHold(const std::optional<platform::Color>& color) const;
  // The same in `table` (none: the plain colour).
  std::optional<PVColorValue> colorToHold(const std::optional<platform::Color>& color,
                                          PVColorwayManager* table) const;
  // The settings hub's current colour table, for the makers that tools call.
  static PVColorwayManager* currentColorTable();
  // The plain colour of the colour the context is current in.
  static std::optional<platform::Color> plainColor(const std::optional<PVColorValue>& color);

  static Date nextSelectionStamp();

  // What every walk over a whole layer or selection reads of each graphic
  // (moving and its undo, the cached boxes, the spatial index, selecting):
  // kept together just behind the vtable pointer, so that such a walk loads
  // one or two cache lines per graphic instead of one from every part of
  // it. A design of a hundred thousand graphics does not fit the caches;
  // every line a walk leaves out is a wait on memory saved.
  PVGraphicOwner* owner_ = nullptr;
  flagStruct flags_;
  // See indexSlot().
  std::uint32_t indexSlot_ = 0;
  // Stamped on every graphic a selection takes; kNoDate until then. Not an
  // optional: with it the fields selecting writes share one cache line.
  Date date_ = kNoDate;
  std::unique_ptr<PVShadow> shadow_;

private:
  // Private, so that no change of it goes unreported: see setBbox().
  platform::Rect bbox_;
  // See selectedFlagWrites().
  inline static thread_local std::uint64_t selectedFlagWrites_ = 0;

protected:
  double maxLineWidth_ = 0;
  double alpha_ = 1;
  std::int32_t blendMode_ = 0;
  std::uint32_t strokeSerialNum_ = 0;
  std::uint32_t fillSerialNum_ = 0;

private:
  // Beside the serial numbers it takes what would be padding, so that a
  // graphic and its reference counts fill whole cache lines more often.
  bool resourcesReleased_ = false;

protected:
  std::optional<PVColorValue> fillColor_;
  std::optional<PVColorValue> strokeColor_;
  std::int64_t oldPositionInList_ = -1;
  std::optional<std::vector<platform::BezierPath>> clipPaths_;

  // The settings hub's current registry, for the makers that tools call.
  static std::shared_ptr<PVObjectSerialNumRegistry> currentSerialNumRegistry();

private:
  // Builds a graphic and its reference counts in one block, the counts just
  // in front of the vtable pointer: taking a share of a graphic (the
  // selection, an undo entry) then writes to a cache line that reading the
  // graphic loads anyway, not to a block of its own elsewhere. The block
  // comes from the graphic store. The kinds' constructors are protected and
  // befriend PVGraphic, hence an allocator of its own.
  template <class T>
  struct KindAllocator {
    using value_type = T;
    KindAllocator() = default;
    template <class U>
    KindAllocator(const KindAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
      static_assert(alignof(T) <= PVGraphicStore::kAlignment);
      return static_cast<T*>(PVGraphicStore::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { PVGraphicStore::deallocate(p, n * sizeof(T)); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const KindAllocator<U>&) const
    {
      return true;
    }
  };

  void takeSerialNumbers(const std::shared_ptr<PVObjectSerialNumRegistry>& registry);
  // The first owner up the chain of owning groups that is not a group.
  PVGraphicOwner* layerOwner() const;
  void readColors(const platform::PlistDictionary& dict, PVContextInfo& context);
  void readShadow(const platform::PlistDictionary& dict, PVContextInfo& context);
  void readClips(const platform::PlistDictionary& dict, PVContextInfo& context);
  void writeColors(platform::PlistDictionary& dict, PVContextInfo& context) const;
  void writeShadow(platform::PlistDictionary& dict, PVContextInfo& context) const;

  std::weak_ptr<PVObjectSerialNumRegistry> registry_;
};

// For a walk that transforms graphics[i] now: the graphics a few places on
// are fetched ahead in stages, each stage reading only what the one before
// brought in. A walk over a large selection otherwise waits on memory for
// every graphic in turn, much longer than its arithmetic takes.
void prefetchAheadOfTransform(const std::vector<std::shared_ptr<PVGraphic>>& graphics, std::size_t i);

// Asks the processor for every cache line of the `bytes` bytes at `first`,
// for writing when `Write` is 1: the points of a graphic a walk reaches a
// few steps on, or the part of a member list freeing reads first.
template <int Write = 0>
inline void prefetchCacheLines(const void* first, std::size_t bytes)
{
  constexpr std::size_t kCacheLine = 64;
  if (bytes == 0)
    return;
  const char* line = static_cast<const char*>(first);
  const char* last = line + bytes - 1;
  for (; line < last; line += kCacheLine)
    __builtin_prefetch(line, Write);
  __builtin_prefetch(last, Write);
}
