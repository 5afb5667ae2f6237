/*
 * Carries the behaviour that graphics share whatever they draw: a box, counted colours, a shadow
 * and clips, a place in an owner's list and numbers in a registry. A lasting change of the box
 * goes through setBbox(), which tells the owner. Colours are swapped through holdColor(), and
 * resourcesReleased_ says whether the graphic currently counts as a user of them. Deleting takes
 * the graphic out of its owner and gives up its counts and registry entry, but keeps the owner and
 * position so that undeleting can reverse the steps. Drawing runs inside drawWithFrame(), which
 * skips what misses the area and sets up shadow, blending and clips.
 */
#include "graphics/kinds/PVGraphic.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVSettingsHub.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/display/RenderedBounds.h"

#include "geometry/VectorFunctions.h"

#include "platform/drawing/ImageContext.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>
#include <cmath>

namespace {

// Boxes that touch count as meeting: a hairline's box has no height.
bool meetsRect(const platform::Rect& a, const platform::Rect& b)
{
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}


}  // namespace

// --- Life ------------------------------------------------------------------------

PVGraphic::PVGraphic()
{
  flags_.put(flagStruct::kVisible, true);
}

PVGraphic::~PVGraphic()
{
  // The registry's weak entries would otherwise keep the whole block the
  // graphic shares with its reference counts allocated after it has gone.
  if (const std::shared_ptr<PVObjectSerialNumRegistry> registry = registry_.lock())
    registry->forgetGoneGraphic(strokeSerialNum_, fillSerialNum_);
  // A deleted graphic gave its counts back in releaseResources(); giving them back again here
  // would take counts that belong to other users of the same colours.
  if (resourcesReleased_)
    return;
  if (strokeColor_)
    strokeColor_->decrementRef();
  if (fillColor_)
    fillColor_->decrementRef();
}

std::shared_ptr<PVObjectSerialNumRegistry> PVGraphic::currentSerialNumRegistry()
{
  return PVSettingsHub::shared().currentSerialNumRegistry();
}

// The pointer carries no ownership and may be null, which colorToHold() checks; use it at once and
// do not store it.
PVColorwayManager* PVGraphic::currentColorTable()
{
  return PVSettingsHub::shared().currentColorwayManager().get();
}

// The graphic must already be held by a shared_ptr, because shared_from_this() throws otherwise; a
// constructor therefore cannot call this. Stroke and fill get separate numbers, so that picking
// can tell them apart. Without a registry the graphic keeps the numbers it has.
void PVGraphic::takeSerialNumbers(const std::shared_ptr<PVObjectSerialNumRegistry>& registry)
{
  if (!registry)
    return;
  registry_ = registry;
  const std::shared_ptr<PVGraphic> self = shared_from_this();
  strokeSerialNum_ = registry->newSerialNumberForGraphic(self);
  fillSerialNum_ = registry->newSerialNumberForGraphic(self);
}

// Packs the low 24 bits into the three channels, highest byte in red: 0x010203 becomes 1/255,
// 2/255, 3/255. Bits above these do not reach the colour. Alpha stays 1, so the channels are not
// scaled down by blending.
platform::Color PVGraphic::objectIDColorForSerialNumber(std::uint32_t number)
{
  return platform::Color::deviceRGB(((number >> 16) & 255) / 255.0, ((number >> 8) & 255) / 255.0,
                                    (number & 255) / 255.0, 1);
}

// --- Bounds ----------------------------------------------------------------------

platform::Rect PVGraphic::totalBbox() const
{
  const platform::Rect box = bbox();
  if (!shadow_)
    return box;
  const platform::Size offset = shadow_->unscaledOffset();
  const double blur = shadow_->unscaledBlurRadius();
  // The blur lengthens the offset in the direction the shadow falls: an offset of (5, -2) with a
  // blur of 3 gives dx = 8 and dy = -5.
  const double dx = offset.width > 0 ? offset.width + blur : offset.width - blur;
  const double dy = offset.height > 0 ? offset.height + blur : offset.height - blur;
  return rectCoveringOffsetCopy(box, dx, dy);
}

platform::Rect PVGraphic::approximateBboxByRenderingUsingMaximumBbox(const platform::Rect& maximumBbox)
{
  return approximateBboxByRenderingUsingMaximumBbox(maximumBbox, PVSettingsHub::shared().backingScaleFactor());
}

// Draws the graphic alone into an offscreen image and turns the edges of the painted pixels back
// into model units, so the answer is no finer than one pixel. Paint outside the maximum box still
// counts while it falls in the margin. Selection, visibility and the cached box are changed during
// the drawing and put back afterwards, so nothing else may use the graphic meanwhile.
platform::Rect PVGraphic::approximateBboxByRenderingUsingMaximumBbox(const platform::Rect& maximumBbox,
                                                                     double backingScale)
{
  const double x = maximumBbox.minX();
  const double y = maximumBbox.minY();
  const double w = maximumBbox.width();
  const double h = maximumBbox.height();
  // No image size or transform can be made from such a box, so the answer is an empty one at its
  // origin.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0)
    return platform::Rect(maximumBbox.origin, {});

  // f model units per image point: images are capped at 512 points plus a
  // 10-point margin on every side, so the cost is bounded.
  double f = std::max(w, h);
  platform::Size imageSize;
  // A box of 2048 × 1024 gives f = 4 and an image of 532 × 276 points. Smaller boxes keep f = 1
  // and are not enlarged; an empty box still gets a 20 × 20 image, so a hairline has room to show.
  if (f > 512) {
    f /= 512;
    imageSize = {w / f + 20, h / f + 20};
  } else {
    f = 1;
    imageSize = {w + 20, h + 20};
  }
  std::unique_ptr<platform::ImageContext> image = platform::ImageContext::create(imageSize, backingScale);
  if (!image)
    return maximumBbox;  // cannot render: the maximum box is still a safe answer

  {
    image->saveGraphicsState();
    image->setAlpha(0.99);
    // Model (mx, my) lands at image ((mx − x + 10f) / f, (my − y + 10f) / f).
    image->concatTransform(platform::AffineTransform(
        platform::TransformStruct{1 / f, 0, 0, 1 / f, (10 * f - x) / f, (10 * f - y) / f}));
    // A hidden graphic would be turned away by drawWithFrame() and measure as empty, so it is made
    // visible for this one drawing.
    const bool wasSelected = flags_.selected();
    const bool wasVisible = flags_.visible();
    flags_.put(flagStruct::kSelected, false);
    flags_.put(flagStruct::kVisible, true);
    // drawMe() skips a graphic whose cached box misses the area, and the
    // cached box is what is being worked out: a freshly read or transformed
    // graphic may still hold an empty or stale one.
    const platform::Rect keptBox = exchangeBboxForDrawing(maximumBbox);
    // The box is a property of the graphic, not of any drawing under way:
    // it is measured on screen terms, without the shadow it leaves out.
    drawMe(*image, PVDrawOptions{.suppressShadows = true}, maximumBbox);
    exchangeBboxForDrawing(keptBox);
    flags_.put(flagStruct::kSelected, wasSelected);
    flags_.put(flagStruct::kVisible, wasVisible);
    image->restoreGraphicsState();
  }

  const int width = image->pixelsWide();
  const int height = image->pixelsHigh();
  const std::optional<PixelEdges> edges = findDrawnEdges(image->alphaRows(), width, height);
  // Nothing was painted, so the graphic has no extent; the empty box still keeps a position.
  if (!edges)
    return platform::Rect(maximumBbox.origin, {});
  // The inverse of the mapping above, from pixels (rows counted down from
  // the image's top at `height` pixels) back to model units.
  const double k = image->backingScale();
  // With x = 100, f = 4 and k = 2, a left edge at pixel 20 gives (20 / 2 - 10) × 4 = 0, which is x
  // itself, and edges 100 pixels apart give a width of 200. The bottom edge is subtracted from the
  // height because rows count down while model y counts up.
  return platform::Rect(x + (edges->left / k - 10) * f, y + ((height - edges->bottom) / k - 10) * f,
                        (edges->right - edges->left) / k * f, (edges->bottom - edges->top) / k * f);
}

// An equal box returns early and the owner hears nothing. Callers whose change matters to the
// owner even when the box stays must use resetBoundsAndTellOwner().
void PVGraphic::setBbox(const platform::Rect& box)
{
  if (box == bbox_)
    return;
  bbox_ = box;
  boundsChanged();
}

// Swaps the box without telling the owner, since the new one stands only for the length of a
// drawing. The caller must hand the returned box back the same way.
platform::Rect PVGraphic::exchangeBboxForDrawing(const platform::Rect& box)
{
  return std::exchange(bbox_, box);
}

void PVGraphic::boundsChanged()
{
  if (owner_)
    owner_->graphicBoundsChanged(*this);
}

// Makes sure the owner hears of the change: setBbox() reports a box that differs, and this adds
// the report when resetBounds() ends with the box it started from.
void PVGraphic::resetBoundsAndTellOwner()
{
  const platform::Rect before = bbox_;
  resetBounds();
  if (bbox_ == before)
    boundsChanged();  // else setBbox() told it
}

// For a move or reflection the old box is carried through the transform, so bbox_ must still be
// the one from before it. Other transforms measure again, because the bounds of a transformed box
// can be too large: a circle 10 wide, turned by 45 degrees, would get a box about 14.1 wide.
void PVGraphic::updateBboxAfterXform(const platform::AffineTransform& transform, int type)
{
  const int code = baseXformType(type);
  if (code == kXformMove || code == kXformReflect)
    setBbox(boundsOfTransformedRect(transform, bbox_));
  else
    resetBounds();
}

// The raw type tells whether line widths were asked to scale, and the base code whether the
// transform is of a kind that can scale them. Both must hold, so a move leaves widths alone even
// with the request set.
bool PVGraphic::xformScalesLineWidths(int type)
{
  const int code = baseXformType(type);
  return type >= kXformScalesLineWidths && (code == kXformScale || code == kXformTranslateAndResetBounds);
}

// The geometric mean of the two diagonal scales: 4 and 9 give 6. The absolute values make a
// mirroring by -1 count as 1, so a width never turns negative.
double PVGraphic::lineWidthScaleFactor(const platform::AffineTransform& transform)
{
  const platform::TransformStruct& m = transform.transformStruct();
  return std::sqrt(std::fabs(m.m11) * std::fabs(m.m22));
}

// --- Colours -----------------------------------------------------------------------

std::optional<PVColorValue> PVGraphic::colorToHold(const std::optional<platform::Color>& color) const
{
  return colorToHold(color, currentColorTable());
}

std::optional<PVColorValue> PVGraphic::colorToHold(const std::optional<platform::Color>& color,
                                                   PVColorwayManager* table) const
{
  if (!color)
    return std::nullopt;
  // A colorway graphic holds the table's entry for the colour, so later changes to that entry can
  // reach it. A non-colorway graphic, or one set while there is no table, holds the plain colour.
  if (!isNonColorway() && table)
    return PVColorValue(*table->pvColorForNSColor(*color));
  return PVColorValue(*color);
}

// The new colour is counted before the old one is given up, so when both are the same table entry
// its count does not touch zero in between. While resources are released no counts are moved;
// reacquireResources() later counts whatever colour the slot then holds.
void PVGraphic::holdColor(std::optional<PVColorValue>& slot, std::optional<PVColorValue> color)
{
  if (color && !resourcesReleased_)
    color->incrementRef();
  if (slot && !resourcesReleased_)
    slot->decrementRef();
  slot = std::move(color);
}

std::optional<platform::Color> PVGraphic::plainColor(const std::optional<PVColorValue>& color)
{
  if (!color)
    return std::nullopt;
  return color->nsColor();
}

void PVGraphic::setFill(const std::optional<platform::Color>& color)
{
  flags_.put(flagStruct::kFilled, color.has_value());
  holdColor(fillColor_, colorToHold(color));
}

// Does nothing here. A kind of graphic that can hold a special fill has to override it, or the
// call from matchToColorSpace() has no effect.
void PVGraphic::setFill(const std::shared_ptr<PVSpecialFill>&) {}

std::optional<platform::Color> PVGraphic::fillColor() const
{
  return plainColor(fillColor_);
}

void PVGraphic::setStrokeColor(const std::optional<platform::Color>& color)
{
  flags_.put(flagStruct::kStroked, color.has_value());
  holdColor(strokeColor_, colorToHold(color));
}

std::optional<platform::Color> PVGraphic::strokeColor() const
{
  return plainColor(strokeColor_);
}

// A colour that cannot be converted stays as it was. Results go through the setters, so flags,
// table entries and counts follow.
void PVGraphic::matchToColorSpace(const platform::ColorSpacePtr& space, bool /*ask*/)
{
  if (strokeColor_) {
    if (std::optional<platform::Color> matched = strokeColor_->nsColor().colorUsingColorSpace(space))
      setStrokeColor(matched);
  }
  // A special fill takes precedence: when there is one, fillColor_ is not matched, even if the
  // special fill yields no converted copy.
  const std::shared_ptr<PVSpecialFill> special = hasSpecialFill() ? specialFill() : nullptr;
  if (special) {
    if (std::shared_ptr<PVSpecialFill> matched = special->copyMeWithColorSpace(space))
      setFill(matched);
  } else if (fillColor_) {
    if (std::optional<platform::Color> matched = fillColor_->nsColor().colorUsingColorSpace(space))
      setFill(matched);
  }
}

void PVGraphic::convertToNonColorway()
{
  if (isNonColorway())
    return;
  setIsNonColorway(true);
  // The plain colour is read from the slot before holdColor() gives up the table entry in it. An
  // empty slot stays empty.
  holdColor(strokeColor_, strokeColor_ ? std::optional<PVColorValue>(strokeColor_->nsColor()) : std::nullopt);
  holdColor(fillColor_, fillColor_ ? std::optional<PVColorValue>(fillColor_->nsColor()) : std::nullopt);
  if (shadow_)
    shadow_->convertToNonColorway();
  if (const std::shared_ptr<PVSpecialFill> special = specialFill())
    special->convertToNonColorway();
}

void PVGraphic::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  if (!isNonColorway())
    return;
  setIsNonColorway(false);
  // Looks colours up in the table passed in, which need not be the current one that colorToHold()
  // uses by default. No colour stays no colour.
  const auto tableColor = [&table](const std::optional<PVColorValue>& color) -> std::optional<PVColorValue> {
    if (!color)
      return std::nullopt;
    return PVColorValue(*table.pvColorForNSColor(color->nsColor()));
  };
  holdColor(strokeColor_, tableColor(strokeColor_));
  holdColor(fillColor_, tableColor(fillColor_));
  if (shadow_)
    shadow_->convertToColorwayWithColorwayManager(table);
  if (const std::shared_ptr<PVSpecialFill> special = specialFill())
    special->convertToColorwayWithColorwayManager(table);
}

// --- Effects -----------------------------------------------------------------------

void PVGraphic::setMaxLineWidth(double width)
{
  maxLineWidth_ = width;
  resetBoundsAndTellOwner();
}

void PVGraphic::setAlpha(double alpha)
{
  // Values out of range become opaque and are not clamped to the nearer end: both -0.2 and 1.5
  // give 1. NaN fails both comparisons and gives 1 too.
  alpha_ = alpha >= 0 && alpha <= 1 ? alpha : 1;
}

void PVGraphic::setShadow(const std::optional<platform::Shadow>& shadow)
{
  // After releaseResources() the old shadow has already given up its resources, so they must not
  // be released a second time.
  if (shadow_ && !resourcesReleased_)
    shadow_->releaseResources();
  shadow_.reset();
  flags_.put(flagStruct::kHasShadow, shadow.has_value());
  if (shadow)
    shadow_ = std::make_unique<PVShadow>(*shadow, isNonColorway());
  // The total box follows the shadow even where the box stays.
  resetBoundsAndTellOwner();
}

void PVGraphic::reportGroupableAttributes(AttributeRecord& record) const
{
  record.mergeShadow(hasShadow(), shadow_.get());
  record.allowsShadow = true;
  record.mergeBlendMode(blendMode_);
  record.allowsBlendMode = true;
  record.mergeAlpha(alpha_);
  record.allowsAlpha = true;
}

// --- Clips ---------------------------------------------------------------------------

void PVGraphic::addClip(const platform::BezierPath& path)
{
  // clipPaths_ is absent when there are no clips, never present and empty: it is made here with
  // the first path, and removeLastClip() drops it with the last, setting the flag to match.
  if (!clipPaths_)
    clipPaths_.emplace();
  setHasClips(true);
  clipPaths_->push_back(path);
  resetBounds();
}

// Asks keepGoing before each path. When it declines, the clips added so far stay on the graphic
// and the answer is false, so the caller has to remove them if it wants all or nothing.
bool PVGraphic::addClips(std::span<const std::shared_ptr<const platform::BezierPath>> paths,
                         const std::function<bool()>& keepGoing)
{
  for (const std::shared_ptr<const platform::BezierPath>& path : paths) {
    if (!keepGoing())
      return false;
    addClip(*path);
  }
  return true;
}

void PVGraphic::removeLastClip()
{
  if (!clipPaths_)
    return;
  if (!clipPaths_->empty())
    clipPaths_->pop_back();
  if (clipPaths_->empty()) {
    clipPaths_.reset();
    setHasClips(false);
  }
  resetBounds();
}

// --- Owners ----------------------------------------------------------------------------

PVGraphicOwner* PVGraphic::layerOwner() const
{
  // Climbs through groups until an owner that is not itself a graphic. A group that has no owner
  // ends the climb with null, as for a graphic that stands alone.
  PVGraphicOwner* owner = owner_;
  while (owner) {
    PVGraphic* group = owner->ownerAsGraphic();
    if (!group)
      return owner;
    owner = group->owner();
  }
  return nullptr;
}

PVGraphicLayer* PVGraphic::layer() const
{
  PVGraphicOwner* owner = layerOwner();
  return owner ? owner->graphicLayer() : nullptr;
}

bool PVGraphic::lockedOrLayerIsLocked() const
{
  if (isLocked())
    return true;
  const PVGraphicLayer* graphicLayer = layer();
  return graphicLayer && graphicLayer->layerIsLocked();
}

// The climb does not stop at the first instancing group or at a plain one between, so the
// outermost instancing group wins. With none above, the graphic itself is the answer.
PVGraphic* PVGraphic::highestLevelInstancingOwner()
{
  PVGraphic* highest = this;
  for (PVGraphicOwner* owner = owner_; owner;) {
    PVGraphic* group = owner->ownerAsGraphic();
    if (!group)
      break;
    if (group->isInstancingGraphic())
      highest = group;
    owner = group->owner();
  }
  return highest;
}

// --- Deleting ----------------------------------------------------------------------------

void PVGraphic::deleteMe()
{
  // The owner may hold the last reference.
  const std::shared_ptr<PVGraphic> self = shared_from_this();
  if (PVGraphicOwner* owner = owner_) {
    // The position has to be read while the graphic is still in the list.
    oldPositionInList_ = owner->positionOfGraphic(*this);
    owner->removeGraphic(*this);
    // Set again in case removeGraphic() cleared it: undeleteMe() needs it to know where to insert.
    // The pointer does not keep the owner alive, so the owner must still exist when the deletion
    // is undone.
    owner_ = owner;
  }
  releaseResources();
  if (const std::shared_ptr<PVObjectSerialNumRegistry> registry = registry_.lock())
    registry->removeGraphicFromRegistry(strokeSerialNum_, fillSerialNum_, self);
}

void PVGraphic::undeleteMe()
{
  const std::shared_ptr<PVGraphic> self = shared_from_this();
  // A negative position means the graphic stood in no list when it was deleted, so nothing is
  // inserted. Its resources and registry entry still come back.
  if (owner_ && oldPositionInList_ >= 0)
    owner_->insertGraphic(self, oldPositionInList_);
  oldPositionInList_ = -1;
  reacquireResources();
  if (const std::shared_ptr<PVObjectSerialNumRegistry> registry = registry_.lock())
    registry->reinstateGraphicInRegistry(strokeSerialNum_, fillSerialNum_, self);
}

namespace {

// The graphics by owner, in the order the owners first come up; those with
// no owner are left out.
using GraphicsOfOwner = std::pair<PVGraphicOwner*, std::vector<std::shared_ptr<PVGraphic>>>;

std::vector<GraphicsOfOwner> graphicsByOwner(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  std::vector<GraphicsOfOwner> byOwner;
  std::unordered_map<PVGraphicOwner*, std::size_t> place;
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    PVGraphicOwner* owner = graphic ? graphic->owner() : nullptr;
    if (!owner)
      continue;
    // The map stores an index into byOwner. For a new owner that is the current size, the slot the
    // next line fills; for a known owner try_emplace() leaves the stored index alone.
    const auto [found, added] = place.try_emplace(owner, byOwner.size());
    if (added)
      byOwner.emplace_back(owner, std::vector<std::shared_ptr<PVGraphic>>{});
    byOwner[found->second].second.push_back(graphic);
  }
  return byOwner;
}

}  // namespace

// Removes one owner's graphics in one batch, recording positions as they were before any of them
// left: neighbours at 2 and 3 are remembered as 2 and 3, where single deletions would record 2
// twice. undeleteGraphics() relies on this numbering. Null entries are skipped, and graphics
// without an owner still release their resources and registry entries.
void PVGraphic::deleteGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  for (auto& [owner, held] : graphicsByOwner(graphics)) {
    std::vector<PVGraphic*> leaving;
    leaving.reserve(held.size());
    for (const std::shared_ptr<PVGraphic>& graphic : held)
      leaving.push_back(graphic.get());
    const std::vector<std::int64_t> positions = owner->removeGraphics(leaving);
    for (std::size_t i = 0; i < held.size(); ++i) {
      held[i]->oldPositionInList_ = positions[i];
      held[i]->owner_ = owner;
    }
  }
  for (const std::shared_ptr<PVGraphic>& graphic : graphics) {
    if (!graphic)
      continue;
    graphic->releaseResources();
    if (const std::shared_ptr<PVObjectSerialNumRegistry> registry = graphic->registry_.lock())
      registry->removeGraphicFromRegistry(graphic->strokeSerialNum_, graphic->fillSerialNum_, graphic);
  }
}

void PVGraphic::undeleteGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  // Grouping works on deleted graphics because deletion left owner_ set.
  for (auto& [owner, held] : graphicsByOwner(graphics)) {
    std::vector<std::pair<std::int64_t, std::shared_ptr<PVGraphic>>> placed;
    placed.reserve(held.size());
    for (const std::shared_ptr<PVGraphic>& graphic : held)
      if (graphic->oldPositionInList_ >= 0)
        placed.emplace_back(graphic->oldPositionInList_, graphic);
    owner->insertGraphicsAtPositions(std::move(placed));
  }
  // Back in the opposite order of their deletion, as single undos would.
  for (auto graphic = graphics.rbegin(); graphic != graphics.rend(); ++graphic) {
    if (!*graphic)
      continue;
    (*graphic)->oldPositionInList_ = -1;
    (*graphic)->reacquireResources();
    if (const std::shared_ptr<PVObjectSerialNumRegistry> registry = (*graphic)->registry_.lock())
      registry->reinstateGraphicInRegistry((*graphic)->strokeSerialNum_, (*graphic)->fillSerialNum_, *graphic);
  }
}

// --- An owner's batches ----------------------------------------------------------------------

std::vector<std::int64_t> PVGraphicOwner::removeGraphics(const std::vector<PVGraphic*>& graphics)
{
  // Positions are collected before the first removal, which would shift those behind it. The
  // answer has one entry per graphic in the order given, also for those not found, because
  // deleteGraphics() matches the two by index.
  std::vector<std::int64_t> positions;
  positions.reserve(graphics.size());
  for (const PVGraphic* graphic : graphics)
    positions.push_back(positionOfGraphic(*graphic));
  for (std::size_t i = 0; i < graphics.size(); ++i)
    if (positions[i] != kNotFound)
      removeGraphic(*graphics[i]);
  return positions;
}

void PVGraphicOwner::insertGraphicsAtPositions(std::vector<std::pair<std::int64_t, std::shared_ptr<PVGraphic>>> placed)
{
  // Lowest first: each then lands where it stood among those already back.
  std::ranges::stable_sort(placed, {}, &std::pair<std::int64_t, std::shared_ptr<PVGraphic>>::first);
  // Putting B (1) and C (2) back into A, D gives A, B, D and then A, B, C, D. Starting with C
  // would give A, D, C and end as A, B, D, C.
  for (auto& [position, graphic] : placed)
    insertGraphic(std::move(graphic), position);
}

// Gives up the counts but keeps the colours, shadow and fill themselves, so reacquireResources()
// can claim them again. The flag makes a second call harmless and tells holdColor() and the
// destructor that no counts are held.
void PVGraphic::releaseResources()
{
  if (resourcesReleased_)
    return;
  resourcesReleased_ = true;
  if (strokeColor_)
    strokeColor_->decrementRef();
  if (fillColor_)
    fillColor_->decrementRef();
  if (shadow_)
    shadow_->releaseResources();
  if (const std::shared_ptr<PVSpecialFill> special = specialFill())
    special->releaseResources();
}

void PVGraphic::reacquireResources()
{
  if (!resourcesReleased_)
    return;
  resourcesReleased_ = false;
  if (const std::shared_ptr<PVSpecialFill> special = specialFill())
    special->reacquireResources();
  if (shadow_)
    shadow_->reacquireResources();
  if (fillColor_)
    fillColor_->incrementRef();
  if (strokeColor_)
    strokeColor_->incrementRef();
}

// --- Drawing -------------------------------------------------------------------------------

void PVGraphic::drawMeWithAlternatePath(platform::GraphicsContext& context, const PVDrawOptions& options,
                                        const platform::Rect& rect, const platform::BezierPath&)
{
  drawMe(context, options, rect);
}

void PVGraphic::drawWithFrame(platform::GraphicsContext& context, const PVDrawOptions& options,
                              const platform::Rect& rect, bool useTransparencyLayer,
                              const std::function<void(platform::GraphicsContext&)>& content)
{
  if (!isVisible())
    return;
  // The total box includes the shadow, so a graphic outside the area is still drawn when its
  // shadow reaches in.
  const platform::Rect total = totalBbox();
  if (!meetsRect(total, rect))
    return;
  context.saveGraphicsState();
  if (hasShadow() && shadow_ && !options.suppressShadows)
    context.setShadow(shadow_->scaledShadow(options.shadowScale));
  // Shadow, blend mode and alpha are set before the layer opens, so that they act on the finished
  // layer as a whole and not on the separate shapes that content draws.
  context.setBlendMode(blendMode_);
  context.setAlpha(alpha_);
  if (useTransparencyLayer)
    context.beginTransparencyLayer(total);
  if (clipPaths_) {
    // Clips add up: paint shows only where all the paths overlap. They are set after the save
    // above, so they end with the restore.
    for (const platform::BezierPath& clip : *clipPaths_)
      context.clipToPath(clip);
  }
  content(context);
  // The layer must be closed before the state it was opened under is restored.
  if (useTransparencyLayer)
    context.endTransparencyLayer();
  context.restoreGraphicsState();
}

// --- Copying, flattening, points ------------------------------------------------------------

std::shared_ptr<PVGraphic> PVGraphic::copyMe()
{
  // Answers the graphic itself and makes no copy, so changing the result changes the original.
  // Kinds that can be copied override this.
  return shared_from_this();
}

void PVGraphic::addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool)
{
  list.push_back(shared_from_this());
}

std::vector<std::shared_ptr<PVGraphic>> PVGraphic::flatChildrenList()
{
  return {shared_from_this()};
}

bool PVGraphic::setAlignmentGuidesRects(std::span<PVAlignmentGuideRect> rects, std::size_t index,
                                        const platform::Rect& rect) const
{
  // Guides follow the plain box, so a shadow does not move them. A box at (10, 20) sized 30 × 40
  // gives the points (10, 20), (25, 40) and (40, 60). When the answer is false the slot is left
  // untouched.
  const platform::Rect box = bbox();
  if (!isVisible() || index >= rects.size() || !meetsRect(box, rect))
    return false;
  rects[index] = PVAlignmentGuideRect{box.origin, {box.midX(), box.midY()}, {box.maxX(), box.maxY()}};
  return true;
}

PVGraphic::Date PVGraphic::nextSelectionStamp()
{
  static std::atomic<Date> last{0};
  // Counts up from 1 and is no clock time. The atomic increment keeps stamps distinct and rising
  // even when several threads ask.
  return ++last;
}

std::weak_ordering PVGraphic::compareDates(const PVGraphic& other) const
{
  // No stamp is kNoDate, below every stamp given.
  return date_ <=> other.date_;
}

void prefetchAheadOfTransform(const std::vector<std::shared_ptr<PVGraphic>>& graphics, std::size_t i)
{
  // Far enough apart that each fetch arrives before its stage reads it,
  // also when the walk follows a drawing that left nothing of the
  // selection in the caches.
  constexpr std::size_t kStage = 8;
  const std::size_t n = graphics.size();
  if (i + 4 * kStage < n)
    __builtin_prefetch(graphics[i + 4 * kStage].get());
  // While graphic i is handled, the object at i + 32 is fetched, then depth 1 at i + 24, depth 2
  // at i + 16 and depth 3 at i + 8. A graphic thus passes through the stages 8 steps apart, its
  // object fetched before prefetchGeometry() reads it. Near the end of the list the far stages
  // drop out. Entries must not be null.
  for (int depth = 1; depth <= 3; ++depth) {
    const std::size_t ahead = i + static_cast<std::size_t>(4 - depth) * kStage;
    if (ahead < n)
      graphics[ahead]->prefetchGeometry(depth);
  }
}
