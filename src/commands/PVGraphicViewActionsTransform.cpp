// The transform commands of PVGraphicViewActions: the one transform routine
// that moving, rotating, scaling and reflecting end in (and the tools and
// palettes that transform the selection), offset, align, distribute and the
// arrow keys.

#include "commands/PVGraphicViewActions.h"

#include "commands/PVCommandStep.h"

#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/interfaces/PVCanvasToolEngine.h"
#include "canvas/engine/PVTool.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"

#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using platform::AffineTransform;
using platform::Point;

// The linear part `m` applied about `center`: translate by -center, apply
// m, translate back.
AffineTransform aboutCenter(platform::TransformStruct m, Point center)
{
  m.tX = center.x - (m.m11 * center.x + m.m21 * center.y);
  m.tY = center.y - (m.m12 * center.x + m.m22 * center.y);
  return AffineTransform(m);
}

AffineTransform rotationAbout(Point center, double degrees)
{
  const double radians = degrees * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return aboutCenter({c, s, -s, c, 0, 0}, center);
}

AffineTransform scalingAbout(Point center, double sx, double sy)
{
  return aboutCenter({sx, 0, 0, sy, 0, 0}, center);
}

// The owners of the graphics a walk transformed, told once each at the end
// that their cached boxes no longer hold. A layer's graphics come one after
// another in a walk, so comparing with the last owner leaves few repeats;
// telling the layer once per graphic cost a call into it for every graphic
// of a large selection.
class DirtyOwners {
public:
  void add(const PVGraphic& graphic)
  {
    PVGraphicOwner* owner = graphic.owner();
    if (owner && owner != last_) {
      owners_.push_back(owner);
      last_ = owner;
    }
  }

  void markDirty()
  {
    std::ranges::sort(owners_);
    owners_.erase(std::unique(owners_.begin(), owners_.end()), owners_.end());
    for (PVGraphicOwner* owner : owners_)
      owner->setBboxDirty();
  }

private:
  std::vector<PVGraphicOwner*> owners_;
  PVGraphicOwner* last_ = nullptr;
};

// Transforms `graphics` by one transform each (or all by the only one), and
// tells their owners once at the end. When the selection is these graphics
// (as it is right after the command or its undo) its boxes are added up
// while each graphic is at hand: a second walk over a large selection, each
// graphic's path read again, cost as much as the transforms.
void transformEach(const std::vector<std::shared_ptr<PVGraphic>>& graphics,
                   const std::vector<AffineTransform>& transforms, int type, PVSelectionList* list)
{
  const bool areSelection = list && list->graphics() == graphics;
  PVDisplayList::Boxes boxes;
  DirtyOwners owners;
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    PVGraphic& graphic = *graphics[i];
    graphic.xformMe(transforms.size() == 1 ? transforms.front() : transforms[i], type);
    owners.add(graphic);
    if (areSelection)
      boxes.add(graphic);
  }
  owners.markDirty();
  if (areSelection)
    list->setBboxDirtyWithBoxes(boxes);
  else if (list)
    list->setBboxDirty();
}

// One undo entry carries the transforms of all `graphics`: replaying a
// hundred thousand moves as one loop keeps undo as fast as the move.
void recordTransforms(PVCommandStep& step, std::vector<std::shared_ptr<PVGraphic>> graphics,
                      std::vector<AffineTransform> forward, std::vector<AffineTransform> backward, int type,
                      PVSelectionList* list)
{
  if (graphics.empty())
    return;
  auto moved = std::make_shared<const std::vector<std::shared_ptr<PVGraphic>>>(std::move(graphics));
  auto redo = std::make_shared<const std::vector<AffineTransform>>(std::move(forward));
  auto undo = std::make_shared<const std::vector<AffineTransform>>(std::move(backward));
  step.record([moved, undo, type, list] { transformEach(*moved, *undo, type, list); },
              [moved, redo, type, list] { transformEach(*moved, *redo, type, list); });
}

}  // namespace

// --- The transform routine -------------------------------------------------------------------------

void PVGraphicViewActions::xformSelectedObjects(const AffineTransform& immediate, const AffineTransform& forward,
                                                const AffineTransform& backward, const std::string& actionName,
                                                int xformType, const platform::Rect& additionalDamageRect)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  // Transforming graphics leaves the list as it is: no copy of it needed.
  const std::vector<GraphicPtr>& selected = list->graphics();
  {
    PVCommandStep step(*undoer(), area, actionName);
    if (additionalDamageRect != platform::Rect())
      area->addDamageRect(additionalDamageRect);
    // Recorded first, so that undo tells the selection's observers once the
    // graphics are back.
    step.record([list] { platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, list); },
                nullptr);
    std::vector<GraphicPtr> transformed;
    transformed.reserve(selected.size());
    // The selection's boxes, added up in its order while each graphic is at
    // hand; a locked graphic keeps its boxes.
    PVDisplayList::Boxes boxes;
    DirtyOwners owners;
    for (const GraphicPtr& graphic : selected) {
      if (!graphic->lockedOrLayerIsLocked()) {
        area->addDamageRect(graphic->totalBbox());
        graphic->xformMe(immediate, xformType);
        area->addDamageRect(graphic->totalBbox());
        owners.add(*graphic);
        transformed.push_back(graphic);
      }
      boxes.add(*graphic);
    }
    owners.markDirty();
    list->setBboxDirtyWithBoxes(boxes);
    recordTransforms(step, std::move(transformed), {forward}, {backward}, xformType, list);
    step.record(nullptr,
                [list] { platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, list); });
  }
  postSelectionBboxChanged();
  postDesignChanged(area);
  owningView_.setNeedsDisplay(true);
}

void PVGraphicViewActions::xformSelectedObjects(const AffineTransform& forward, const AffineTransform& backward,
                                                const std::string& actionName, int xformType)
{
  xformSelectedObjects(forward, forward, backward, actionName, xformType, platform::Rect());
}

void PVGraphicViewActions::moveSelectedObjects(Point vector)
{
  xformSelectedObjects(AffineTransform::translation(-vector.x, -vector.y),
                       AffineTransform::translation(vector.x, vector.y), "Move Objects", kXformMove);
}

void PVGraphicViewActions::rotateSelectedObjects(Point center, double angle)
{
  xformSelectedObjects(rotationAbout(center, angle), rotationAbout(center, -angle), "Rotate Objects", kXformRotate);
}

void PVGraphicViewActions::scaleSelectedObjectsByX(double sx, double sy, bool xformLineWidth)
{
  if (!hasSelection())
    return;
  // A NaN factor fails every comparison; it becomes the smallest too.
  sx = sx >= kMinimumScaleFactor ? sx : kMinimumScaleFactor;
  sy = sy >= kMinimumScaleFactor ? sy : kMinimumScaleFactor;
  const Point center = selectionList_->centerOfSelectedObjects();
  const int type = xformLineWidth ? kXformScale + kXformScalesLineWidths : kXformScale;
  xformSelectedObjects(scalingAbout(center, sx, sy), scalingAbout(center, 1 / sx, 1 / sy), "Scale Objects", type);
}

void PVGraphicViewActions::reflectSelectedObjects(bool aboutHorizontalAxis)
{
  if (!hasSelection())
    return;
  const Point center = selectionList_->centerOfSelectedObjects();
  const AffineTransform reflection = aboutHorizontalAxis ? scalingAbout(center, 1, -1) : scalingAbout(center, -1, 1);
  xformSelectedObjects(reflection, reflection, "Reflect Objects", kXformReflect);
}

void PVGraphicViewActions::offsetSelectedObjects(double distance)
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  {
    PVCommandStep step(*undoer(), area, "Offset Objects");
    for (const GraphicPtr& graphic : list->flatList(false)) {
      const platform::BezierPath* path = graphic->getPath();
      if (!graphic->isPath() || !path || graphic->lockedOrLayerIsLocked())
        continue;
      const platform::BezierPath before = *path;
      area->addDamageRect(graphic->totalBbox());
      graphic->offsetMe(distance);
      area->addDamageRect(graphic->totalBbox());
      graphic->setOwnerBboxDirty();
      const platform::BezierPath after = graphic->getPath() ? *graphic->getPath() : before;
      step.record(
          [graphic, before] {
            graphic->setPath(before);
            graphic->setOwnerBboxDirty();
          },
          [graphic, after] {
            graphic->setPath(after);
            graphic->setOwnerBboxDirty();
          });
    }
    step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  }
  postDesignChanged(area);
  list->setBboxDirty();
  postSelectionBboxChanged();
  owningView_.setNeedsDisplay(true);
}

// --- Align and distribute ---------------------------------------------------------------------------

namespace {

Point alignOffset(int type, const platform::Rect& box, const platform::Rect& anchor)
{
  switch (type) {
  case PVGraphicViewActions::kAlignTop:
    return {0, anchor.maxY() - box.maxY()};
  case PVGraphicViewActions::kAlignBottom:
    return {0, anchor.minY() - box.minY()};
  case PVGraphicViewActions::kAlignLeft:
    return {anchor.minX() - box.minX(), 0};
  case PVGraphicViewActions::kAlignRight:
    return {anchor.maxX() - box.maxX(), 0};
  case PVGraphicViewActions::kAlignHorizontalCenter:
    return {anchor.midX() - box.midX(), 0};
  case PVGraphicViewActions::kAlignVerticalCenter:
    return {0, anchor.midY() - box.midY()};
  default:
    return {anchor.midX() - box.midX(), anchor.midY() - box.midY()};
  }
}

int compareNumbers(double a, double b)
{
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int PVGraphicViewActions::compareGraphicsByHorizontalCenter(const PVGraphic& a, const PVGraphic& b)
{
  return compareNumbers(a.bbox().midX(), b.bbox().midX());
}

int PVGraphicViewActions::compareGraphicsByVerticalCenter(const PVGraphic& a, const PVGraphic& b)
{
  return compareNumbers(a.bbox().midY(), b.bbox().midY());
}

void PVGraphicViewActions::translateGraphics(PVCommandStep& step, PVDamageArea& area,
                                             const std::vector<GraphicPtr>& graphics, const std::vector<Point>& offsets)
{
  std::vector<AffineTransform> forward;
  std::vector<AffineTransform> backward;
  DirtyOwners owners;
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    forward.push_back(AffineTransform::translation(offsets[i].x, offsets[i].y));
    backward.push_back(AffineTransform::translation(-offsets[i].x, -offsets[i].y));
    area.addDamageRect(graphics[i]->totalBbox());
    graphics[i]->xformMe(forward.back(), kXformMove);
    area.addDamageRect(graphics[i]->totalBbox());
    owners.add(*graphics[i]);
  }
  owners.markDirty();
  recordTransforms(step, graphics, std::move(forward), std::move(backward), kXformMove, selectionList_);
}

void PVGraphicViewActions::alignSelectedObjectsWithAlignType(int alignType)
{
  if (!hasSelection() || selectionList_->topLevelUnlockedCount() <= 1)
    return;
  const std::vector<GraphicPtr> selected = selectionList_->getGraphics();
  // The graphic selected first; of equal dates the earlier in the list. It
  // may be locked: it stays where it is anyway.
  GraphicPtr anchor = selected.front();
  for (const GraphicPtr& graphic : selected)
    if (graphic->compareDates(*anchor) < 0)
      anchor = graphic;
  const platform::Rect anchorBox = anchor->bbox();

  auto area = PVDamageArea::damageArea();
  PVSelectionList* list = selectionList_;
  {
    PVCommandStep step(*undoer(), area, "Align Objects");
    std::vector<GraphicPtr> moving;
    std::vector<Point> offsets;
    for (const GraphicPtr& graphic : selected) {
      if (graphic == anchor || graphic->lockedOrLayerIsLocked())
        continue;
      moving.push_back(graphic);
      offsets.push_back(alignOffset(alignType, graphic->bbox(), anchorBox));
    }
    translateGraphics(step, *area, moving, offsets);
    step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  }
  postDesignChanged(area);
  list->setBboxDirty();
  postSelectionBboxChanged();
}

void PVGraphicViewActions::distributeSelectedObjectsWithDistributeType(int distributeType)
{
  if (!hasSelection() || selectionList_->topLevelUnlockedCount() < 3)
    return;
  auto area = PVDamageArea::damageArea();
  const bool horizontal = distributeType == kDistributeHorizontally;
  std::vector<GraphicPtr> spaced = selectionList_->getUnlockedGraphics();
  std::ranges::stable_sort(spaced, [horizontal](const GraphicPtr& a, const GraphicPtr& b) {
    return (horizontal ? compareGraphicsByHorizontalCenter(*a, *b) : compareGraphicsByVerticalCenter(*a, *b)) < 0;
  });
  const auto centre = [horizontal](const PVGraphic& g) { return horizontal ? g.bbox().midX() : g.bbox().midY(); };

  PVSelectionList* list = selectionList_;
  {
    PVCommandStep step(*undoer(), area, "Distribute Objects");
    // Graphics on locked layers count for the menu but do not move; with
    // fewer than three left there are no inner graphics to space (and no
    // first and last to space them between), and the step stays empty.
    const std::size_t n = spaced.size();
    if (n >= 3) {
      const double first = centre(*spaced.front());
      const double stride = (centre(*spaced.back()) - first) / static_cast<double>(n - 1);
      std::vector<GraphicPtr> moving(spaced.begin() + 1, spaced.end() - 1);
      std::vector<Point> offsets;
      for (std::size_t i = 1; i + 1 < n; ++i) {
        const double offset = static_cast<double>(i) * stride + first - centre(*spaced[i]);
        offsets.push_back(horizontal ? Point{offset, 0} : Point{0, offset});
      }
      translateGraphics(step, *area, moving, offsets);
    }
    step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  }
  postDesignChanged(area);
  list->setBboxDirty();
  postSelectionBboxChanged();
}

// --- Arrow keys --------------------------------------------------------------------------------------

void PVGraphicViewActions::handleArrowKeys(char32_t character)
{
  if (!hasSelection())
    return;
  const double pixel = owningView_.oneScreenPixel();
  Point vector;
  switch (character) {
  case 0xF700:  // up
    vector = {0, -pixel};
    break;
  case 0xF701:  // down
    vector = {0, pixel};
    break;
  case 0xF702:  // left
    vector = {pixel, 0};
    break;
  case 0xF703:  // right
    vector = {-pixel, 0};
    break;
  default:
    return;
  }
  moveSelectedObjects(vector);
  selectionList_->setBboxDirty();
  platform::NotificationCenter::defaultCenter().post(PVRedrawTmpGraphics,
                                                     static_cast<const PVActiveCanvas*>(&owningView_));
  // Over what the tool has just drawn again.
  showNudgeGuides();
}

void PVGraphicViewActions::showNudgeGuides()
{
  PVCanvasToolEngine* engine = owningView_.toolEngine();
  PVAlignmentGuidesEngine* guides = engine && engine->alignmentGuides() ? engine->alignmentGuidesEngine() : nullptr;
  PVOverlayWindow* overlay = owningView_.overlayWindow();
  platform::gui::View* content = overlay ? overlay->contentView() : nullptr;
  if (!guides || !content || !content->lockFocus())
    return;
  const platform::Rect box = selectionList_->bbox();
  guides->setGuideColor(PVSettingsHub::shared().attentionColor());
  Point correction;
  guides->drawAlignmentGuidesForAlignmentRect(
      {{box.minX(), box.minY()}, {box.midX(), box.midY()}, {box.maxX(), box.maxY()}}, correction,
      owningView_.oneScreenPixel() / 2);
  content->unlockFocus();
  overlay->flushWindow();
  overlay->setViewsNeedDisplay(false);
  guidesShown_ = true;
  // Shown long enough to be seen; every nudge starts the wait again.
  runLoop_.cancel(guidesClear_);
  guidesClear_ =
      runLoop_.performAfterDelay(this, "clearNudgeGuides", kNudgeGuidesDelay, [this] { clearNudgeGuides(); });
}

void PVGraphicViewActions::clearNudgeGuides()
{
  guidesClear_ = {};
  if (!guidesShown_)
    return;
  guidesShown_ = false;
  if (PVOverlayWindow* overlay = owningView_.overlayWindow())
    overlay->clearContent();
  // Clearing took the tool's temporary graphics too.
  platform::NotificationCenter::defaultCenter().post(PVRedrawTmpGraphics,
                                                     static_cast<const PVActiveCanvas*>(&owningView_));
}
