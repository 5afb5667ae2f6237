/*
 * Keeps what the path tools share between begin() and end(): the view they draw on, the selection
 * they read, a picker and the observers that trigger redraws. Hits are found in two stages, the
 * picker naming graphics under the pointer and a geometric test then finding the exact place on a
 * path. The hit carries its own copy of the path, so a tool can check later that the graphic still
 * matches it. Drawing collects the marks of the visible paths into one raster and paints that in a
 * single fill.
 */
#include "tools/paths/PVControlPointOverlay.h"

#include "tools/paths/PVControlPointRaster.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/engine/PVTool.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVSelectionList.h"

#include "geometry/PathHitTesting.h"
#include "geometry/VectorFunctions.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicOwner.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/UndoManager.h"

#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

// An owner pointer alone does not prove membership: the owner must still list the graphic, and the
// graphic's resources must not have been released.
bool heldByOwner(const PVGraphic& graphic)
{
  const PVGraphicOwner* owner = graphic.owner();
  return owner && owner->positionOfGraphic(graphic) != PVGraphicOwner::kNotFound && !graphic.resourcesReleased();
}

// The graphic or the outermost group holding it; none when a link of the
// chain was taken out of its owner.
const PVGraphic* topLevelGraphic(const PVGraphic& graphic)
{
  const PVGraphic* top = &graphic;
  // Climbs while the owner is itself a graphic. For a path in group A inside group B, both A and B
  // must still be held before B is returned. The starting graphic is not tested here;
  // isInSelection() does that first.
  while (PVGraphic* group = top->owner() ? top->owner()->ownerAsGraphic() : nullptr) {
    if (!heldByOwner(*group))
      return nullptr;
    top = group;
  }
  return top;
}

}  // namespace

void PVControlPointOverlay::begin(const PVToolOwnerInfo& info, std::function<void()> redraw)
{
  // Ending first erases the old overlay while overlayView_ still points at it, and keeps a
  // repeated begin() from registering observers twice.
  end();
  owner_ = info.owner;
  overlayView_ = info.tempGraphicsView;
  selectionList_ = info.selectionList;
  // An owner that is not a picker view leaves picker_ null, and pickPath() then finds nothing.
  const auto* pickerView = dynamic_cast<const PVGraphicPickerView*>(owner_);
  picker_ = pickerView ? std::make_unique<PVGraphicPicker>(*pickerView) : nullptr;

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  auto observe = [&](const char* name, const void* object) {
    if (object)
      observers_.push_back(center.addObserver(name, object, [redraw](const platform::Notification&) { redraw(); }));
  };
  const platform::UndoManager* undo = owner_ ? owner_->undoManager() : nullptr;
  observe(platform::UndoManagerDidRedoChange, undo);
  observe(platform::UndoManagerDidUndoChange, undo);
  observe(PVSelectionListBboxChanged, selectionList_);
  observe(PVSelectionChanged, selectionList_);
  observe(kPVGraphicViewBoundsChanged, dynamic_cast<const PVActiveCanvas*>(owner_));
}

void PVControlPointOverlay::end()
{
  // The observers go first, so no notification can call for a redraw while the rest is taken down.
  // The view pointer stays set because clear() still needs it.
  observers_.clear();
  picker_.reset();
  pick_ = PVGraphicPickerPick{};
  clear();
}

double PVControlPointOverlay::screenPixels(double pixels) const
{
  // With a reciprocal magnification of 0.5, 5 screen pixels become 2.5 view units. Without an
  // owner the two units count as equal.
  return pixels * (owner_ ? owner_->recipMagnification() : 1);
}

double PVControlPointOverlay::hitTolerance() const
{
  return screenPixels(kHitPixels);
}

std::vector<PVControlPointOverlay::GraphicPtr> PVControlPointOverlay::selectionScan(bool skipLocked) const
{
  std::vector<GraphicPtr> found;
  if (!selectionList_)
    return found;
  PVGraphicEnumerator walk = selectionList_->flatListEnumerator();
  while (GraphicPtr graphic = walk.nextEditableSplineGraphic()) {
    if (!graphic->getPath() || (skipLocked && graphic->lockedOrLayerIsLocked()))
      continue;
    found.push_back(std::move(graphic));
  }
  return found;
}

std::optional<PVControlPointOverlay::PathHit> PVControlPointOverlay::pickPath(Point point, bool snapToEnds)
{
  if (!picker_)
    return std::nullopt;
  pick_ = PVGraphicPickerPick{};
  picker_->pickAtPoint(point, pick_);
  const double tolerance = hitTolerance();
  // The first graphic that passes every test wins, in the picker's order, even if a later one has
  // a path nearer to the point.
  for (const GraphicPtr& picked : pick_.allPickedObjects) {
    if (!picked)
      continue;
    // The tests run on the outermost instancing owner rather than on the picked object, so the hit
    // names that owner and its path.
    PVGraphic* candidate = picked->highestLevelInstancingOwner();
    if (!candidate->isSelected() || candidate->lockedOrLayerIsLocked() || !candidate->hasEditableSpline())
      continue;
    const BezierPath* path = candidate->getPath();
    if (!path)
      continue;
    PathHit hit;
    // The tolerance is passed twice: once as the reach from the point to the path, once as the
    // reach for snapping to a segment end.
    if (!nearestPointOnPathTo(*path, point, tolerance, snapToEnds, tolerance, hit.segmentIndex, hit.point, hit.tValue))
      continue;
    hit.graphic = candidate->shared_from_this();
    hit.path = *path;
    return hit;
  }
  return std::nullopt;
}

bool PVControlPointOverlay::isInSelection(const GraphicPtr& graphic) const
{
  if (!graphic || !selectionList_ || !heldByOwner(*graphic))
    return false;
  const PVGraphic* top = topLevelGraphic(*graphic);
  return top && selectionList_->hasGraphic(*top);
}

bool PVControlPointOverlay::isStillEditable(const GraphicPtr& graphic) const
{
  return graphic && graphic->hasEditableSpline() && graphic->getPath() && !graphic->lockedOrLayerIsLocked() &&
         isInSelection(graphic);
}

void PVControlPointOverlay::drawControlPoints(platform::GraphicsContext& context, const platform::Color& color,
                                              const BezierPath* workingPath, const PVGraphic* except) const
{
  if (!overlayView_)
    return;
  PVControlPointRaster raster = rasterForView();
  const double size = screenPixels(kControlPointPixels);
  if (workingPath)
    raster.addPath(*workingPath, size);
  // Paths wholly outside the shown area are passed over: a large selection
  // is mostly off screen when zoomed in.
  const platform::Rect shown = overlayView_->bounds();
  for (const GraphicPtr& graphic : selectionScan(false)) {
    if (graphic.get() == except)
      continue;
    const BezierPath& path = *graphic->getPath();
    // The box is widened by a whole mark, so a vertex just outside the area still shows the part
    // of its square that reaches in.
    if (platform::intersectsRect(outsetRectCopy(path.controlPointBounds(), size), shown))
      raster.addPath(path, size);
  }
  // The caller's fill colour is put back afterwards, since the mask is painted in whatever fill
  // colour the context holds.
  context.saveGraphicsState();
  context.setFillColor(color);
  raster.draw(context);
  context.restoreGraphicsState();
}

PVControlPointRaster PVControlPointOverlay::rasterForView() const
{
  // Bounds give the area in view units and the frame its size before backing scale: a frame of 800
  // by 600 at scale 2 gives a mask of 1600 by 1200. Rounding up keeps a fractional last row or
  // column covered.
  const platform::Rect frame = overlayView_->frame();
  const platform::gui::Window* window = overlayView_->window();
  const double scale = window ? window->backingScaleFactor() : 1;
  return PVControlPointRaster(overlayView_->bounds(), static_cast<int>(std::ceil(frame.width() * scale)),
                              static_cast<int>(std::ceil(frame.height() * scale)));
}

void PVControlPointOverlay::clear() const
{
  clearOverlayView(overlayView_);
}
