/*
 * Provides the cursor, drag geometry and commit steps for creation tools. A commit checks the
 * graphic first, hands it to the owner, records the undo step, ends the band if asked and posts
 * the news last.
 */
#include "tools/creation/PVCreationTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGraphic.h"

#include "platform/runtime/Localization.h"

#include <cmath>

using platform::Point;
using platform::Rect;

void PVCreationTool::endTool()
{
  rubberBand_.end();
}

void PVCreationTool::setCursorForEvent(const _ToolEngineEvent& event)
{
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, toolCursor_));
}

Rect PVCreationTool::dragRectangle(Point initial, Point p, bool constrainAspect, bool fromCenter)
{
  // The shorter distance grows to the longer and keeps its own sign: from (0, 0) to (30, -10), p
  // becomes (30, -30).
  if (constrainAspect) {
    const double dx = p.x - initial.x;
    const double dy = p.y - initial.y;
    if (std::abs(dx) > std::abs(dy))
      p.y = initial.y + std::copysign(std::abs(dx), dy);
    else
      p.x = initial.x + std::copysign(std::abs(dy), dx);
  }
  if (!fromCenter)
    return Rect(std::min(initial.x, p.x), std::min(initial.y, p.y), std::abs(p.x - initial.x),
                std::abs(p.y - initial.y));
  // The opposite corner is p reflected through the start, so that same drag gives a 60 by 60
  // rectangle with its origin at (-30, -30).
  const Point mirrored{2 * initial.x - p.x, 2 * initial.y - p.y};
  return Rect(std::min(p.x, mirrored.x), std::min(p.y, mirrored.y), 2 * std::abs(p.x - initial.x),
              2 * std::abs(p.y - initial.y));
}

void PVCreationTool::commitNewGraphic(const std::shared_ptr<PVGraphic>& graphic, const std::string& actionName,
                                      bool removeRubberBand)
{
  // Bounds with a NaN or infinite value stop the commit before the owner or the undo record is
  // touched.
  const Rect box = graphic ? graphic->totalBbox() : Rect();
  const bool finite = std::isfinite(box.minX()) && std::isfinite(box.minY()) && std::isfinite(box.width()) &&
                      std::isfinite(box.height());
  if (!graphic || !owner_ || !finite) {
    if (removeRubberBand)
      rubberBand_.end();
    return;
  }
  owner_->acceptNewGraphic(graphic);
  auto area = PVDamageArea::damageArea();
  if (undoer_) {
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
    // The same area serves undo, redo and the post, so the graphic's bounds are added within the
    // group.
    area->addDamageRect(box);
    undoer_->setActionName(platform::localized(actionName));
    undoer_->recordUndo(PVUndoer::operation(graphic, &PVGraphic::deleteMe),
                        PVUndoer::operation(graphic, &PVGraphic::undeleteMe));
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  } else {
    area->addDamageRect(box);
  }
  if (removeRubberBand)
    rubberBand_.end();
  // A replay, with no design to announce to, posts nothing.
  if (changeNotificationObject_)
    postNewGraphic(changeNotificationObject_, graphic, area);
}
