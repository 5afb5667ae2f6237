/*
 * Records a freehand stroke as a polyline, drawing each new segment straight onto the overlay, and
 * converts it into a path graphic at release. The press copies colours, width, cap and shadow into
 * fields that the live drawing and the final graphic share. A set currentPath_ means a stroke is
 * in progress. The press also changes the BezierPath defaults for line width and cap, which are
 * not tied to this tool, so mouseUp and endTool both go through endStroke to restore them.
 */
#include "tools/creation/PVFreehandTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVToolContext.h"

#include "geometry/CurveFitting.h"
#include "geometry/NearestPointOnCurve.h"
#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/windows/Window.h"

#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kGradientFill = 2;
constexpr std::uint64_t kSquareCap = 2;
constexpr std::uint64_t kRoundCap = 1;
// Points closer than this many screen pixels to the last one are skipped.
constexpr double kMinimumStepPixels = 4;
constexpr double kMinimumExtent = 0.001;

Point plus(Point p, Point v)
{
  return {p.x + v.x, p.y + v.y};
}
Point minus(Point p, Point v)
{
  return {p.x - v.x, p.y - v.y};
}

}  // namespace

PVFreehandTool::PVFreehandTool()
{
  toolType_ = 12;
  toolName_ = "Path Tool";
  toolCursor_ = PVCursors::pencilCursor();
}

void PVFreehandTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                              PVToolDataPtr data, PVToolSelector selector)
{
  PVCreationTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  closeMarkerColor_ = PVSettingsHub::shared().attentionColor();
  if (toolContext_ && !toolContext_->closed())
    toolContext_->setIsStroked(true);
}

// Drops an unfinished stroke without making a graphic. The overlay is cleared while currentPath_
// still tells that there is something on it.
void PVFreehandTool::endTool()
{
  PVCreationTool::endTool();
  if (currentPath_)
    clearOverlay();
  currentPath_.reset();
  endStroke();
}

void PVFreehandTool::endStroke()
{
  // Emptying the saved pair makes a second call harmless, as when endTool follows a normal
  // release.
  if (!savedDefaults_)
    return;
  BezierPath::setDefaultLineWidth(savedDefaults_->first);
  BezierPath::setDefaultLineCapStyle(savedDefaults_->second);
  savedDefaults_.reset();
}

// Needs toolContext_ and owner_, which mouseDown checks before calling.
void PVFreehandTool::takeStrokeSettings(const _ToolEngineEvent& event)
{
  const PVToolContext& tc = *toolContext_;
  // Dividing by the zoom keeps the marker the same size on the screen: a reciprocal magnification
  // of 0.5 gives 5, a circle of radius 2.5.
  closeTol_ = 10 * owner_->recipMagnification();
  currentPath_ = BezierPath();
  lastPoint_ = event.snappedPoint;
  initialWindowPoint_ = event.windowPoint;
  if (toolEngine_)
    toolEngine_->addInterestingPoint(lastPoint_);
  currentPath_->moveTo(lastPoint_);
  currentPath_->setLineJoinStyle(platform::LineJoin::Round);
  // A press arriving while a stroke is still open must not save that stroke's settings as the
  // originals.
  if (!savedDefaults_)
    savedDefaults_ = std::pair{BezierPath::defaultLineWidth(), BezierPath::defaultLineCapStyle()};
  lineCapStyle_ = tc.lineCapStyle();
  // Larger values are held to 2 for the cast, while lineCapStyle_ keeps the context's value for
  // the graphic.
  currentPath_->setLineCapStyle(static_cast<platform::LineCap>(std::min<std::uint64_t>(lineCapStyle_, 2)));
  BezierPath::setDefaultLineCapStyle(platform::LineCap::Butt);
  maxLineWidth_ = tc.maxLineWidth();
  currentPath_->setLineWidth(maxLineWidth_);
  BezierPath::setDefaultLineWidth(maxLineWidth_);
  shadow_.reset();
  if (tc.hasShadow())
    shadow_ = tc.shadow().unscaledShadow();
  isClosed_ = tc.closed();
  // Covers flat fills alone; drawSegment and makeGraphic test for a gradient separately.
  isFilled_ = isClosed_ && tc.isFilled() && tc.fillType() == kFlatFill;
  isStroked_ = !isClosed_ || tc.isStroked();
  strokeColor_.reset();
  if (isStroked_)
    strokeColor_ = tc.strokeColor();
  strokeColorWithAlpha_.reset();
  // The live drawing needs alpha within the colour. The graphic gets the plain colour and a
  // separate alpha, so the two must not be mixed up.
  if (strokeColor_)
    strokeColorWithAlpha_ = strokeColor_->withAlphaComponent(tc.alpha());
  fillColor_.reset();
  if (isFilled_)
    fillColor_ = tc.fillColor();
  cutOffDrawing_ = false;
  startedDrawing_ = false;
  firstUsableDrag_ = true;
}

void PVFreehandTool::mouseDown(_ToolEngineEvent& event)
{
  // Removes what is left on the overlay of a stroke that never saw its release.
  if (currentPath_)
    clearOverlay();
  if (!toolContext_ || !owner_)
    return;
  takeStrokeSettings(event);
  if (isClosed_)
    drawCloseMarker();
  if (toolEngine_)
    toolEngine_->setCoalescingMouseEvents(true);
}

void PVFreehandTool::drawCloseMarker()
{
  if (!overlayView_ || !overlayView_->lockFocus())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  context.setStrokeColor(closeMarkerColor_);
  BezierPath::setDefaultLineWidth(0);
  const double r = closeTol_ / 2;
  BezierPath circle = BezierPath::withOvalInRect(platform::Rect(lastPoint_.x - r, lastPoint_.y - r, 2 * r, 2 * r));
  circle.setLineWidth(0);
  context.strokePath(circle);
  overlayView_->unlockFocus();
  // The marker is drawn directly, so it is flushed at once and the views are told they need no
  // redraw.
  if (platform::gui::Window* window = overlayView_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

void PVFreehandTool::mouseDragged(_ToolEngineEvent& event)
{
  setCursorForEvent(event);
  if (cutOffDrawing_ || !currentPath_ || !owner_)
    return;
  const Point a = event.dragConstrainedPoint;
  const double d = distanceBetweenPoints(a, lastPoint_);
  // Skipped points leave lastPoint_ alone, so slow movement adds up until it is far enough. The
  // limit also keeps d above zero for the divisions in drawSegment.
  if (!(d >= kMinimumStepPixels * owner_->oneScreenPixel()))
    return;
  // Measured in window points, so that the start area is the same on the
  // screen at every zoom, like the marker drawn around it.
  const double dx = std::abs(event.windowPoint.x - initialWindowPoint_.x);
  const double dy = std::abs(event.windowPoint.y - initialWindowPoint_.y);
  // The pointer must first leave the start area; without this flag a closed path would be cut off
  // by its very first drags.
  if (dx > kLeaveStartDistance || dy > kLeaveStartDistance)
    startedDrawing_ = true;
  // The point that returns to the start is still added and drawn below; later drags are ignored.
  if (dx < kBackAtStartDistance && dy < kBackAtStartDistance && isClosed_ && startedDrawing_)
    cutOffDrawing_ = true;
  currentPath_->lineTo(a);
  // Must run before lastPoint_ moves on, because the segment is drawn from there.
  drawSegment(a, d);
  lastPoint_ = a;
}

// Fills the notch between two butt-ended segments. The corners are the old and new side points at
// lastPoint_, all half a line width from it and opposite in pairs, so they form a rectangle. The
// side points must come from the previous segment.
void PVFreehandTool::fillJoinPatch(platform::GraphicsContext& context, Point v)
{
  BezierPath patch;
  patch.moveTo(lastLeftSidePoint_);
  patch.lineTo(plus(lastPoint_, v));
  patch.lineTo(lastRightSidePoint_);
  patch.lineTo(minus(lastPoint_, v));
  patch.closePath();
  context.fillPath(patch);
}

void PVFreehandTool::fillCircleAt(platform::GraphicsContext& context, Point p)
{
  const double r = maxLineWidth_ / 2;
  context.fillPath(BezierPath::withOvalInRect(platform::Rect(p.x - r, p.y - r, maxLineWidth_, maxLineWidth_)));
}

void PVFreehandTool::strokeLine(platform::GraphicsContext& context, Point from, Point to, double width)
{
  BezierPath line;
  line.setLineWidth(width);
  line.setLineCapStyle(platform::LineCap::Butt);
  line.moveTo(from);
  line.lineTo(to);
  context.strokePath(line);
}

void PVFreehandTool::drawSegment(Point a, double d)
{
  if (!overlayView_ || !overlayView_->lockFocus())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  context.saveGraphicsState();
  if (shadow_)
    context.setShadow(shadow_);
  // Half the line width at right angles to the segment: from (0, 0) to (10, 0) with width 4, v is
  // (0, 2).
  const Point v{0.5 * maxLineWidth_ * (lastPoint_.y - a.y) / d, 0.5 * maxLineWidth_ * (a.x - lastPoint_.x) / d};
  const bool gradientFilled = isClosed_ && toolContext_->isFilled() && toolContext_->fillType() == kGradientFill;
  // Must be called after fillJoinPatch, which still needs the previous segment's side points.
  auto setEdges = [&] {
    lastLeftSidePoint_ = plus(a, v);
    lastRightSidePoint_ = minus(a, v);
  };
  if (isFilled_ || gradientFilled) {
    // A shape that will be closed has no ends, so this branch draws joins but no caps.
    if (isStroked_ && strokeColorWithAlpha_) {
      context.setColor(*strokeColorWithAlpha_);
      if (!firstUsableDrag_)
        fillJoinPatch(context, v);
      setEdges();
      strokeLine(context, lastPoint_, a, maxLineWidth_);
    } else {
      // A gradient has no one colour to draw the thin line with.
      context.setColor(fillColor_ ? *fillColor_ : PVSettingsHub::shared().tmpGraphicsColor());
      strokeLine(context, lastPoint_, a, 2 * owner_->oneScreenPixel());
    }
  } else if (strokeColorWithAlpha_) {
    context.setColor(*strokeColorWithAlpha_);
    if (firstUsableDrag_) {
      if (lineCapStyle_ == kSquareCap) {
        // Extends the start backwards by half the width: from (0, 0) to (10, 0) with width 4, k is
        // 0.2 and the line starts at (-2, 0).
        const double k = 0.5 * maxLineWidth_ / d;
        const Point start{lastPoint_.x + k * (lastPoint_.x - a.x), lastPoint_.y + k * (lastPoint_.y - a.y)};
        strokeLine(context, start, a, maxLineWidth_);
      } else if (lineCapStyle_ == kRoundCap) {
        fillCircleAt(context, a);
        fillCircleAt(context, lastPoint_);
      }
    } else if (lineCapStyle_ == kRoundCap) {
      // The circle at the previous end already covers the joint, so one at the new end is enough.
      fillCircleAt(context, a);
    } else {
      fillJoinPatch(context, v);
    }
    setEdges();
    strokeLine(context, lastPoint_, a, maxLineWidth_);
  }
  firstUsableDrag_ = false;
  context.restoreGraphicsState();
  overlayView_->unlockFocus();
  if (platform::gui::Window* window = overlayView_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

// Builds the graphic from a copy of the recorded path, or answers null when the stroke has no
// segment, cannot be smoothed or has no extent.
std::shared_ptr<PVGraphic> PVFreehandTool::makeGraphic(Point endPoint)
{
  const PVToolContext& tc = *toolContext_;
  BezierPath path = *currentPath_;
  if (path.elementCount() < 2)
    return nullptr;
  // Moves the last recorded vertex to the end point instead of adding another one.
  path.setAssociatedPoints(&endPoint, path.elementCount() - 1);
  if (tc.smoothingOn()) {
    std::optional<BezierPath> smoothed =
        smoothedCurveFromLineSegmentsWithMaxSquaredError(path, tc.squaredSmoothingError(), isClosed_);
    if (!smoothed)
      return nullptr;
    path = std::move(*smoothed);
    const int last = path.elementCount() - 1;
    if (cutOffDrawing_ && isClosed_ && last >= 1) {
      // Both handles at the joint on one line: the ends meet smoothly.
      const Point p = getControlPointNumber(path, 0, 0);
      const Point q = getControlPointNumber(path, 1, last);
      const Point r = getControlPointNumber(path, 0, 1);
      double squaredDistance = 0;
      double t = 0;
      const Point joint = nearestPointOnLineSegment(q, r, squaredDistance, t, p);
      setControlPointNumber(path, 0, 0, joint);
      setControlPointNumber(path, 2, last, joint);
    }
  }
  PVPathGraphic::Attributes a;
  if (isClosed_) {
    path.closePath();
    lineCapStyle_ = kSquareCap;
  } else {
    a.startArrowName = tc.startArrowName();
    a.endArrowName = tc.endArrowName();
  }
  const platform::Rect bounds = path.bounds();
  // Both extents must be tiny for a refusal, so a perfectly horizontal or vertical line is still
  // made.
  if (bounds.width() < kMinimumExtent && bounds.height() < kMinimumExtent)
    return nullptr;
  if (isClosed_ && tc.isFilled() && tc.fillType() == kGradientFill && tc.gradientFill()) {
    tc.gradientFill()->setStartAndEndPointsFromRect(bounds);
    a.specialFill = tc.gradientFill();
  }
  a.path = path;
  // Colours, width and shadow date from the press, whereas dash, soft edges, blend mode and alpha
  // are read from the context now.
  a.strokeColor = strokeColor_;
  a.fillColor = fillColor_;
  a.isClosed = isClosed_;
  a.lineWidth = maxLineWidth_;
  a.lineCapStyle = lineCapStyle_;
  a.lineJoinStyle = 1;
  a.lineDashName = tc.lineDashName();
  a.softEdges = tc.softEdges();
  a.shadow = shadow_;
  a.blendMode = tc.blendMode();
  a.alpha = tc.alpha();
  a.isNonColorway = tc.createAsNonColorway();
  auto graphic = PVPathGraphic::make(a);
  if (tc.smoothingOn())
    graphic->setSmoothed(true);
  return graphic;
}

void PVFreehandTool::mouseUp(_ToolEngineEvent& event)
{
  if (!currentPath_)
    return;
  if (toolEngine_)
    toolEngine_->setCoalescingMouseEvents(true);
  showCursor(PVCursors::watchCursor());
  // After a cut-off the pointer may have wandered on, so the last recorded point is the end rather
  // than the release.
  const Point endPoint = cutOffDrawing_ ? lastPoint_ : event.snappedPoint;
  if (std::shared_ptr<PVGraphic> graphic = toolContext_ ? makeGraphic(endPoint) : nullptr)
    commitNewGraphic(graphic, "Create Path", false);
  // Runs whether or not a graphic was made, as do the restored defaults and cursor below.
  clearOverlay();
  currentPath_.reset();
  endStroke();
  showCursor(toolCursor_);
}

void PVFreehandTool::clearOverlay()
{
  // With no overlay view the cast gets null and yields null, and a window of another kind is left
  // as it is.
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(overlayView_ ? overlayView_->window() : nullptr))
    overlay->clearContent();
}
