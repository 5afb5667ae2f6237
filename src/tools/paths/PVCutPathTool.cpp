/*
 * Cuts a selected path at the place last hovered. Each move or drag stores a hit in cut_ and marks
 * it; the release takes that hit, checks that it still fits the graphic, and makes the cut there.
 * A closed path is opened in place and loses its fill, while an open one is replaced by two
 * graphics. Both ways first compute the new geometry, then record everything as one undo group and
 * post a design change, so a cut that cannot be made leaves no undo entry.
 */
#include "tools/paths/PVCutPathTool.h"

#include "tools/paths/GraphicReplacement.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/PathHitTesting.h"
#include "geometry/PathOffsetting.h"
#include "graphics/brushes/PVYForXBezierPathEvaluator.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVFillBase.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/values/AffineTransform.h"

#include <chrono>
#include <thread>

using platform::BezierPath;
using platform::Point;
using PathHit = PVControlPointOverlay::PathHit;

namespace {

constexpr double kGlyphPixels = 10;
// Lengths along the path and the pressure curve are measured flattened this
// finely.
constexpr double kFlatness = 0.6;
// Paths measuring less than this are not divided by their length when a pressure curve has to be
// split.
constexpr double kShortestPath = 0.0001;
// How near the pressure curve the cut's pressure point must lie.
constexpr double kPressureReach = 0.1;

// One slot shared by all instances of the tool. While it is empty, pause() really sleeps, blocking
// the calling thread.
PVCutPathTool::PauseFunction& pauseSlot()
{
  static PVCutPathTool::PauseFunction pause;
  return pause;
}

void pause(double seconds)
{
  if (const PVCutPathTool::PauseFunction& replaced = pauseSlot())
    replaced(seconds);
  else
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A stroke's pressure curve (x along the stroke from 0, y the pressure) cut
// where the stroke is cut, at `fraction` of its length: both pieces keep the
// pressure there, and the second piece starts again at x = 0.
std::optional<std::pair<BezierPath, BezierPath>> splitPressureCurve(const BezierPath& curve, double fraction)
{
  PVYForXBezierPathEvaluator evaluator;
  if (!evaluator.setUpForPath(&curve, kFlatness))
    return std::nullopt;
  // For a cut at 0.25 of the stroke and a curve 200 wide, xs is 50 and the pressure is read at a
  // quarter of the width. The curve is then split at its nearest point to that spot.
  const double xs = fraction * curve.controlPointBounds().width();
  const Point atCut{xs, evaluator.getYForNormalizedX(fraction)};
  int segment = 0;
  Point nearest;
  double t = 0;
  if (!nearestPointOnPathTo(curve, atCut, kPressureReach, false, 0, segment, nearest, t))
    return std::nullopt;
  std::pair<BezierPath, BezierPath> pieces;
  if (!splitOpenPathAtSegment(curve, segment, t, pieces.first, pieces.second))
    return std::nullopt;
  // Moves the second piece back to the origin: in the example above it runs from 50 to 200 and
  // ends up from 0 to 150.
  pieces.second.transformUsing(platform::AffineTransform::translation(-xs, 0));
  // A piece with fewer than two points is no usable curve. The empty result makes
  // brushedPiecesOf() give up the whole cut.
  if (numPointsInBezierPath(pieces.first) < 2 || numPointsInBezierPath(pieces.second) < 2)
    return std::nullopt;
  return pieces;
}

}  // namespace

PVCutPathTool::PVCutPathTool()
{
  toolType_ = 28;
  toolName_ = "Cut Path Tool";
  toolCursor_ = PVCursors::scissorsCursor();
}

void PVCutPathTool::setPauseFunction(PauseFunction pause)
{
  pauseSlot() = std::move(pause);
}

void PVCutPathTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                             PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  cut_.reset();
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  didCutPointGlyph_ = std::make_unique<PVHotPoint>(owner_, PVSettingsHub::shared().attentionColor(), kGlyphPixels);
  cutPointGlyph_ = std::make_unique<PVHotPoint>(owner_, tmpGraphicsColor_, kGlyphPixels);
  // The callback captures this tool; overlay_.end() in endTool() drops the observers that hold it.
  overlay_.begin(ownerInfo, [this] { redrawControlPoints(); });
  drawControlPoints();
}

void PVCutPathTool::endTool()
{
  cut_.reset();
  cutPointGlyph_.reset();
  didCutPointGlyph_.reset();
  overlay_.end();
}

void PVCutPathTool::resumeTool()
{
  PVTool::resumeTool();
  drawControlPoints();
}

// --- Control points and hover ----------------------------------------------------------------

void PVCutPathTool::drawControlPointsInFocus(platform::GraphicsContext& context)
{
  overlay_.drawControlPoints(context, tmpGraphicsColor_);
}

void PVCutPathTool::drawControlPoints()
{
  // The current context belongs to the overlay only while this focus is held, so nothing is drawn
  // when the focus fails.
  OverlayFocus focus(overlay_.view());
  if (focus.ok())
    drawControlPointsInFocus(*platform::GraphicsContext::current());
}

void PVCutPathTool::redrawControlPoints()
{
  overlay_.clear();
  drawControlPoints();
}

void PVCutPathTool::hover(Point point)
{
  // Snapping lets a cut near a vertex fall exactly on it instead of leaving a tiny segment beside
  // it. A miss empties cut_, so a release away from the path cuts nothing.
  cut_ = overlay_.pickPath(point, true);
  // Erases the mark of the previous hover; the control points go with it and have to be drawn
  // again.
  overlay_.clear();
  OverlayFocus focus(overlay_.view());
  if (!focus.ok())
    return;
  drawControlPointsInFocus(*platform::GraphicsContext::current());
  if (cut_ && cutPointGlyph_)
    cutPointGlyph_->drawHotPoint(cut_->point, false);
}

void PVCutPathTool::mouseMoved(_ToolEngineEvent& event)
{
  hover(event.point);
}

void PVCutPathTool::mouseDragged(_ToolEngineEvent& event)
{
  // Dragging updates the hit like hovering does, so the cut falls where the pointer was last
  // dragged, not where it was pressed.
  hover(event.point);
}

void PVCutPathTool::drawDidCutGlyph(Point at)
{
  OverlayFocus focus(overlay_.view());
  if (focus.ok() && didCutPointGlyph_)
    didCutPointGlyph_->drawHotPoint(at, false);
}

// --- The cut ---------------------------------------------------------------------------------

void PVCutPathTool::mouseUp(_ToolEngineEvent&)
{
  // A further cut needs a new hover: the graphic may be gone, replaced by
  // its pieces, or reshaped since.
  std::optional<PathHit> hit = std::move(cut_);
  // Moving from an optional leaves it engaged, so it has to be emptied explicitly.
  cut_.reset();
  // The segment index and t value only have meaning for the path that was hit. If the graphic's
  // path has changed since, they could name another place, so the cut is dropped.
  if (!hit || !undoer_ || !overlay_.isStillEditable(hit->graphic) || *hit->graphic->getPath() != hit->path)
    return;
  drawDidCutGlyph(hit->point);
  if (hit->graphic->isClosed())
    cutClosedPath(*hit);
  else
    cutOpenPath(*hit);
  // The mark stays on the screen for the pause.
  if (platform::gui::Window* window = owner_ ? owner_->window() : nullptr)
    window->flushWindow();
  // Nothing else runs on this thread during the wait, so the window has to be flushed before it.
  pause(kCutPauseSeconds);
  drawControlPoints();
}

void PVCutPathTool::cutClosedPath(const PathHit& hit)
{
  BezierPath opened;
  // Splitting comes before any recording, so a failure leaves the graphic and the undo history as
  // they were.
  if (!splitClosedPathAtSegment(hit.path, hit.segmentIndex, hit.tValue, opened))
    return;
  const GraphicPtr graphic = hit.graphic;
  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Cut Path"));
  const BezierPath old = hit.path;
  // The actions hold the graphic by shared pointer and the paths by value, since they outlive the
  // hit they came from.
  undoer_->recordUndo([graphic, old] { graphic->setPath(old); }, [graphic, opened] { graphic->setPath(opened); });
  graphic->setPath(opened);
  // Opened here but recorded only at the end of the group, because the undo steps need a different
  // order.
  graphic->setClosed(false);
  // Type 0 means no fill, so there is nothing to move to the outline or to remove. Type 1 is a
  // plain colour, and other types are kept as special fills.
  if (const std::uint64_t fillType = graphic->fillType(); fillType != 0) {
    if (!graphic->strokeColor()) {
      // The outline stays visible in the colour it was filled with.
      const std::optional<platform::Color> fill = graphic->fillColor();
      // Only a plain fill has a single colour to pass on; an outline replacing any other fill
      // becomes black.
      const platform::Color colour = fillType == 1 && fill ? *fill : platform::Color::deviceHSB(0, 0, 0, 1);
      const double width = toolContext_ ? toolContext_->maxLineWidth() : graphic->maxLineWidth();
      const double oldWidth = graphic->maxLineWidth();
      graphic->setStrokeColor(colour);
      graphic->setMaxLineWidth(width);
      // Undo can simply clear the stroke colour, because this branch runs only when there was
      // none. The line width did have a value, so the old one is kept for undo.
      undoer_->recordUndo([graphic] { graphic->setStrokeColor(std::nullopt); },
                          [graphic, colour] { graphic->setStrokeColor(colour); });
      undoer_->recordUndo([graphic, oldWidth] { graphic->setMaxLineWidth(oldWidth); },
                          [graphic, width] { graphic->setMaxLineWidth(width); });
    }
    if (fillType == 1) {
      // The old fill is read before setFill() below removes it; afterwards there would be nothing
      // to restore.
      const std::optional<platform::Color> fill = graphic->fillColor();
      undoer_->recordUndo([graphic, fill] { graphic->setFill(fill); },
                          [graphic] { graphic->setFill(std::optional<platform::Color>()); });
    } else {
      // The action shares ownership of the special fill, so the very same object can be put back
      // after the graphic has let go of it.
      const std::shared_ptr<PVSpecialFill> fill = graphic->specialFill();
      undoer_->recordUndo([graphic, fill] { graphic->setFill(fill); },
                          [graphic] { graphic->setFill(std::optional<platform::Color>()); });
    }
    // The typed empty optional selects the colour overload of setFill(), which clears a special
    // fill as well.
    graphic->setFill(std::optional<platform::Color>());
    area->addDamageRect(graphic->totalBbox());
  }
  // Recorded last, so undone first: the graphic is closed again before its
  // fill comes back (an open path takes no fill).
  undoer_->recordUndo([graphic] { graphic->setClosed(true); }, [graphic] { graphic->setClosed(false); });
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}

void PVCutPathTool::cutOpenPath(const PathHit& hit)
{
  // Both pieces exist before the undo group is opened, so a refused cut returns with no empty
  // group behind it.
  std::optional<std::vector<GraphicPtr>> pieces = piecesOf(hit);
  if (!pieces)
    return;
  const GraphicPtr graphic = hit.graphic;
  auto area = PVDamageArea::damageArea();
  // Graphics built anew for their paths may cover other ground than the original, so the area
  // takes in the old box and both new ones.
  if (graphic->requiresNewGraphicForPathChange()) {
    area->addDamageRect(graphic->totalBbox());
    for (const GraphicPtr& piece : *pieces)
      area->addDamageRect(piece->totalBbox());
  }
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Cut Path"));
  refreshOwnerBboxRecorded(*undoer_, graphic);
  replaceGraphicRecorded(*undoer_, selectionList_, graphic, *pieces);
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}

std::optional<std::vector<PVCutPathTool::GraphicPtr>> PVCutPathTool::piecesOf(const PathHit& hit)
{
  BezierPath first;
  BezierPath second;
  // A cut at the very start or end of the path would leave one side with nothing to draw. Such a
  // cut is refused and the path stays whole.
  if (!splitOpenPathAtSegment(hit.path, hit.segmentIndex, hit.tValue, first, second) ||
      numPointsInBezierPath(first) < 2 || numPointsInBezierPath(second) < 2)
    return std::nullopt;
  if (hit.graphic->requiresNewGraphicForPathChange())
    return brushedPiecesOf(hit, first, second);
  // Each copy starts with the original's attributes and differs only in its path. The original
  // keeps its own path and is swapped out by the caller.
  std::vector<GraphicPtr> pieces{hit.graphic->copyMe(), hit.graphic->copyMe()};
  pieces[0]->setPath(first);
  pieces[1]->setPath(second);
  return pieces;
}

std::optional<std::vector<PVCutPathTool::GraphicPtr>>
PVCutPathTool::brushedPiecesOf(const PathHit& hit, const BezierPath& first, const BezierPath& second)
{
  if (!toolContext_)
    return std::nullopt;
  std::optional<BezierPath> firstPressure;
  std::optional<BezierPath> secondPressure;
  // A stroke without a pressure curve leaves both optionals empty, and the new graphics are then
  // made without one.
  if (const BezierPath* pressure = hit.graphic->pressureSpline()) {
    const double length = arcLengthForFlatness(hit.path, kFlatness);
    // Guards the division below; the negated form also turns away a NaN length.
    if (!(length >= kShortestPath))
      return std::nullopt;
    // The share is measured along the path, not by segment or t value: a first piece 30 long on a
    // path of 120 gives 0.25.
    auto split = splitPressureCurve(*pressure, arcLengthForFlatness(first, kFlatness) / length);
    if (!split)
      return std::nullopt;
    firstPressure = std::move(split->first);
    secondPressure = std::move(split->second);
  }
  GraphicPtr a = hit.graphic->newGraphicForNewPath(first, firstPressure, *toolContext_);
  GraphicPtr b = hit.graphic->newGraphicForNewPath(second, secondPressure, *toolContext_);
  // Both pieces or neither: replacing the stroke with one half would lose the other.
  if (!a || !b)
    return std::nullopt;
  return std::vector<GraphicPtr>{a, b};
}
