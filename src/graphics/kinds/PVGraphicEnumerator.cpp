/*
 * Walks an array of graphics once, front to back, through a single cursor that every filter
 * shares. The filters hand a test to nextPassing(), which draws from nextObject() until a graphic
 * passes. Graphics that fail are used up as well, so a later call to a different filter does not
 * see them again. There is no rewind; a second walk needs a new enumerator.
 */
#include "graphics/kinds/PVGraphicEnumerator.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVFillBase.h"

namespace {

// The kind of special fill a gradient answers.
constexpr std::uint64_t kGradientFillType = 1;

// Looks at the direct owner only and compares its class name, so a graphic with no owner, or one
// held by a display list, answers false.
bool ownerIsExactlyTextGroup(const PVGraphic& graphic)
{
  PVGraphicOwner* owner = graphic.owner();
  PVGraphic* group = owner ? owner->ownerAsGraphic() : nullptr;
  return group && group->className() == "PVTextGroupGraphic";
}

bool isOwnHighestInstancingOwner(PVGraphic& graphic)
{
  return graphic.highestLevelInstancingOwner() == &graphic;
}

}  // namespace

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextObject()
{
  // The cursor stops at the array's size, which keeps the iterator arithmetic in allObjects() in
  // range.
  return next_ < graphics_.size() ? graphics_[next_++] : nullptr;
}

std::vector<PVGraphicEnumerator::GraphicPtr> PVGraphicEnumerator::allObjects()
{
  std::vector<GraphicPtr> rest(graphics_.begin() + static_cast<std::ptrdiff_t>(next_), graphics_.end());
  // Moving the cursor to the end finishes the walk: with 5 graphics and 2 already taken, this
  // answers the last 3, and nextObject() gives null from then on.
  next_ = graphics_.size();
  return rest;
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextPassing(const std::function<bool(PVGraphic&)>& passes)
{
  // Null marks the end here, so the array must hold no null graphics: one in the middle would stop
  // the search early.
  while (GraphicPtr graphic = nextObject()) {
    if (passes(*graphic))
      return graphic;
  }
  return nullptr;
}

std::shared_ptr<PVSpecialFill> PVGraphicEnumerator::gradientFillOf(const PVGraphic& graphic)
{
  if (!graphic.hasSpecialFill())
    return nullptr;
  std::shared_ptr<PVSpecialFill> fill = graphic.specialFill();
  return fill && fill->specialFillType() == kGradientFillType ? fill : nullptr;
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextNonTextGraphic()
{
  return nextPassing([](PVGraphic& g) { return !ownerIsExactlyTextGroup(g); });
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextEditableSplineGraphic()
{
  return nextPassing([](PVGraphic& g) { return g.hasEditableSpline() && isOwnHighestInstancingOwner(g); });
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextConvertibleToOutlinesGraphic()
{
  return nextPassing([](PVGraphic& g) { return g.convertibleToOutlines(); });
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextGraphicNotHeldByInstancingGraphic()
{
  return nextPassing(isOwnHighestInstancingOwner);
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextGraphicWithPDFData()
{
  return nextPassing([](PVGraphic& g) { return g.hasPDFData(); });
}

std::shared_ptr<PVSpecialFill> PVGraphicEnumerator::nextGradientFill()
{
  // Moves the same cursor as the graphic filters, so the graphic whose fill is answered is used up
  // too.
  GraphicPtr graphic = nextGraphicWithGradientFill();
  return graphic ? gradientFillOf(*graphic) : nullptr;
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextFullColorBitmapGraphic()
{
  return nextPassing([](PVGraphic& g) { return g.className() == "PVFullColorBitmapGraphic"; });
}

PVGraphicEnumerator::GraphicPtr PVGraphicEnumerator::nextGraphicWithGradientFill()
{
  return nextPassing([](PVGraphic& g) { return gradientFillOf(g) != nullptr; });
}
