/*
 * Carries a multi-copy gesture from snapshot to finished group. takeSelectionSnapshot stores the
 * image, its scale and the selection's centre; the preview draws from the image, while
 * copyTransform needs only the centre, so copies can be made even when there is nothing to
 * preview. The snapshot must therefore come before either of them. commitCopies then applies the
 * tool's transforms to fresh copies of the live selection, records one undo step, and clears the
 * overlay and image whether or not it made anything.
 */
#include "tools/copies/PVMultiCopyHelper.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVReadoutFormatter.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"

#include <cmath>

using platform::AffineTransform;
using platform::Point;

bool PVMultiCopyHelper::selectionIsEmpty() const
{
  const PVSelectionList* selection = tool_.ownerInfo().selectionList;
  return !selection || selection->count() == 0;
}

bool PVMultiCopyHelper::takeSelectionSnapshot()
{
  // Dropped before the checks, so that a failed snapshot can't leave the previous gesture's image
  // behind. selectionIsEmpty also covers a null list, which makes `selection` usable further down.
  dragImage_.reset();
  const PVSelectionList* selection = tool_.ownerInfo().selectionList;
  PVToolOwner* owner = tool_.owner();
  if (selectionIsEmpty() || !owner)
    return false;
  // Without a canvas (or for a selection that covers no area) there is no
  // image: the gesture still makes its copies, with nothing to preview.
  double downSampling = 1;
  Point margin;
  if (auto* canvas = dynamic_cast<PVGraphicView*>(owner))
    if (std::optional<PVListDragImage> image = selection->screenResImageForSelectionInView(
            canvas->displayListView(), PVDrawingContext::currentOptions(), true)) {
      dragImage_ = std::move(image->image);
      // An image scale below 1 counts as 1, which also keeps the divisor below from reaching zero.
      downSampling = image->imageScale >= 1 ? image->imageScale : 1;
      margin = image->marginOffset;
    }
  // At magnification 2 on a 144 dpi screen, an image with scale 2 gives 2 * 144 / (2 * 72) = 2.
  // The image's own scale is divided out so that a denser image is not drawn larger.
  imageScale_ = owner->magnification() * PVSettingsHub::shared().screenDPI() / (downSampling * 72);
  selectionCenter_ = selection->centerOfSelectedObjects();
  const Point origin = selection->bbox().origin;
  // A centre of (50, 40), a bounding box origin of (10, 20) and a margin of (3, 3) give (43, 23):
  // the distance from the image's corner, margin included, to the selection's centre.
  offsetFromCenter_ = {selectionCenter_.x - origin.x + margin.x, selectionCenter_.y - origin.y + margin.y};
  return true;
}

// --- The overlay -------------------------------------------------------------------------

void PVMultiCopyHelper::drawCopyPreview(Point p, double angle, double fraction) const
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!dragImage_ || !context)
    return;
  // Saved and restored around each copy, because a row is drawn by repeated calls and the
  // translations would otherwise add up.
  context->saveGraphicsState();
  // Turned about the copy's centre, then moved to p.
  context->concatTransform(AffineTransform::translation(p.x, p.y));
  if (angle != 0)
    context->concatTransform(AffineTransform::rotationByRadians(angle));
  drawSelectionImageAtOrigin(*dragImage_, imageScale_, offsetFromCenter_, fraction);
  context->restoreGraphicsState();
}

void PVMultiCopyHelper::drawCopyPreview(Point p, double angle) const
{
  drawCopyPreview(p, angle, PVSettingsHub::shared().draggedObjectsOpacity());
}

void PVMultiCopyHelper::clearOverlay() const
{
  clearOverlayView(tool_.ownerInfo().tempGraphicsView);
}

// --- Committing ---------------------------------------------------------------------------

Point PVMultiCopyHelper::pointOnCircle(Point center, double radius, double angle)
{
  // Angle 0 gives the point straight above the centre. With centre (0, 0) and radius 10, a quarter
  // turn of π/2 gives (-10, 0), to the left; the minus on the sine is what makes positive angles
  // run counter-clockwise.
  return {center.x - radius * std::sin(angle), center.y + radius * std::cos(angle)};
}

AffineTransform PVMultiCopyHelper::copyTransform(Point p, double angle) const
{
  // The selection's centre goes to the origin first, so that the turn happens about it and not
  // about the page's origin; the move to `p` comes last. Centre (50, 40) and p (100, 40) with no
  // turn come to a plain shift of (50, 0).
  AffineTransform transform = AffineTransform::translation(-selectionCenter_.x, -selectionCenter_.y);
  if (angle != 0)
    transform.appendTransform(AffineTransform::rotationByRadians(angle));
  transform.appendTransform(AffineTransform::translation(p.x, p.y));
  return transform;
}

bool PVMultiCopyHelper::isFinite(const AffineTransform& transform)
{
  const platform::TransformStruct& m = transform.transformStruct();
  for (double v : {m.m11, m.m12, m.m21, m.m22, m.tX, m.tY})
    if (!std::isfinite(v))
      return false;
  return true;
}

std::shared_ptr<PVGroupGraphic> PVMultiCopyHelper::commitCopies(const std::vector<AffineTransform>& transforms,
                                                                int typeCode, const std::string& actionName,
                                                                PVDesign* design)
{
  PVToolOwner* owner = tool_.owner();
  const PVSelectionList* selection = tool_.ownerInfo().selectionList;
  bool makesCopies = owner && !selectionIsEmpty() && !transforms.empty();
  // One NaN or infinite transform cancels the whole commit, before the undo grouping is opened, so
  // there is never a partial set of copies.
  for (const AffineTransform& transform : transforms)
    makesCopies = makesCopies && isFinite(transform);
  if (!makesCopies) {
    clearOverlay();
    dropImage();
    return nullptr;
  }

  auto area = PVDamageArea::damageArea();
  auto group = PVGroupGraphic::make();
  PVUndoer* undoer = tool_.ownerInfo().undoer;
  if (undoer)
    undoer->beginUndoGroupingWithUndoDamageArea(area);
  // Five transforms over three selected graphics give up to 15 copies in the one group, fewer when
  // a kind cannot copy.
  for (const AffineTransform& transform : transforms)
    for (const std::shared_ptr<PVGraphic>& graphic : selection->graphics()) {
      std::shared_ptr<PVGraphic> copy = graphic->copyMe();
      // A kind that cannot copy answers itself, which must stay as it is.
      if (!copy || copy == graphic)
        continue;
      copy->setLocked(false);
      copy->xformMe(transform, typeCode);
      // Measured after the transform, so the damage covers the copy where it ends up, and before
      // the move below, which leaves `copy` empty.
      area->addDamageRect(copy->totalBbox());
      group->addGraphic(std::move(copy));
    }
  owner->acceptNewGraphic(group);
  if (undoer) {
    undoer->setActionName(platform::localized(actionName));
    // Both operations act on the group as a whole: deleting it takes back all the copies in one
    // step, and undeleting brings the same group back without copying again.
    undoer->recordUndo(PVUndoer::operation(group, &PVGraphic::deleteMe),
                       PVUndoer::operation(group, &PVGraphic::undeleteMe));
    undoer->endUndoGroupingWithRedoDamageArea(area);
  }
  postNewGraphic(design, group, area);
  clearOverlay();
  dropImage();
  return group;
}

// --- Cursor and readout ---------------------------------------------------------------------

void PVMultiCopyHelper::setSnappingCursor(const _ToolEngineEvent& event) const
{
  PVToolOwner* owner = tool_.owner();
  if (!owner)
    return;
  owner->setCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, tool_.toolCursor()));
}

void PVMultiCopyHelper::setReadoutBackground() const
{
  if (PVToolDriver* engine = tool_.toolEngine())
    engine->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
}

void PVMultiCopyHelper::showReadout(Point at, const std::string& label, const std::string& value) const
{
  PVToolDriver* engine = tool_.toolEngine();
  if (!engine)
    return;
  // Place and text are set before the sprite is shown, so it does not come up with the values of
  // an earlier drag.
  engine->readoutSpriteSetLocation(at);
  engine->readoutSpriteSetText(platform::localized(label) + ": " + value);
  engine->showReadoutSprite();
}

void PVMultiCopyHelper::hideReadout() const
{
  if (PVToolDriver* engine = tool_.toolEngine())
    engine->hideReadoutSprite();
}

std::string PVMultiCopyHelper::formattedLength(double points)
{
  // When the formatter has no text for the length, the value is empty and the readout shows only
  // its label.
  return PVReadoutFormatter::sharedReadoutFormatter().formattedDimensionFor(points).value_or("");
}

std::string PVMultiCopyHelper::formattedAngle(double radians)
{
  return PVReadoutFormatter::sharedReadoutFormatter().formattedAbsoluteValueAngleFor(radians);
}
