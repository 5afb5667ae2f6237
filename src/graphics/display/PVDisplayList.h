#pragma once
// The ordered container of graphics the design model is made of: a design
// layer is a display list with layer attributes, the selection is one
// rebuilt from the graphics' selected flags, and brushes keep the graphics
// of their strokes in one. The list owns its graphics and keeps them in
// painting order (index 0 is drawn first, the last one is topmost). It
// caches the unions of their three boxes, draws them, counts and filters
// them, makes images of them, and writes and reads itself as a property
// list.
//
// The cached boxes are read on every event by the canvas, the picker and
// the tools: adding grows them incrementally, and a full recomputation runs
// only on the first read after a removal, a graphic's report that its
// boxes changed, or setBboxDirty(). Unions follow
// the platform rule: an empty box contributes nothing, and the union of
// nothing is the zero rectangle.
//
// Guideline graphics are drawn, offered as snap points and as alignment
// rectangles only while the active canvas shows guidelines.

#include "graphics/display/PVAlignmentGuideRect.h"
#include "graphics/display/PVDisplayListIndex.h"
#include "graphics/display/PVDrawOptions.h"
#include "graphics/display/PVPixelCover.h"
#include "graphics/services/PVContextInfo.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/services/PVPSContext.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/values/Geometry.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistValue.h"
#include "platform/plist/PlistWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PVColorwayManager;
class PVDisplayListView;
class PVGraphic;
class PVInterestingPoint;

// Which plain colours a list's graphics have in common, as answered by
// PVDisplayList::getColorsInListTypeFillColor().
enum PVListColorsType : int {
  PVListColorsStrokeOnly = 0,  // only a stroke colour was found
  PVListColorsFillOnly = 1,    // only a fill colour was found
  PVListColorsBoth = 2,        // one fill and one stroke colour
  PVListColorsMixed = 3,       // colours differ, a special fill, or no colour at all
};

// A drag image of a list at screen resolution.
struct PVListDragImage {
  platform::Image image;
  // The margin around the list's box, in model units.
  platform::Point marginOffset;
  // The factor the image was made smaller by to keep it under the size limit.
  double imageScale = 1;
};

class PVDisplayList : public PVGraphicOwner {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // The side above which size-limited drag images are made smaller.
  static constexpr double kMaxDragImageSide = 900;

  PVDisplayList() = default;
  // Graphics still owned by the list lose their owner.
  ~PVDisplayList() override;
  PVDisplayList(const PVDisplayList&) = delete;
  PVDisplayList& operator=(const PVDisplayList&) = delete;

  // --- Boxes -------------------------------------------------------------------
  void resetBbox();
  platform::Rect bbox() const;
  platform::Rect totalBbox() const;
  platform::Rect pathBbox() const;
  // Someone changed graphics of the list in a way they may not have
  // reported: the cached boxes go, and the spatial index compares its boxes
  // with the graphics' before it answers again.
  void setBboxDirty() override;
  // A graphic of the list reports that its boxes changed.
  void graphicBoundsChanged(const PVGraphic& graphic) override;
  // The unions of graphics' three boxes as the list keeps them, built up
  // one graphic at a time: added in list order, they are the list's own.
  struct Boxes {
    platform::Rect bbox;
    platform::Rect totalBbox;
    platform::Rect pathBbox;
    void add(const PVGraphic& graphic);
  };
  // As setBboxDirty(), with `boxes` (every graphic of the list added in
  // order, as it is now) taken as the list's boxes: a command that has just
  // changed each graphic of a large list spares it a second walk over them.
  void setBboxDirtyWithBoxes(const Boxes& boxes);

  // --- Content -----------------------------------------------------------------
  // On top; the list becomes the owner and the boxes grow by the graphic's.
  virtual void addGraphic(GraphicPtr graphic);
  // Clears the owner and takes the graphic out.
  void removeGraphic(PVGraphic& graphic) override;
  // In one pass over the list.
  std::vector<std::int64_t> removeGraphics(const std::vector<PVGraphic*>& graphics) override;
  // Where `graphic` stands, read from the slot the spatial index gave it;
  // none when the slot is out of date.
  std::optional<std::int64_t> slotOf(const PVGraphic& graphic) const;
  // Counts changes of the list: equal counts, the same graphics in the
  // same order.
  std::uint64_t listGeneration() const { return listGeneration_; }
  void insertGraphicsAtPositions(std::vector<std::pair<std::int64_t, GraphicPtr>> placed) override;
  // Deselects and disowns every graphic, empties the list, zero boxes.
  virtual void clearList();
  // At `position` (0 the bottom; clamped to the list), as addGraphic().
  void insertGraphic(GraphicPtr graphic, std::int64_t position) override;
  std::int64_t positionOfGraphic(const PVGraphic& graphic) const override;

  // The live array, bottom first.
  const std::vector<GraphicPtr>& graphics() const { return graphicsList_; }
  std::vector<GraphicPtr> getGraphics() const { return graphicsList_; }
  GraphicPtr lastObject() const;
  // Graphics neither locked nor on a locked layer, in order.
  std::vector<GraphicPtr> getUnlockedGraphics() const;
  PVGraphicEnumerator objectEnumerator() const;
  PVGraphicEnumerator reverseObjectEnumerator() const;

  std::int64_t count() const { return static_cast<std::int64_t>(graphicsList_.size()); }
  // Groups count as one.
  std::int64_t topLevelCount() const { return count(); }
  std::int64_t primitiveCount() const;

  // --- Questions the commands ask ------------------------------------------------
  // A top-level graphic that is exactly a group (not a text group) and not locked.
  bool hasUnlockedGroupGraphics() const;
  bool flatListHasUnlockedTextGroupGraphics() const;
  bool hasLockedGraphics() const;
  bool hasGraphic(const PVGraphic& graphic) const;
  std::int64_t topLevelUnlockedCount() const;
  std::int64_t topLevelUnlockedPathCount() const;
  std::int64_t flatListUnlockedPathCount() const;
  std::int64_t flatListUnparsedPDFCount() const;
  // The topmost text graphic under the point, in groups too: nothing when
  // the point is more than ten screen pixels outside the list's box.
  GraphicPtr isPointInTextRectangle(platform::Point point) const;
  // The fill and stroke colours the flat list has in common (nothing where
  // none was found), and which of them it has.
  PVListColorsType getColorsInListTypeFillColor(std::optional<platform::Color>& fill,
                                                std::optional<platform::Color>& stroke) const;

  // --- Colours -----------------------------------------------------------------
  void convertToNonColorway();
  void convertToColorwayWithColorwayManager(PVColorwayManager& table);
  void matchToColorSpace(const platform::ColorSpacePtr& space);

  // --- Drawing -----------------------------------------------------------------
  // The graphics whose area meets `rect`, bottom to top: guidelines only
  // while shown, and only selected graphics when the options say
  // selectedOnly. Graphics off `rect` cost one box test, so repairing a
  // small damaged area stays fast in a large design.
  virtual void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect);
  // Of the graphics a drawing of `rect` picks, topmost first, those that
  // show at all: a graphic whose pixels `cover` holds entirely is left out,
  // and the opaque insides of those kept cover pixels for the graphics
  // below. Answers the positions kept, lowest first. What lies above the
  // drawing's step (when it is in this list) covers nothing below it.
  std::vector<std::uint32_t> positionsShowingIn(const PVDrawOptions& options, const platform::Rect& rect,
                                                PVPixelCover& cover) const;
  // The picking pass: every graphic in its object-ID colours.
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect);
  // Appends the graphics that pass would draw for `rect`, the last drawn
  // (the frontmost) first, so that a pick can stop once the front ones
  // cover what it reads.
  void appendObjectIDCandidatesFrontFirst(const platform::Rect& rect, std::vector<PVGraphic*>& out);
  void countElements(ElementCount& count) const;
  // As drawMe(), with the context's selection-only switch.
  void psDrawMe(PVPSContext& context) const;
  void setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points, const platform::Rect& rect,
                            platform::Size size);
  // Each graphic writes its guide rectangle at the next index; answers the
  // next free index.
  std::size_t setAlignmentGuidesRects(std::span<PVAlignmentGuideRect> rects, const platform::Rect& rect,
                                      std::size_t initialIndex) const;

  // --- Copies and flat lists ---------------------------------------------------
  // The list itself: lists are shared, not copied, by the code that draws
  // graphics.
  virtual PVDisplayList* copyMe() { return this; }
  // A new list of copies of the graphics, with this list's boxes.
  std::unique_ptr<PVDisplayList> deepCopyMe() const;
  // Groups opened down to their members; text groups only when `flattenText`.
  std::vector<GraphicPtr> flatList(bool flattenText) const;
  PVGraphicEnumerator flatListEnumerator() const { return PVGraphicEnumerator(flatList(true)); }
  PVGraphicEnumerator unflattendTextFlatListEnumerator() const { return PVGraphicEnumerator(flatList(false)); }

  // --- Images ------------------------------------------------------------------
  // The images are drawn with `options`, whatever their selected-only switch
  // says: every graphic of the list is drawn.
  //
  // The drag image of the list in `view`, with no selection handles;
  // nothing for an empty list or box.
  std::optional<PVListDragImage> screenResImageForSelectionInView(const PVDisplayListView& view,
                                                                  const PVDrawOptions& options) const;
  // The same, made smaller by a whole factor when a side would exceed 900
  // window units; locked graphics only when `showLocked`.
  std::optional<PVListDragImage> screenResImageForSelectionInView(const PVDisplayListView& view,
                                                                  const PVDrawOptions& options, bool showLocked) const;
  // The list fitted and centred into `pixelSize` pixels in `space`: the box
  // is `useBbox` when given, else the plain box when the options suppress
  // shadows and the total box otherwise, scaled about its centre by
  // `safetyFactor`. Nothing for an empty list or size.
  std::optional<platform::Image> imageOfListAtFixedSize(platform::Size pixelSize, double safetyFactor,
                                                        const std::optional<platform::Color>& backgroundColor,
                                                        bool showGuidelines, bool showLocked,
                                                        const PVDrawOptions& options,
                                                        const std::optional<platform::Rect>& useBbox, bool needsAlpha,
                                                        const platform::ColorSpacePtr& space) const;

  // --- Property list -----------------------------------------------------------
  // The number of graphics and their dictionaries, bottom first (GraphicKeys.h).
  platform::PlistDictionary propertyListRepresentation(PVContextInfo& context) const;
  // The same entries, handed to `out` a graphic at a time: each graphic's
  // dictionary is built, written and let go before the next, so that saving
  // a large list never holds all of them.
  virtual platform::PlistRefDictionary propertyListEntries(platform::PlistWriter& out, PVContextInfo& context) const;
  // A new list from a stored one. Entries that cannot be read are skipped
  // and reported in the context; a count beyond the stored entries reads
  // only what is there.
  static std::unique_ptr<PVDisplayList> loadDisplayListFromPropertyListRepresentation(
      const platform::PlistDictionary& dict, PVContextInfo& context);

protected:
  // Appends the stored graphics with addGraphic().
  void readGraphicsFromPropertyListRepresentation(const platform::PlistDictionary& dict, PVContextInfo& context);
  // The same with the graphics' array given apart from the list's dictionary
  // (which then need not hold it): each graphic is decoded from `entries`
  // only while it is built.
  void readGraphicsFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                  const platform::PlistNode& entries, PVContextInfo& context);
  // Keeps a spatial index of the graphics' boxes from now on (layers, which
  // grow large and are asked about small areas all the time). Only for
  // lists that change their graphics through the list's own operations.
  void enableSpatialIndex();
  // Grows the cached boxes by the graphic's.
  void unionBoxesWith(const PVGraphic& graphic);
  void setZeroBoxes();
  // Draws the graphics that the guideline and selected-only switches pass
  // and whose area meets `rect`.
  void drawGraphics(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect);

  std::vector<GraphicPtr> graphicsList_;
  // Counts changes of the list, for what is worked out from it and kept:
  // every change of graphicsList_ calls listChanged().
  void listChanged() { ++listGeneration_; }

private:
  // slotOf() for each of `graphics`; none when one slot is out of date.
  std::optional<std::vector<std::int64_t>> slotsOf(const std::vector<PVGraphic*>& graphics) const;
  // `graphic` when its text holds the point, else the topmost such text among
  // its members.
  static GraphicPtr textAtPointIn(const GraphicPtr& graphic, platform::Point point);
  std::optional<PVListDragImage> dragImage(const PVDisplayListView& view, const PVDrawOptions& options, bool limitSize,
                                           bool showLocked) const;
  // Calls visit(graphic), bottom first, for every graphic whose total box
  // may meet `rect`: where the spatial index answers, only those whose box
  // meets it; otherwise all (a list without an index, or a rectangle over
  // most of the list), which the visitor tests as it needs.
  template <class Visit>
  void forEachCandidateMeeting(const platform::Rect& rect, Visit&& visit) const;
  // The same, with each graphic's position in the list.
  template <class Visit>
  void forEachCandidatePositionMeeting(const platform::Rect& rect, Visit&& visit) const;
  // Draws the graphics with their selected flags cleared for the drawing.
  void drawUnselected(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect,
                      bool showGuidelines, bool showLocked) const;

  mutable Boxes boxes_;
  mutable bool bboxDirty_ = false;
  std::unique_ptr<PVDisplayListIndex> index_;
  std::uint64_t listGeneration_ = 0;
};

// Boxes that touch count as meeting, as graphics cull themselves: a
// hairline's box has no height.
bool boxesMeet(const platform::Rect& a, const platform::Rect& b);
