/*
 * Lets the user edit a gradient fill on a vertical strip: drag stops and mix points, add a stop by
 * pressing the strip, remove one by pulling it off sideways, and recolour stops through the wells
 * beside it. awakeFromNib fixes the geometry, then setGradient chooses the fill; well i shows stop
 * i. A press sets editState_ and draggingColor_, drags change the gradient at once, and the
 * release records the move for undo. Well changes are gathered into one undo step, recorded when
 * their queued notification arrives. The owner's coalesced undos are held off during both.
 */
#include "app/palettes/color/PVEditGradientFillView.h"

#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVUndoer.h"
#include "options/wells/PVSmallAreaColorWell.h"
#include "platform/runtime/Localization.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Rect markerRect(platform::Point centre)
{
  const double half = PVEditGradientFillView::kMarkerSize / 2;
  return platform::Rect(centre.x - half, centre.y - half, PVEditGradientFillView::kMarkerSize,
                        PVEditGradientFillView::kMarkerSize);
}

// The path is taken by value, so setting its line width leaves the caller's path alone.
void fillAndOutline(platform::GraphicsContext& context, platform::BezierPath path)
{
  context.setFillColor(platform::Color::white());
  context.fillPath(path);
  path.setLineWidth(1);
  context.setStrokeColor(platform::Color::black());
  context.strokePath(path);
}

}  // namespace

PVEditGradientFillView::PVEditGradientFillView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

PVEditGradientFillView::~PVEditGradientFillView() = default;

// The strip takes 63% of the width and the wells the last 27%. Bounds 200 wide and 112 high, from
// 0, give a strip from x 0 to 126 and y 6 to 106, its line at x 63, and wells 54 wide from x 146.
// The sizes come before the wells, since newColorWell reads the width.
void PVEditGradientFillView::awakeFromNib()
{
  const platform::Rect b = bounds();
  gradientRect_ = platform::Rect(b.minX(), b.minY() + 6, 0.63 * b.width(), b.height() - 12);
  lineXCoord_ = gradientRect_.minX() + gradientRect_.width() / 2;
  colorWellWidth_ = 0.27 * b.width();
  colorWellFrameX_ = b.minX() + 0.73 * b.width();
  lineStartPoint_ = {lineXCoord_, gradientRect_.minY()};
  lineEndPoint_ = {lineXCoord_, gradientRect_.maxY()};
  for (int i = 0; i < kInitialWells; ++i)
    newColorWell();
  editState_ = kIdle;
  savedOldColor_.reset();
  // Observed with this view as the sender, so a burst in another such view does not end the one
  // here.
  finishedChanging_ = platform::NotificationCenter::defaultCenter().addObserver(
      PVGradientColorFinishedChanging, this, [this](const auto&) { gradientColorFinishedChanging(); });
  setNeedsDisplay(true);
}

const platform::gui::ActionTable& PVEditGradientFillView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(&View::actionTable(),
                                 {{"handleColorWell:", ActionTable::member(&PVEditGradientFillView::handleColorWell)}});
  return table;
}

PVSmallAreaColorWell* PVEditGradientFillView::newColorWell()
{
  auto* well = new PVSmallAreaColorWell(platform::Rect(0, 0, colorWellWidth_, kWellHeight));
  well->awakeFromNib();
  well->setEnabled(true);
  well->setTarget(this);
  well->setAction("handleColorWell:");
  // The tag is the well's index, taken before it joins colorWells_. handleColorWell uses it as the
  // stop's index, so the wells must keep their order.
  well->setTag(static_cast<int>(colorWells_.size()));
  well->setBorderThickness(2);
  addSubview(well);
  colorWells_.push_back(well);
  return well;
}

// A null gradient is allowed: there are then no stops and the wells are parked. A drag under way
// is dropped without an undo step. The missing wells are made before resetColorWells, or the last
// stops would go without one.
void PVEditGradientFillView::setGradient(const std::shared_ptr<PVGradientFill>& gradient)
{
  currentGradient_ = gradient;
  draggingColor_.reset();
  editState_ = kIdle;
  while (colorWells_.size() < stopCount())
    newColorWell();
  resetColorWells();
  setNeedsDisplay(true);
}

std::size_t PVEditGradientFillView::stopCount() const
{
  return currentGradient_ ? currentGradient_->gradientColors().size() : 0;
}

// Needs a gradient and an i below stopCount(); neither is checked here.
const std::shared_ptr<PVGradientColor>& PVEditGradientFillView::stopAt(std::size_t i) const
{
  return currentGradient_->gradientColors()[i];
}

platform::Point PVEditGradientFillView::stopPoint(std::size_t i) const
{
  // The first stop's marker sits at the line's start whatever its t.
  if (i == 0)
    return lineStartPoint_;
  return {lineXCoord_, lineYCoordForTValue(stopAt(i)->tValue())};
}

// i must be at least 1. A stop's mix fraction belongs to the band between stop i - 1 and itself:
// with those at y 20 and 100 and a fraction of 0.25, the point lies at y 40.
platform::Point PVEditGradientFillView::mixPoint(std::size_t i) const
{
  const platform::Point lower = stopPoint(i - 1);
  const platform::Point upper = stopPoint(i);
  const double f = stopAt(i)->equalMixFraction();
  return {lower.x + f * (upper.x - lower.x), lower.y + f * (upper.y - lower.y)};
}

// --- Wells ----------------------------------------------------------------------------------

void PVEditGradientFillView::resetColorWells()
{
  const std::size_t count = stopCount();
  for (std::size_t i = 0; i < count && i < colorWells_.size(); ++i)
    colorWells_[i]->setColor(stopAt(i)->nsColor());
  layoutColorWells();
}

void PVEditGradientFillView::layoutColorWells()
{
  const std::size_t count = stopCount();
  for (std::size_t i = 0; i < colorWells_.size(); ++i) {
    PVSmallAreaColorWell& well = *colorWells_[i];
    if (i < count) {
      const double y = lineYCoordForTValue(stopAt(i)->tValue());
      // Centred on the stop's height and rounded to whole points: 40.4 becomes 40 and 40.5 becomes
      // 41.
      well.setFrameOrigin({std::floor(colorWellFrameX_ + 0.5), std::floor(y - kWellHeight / 2 + 0.5)});
    } else {
      // Deactivated before it is parked, so that a well without a stop is not left as an active
      // one.
      if (well.isActive())
        well.deactivate();
      well.setFrameOrigin(kParkedOrigin);
    }
    well.setNeedsDisplay(true);
  }
}

// --- Drawing -----------------------------------------------------------------------------------

void PVEditGradientFillView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(platform::Color::calibratedWhite(PVPaletteBackgroundView::kPanelGrey));
  context->fillRect(dirtyRect);
  if (currentGradient_) {
    // The swatch goes under the gradient so that it shows through the transparent parts.
    if (currentGradient_->hasTransparency())
      PVGradientFill::drawDiagonalSplitSwatch(*context, gradientRect_);
    currentGradient_->drawAsAxialVerticalStripInRect(*context, gradientRect_);
  }
  // Inset by half a point, so the 1-point stroke lies just inside the strip's edge instead of
  // straddling it.
  platform::BezierPath outline = platform::BezierPath::withRect(platform::insetRect(gradientRect_, 0.5, 0.5));
  outline.setLineWidth(1);
  context->setStrokeColor(platform::Color::black());
  context->strokePath(outline);

  const platform::Color temporary = PVSettingsHub::shared().tmpGraphicsColor();
  platform::BezierPath line;
  line.setLineWidth(1);
  line.moveTo(lineStartPoint_);
  line.lineTo(lineEndPoint_);
  const platform::Point s = lineStartPoint_;
  // Two diagonals cross at the line's start, each spanning 14 points. Every moveTo opens a new
  // subpath, so one stroke draws them and the line together.
  line.moveTo({s.x + 7, s.y + 7});
  line.lineTo({s.x - 7, s.y - 7});
  line.moveTo({s.x - 7, s.y + 7});
  line.lineTo({s.x + 7, s.y - 7});
  context->setStrokeColor(temporary);
  context->strokePath(line);

  // Drawn after the line so that the filled markers lie over it.
  drawMarkers(*context);
  if (drawWarningMarker_) {
    platform::BezierPath warning = platform::BezierPath::withRect(markerRect(warningMarkerPoint_));
    warning.setLineWidth(1);
    context->setStrokeColor(temporary);
    context->strokePath(warning);
  }
}

void PVEditGradientFillView::drawMarkers(platform::GraphicsContext& context) const
{
  // The start marker is drawn even without a gradient; the others need a band, and so at least two
  // stops.
  fillAndOutline(context, platform::BezierPath::withRect(markerRect(lineStartPoint_)));
  const std::size_t count = stopCount();
  if (count < 2)
    return;
  const double half = kMarkerSize / 2;
  for (std::size_t i = 1; i < count; ++i) {
    const platform::Point p = stopPoint(i);
    if (i == count - 1) {
      platform::BezierPath triangle;
      // The last stop, which mouseDown does not drag, is a triangle with its tip towards larger y.
      triangle.moveTo({p.x, p.y + half});
      triangle.lineTo({p.x - half, p.y - half});
      triangle.lineTo({p.x + half, p.y - half});
      triangle.closePath();
      fillAndOutline(context, triangle);
    } else {
      fillAndOutline(context, platform::BezierPath::withRect(markerRect(p)));
    }
    // One circle for the band that ends at stop i, so four stops have three circles.
    fillAndOutline(context, platform::BezierPath::withOvalInRect(markerRect(mixPoint(i))));
  }
}

// --- Hit testing ----------------------------------------------------------------------------------

bool PVEditGradientFillView::hits(platform::Point marker, platform::Point p)
{
  // The target is a square around the marker, edges included, not a circle.
  return std::abs(p.x - marker.x) <= kHitDistance && std::abs(p.y - marker.y) <= kHitDistance;
}

// Drops p at a right angle onto the line and gives its t, not limited to 0 to 1, and its squared
// distance. On a line from (63, 6) to (63, 106), the point (83, 56) gives t 0.5 and 400.
PVEditGradientFillView::Projection PVEditGradientFillView::project(platform::Point p) const
{
  const double dx = lineEndPoint_.x - lineStartPoint_.x;
  const double dy = lineEndPoint_.y - lineStartPoint_.y;
  const double lengthSquared = dx * dx + dy * dy;
  // A line without length would divide by zero; the infinite distance makes the point count as
  // outside the strip.
  if (lengthSquared <= 0)
    return {0, std::numeric_limits<double>::infinity()};
  const double t = ((p.x - lineStartPoint_.x) * dx + (p.y - lineStartPoint_.y) * dy) / lengthSquared;
  const double nx = lineStartPoint_.x + t * dx - p.x;
  const double ny = lineStartPoint_.y + t * dy - p.y;
  return {t, nx * nx + ny * ny};
}

// The mouse handlers use owner_ and currentGradient_ without further checks once this holds.
bool PVEditGradientFillView::hasOwningView() const
{
  return owner_ && owner_->owningView() && currentGradient_;
}

// --- Mouse ------------------------------------------------------------------------------------------

void PVEditGradientFillView::mouseDown(platform::gui::Event& e)
{
  if (!hasOwningView())
    return;
  owner_->saveCurrentStateForUndo();
  // Off for the length of the press, so that the changes of a drag do not become steps of their
  // own; mouseUp turns it on again.
  owner_->setPostsCoalescedUndos(false);
  const platform::Point p = convertPointFromView(e.location, nullptr);
  const std::size_t count = stopCount();
  // Lower stops win over higher ones, a stop over its band's mix point;
  // the first stop is never picked and the last only adds.
  for (std::size_t i = 1; i < count; ++i) {
    if (hits(stopPoint(i), p)) {
      // Leaves the loop for the code that adds a stop, so pressing a last stop at t 1 puts a new
      // one at 0.95.
      if (i == count - 1)
        break;
      editState_ = kDraggingStop;
      draggingColor_ = stopAt(i);
      mouseDownTValue_ = draggingColor_->tValue();
      return;
    }
    if (hits(mixPoint(i), p)) {
      editState_ = kDraggingMixPoint;
      draggingColor_ = stopAt(i);
      // The band's ends stay fixed while its mix point is dragged, so dragMixPoint can work from
      // these copies.
      bandUpperT_ = stopAt(i)->tValue();
      bandLowerT_ = stopAt(i - 1)->tValue();
      mouseDownEqualMixFraction_ = draggingColor_->equalMixFraction();
      return;
    }
  }
  const Projection at = project(p);
  const double halfWidth = gradientRect_.width() / 2;
  // A press slightly past either end still counts: t 1.02 adds a stop at 0.95. Sideways it must be
  // nearer to the line than half the strip's width.
  if (at.t > -0.05 && at.t < 1.05 && at.distanceSquared < halfWidth * halfWidth) {
    draggingColor_ = addNewColorAtT(std::clamp(at.t, 0.05, 0.95));
    // The drag starts from the new stop's own t, so a release without moving adds nothing to the
    // step addNewColorAtT recorded.
    mouseDownTValue_ = draggingColor_ ? draggingColor_->tValue() : 0;
    setEditCursor(PVCursors::grabbedCornerCursor());
    owner_->gradientChanged();
    resetColorWells();
    setNeedsDisplay(true);
    editState_ = draggingColor_ ? kDraggingStop : kIdle;
    return;
  }
  editState_ = kIdle;
  draggingColor_.reset();
}

void PVEditGradientFillView::mouseDragged(platform::gui::Event& e)
{
  if (!hasOwningView())
    return;
  // Lowered on each move; dragStop raises it again while the pointer is still far out.
  drawWarningMarker_ = false;
  const platform::Point p = convertPointFromView(e.location, nullptr);
  const Projection at = project(p);
  if (editState_ == kDraggingMixPoint)
    dragMixPoint(at);
  else if (editState_ == kDraggingStop)
    dragStop(at, p);
  else
    return;
  owner_->gradientChanged();
  setNeedsDisplay(true);
}

void PVEditGradientFillView::dragMixPoint(const Projection& at)
{
  const double band = bandUpperT_ - bandLowerT_;
  // Stops may share a t: a band that short has no room for its mix point.
  if (!draggingColor_ || band < kShortestBand)
    return;
  // In a band from 0.2 to 0.6, a pointer at t 0.3 gives the fraction 0.25, and one at 0.21 gives
  // 0.025, raised to 0.13. The limits keep the point away from both stops.
  const double fraction = std::clamp((at.t - bandLowerT_) / band, 0.13, 0.87);
  currentGradient_->setEqualMixFraction(fraction, *draggingColor_);
}

void PVEditGradientFillView::dragStop(const Projection& at, platform::Point pointer)
{
  if (!draggingColor_)
    return;
  const double halfWidth = gradientRect_.width() / 2;
  // Distances are compared squared. With a strip 126 wide the stop is removed beyond 63 points
  // from the line, and the warning marker shows beyond 31.5.
  if (at.distanceSquared > halfWidth * halfWidth) {
    // The local pointer keeps the stop alive while it leaves the gradient. With the state idle,
    // further moves of this press change nothing.
    const std::shared_ptr<PVGradientColor> removed = std::move(draggingColor_);
    draggingColor_.reset();
    removeGradientColor(removed);
    editState_ = kIdle;
    setEditCursor(platform::gui::Cursor::arrowCursor());
  } else {
    if (at.distanceSquared > halfWidth * halfWidth / 4) {
      drawWarningMarker_ = true;
      warningMarkerPoint_ = pointer;
    }
    // Keeps a dragged stop off both ends, 0 and 1.
    currentGradient_->setTValue(std::clamp(at.t, 0.01, 0.99), *draggingColor_);
  }
  // A removal shifts the later stops down one index, so the wells need their colours set again as
  // well as their places.
  resetColorWells();
}

void PVEditGradientFillView::mouseUp(platform::gui::Event&)
{
  if (!hasOwningView())
    return;
  owner_->setPostsCoalescedUndos(true);
  if (editState_ == kDraggingMixPoint)
    recordMixPointDrag();
  else if (editState_ == kDraggingStop && draggingColor_ && draggingColor_->tValue() != mouseDownTValue_)
    recordStopDrag();
  drawWarningMarker_ = false;
  editState_ = kIdle;
  draggingColor_.reset();
  setNeedsDisplay(true);
}

void PVEditGradientFillView::recordMixPointDrag()
{
  PVUndoer* undoer = owner_->undoer();
  if (!undoer || !draggingColor_)
    return;
  owner_->beginUndo();
  undoer->setActionName(platform::localized("Change Gradient Fill"));
  // The closures hold the gradient and the stop themselves, not this view, so they stay usable
  // after setGradient has moved on to another fill.
  undoer->recordUndo(
      [gradient = currentGradient_, stop = draggingColor_, before = mouseDownEqualMixFraction_] {
        gradient->setEqualMixFraction(before, *stop);
      },
      [gradient = currentGradient_, stop = draggingColor_, after = draggingColor_->equalMixFraction()] {
        gradient->setEqualMixFraction(after, *stop);
      });
  owner_->endUndo();
}

// Relies on mouseUp having checked draggingColor_, which is read here without a test.
void PVEditGradientFillView::recordStopDrag()
{
  PVUndoer* undoer = owner_->undoer();
  if (!undoer)
    return;
  owner_->beginUndo();
  undoer->setActionName(platform::localized("Change Gradient Fill"));
  undoer->recordUndo([gradient = currentGradient_, stop = draggingColor_,
                      before = mouseDownTValue_] { gradient->setTValue(before, *stop); },
                     [gradient = currentGradient_, stop = draggingColor_, after = draggingColor_->tValue()] {
                       gradient->setTValue(after, *stop);
                     });
  owner_->endUndo();
}

void PVEditGradientFillView::mouseMoved(platform::gui::Event& e)
{
  if (!hasOwningView())
    return;
  const platform::Point p = convertPointFromView(e.location, nullptr);
  bool overMarker = false;
  const std::size_t count = stopCount();
  // Starts at 1 as mouseDown does, since the first stop cannot be dragged and so asks for no grab
  // cursor.
  for (std::size_t i = 1; i < count && !overMarker && count >= 2; ++i)
    overMarker = hits(stopPoint(i), p) || hits(mixPoint(i), p);
  setEditCursor(overMarker ? PVCursors::grabbedCornerCursor() : platform::gui::Cursor::arrowCursor());
}

void PVEditGradientFillView::setEditCursor(const platform::gui::Cursor& cursor)
{
  editCursor_ = cursor;
  cursor.set();
}

// --- Stops ---------------------------------------------------------------------------------------------

std::shared_ptr<PVGradientColor> PVEditGradientFillView::addNewColorAtT(double t)
{
  const std::size_t count = stopCount();
  if (count == 0)
    return nullptr;
  // Looks for the first stop at or above t, with the last as the fallback. With a single stop both
  // ends are that stop, and the new one gets its colour.
  std::size_t upperIndex = count - 1;
  for (std::size_t i = 1; i < count; ++i)
    if (stopAt(i)->tValue() >= t) {
      upperIndex = i;
      break;
    }
  const std::size_t lowerIndex = upperIndex == 0 ? 0 : upperIndex - 1;
  const PVGradientColor& upper = *stopAt(upperIndex);
  const PVGradientColor& lower = *stopAt(lowerIndex);
  // Both stops in the fill's own space, so they never differ in count.
  const platform::ColorSpacePtr& space = currentGradient_->colorSpace();
  const auto upperComponents = upper.componentsIn(space);
  const auto lowerComponents = lower.componentsIn(space);
  // One more than the colour components, for the alpha, so that opacity is mixed too.
  const std::size_t n = std::min<std::size_t>(space->numberOfColorComponents() + 1, upperComponents.size());
  const double band = upper.tValue() - lower.tValue();
  std::vector<double> mixed(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double from = lowerComponents[k];
    const double to = upperComponents[k];
    // Straight mixing by t, without the band's mix fraction: from 0.4 at t 0.2 to 0.8 at t 0.6, t
    // 0.3 gives 0.5. A band too short to divide by gives the average.
    mixed[k] = band > kShortestBand ? from + (to - from) * ((t - lower.tValue()) / band) : (from + to) / 2;
  }
  const std::optional<platform::Color> color = platform::Color::fromComponents(space, mixed);
  if (!color)
    return nullptr;
  auto stop = std::make_shared<PVGradientColor>(*color, t, 0.5, true);
  currentGradient_->addGradientColor(stop);

  if (PVUndoer* undoer = owner_ ? owner_->undoer() : nullptr) {
    owner_->beginUndo();
    undoer->setActionName(platform::localized("New Gradient Fill Color"));
    // Undo and redo take out and put back the same stop object, so later steps that hold this stop
    // still refer to the one in the gradient.
    undoer->recordUndo([gradient = currentGradient_, stop] { gradient->removeGradientColor(*stop); },
                       [gradient = currentGradient_, stop] { gradient->addGradientColor(stop); });
    owner_->endUndo();
  }
  // The press goes on as a drag of the new stop.
  if (owner_)
    owner_->setPostsCoalescedUndos(false);
  // One well is enough, as only one stop was added.
  if (stopCount() > colorWells_.size())
    newColorWell();
  return stop;
}

void PVEditGradientFillView::removeGradientColor(const std::shared_ptr<PVGradientColor>& stop)
{
  PVUndoer* undoer = owner_ ? owner_->undoer() : nullptr;
  if (!stop || !currentGradient_)
    return;
  if (!undoer) {
    currentGradient_->removeGradientColor(*stop);
    return;
  }
  owner_->beginUndo();
  undoer->setActionName(platform::localized("Change Gradient Fill"));
  // The move is recorded before the removal, in the order they happened. Undone from last to
  // first, the group puts the stop back and then returns it to its t at the press.
  undoer->recordUndo([gradient = currentGradient_, stop, before = mouseDownTValue_] { gradient->setTValue(before, *stop); },
                     [gradient = currentGradient_, stop, after = stop->tValue()] { gradient->setTValue(after, *stop); });
  currentGradient_->removeGradientColor(*stop);
  undoer->recordUndo([gradient = currentGradient_, stop] { gradient->addGradientColor(stop); },
                     [gradient = currentGradient_, stop] { gradient->removeGradientColor(*stop); });
  owner_->endUndo();
  owner_->gradientChanged();
}

// --- Recolouring -------------------------------------------------------------------------------------------

void PVEditGradientFillView::handleColorWell(platform::gui::ActionSender* sender)
{
  auto* well = dynamic_cast<PVSmallAreaColorWell*>(sender);
  if (!well || !currentGradient_ || !owner_)
    return;
  const std::int64_t index = well->tag();
  const std::optional<platform::Color> chosen = well->color();
  PVActiveCanvas* canvas = owner_->owningView();
  const PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  if (!chosen || index < 0 || static_cast<std::size_t>(index) >= stopCount())
    return;
  // Without a document the chosen colour is used as it is. A colour that does not convert ends the
  // call before anything is saved or changed.
  std::optional<platform::Color> converted = *chosen;
  if (document)
    converted = chosen->colorUsingColorSpace(document->documentColorSpace());
  if (!converted)
    return;
  savedColorIndex_ = index;
  savedNewColor_ = converted;
  // Only the first change of a burst finds no old colour. It must be read before setColor below
  // replaces it, and later changes leave it alone.
  if (!savedOldColor_) {
    burstCanvas_ = PVCanvasReference(canvas);
    owner_->saveCurrentStateForUndo();
    savedOldColor_ = currentGradient_->colorForIndex(index);
  }
  currentGradient_->setColor(*converted, *stopAt(static_cast<std::size_t>(index)));
  // Off around this call only, so that the owner's coalesced undo does not add to the step the
  // burst records at its end.
  owner_->setPostsCoalescedUndos(false);
  owner_->gradientChanged();
  owner_->setPostsCoalescedUndos(true);
  setNeedsDisplay(true);
  // Delivered once the run loop is idle; it reaches gradientColorFinishedChanging through the
  // observer set in awakeFromNib.
  notificationQueue_.enqueueWhenIdle({PVGradientColorFinishedChanging, this, {}});
}

void PVEditGradientFillView::gradientColorFinishedChanging()
{
  const std::optional<platform::Color> before = std::move(savedOldColor_);
  const std::optional<platform::Color> after = std::move(savedNewColor_);
  // An optional that was moved from still holds a value, so both are reset. A leftover old colour
  // would keep the next change from opening a new burst, and with none a second notification
  // records nothing.
  savedOldColor_.reset();
  savedNewColor_.reset();
  // A burst belongs to the document it began in.
  const bool sameCanvas = owner_ && burstCanvas_ && burstCanvas_.get() == owner_->owningView();
  burstCanvas_ = PVCanvasReference();
  // If the owner has gone over to another canvas meanwhile, the undoer stays null and the burst
  // ends without an undo step.
  PVUndoer* undoer = sameCanvas ? owner_->undoer() : nullptr;
  if (!before || !after || !undoer || !currentGradient_)
    return;
  owner_->beginUndo();
  undoer->setActionName(platform::localized("Change Gradient Color"));
  undoer->recordUndo([gradient = currentGradient_, index = savedColorIndex_, before = *before] {
    gradient->setColor(before, index);
  },
                     [gradient = currentGradient_, index = savedColorIndex_, after = *after] {
                       gradient->setColor(after, index);
                     });
  owner_->endUndo();
}
