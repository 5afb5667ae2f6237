#include "graphics/kinds/PVGroupGraphic.h"

#include "graphics/paint/CopiedColors.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/services/PVPSContext.h"
#include "graphics/display/SelectionHilite.h"

#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

using platform::BezierPath;
using platform::GraphicsContext;
using platform::Rect;

namespace {

constexpr char kMemberCountKey[] = "k025";  // integer: how many members the array claims
constexpr char kMembersKey[] = "k026";      // array: the members' dictionaries, bottom first


// Groups read from files nest no deeper than this, so that a damaged or
// hostile file cannot exhaust the stack. The count is the thread's: it
// guards the thread's stack, and reads on other threads have stacks of
// their own. A brush read inside a group goes on counting.
constexpr int kMaxReadNesting = 200;
thread_local int readNesting = 0;

}  // namespace

PVGroupGraphic::PVGroupGraphic()
{
  graphicsList_.reserve(5);
  flags_.put(flagStruct::kIsGroup, true);
}

namespace {

// How far ahead of the member being freed its followers' memory is asked
// for: far enough for a fetch to arrive, near enough to stay in the cache.
constexpr std::size_t kReleaseAhead = 4;
// The lines of a member asked for: a path graphic with the count block its
// shared pointers keep just in front of it (wider members are fetched in
// part).
constexpr std::size_t kReleaseLines = 6;
constexpr std::ptrdiff_t kCountBlockBytes = 16;
constexpr std::ptrdiff_t kReleaseCacheLine = 64;

void prefetchMemberLines(const PVGraphic* member)
{
  const char* first = reinterpret_cast<const char*>(member) - kCountBlockBytes;
  for (std::size_t line = 0; line < kReleaseLines; ++line)
    __builtin_prefetch(first + static_cast<std::ptrdiff_t>(line) * kReleaseCacheLine, 1);
}

}  // namespace

PVGroupGraphic::~PVGroupGraphic()
{
  // Last first, the reverse of the order in which members are mostly made:
  // the memory each member gives back then mostly lies next to what was
  // given back just before, which the allocator merges without going out
  // to memory the caches no longer hold.
  // A converted page frees tens of thousands of members that the caches no
  // longer hold, and waiting for each in turn was most of the time freeing
  // took. So each member's own lines are asked for a few members ahead, and
  // the memory they lead to (a path's points) once those lines are in.
  // The members freed first are asked for before the walk starts.
  const std::size_t count = graphicsList_.size();
  for (std::size_t i = count - std::min(count, 2 * kReleaseAhead); i < count; ++i)
    prefetchMemberLines(graphicsList_[i].get());
  for (std::size_t i = count; i-- > 0;) {
    if (i >= 2 * kReleaseAhead)
      prefetchMemberLines(graphicsList_[i - 2 * kReleaseAhead].get());
    if (i >= kReleaseAhead)
      graphicsList_[i - kReleaseAhead]->prefetchForRelease();
    graphicsList_.pop_back();
  }
}

void PVGroupGraphic::prefetchForRelease() const
{
  // The handles of the members that freeing the group reads first.
  const std::size_t count = graphicsList_.size();
  const std::size_t firstFreed = std::min(count, 2 * kReleaseAhead);
  prefetchCacheLines(graphicsList_.data() + (count - firstFreed), firstFreed * sizeof(graphicsList_[0]));
}

std::shared_ptr<PVGroupGraphic> PVGroupGraphic::make()
{
  return create<PVGroupGraphic>();
}

// --- Members ----------------------------------------------------------------------------

void PVGroupGraphic::growBoxesFor(const PVGraphic& member)
{
  unionPath_.reset();
  // The group's shadow grows the total box as a whole: recompute then.
  if (bboxDirty_ || hasShadow()) {
    bboxDirty_ = true;
    return;
  }
  groupBbox_ = platform::unionRect(groupBbox_, member.bbox());
  groupTotalBbox_ = platform::unionRect(groupTotalBbox_, member.totalBbox());
}

void PVGroupGraphic::addGraphic(std::shared_ptr<PVGraphic> graphic)
{
  if (!graphic)
    return;
  graphic->setOwner(this);
  growBoxesFor(*graphic);
  graphicsList_.push_back(std::move(graphic));
  boundsChanged();
}

void PVGroupGraphic::addGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
{
  for (const std::shared_ptr<PVGraphic>& graphic : graphics)
    addGraphic(graphic);
}

void PVGroupGraphic::insertGraphic(std::shared_ptr<PVGraphic> graphic, std::int64_t position)
{
  if (!graphic)
    return;
  position = std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(graphicsList_.size()));
  graphic->setOwner(this);
  growBoxesFor(*graphic);
  graphicsList_.insert(graphicsList_.begin() + position, std::move(graphic));
  boundsChanged();
}

void PVGroupGraphic::removeGraphic(PVGraphic& graphic)
{
  const std::int64_t position = positionOfGraphic(graphic);
  if (position == kNotFound)
    return;
  graphic.setOwner(nullptr);
  graphicsList_.erase(graphicsList_.begin() + position);
  membersChanged();
}

std::shared_ptr<PVGraphic> PVGroupGraphic::removeLastGraphic()
{
  if (graphicsList_.empty())
    return nullptr;
  std::shared_ptr<PVGraphic> last = std::move(graphicsList_.back());
  graphicsList_.pop_back();
  last->setOwner(nullptr);
  membersChanged();
  return last;
}

std::int64_t PVGroupGraphic::positionOfGraphic(const PVGraphic& graphic) const
{
  // The top member first: emptying a group from the top asks for it each time.
  if (!graphicsList_.empty() && graphicsList_.back().get() == &graphic)
    return static_cast<std::int64_t>(graphicsList_.size() - 1);
  return positionIn(graphicsList_, graphic);
}

void PVGroupGraphic::transferChildernToGroup(PVGroupGraphic& group)
{
  if (&group == this)
    return;
  const std::vector<std::shared_ptr<PVGraphic>> members = graphicsList_;
  // Taken out from the top, so that no member moves down the list, each as
  // removing it alone would; then added in their order.
  for (auto member = members.rbegin(); member != members.rend(); ++member)
    removeGraphic(**member);
  for (const std::shared_ptr<PVGraphic>& member : members) {
    group.addGraphic(member);
    if (group.isSelected() && !member->ownerIsTextGroup())
      member->setSelected(true);
  }
}

void PVGroupGraphic::resetOwner()
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_) {
    member->setOwner(this);
    member->setOwnerIsTextGroup(false);
  }
}

void PVGroupGraphic::setBboxDirty()
{
  membersChanged();
}

void PVGroupGraphic::graphicBoundsChanged(const PVGraphic&)
{
  membersChanged();
}

void PVGroupGraphic::membersChanged()
{
  bboxDirty_ = true;
  unionPath_.reset();
  boundsChanged();
}

// --- Bounds --------------------------------------------------------------------------------

void PVGroupGraphic::recomputeBoxes() const
{
  Rect box;
  Rect total;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_) {
    box = platform::unionRect(box, member->bbox());
    total = platform::unionRect(total, member->totalBbox());
  }
  if (shadow_) {
    // As a single graphic's: the box covers its copy moved by the shadow's
    // offset grown by its blur.
    const platform::Size offset = shadow_->unscaledOffset();
    const double blur = shadow_->unscaledBlurRadius();
    const double dx = offset.width > 0 ? offset.width + blur : offset.width - blur;
    const double dy = offset.height > 0 ? offset.height + blur : offset.height - blur;
    total = rectCoveringOffsetCopy(total, dx, dy);
  }
  groupBbox_ = box;
  groupTotalBbox_ = total;
  bboxDirty_ = false;
}

void PVGroupGraphic::resetBbox()
{
  recomputeBoxes();
  boundsChanged();
}

Rect PVGroupGraphic::bbox() const
{
  if (bboxDirty_)
    recomputeBoxes();
  return groupBbox_;
}

Rect PVGroupGraphic::totalBbox() const
{
  if (bboxDirty_)
    recomputeBoxes();
  return groupTotalBbox_;
}

Rect PVGroupGraphic::pathBbox() const
{
  Rect box;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    box = platform::unionRect(box, member->pathBbox());
  return box;
}

// --- Attributes passed to the members ------------------------------------------------------

void PVGroupGraphic::setVisible(bool on)
{
  PVGraphic::setVisible(on);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setVisible(on);
}

void PVGroupGraphic::setLocked(bool on)
{
  PVGraphic::setLocked(on);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setLocked(on);
}

void PVGroupGraphic::setSelected(bool on)
{
  PVGraphic::setSelected(on);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setSelected(on);
}

void PVGroupGraphic::setIsGuideline(bool on)
{
  PVGraphic::setIsGuideline(on);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setIsGuideline(on);
}

void PVGroupGraphic::setDate()
{
  PVGraphic::setDate();
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setDate();
}

void PVGroupGraphic::setDateToDate(const std::optional<Date>& date)
{
  PVGraphic::setDateToDate(date);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setDateToDate(date);
}

void PVGroupGraphic::clearDate()
{
  PVGraphic::clearDate();
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->clearDate();
}

void PVGroupGraphic::addClip(const BezierPath& path)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->addClip(path);
  resetBbox();
}

bool PVGroupGraphic::addClips(std::span<const std::shared_ptr<const BezierPath>> paths,
                              const std::function<bool()>& keepGoing)
{
  bool complete = true;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_) {
    if (!member->addClips(paths, keepGoing)) {
      complete = false;
      break;
    }
  }
  resetBbox();
  return complete;
}

void PVGroupGraphic::removeLastClip()
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->removeLastClip();
  resetBbox();
}

void PVGroupGraphic::matchToColorSpace(const platform::ColorSpacePtr& space, bool ask)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->matchToColorSpace(space, ask);
}

void PVGroupGraphic::reportOtherAttributes(AttributeRecord& record) const
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->reportOtherAttributes(record);
}

void PVGroupGraphic::convertToNonColorway()
{
  PVGraphic::convertToNonColorway();  // the flag and the group's own shadow
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->convertToNonColorway();
}

void PVGroupGraphic::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  PVGraphic::convertToColorwayWithColorwayManager(table);
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->convertToColorwayWithColorwayManager(table);
}

void PVGroupGraphic::releaseResources()
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->releaseResources();
  PVGraphic::releaseResources();
}

void PVGroupGraphic::reacquireResources()
{
  PVGraphic::reacquireResources();
  for (auto it = graphicsList_.rbegin(); it != graphicsList_.rend(); ++it)
    (*it)->reacquireResources();
}

std::int64_t PVGroupGraphic::primitiveCount() const
{
  std::int64_t count = 0;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    count += member->primitiveCount();
  return count;
}

// --- Drawing and output ------------------------------------------------------------------------

void PVGroupGraphic::drawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  // The group's own effects apply to the members as one picture.
  const bool useLayer = hasShadow() || blendMode_ != 0 || alpha_ < 1;
  // The group's shadow falls from every member: one lying outside `rect`
  // may still cast its shadow into it.
  const Rect membersRect = hasShadow() && !options.suppressShadows ? totalBbox() : rect;
  drawWithFrame(context, options, rect, useLayer, [this, &options, &membersRect](GraphicsContext& c) {
    for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
      member->drawMe(c, options, membersRect);
  });
}

bool PVGroupGraphic::isTopLevel() const
{
  return !owner_ || !owner_->ownerAsGraphic();
}

void PVGroupGraphic::selectedDrawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->selectedDrawMe(context, options, rect);
  if (!isTopLevel())
    return;
  BezierPath outline = BezierPath::withRect(totalBbox());
  context.saveGraphicsState();
  context.setBlendMode(0);
  strokePathAsHilite(outline, context);
  context.restoreGraphicsState();
}

void PVGroupGraphic::objectIDDrawMe(GraphicsContext& context, const PVDrawOptions& options, const Rect& rect)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->objectIDDrawMe(context, options, rect);
}

void PVGroupGraphic::countElements(ElementCount& count) const
{
  if (!isVisible())
    return;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->countElements(count);
  ++count.numGroups;
  ++count.numObjects;
}

void PVGroupGraphic::psDrawMe(PVPSContext& context) const
{
  if (graphicsList_.empty() || !isVisible() || !context.fp)
    return;
  PVPSStream& fp = *context.fp;
  const std::string outerArray = context.currentObjectArray;
  const std::int64_t outerCounter = context.currentObjectCounter;
  const std::int64_t arrayNumber = context.arrayIndex;

  fp.write("%%%%PellBeginGroup\n");
  ++context.arrayIndex;
  fp.write("arrayDict begin\n");
  fp.write("/displayArray%" PRId64 "  %zu array def\n", arrayNumber, graphicsList_.size());
  char arrayName[30];
  std::snprintf(arrayName, sizeof arrayName, "displayArray%" PRId64, arrayNumber);
  context.currentObjectArray = arrayName;
  context.currentObjectCounter = 0;

  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->psDrawMe(context);

  const std::int64_t objectNumber = context.objectIndex;
  fp.write("objDict begin\n");
  fp.write("/PROC%" PRId64 " {\n", objectNumber);
  fp.write("displayArray%" PRId64 " { cvx exec } forall\n", arrayNumber);
  fp.write("} bind def\nend\n");

  context.currentObjectArray = outerArray;
  context.currentObjectCounter = outerCounter;
  context.placeProcedure(objectNumber);
  fp.write("end\n");
  fp.write("%%%%PellEndGroup\n");
}

// --- Copying and transforming ------------------------------------------------------------------

std::shared_ptr<PVGraphic> PVGroupGraphic::copyMe()
{
  auto copy = make();
  // The copy's own shadow keeps the group's kind of colour.
  copy->setIsNonColorway(isNonColorway());
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    copy->addGraphic(member->copyMe());
  if (shadow_) {
    copy->shadow_ = shadowForCopy(*shadow_, copy->isNonColorway());
    copy->flags_.put(flagStruct::kHasShadow, true);
  }
  copy->blendMode_ = blendMode_;
  copy->alpha_ = alpha_;
  copy->resetBbox();
  return copy;
}

void PVGroupGraphic::xformMe(const platform::AffineTransform& transform, int type)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->xformMe(transform, type);
  membersChanged();
}

// --- Flattening and geometry -----------------------------------------------------------------------

void PVGroupGraphic::addSelfToFlatListArray(std::vector<std::shared_ptr<PVGraphic>>& list, bool flattenText)
{
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->addSelfToFlatListArray(list, flattenText);
}

std::vector<std::shared_ptr<PVGraphic>> PVGroupGraphic::flatChildrenList()
{
  std::vector<std::shared_ptr<PVGraphic>> list;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->addSelfToFlatListArray(list, true);
  return list;
}

platform::Point PVGroupGraphic::pointOnGraphic() const
{
  return graphicsList_.empty() ? platform::Point() : graphicsList_.front()->pointOnGraphic();
}

void PVGroupGraphic::setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points,
                                          const Rect& rect, platform::Size size)
{
  if (!isVisible() || !platform::intersectsRect(bbox(), rect))
    return;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    member->setInterestingPoints(points, rect, size);
}

const BezierPath* PVGroupGraphic::getPath() const
{
  BezierPath path;
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_) {
    if (const BezierPath* memberPath = member->getPath())
      path.appendPath(*memberPath);
  }
  if (path.isEmpty()) {
    unionPath_.reset();
    return nullptr;
  }
  unionPath_ = std::move(path);
  return &*unionPath_;
}

// --- Property list ---------------------------------------------------------------------------------

platform::PlistDictionary PVGroupGraphic::propertyListRepresentation(PVContextInfo& context) const
{
  platform::PlistDictionary dict = PVGraphic::propertyListRepresentation(context);
  platform::PlistArray members;
  members.reserve(graphicsList_.size());
  for (const std::shared_ptr<PVGraphic>& member : graphicsList_)
    members.emplace_back(member->propertyListRepresentation(context));
  dict[kMemberCountKey] = static_cast<std::int64_t>(graphicsList_.size());
  dict[kMembersKey] = std::move(members);
  return dict;
}

std::shared_ptr<PVGraphic> PVGroupGraphic::loadGraphicFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto group = createForReading<PVGroupGraphic>(context);
  group->readFromPropertyList(dict, context);
  return group;
}

void PVGroupGraphic::readFromPropertyList(const platform::PlistDictionary& dict, PVContextInfo& context)
{
  loadBaseGraphicFromPropertyListRepresentation(dict, context);
  const std::int64_t stored = std::max<std::int64_t>(dict.integer(kMemberCountKey).value_or(0), 0);
  const platform::PlistArray* entries = dict.array(kMembersKey);
  const std::int64_t present = entries ? static_cast<std::int64_t>(entries->size()) : 0;
  if (stored > present)
    context.reportProblem("A group names " + std::to_string(stored) + " members but holds " +
                          std::to_string(present) + "; the missing ones were left out.");
  const std::int64_t count = std::min(stored, present);
  if (count > 0 && readNesting >= kMaxReadNesting) {
    context.reportProblem("Groups nested more than " + std::to_string(kMaxReadNesting) +
                          " deep were left empty.");
  } else {
    ++readNesting;
    graphicsList_.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      platform::ProblemReport::Place inMember(context.problems, "member", static_cast<std::size_t>(i) + 1);
      if (std::shared_ptr<PVGraphic> member =
              PVGraphicClassLoader::loadGraphic((*entries)[static_cast<std::size_t>(i)], context))
        addGraphic(std::move(member));
    }
    --readNesting;
  }
  resetBbox();
}
