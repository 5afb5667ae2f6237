/*
 * Carries a list of waiting images with the pointer and puts them into the design at the release.
 * Moves and drags call preview, which shifts the waiting graphics themselves, not copies, and
 * draws them on the overlay. The release passes the same list to addImageGraphics, clears the
 * overlay and pops the tool. Both paths place the images through cascaded, so the preview and the
 * result are spaced alike.
 */
#include "canvas/tools/PVPlaceBitmapImageTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVUndoer.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"

using platform::Point;
using platform::Rect;

namespace {

// Drawing with this rectangle culls nothing.
const Rect kEverywhere(-5e9, -5e9, 1e10, 1e10);

// The first image lies at the start itself. From (100, 100), index 2 gives a step of 36 and so
// (136, 136).
Point cascaded(Point start, std::size_t index)
{
  const double step = PVPlaceBitmapImageTool::kCascadeOffset * static_cast<double>(index);
  return Point{start.x + step, start.y + step};
}

}  // namespace

PVPlaceBitmapImageTool::PVPlaceBitmapImageTool()
{
  toolType_ = 11;
  toolName_ = "Place Bitmap Tool";
}

void PVPlaceBitmapImageTool::setNewImageGraphics(std::vector<std::shared_ptr<PVGraphic>> graphics)
{
  newImageGraphics_ = std::move(graphics);
}

// Does nothing when there is no overlay view or its window is not a PVOverlayWindow.
void PVPlaceBitmapImageTool::clearOverlay()
{
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(overlayView_ ? overlayView_->window() : nullptr))
    overlay->clearContent();
}

void PVPlaceBitmapImageTool::preview(const _ToolEngineEvent& event)
{
  // The preview follows the constrained point; the release places at the snapped point and sets
  // the translations again.
  currentPoint_ = event.dragConstrainedPoint;
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, toolCursor_));

  clearOverlay();
  if (!overlayView_ || !overlayView_->lockFocus())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  for (std::size_t i = 0; i < newImageGraphics_.size(); ++i) {
    newImageGraphics_[i]->setTranslationIgnoringClips(cascaded(currentPoint_, i));
    newImageGraphics_[i]->drawMe(context, options, kEverywhere);
  }
  // The drawing went straight to the overlay, so after the flush the views' pending redraw is
  // dropped.
  overlayView_->unlockFocus();
  if (platform::gui::Window* window = overlayView_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

void PVPlaceBitmapImageTool::mouseUp(_ToolEngineEvent& event)
{
  // With an empty list this returns at once, and the tool still pops itself.
  addImageGraphics(newImageGraphics_, event.snappedPoint);
  clearOverlay();
  // This tool ends here; nothing of it is touched after.
  if (PVToolDriver* engine = toolEngine_)
    engine->popTool();
}

void PVPlaceBitmapImageTool::addImageGraphics(const std::vector<std::shared_ptr<PVGraphic>>& graphics, Point point)
{
  // Leaves before the undo group is opened, so an empty list makes no undo step.
  if (graphics.empty() || !owner_)
    return;
  // The caller's list may be this tool's own, which is let go below.
  const std::vector<std::shared_ptr<PVGraphic>> placing = graphics;
  // One area gathers the boxes of all placed images and serves undo, redo and the change
  // notification.
  auto area = PVDamageArea::damageArea();
  if (undoer_)
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
  for (std::size_t i = 0; i < placing.size(); ++i) {
    const std::shared_ptr<PVGraphic>& graphic = placing[i];
    graphic->setTranslationIgnoringClips(cascaded(point, i));
    // A picture without clips took its box along; one that moved under its
    // clips is measured anew.
    if (graphic->hasClips())
      graphic->resetBounds();
    owner_->acceptNewGraphic(graphic);
    // Read after the move and any new measuring, so the box is that of the final place.
    area->addDamageRect(graphic->bbox());
    if (undoer_) {
      undoer_->setActionName(platform::localized("Import Bitmap"));
      // Each image records its own pair, deletion for undo and its reversal for redo, within the
      // one group.
      undoer_->recordUndo(PVUndoer::operation(graphic, &PVGraphic::deleteMe),
                          PVUndoer::operation(graphic, &PVGraphic::undeleteMe));
    }
  }
  if (undoer_)
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
  newImageGraphics_.clear();
}
