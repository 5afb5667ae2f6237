/*
 * Turns a pressure-sensitive drag into one brush graphic built from several hairs. The press
 * copies the brush and makes the hairs, each accepted drag sample extends them, and the release
 * closes them into outlines, or into dots when the stroke is too short, and commits the result. A
 * sample's direction is known only with the point after it, so the hairs trail the pointer by one
 * sample and the release supplies the tip. The held brush copy marks a stroke as under way, and
 * dropStroke clears it on every new press, release and tool end.
 */
#include "tools/creation/PVHairBrushTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVToolContext.h"

#include "geometry/CurveFitting.h"
#include "geometry/VectorFunctions.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/Cursor.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

constexpr double kMinimumBrushWidth = 0.001;
// A turn whose directions' dot product is below this (back by more than
// about 171.9°) is dropped.
constexpr double kReversalDot = -0.99;
// Limits on the squared distance: 10 lets the smoothed spine stray about 3.2 units from the
// samples.
constexpr double kSpineSquaredError = 10.0;
constexpr double kPressureSquaredError = 0.5;

bool isFinitePoint(Point p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool cursorsLockedOut()
{
  return PVSettingsHub::shared().cursorChangesLockedOut();
}

}  // namespace

PVHairBrushTool::PVHairBrushTool(std::uint64_t type, std::string name)
{
  toolType_ = type;
  toolName_ = std::move(name);
  toolCursor_ = PVCursors::brushCursor();
}

// A brush 20 wide at most and 5 at least gives a fraction of 0.25. The NaN test comes before the
// clamp because std::clamp hands NaN straight through.
PVHairBrushTool::BrushWidths PVHairBrushTool::widthsOf(const PVBrush& brush)
{
  BrushWidths widths;
  const double maxWidth = brush.maxBrushWidth();
  widths.maxWidth = std::isfinite(maxWidth) ? std::max(kMinimumBrushWidth, maxWidth) : kMinimumBrushWidth;
  const double fraction = brush.minBrushWidth() / widths.maxWidth;
  widths.minFraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  return widths;
}

// With a fraction of 0.25, a raw pressure of 0.5 gives 0.75 × 0.5 + 0.25 = 0.625. A NaN pressure
// would survive the clamp, so the mouse handlers turn non-finite pressures away first.
double PVHairBrushTool::scaledPressure(double rawPressure, double minFraction)
{
  return (1 - minFraction) * std::clamp(rawPressure, 0.0, 1.0) + minFraction;
}

// The limit is applied in 64 bits, before the narrowing, so a huge count cannot wrap round.
int PVHairBrushTool::hairCountFor(std::int64_t count)
{
  return static_cast<int>(std::clamp<std::int64_t>(count, 1, kMaxHairs));
}

// --- Stroke ---------------------------------------------------------------------------------------

void PVHairBrushTool::mouseDown(_ToolEngineEvent& event)
{
  // Comes before the checks, so a press that is then refused also ends a stroke whose release
  // never arrived.
  dropStroke();
  const std::shared_ptr<PVBrush> brush = toolContext_ ? toolContext_->currentBrush() : nullptr;
  if (!brush || !isFinitePoint(event.point) || !std::isfinite(event.pressure))
    return;
  // The stroke keeps the brush as it was at the press: a palette that
  // edits or replaces the brush meanwhile changes the next stroke only.
  brush_ = brush->lightweightCopyMe();
  // The colour must be set before makeHairs runs, since a subclass reads it through brushColor()
  // while building its hairs.
  brushColor_ = brush->brushColor();
  widths_ = widthsOf(*brush);
  makeHairs(*brush, widths_, event.point);
  maxPressure_ = scaledPressure(event.pressure, widths_.minFraction);
  pointMinusOne_ = pointMinusTwo_ = event.point;
  normalMinusOne_ = {};
  pressureMinusOne_ = maxPressure_;
  hilitePath_ = BezierPath();
  hilitePath_.moveTo(event.point);
  // Stays empty until the first accepted drag sample gives it a starting point at distance 0.
  pressureSpline_ = BezierPath();
  cumulativeDistance_ = 0;
  atLeastOneDragEvent_ = false;
  switchCoalescingOn();
  if (overlayView_)
    rubberBand_.begin(owner_);
}

void PVHairBrushTool::mouseDragged(_ToolEngineEvent& event)
{
  const Point a = event.dragConstrainedPoint;
  if (!strokeUnderway() || !isFinitePoint(a) || !std::isfinite(event.pressure))
    return;
  const double p = std::clamp(event.pressure, 0.0, 1.0);
  const double s = scaledPressure(p, widths_.minFraction);
  const double d = distanceBetweenPoints(a, pointMinusOne_);
  // Raised before the spacing test: a sample too close still counts.
  maxPressure_ = std::max(maxPressure_, s);
  // With a factor of 0.1, a width of 20 and s = 0.5, samples less than 1 unit away are skipped.
  // The reference point stays put, so slow movement still adds up to an accepted sample.
  if (d < spacingFactor() * widths_.maxWidth * s)
    return;
  if (!atLeastOneDragEvent_) {
    // The first accepted sample only fixes where the stroke leaves from.
    atLeastOneDragEvent_ = true;
    pointMinusTwo_ = pointMinusOne_;
    pointMinusOne_ = a;
    pressureSpline_.moveTo({0, p});
    return;
  }
  // u1 is the newest direction and u0 the one before it. A sample dropped here changes no point,
  // so the next one is measured from the same place.
  const Point u1 = unitVector(a.x - pointMinusOne_.x, a.y - pointMinusOne_.y);
  const Point u0 = unitVector(pointMinusOne_.x - pointMinusTwo_.x, pointMinusOne_.y - pointMinusTwo_.y);
  if (u1.x * u0.x + u1.y * u0.y < kReversalDot)
    return;
  // The normal is a quarter turn from the bisector of both directions: going right and then up
  // gives t = (0.707, 0.707) and n = (-0.707, 0.707). Near-reversals were dropped above because
  // the two directions would almost cancel and leave no usable bisector.
  const Point t = unitVector(u1.x + u0.x, u1.y + u0.y);
  const Point n{-t.y, t.x};
  // Must run before the points shift: the hairs are extended at pointMinusOne_, and an override
  // may start them at pointMinusTwo_.
  paintSegments(n, s);
  pointMinusTwo_ = pointMinusOne_;
  pointMinusOne_ = a;
  normalMinusOne_ = n;
  pressureMinusOne_ = s;
  hilitePath_.lineTo(a);
  cumulativeDistance_ += d;
  pressureSpline_.lineTo({cumulativeDistance_, p});
}

void PVHairBrushTool::extendHairs(Point normal, double pressure, bool paint)
{
  for (PVBrushHair& hair : hairs_)
    hair.addSegmentWithPoint(pointMinusOne_, normal, pressure, paint);
}

// The hairs grow whether or not painting is possible, so the committed outlines do not depend on
// the overlay or on getting focus.
void PVHairBrushTool::paintSegments(Point normal, double pressure)
{
  // Only the new stretch of each hair is painted over what the window shows.
  if (!overlayView_ || !owner_ || !owner_->lockFocus()) {
    extendHairs(normal, pressure, false);
    return;
  }
  if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
    context->setBlendMode(toolContext_->blendMode());
    context->setAlpha(toolContext_->alpha());
  }
  extendHairs(normal, pressure, true);
  rubberBand_.endDrawing(owner_, feedbackLeavesViewsUndisplayed());
}

void PVHairBrushTool::mouseUp(_ToolEngineEvent& event)
{
  if (!strokeUnderway())
    return;
  switchCoalescingOn();
  // The answer is kept so that the push here and the pop below match even if the lock changes in
  // between.
  const bool showsWatch = !cursorsLockedOut();
  if (showsWatch)
    PVCursors::watchCursor().push();
  std::vector<BezierPath> outlines;
  const Point end = isFinitePoint(event.dragConstrainedPoint) ? event.dragConstrainedPoint : pointMinusOne_;
  // The first hair speaks for all of them, so makeHairs must leave at least one in the list.
  const bool hasOutline = hairs_.front().numPoints() > 2;
  if (hasOutline) {
    finishOutlines(end, outlines);
  } else {
    const Point centre = dotCentre(event);
    finishDots(isFinitePoint(centre) ? centre : pointMinusOne_, outlines);
  }
  commitStroke(std::move(outlines), hasOutline);
  dropStroke();
  if (showsWatch)
    platform::gui::Cursor::pop();
}

// A hair that yields no path is skipped, so there can be fewer outlines than hairs.
void PVHairBrushTool::finishOutlines(Point end, std::vector<BezierPath>& outlines)
{
  for (PVBrushHair& hair : hairs_) {
    hair.setFinalPoint(end, tipNormal(), tipPressure());
    if (std::optional<BezierPath> outline = hair.returnHairAsPath())
      outlines.push_back(std::move(*outline));
  }
}

// Dots take the highest pressure of the whole stroke, including samples that were too close to be
// accepted.
void PVHairBrushTool::finishDots(Point centre, std::vector<BezierPath>& outlines)
{
  for (PVBrushHair& hair : hairs_)
    outlines.push_back(hair.returnHairAsDotPathAtPoint(centre, maxPressure_));
}

void PVHairBrushTool::commitStroke(std::vector<BezierPath> outlines, bool hasOutline)
{
  BezierPath spine;
  std::optional<BezierPath> pressureCurve;
  // The first dot is copied into the spine here, while the list still holds it; the list is moved
  // into the graphic further down. If smoothing fails in the other branch, the spine stays empty.
  if (!hasOutline && dotIsSpine()) {
    if (!outlines.empty())
      spine = outlines.front();
  } else {
    if (std::optional<BezierPath> smoothed =
            smoothedCurveFromLineSegmentsWithMaxSquaredError(hilitePath_, kSpineSquaredError, false))
      spine = std::move(*smoothed);
    pressureCurve = smoothedCurveFromLineSegmentsWithMaxSquaredError(pressureSpline_, kPressureSquaredError, false);
  }
  const PVToolContext& tc = *toolContext_;
  auto graphic = PVMultiPathBrushGraphic::make(std::move(outlines), std::move(spine), std::move(pressureCurve),
                                               brushColor_, tc.blendMode(), tc.alpha(), shadingRule(),
                                               brush_, tc.createAsNonColorway());
  commitNewGraphic(graphic, undoActionName());
}

void PVHairBrushTool::switchCoalescingOn()
{
  if (platform::gui::Application* app = platform::gui::Application::shared())
    app->setMouseCoalescingEnabled(true);
  if (toolEngine_)
    toolEngine_->setCoalescingMouseEvents(true);
}

void PVHairBrushTool::endTool()
{
  PVCreationTool::endTool();
  dropStroke();
}

// Also runs when no stroke is under way, so it must not rely on one.
void PVHairBrushTool::dropStroke()
{
  rubberBand_.end();
  hairs_.clear();
  brush_.reset();
}
