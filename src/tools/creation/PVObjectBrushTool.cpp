/*
 * Stamps a brush's motif along a drag and commits the stamps' centres, angles and scales as one
 * object brush graphic. The press measures the motif and gives its graphics the context's blend
 * mode. Drags add up distance until one spacing is covered, and a stamping step then records the
 * stamps and, with an overlay, paints them. The release restores the blend modes, copies the
 * motif, packs the stamps into a table and smooths the spine. The motif's graphics come from the
 * brush's own list, so a stroke must end through clearStroke, which puts their modes back.
 */
#include "tools/creation/PVObjectBrushTool.h"

#include "tools/creation/PVHairBrushTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVToolContext.h"

#include "geometry/CurveFitting.h"
#include "geometry/VectorFunctions.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/Cursor.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

constexpr double kSmallestExtent = 0.001;
constexpr double kIgnoredDragDistance = 0.00001;
constexpr double kSmallestSpacing = 0.01;
constexpr double kStampsPerMotifSpacing = 0.75;
constexpr double kPressureCurveSquaredError = 0.01;

bool finitePoint(Point p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool objectBrushCursorsLockedOut()
{
  return PVSettingsHub::shared().cursorChangesLockedOut();
}

}  // namespace

PVObjectBrushTool::PVObjectBrushTool()
{
  toolType_ = 24;
  toolName_ = "Object Brush Tool";
  toolCursor_ = PVCursors::brushCursor();
}

void PVObjectBrushTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                 PVToolDataPtr data, PVToolSelector selector)
{
  PVCreationTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // Clearing a vector keeps its capacity, so this room serves every stroke until the tool ends.
  points_.reserve(100);
  angles_.reserve(100);
  pressures_.reserve(100);
}

void PVObjectBrushTool::endTool()
{
  PVCreationTool::endTool();
  clearStroke();
}

// Needs both widths from the press. The maximum is at least 0.001, so the division never has a
// zero below it.
double PVObjectBrushTool::scaledPressure(double rawPressure) const
{
  const double fraction = minBrushWidth_ / maxBrushWidth_;
  return PVHairBrushTool::scaledPressure(rawPressure, std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0));
}

// --- Stroke ---------------------------------------------------------------------------------------

void PVObjectBrushTool::mouseDown(_ToolEngineEvent& event)
{
  // A stroke whose mouse-up never came must not leave its modes behind.
  clearStroke();
  currentBrush_ = toolContext_ ? toolContext_->currentBrush() : nullptr;
  const std::shared_ptr<PVDisplayList> list = currentBrush_ ? currentBrush_->graphicsList() : nullptr;
  // Without a motif there is nothing to stamp, so the brush is let go and the later events find no
  // stroke.
  if (!list || list->graphics().empty() || !finitePoint(event.point)) {
    currentBrush_.reset();
    return;
  }
  minBrushWidth_ = currentBrush_->minBrushWidth();
  maxBrushWidth_ = PVHairBrushTool::widthsOf(*currentBrush_).maxWidth;

  // These are the brush's own graphics, not copies. Their modes are saved in the same order as the
  // motif, since restoring pairs the two lists by index.
  motif_ = list->graphics();
  for (const std::shared_ptr<PVGraphic>& graphic : motif_) {
    savedBlendModes_.push_back(graphic->blendMode());
    graphic->setBlendMode(toolContext_->blendMode());
  }

  pointMinusOne_ = lastUsedPoint_ = event.point;
  // Zero pressure gives the brush's minimum fraction. The widths above must already be set.
  lastScaledPressure_ = scaledPressure(0);
  atLeastOneDragEvent_ = false;
  noPointsYet_ = true;
  alignObjects_ = currentBrush_->alignToPath();

  const platform::Rect box = list->bbox();
  selectionCenter_ = {box.midX(), box.midY()};
  // Moves the motif's centre to the origin, so that stamps turn and scale about their middle.
  selectionCenterXform_ = platform::AffineTransform::translation(-selectionCenter_.x, -selectionCenter_.y);
  const double w = box.width();
  const double h = box.height();
  // A motif of 30 by 40 has a diagonal of 50; with a spacing setting of 1, the unscaled distance
  // between stamps is 0.75 × 50 = 37.5.
  const double diagonal = std::sqrt(w * w + h * h);
  rawMotifSpacing_ = std::isfinite(diagonal) ? std::max(kSmallestExtent, diagonal) : kSmallestExtent;
  motifSpacing_ = currentBrush_->motifSpacing() * kStampsPerMotifSpacing * rawMotifSpacing_;
  // A motif with no height (a horizontal line, whose box the graphics make
  // 0.001 high) would be scaled by thousands or without bound: it is made
  // as long as the brush is wide instead.
  const double measure = h > kSmallestExtent ? h : rawMotifSpacing_;
  // A brush 20 wide with a motif 40 high scales it by 0.5, which makes the spacing 18.75 at full
  // pressure.
  brushWidthScale_ = std::max(kSmallestExtent, maxBrushWidth_ / measure);

  cumulativeDistance_ = 0;
  hilitePath_ = BezierPath();
  hilitePath_.moveTo(event.point);
  pressureSpline_ = BezierPath();
  pressureSplineDistance_ = 0;
  switchCoalescingOn();
  if (overlayView_)
    rubberBand_.begin(owner_);
}

void PVObjectBrushTool::mouseDragged(_ToolEngineEvent& event)
{
  const Point a = event.dragConstrainedPoint;
  if (!strokeUnderway() || !finitePoint(a) || !std::isfinite(event.pressure))
    return;
  const double d = distanceBetweenPoints(a, pointMinusOne_);
  // A repeated position has no direction and would spoil the angle of aligned stamps.
  if (d < kIgnoredDragDistance)
    return;
  cumulativeDistance_ += d;
  const double p = std::clamp(event.pressure, 0.0, 1.0);
  const double s = scaledPressure(p);
  // The first drag places no stamp, but its distance is already counted towards the first spacing.
  if (!atLeastOneDragEvent_) {
    atLeastOneDragEvent_ = true;
    pointMinusTwo_ = pointMinusOne_;
    pointMinusOne_ = a;
    lastScaledPressure_ = s;
    pressureSpline_.moveTo({0, p});
    return;
  }
  const double spacing = motifSpacing_ * s * brushWidthScale_;
  // The points move on so that the direction stays current, while the distance, last stamped point
  // and last stamped pressure are kept. The next stamping step therefore spans everything since
  // the previous one.
  if (cumulativeDistance_ < spacing) {
    pointMinusTwo_ = pointMinusOne_;
    pointMinusOne_ = a;
    return;
  }
  // Runs before the members shift, since it interpolates from the last stamped point and pressure.
  // It also advances pressureSplineDistance_, which the pressure curve reads below.
  placeStamps(a, s);
  pointMinusTwo_ = pointMinusOne_;
  pointMinusOne_ = a;
  lastScaledPressure_ = s;
  lastUsedPoint_ = a;
  hilitePath_.lineTo(a);
  pressureSpline_.lineTo({pressureSplineDistance_, p});
}

// One stamping step from lastUsedPoint_ to `a`: whatever distance lies
// beyond the stamps placed is dropped, so fast strokes get sparser stamps.
void PVObjectBrushTool::placeStamps(Point a, double s)
{
  const double spacing = motifSpacing_ * s * brushWidthScale_;
  // Covering 50 units at a spacing of 18.75 gives 2 stamps, at halfway and at the end. At least 1
  // is kept because the loop divides by k, and the upper cap bounds the work of a single event.
  const double steps = std::floor(cumulativeDistance_ / std::max(kSmallestSpacing, spacing));
  const int k = static_cast<int>(std::clamp(std::isfinite(steps) ? steps : 1.0, 1.0, double(kMaxStampsPerStep)));
  pressureSplineDistance_ += cumulativeDistance_;
  cumulativeDistance_ = 0;
  // The first step also stamps its own starting point, the press, so k = 2 places three stamps
  // there and two in later steps.
  const bool extraFirst = noPointsYet_;
  noPointsYet_ = false;
  const bool paints = overlayView_ && owner_ && owner_->lockFocus();

  double direction = 0;
  if (alignObjects_) {
    const Point u1 = unitVector(a.x - pointMinusOne_.x, a.y - pointMinusOne_.y);
    const Point u0 = unitVector(pointMinusOne_.x - pointMinusTwo_.x, pointMinusOne_.y - pointMinusTwo_.y);
    // The sum of both unit vectors points along their bisector: right and then up gives 45
    // degrees. On an exact reversal the sum is zero and atan2 returns an angle of 0 or π rather
    // than NaN.
    direction = std::atan2(u1.y + u0.y, u1.x + u0.x);
  }
  const double jitter = currentBrush_->positionJitter() * maxBrushWidth_;
  for (int i = extraFirst ? 0 : 1; i <= k; ++i) {
    const double f = static_cast<double>(i) / k;
    // Size runs evenly from the last pressure to the new one: from 0.5 to 1 at halfway, with a
    // width scale of 0.5, the base is 0.375.
    const double base = (lastScaledPressure_ + (s - lastScaledPressure_) * f) * brushWidthScale_;
    double jx = 0, jy = 0;
    randomJitter(jx, jy);
    const Point along{lastUsedPoint_.x + (a.x - lastUsedPoint_.x) * f, lastUsedPoint_.y + (a.y - lastUsedPoint_.y) * f};
    Point centre{along.x + jx * jitter, along.y + jy * jitter};
    if (!finitePoint(centre))
      centre = along;
    // A second random pair keeps angle and size jitter apart from the position jitter.
    double kx = 0, ky = 0;
    randomJitter(kx, ky);
    double angle = direction + currentBrush_->angleJitter() * 1.5 * kx;
    double scale = base + currentBrush_->widthJitter() * ky * 0.75 * base;
    if (std::isnan(angle))
      angle = 0;
    if (std::isnan(scale))
      scale = 1;
    // The jittered values painted here are the ones recorded below, so the committed stroke
    // repeats the preview instead of drawing new random values.
    if (paints)
      paintStamp(centre, angle, scale);
    points_.push_back(centre);
    angles_.push_back(angle);
    pressures_.push_back(scale);
  }
  if (paints)
    rubberBand_.endDrawing(owner_, true);
}

void PVObjectBrushTool::paintStamp(Point centre, double angle, double scale)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const std::shared_ptr<PVDisplayList> list = currentBrush_->graphicsList();
  if (!context || !list)
    return;
  // Saving the state keeps one stamp's transform, blend mode and alpha from carrying over into the
  // next.
  context->saveGraphicsState();
  context->setBlendMode(toolContext_->blendMode());
  context->setAlpha(toolContext_->alpha());
  platform::AffineTransform placement;
  placement.translateBy(centre.x, centre.y);
  placement.scaleBy(scale);
  placement.rotateByRadians(angle);
  // Prepended last, so it acts first: the motif is centred on the origin, then rotated, scaled and
  // moved to the stamp's centre.
  placement.prependTransform(selectionCenterXform_);
  context->concatTransform(placement);
  // With transparency or a special blend mode, the layer merges the motif's graphics first, so
  // that overlaps inside one stamp do not show through each other.
  const bool layered = toolContext_->blendMode() != 0 || toolContext_->alpha() < 1;
  if (layered)
    context->beginTransparencyLayer();
  list->drawMe(*context, PVDrawingContext::currentOptions(), hugeRect());
  if (layered)
    context->endTransparencyLayer();
  context->restoreGraphicsState();
}

void PVObjectBrushTool::mouseUp(_ToolEngineEvent& event)
{
  switchCoalescingOn();
  if (!strokeUnderway())
    return;
  const bool showsWatch = !objectBrushCursorsLockedOut();
  if (showsWatch)
    PVCursors::watchCursor().push();

  // Must come before motifGroup, or the copies would keep the blend mode borrowed for the stroke.
  restoreMotifBlendModes();
  const std::shared_ptr<PVGraphic> group = motifGroup();
  const Point click = finitePoint(event.point) ? event.point : lastUsedPoint_;
  // A click, or a drag too short for one spacing, still leaves one upright stamp at the full brush
  // width, whatever the pressure was.
  if (points_.empty()) {
    points_.push_back(click);
    angles_.push_back(0);
    pressures_.push_back(brushWidthScale_);
  }
  BezierPath spine;
  std::optional<BezierPath> pressureCurve;
  finishSpine(click, spine, pressureCurve);

  const std::size_t count = points_.size();
  std::vector<double> table;
  // The table holds centres as x, y pairs, then all angles, then all scales. Two stamps give x0 y0
  // x1 y1 a0 a1 s0 s1, so the count passed along with it is needed to find each section.
  table.reserve(4 * count);
  for (const Point& centre : points_) {
    table.push_back(centre.x);
    table.push_back(centre.y);
  }
  table.insert(table.end(), angles_.begin(), angles_.end());
  table.insert(table.end(), pressures_.begin(), pressures_.end());

  const PVToolContext& tc = *toolContext_;
  auto graphic = PVObjectBrushGraphic::make({group}, std::move(table), static_cast<std::int64_t>(count),
                                            std::move(spine), std::move(pressureCurve),
                                            currentBrush_->lightweightCopyMe(), tc.blendMode(), tc.alpha(),
                                            tc.createAsNonColorway());
  // A stroke that cannot be made is dropped; the window image goes back
  // all the same.
  commitNewGraphic(graphic, "Object Brush");
  clearStroke();
  if (showsWatch)
    platform::gui::Cursor::pop();
}

// The motif copied and centred on the origin, in colorway colours unless
// the context asks for plain ones.
std::shared_ptr<PVGraphic> PVObjectBrushTool::motifGroup() const
{
  auto group = PVGroupGraphic::make();
  const std::shared_ptr<PVColorwayManager> colorways = PVSettingsHub::shared().currentColorwayManager();
  for (const std::shared_ptr<PVGraphic>& graphic : motif_) {
    std::shared_ptr<PVGraphic> copy = graphic->copyMe();
    // A graphic that cannot be copied is left out, and the rest of the motif is still used.
    if (!copy)
      continue;
    copy->xformMe(selectionCenterXform_, 0);
    if (!toolContext_->createAsNonColorway() && colorways)
      copy->convertToColorwayWithColorwayManager(*colorways);
    group->addGraphic(std::move(copy));
  }
  return group;
}

void PVObjectBrushTool::finishSpine(Point clickPoint, BezierPath& spine, std::optional<BezierPath>& pressureCurve) const
{
  // More than the opening move means that at least one stamping step added to the spine.
  if (hilitePath_.elementCount() > 1) {
    // The spine may stray by a tenth of the brush width; a width of 20 allows 2 units, passed
    // squared as 4. If smoothing fails, the spine as drawn is kept.
    const double error = 0.1 * maxBrushWidth_;
    std::optional<BezierPath> smoothed =
        smoothedCurveFromLineSegmentsWithMaxSquaredError(hilitePath_, error * error, false);
    spine = smoothed ? std::move(*smoothed) : hilitePath_;
    pressureCurve = smoothedCurveFromLineSegmentsWithMaxSquaredError(pressureSpline_, kPressureCurveSquaredError, false);
    return;
  }
  // Without a line, the spine is a square as wide as the brush around the click: width 20 at (50,
  // 50) gives a square from (40, 40) to (60, 60).
  const double w = maxBrushWidth_;
  spine = BezierPath::withRect({clickPoint.x - w / 2, clickPoint.y - w / 2, w, w});
}

// Emptying the saved list makes a second call do nothing, which matters because the release
// restores the modes and clearStroke then calls this again.
void PVObjectBrushTool::restoreMotifBlendModes()
{
  for (std::size_t i = 0; i < savedBlendModes_.size() && i < motif_.size(); ++i)
    motif_[i]->setBlendMode(savedBlendModes_[i]);
  savedBlendModes_.clear();
}

void PVObjectBrushTool::switchCoalescingOn()
{
  if (platform::gui::Application* app = platform::gui::Application::shared())
    app->setMouseCoalescingEnabled(true);
  if (toolEngine_)
    toolEngine_->setCoalescingMouseEvents(true);
}

void PVObjectBrushTool::clearStroke()
{
  // Has to come before the motif is cleared, since the saved modes are matched to its graphics by
  // index.
  restoreMotifBlendModes();
  rubberBand_.end();
  motif_.clear();
  currentBrush_.reset();
  points_.clear();
  angles_.clear();
  pressures_.clear();
}
