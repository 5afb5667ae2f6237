/*
 * Edits one gradient through handles on the canvas and gives it to the closed, unlocked paths of
 * the selection, held in workingList_. A press turns the handle it hits into a toolState_, drags
 * change gradientFill_ directly, and mouse-up records the result as a local step that also commits
 * the fill to the graphics. localUndoer_ records changes to the tool's own gradient, undoer_ those
 * to the graphics' fills. While a local step is open, ignoresDesignChangedNotifications_ keeps
 * designChanged from reloading the gradient because of the tool's own commit.
 */
#include "tools/gradient/PVGradientTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using platform::Point;
namespace gh = gradient_handles;

namespace {

constexpr std::uint64_t kGradientSpecialFill = 1;
constexpr std::uint64_t kMovePickTool = 10;
// Stop colours: at most CMYK and alpha.
constexpr std::size_t kMaxComponents = 6;

bool holdsGradient(const PVGraphic& graphic)
{
  const std::shared_ptr<PVSpecialFill> fill = graphic.specialFill();
  return fill && fill->specialFillType() == kGradientSpecialFill;
}

// A copy, so that drags work on the tool's own object and not on the one the graphic holds. Null
// when the special fill is of another class.
std::shared_ptr<PVGradientFill> gradientCopyOf(const PVGraphic& graphic)
{
  const auto fill = std::dynamic_pointer_cast<PVGradientFill>(graphic.specialFill());
  return fill ? std::make_shared<PVGradientFill>(*fill) : nullptr;
}

// Undated graphics count as selected last.
PVGraphic::Date selectionStamp(const PVGraphic& graphic)
{
  return graphic.date().value_or(std::numeric_limits<PVGraphic::Date>::max());
}

}  // namespace

PVGradientTool::PVGradientTool()
{
  toolType_ = 34;
  toolName_ = "Gradient Tool";
  toolCursor_ = platform::gui::Cursor::arrowCursor();
}

PVGradientTool::~PVGradientTool() = default;

// --- Life cycle -----------------------------------------------------------------------------

void PVGradientTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                              PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  savedOldColor_.reset();
  savedNewColor_.reset();
  savedOldEndPoint_.reset();
  savedOldStartPoint_.reset();
  isSuspended_ = false;
  drawDDNewColorMarker_ = false;
  ignoresDesignChangedNotifications_ = false;
  expandIndex_ = -1;
  gradientFillSavedForDD_.reset();
  // A new token for each session. Operations made by recordOnTool hold it weakly, so those of an
  // earlier session do nothing once it is replaced.
  alive_ = std::make_shared<int>(0);

  PVCanvasDocument* document = owner_ ? owner_->owningDocument() : nullptr;
  const PVGraphicsDocument* file = document ? document->graphicsDocument() : nullptr;
  documentColorSpace_ = file && file->documentColorSpace() ? file->documentColorSpace() : platform::ColorSpace::genericRGB();
  // One more than the colour space counts, for alpha: an RGB space gives 4.
  numComponents_ = documentColorSpace_->numberOfColorComponents() + 1;

  // The shared_ptr made for localUndoer_ has an empty owner: it points at the undo manager without
  // keeping it alive, so the manager must outlive localUndoer_.
  undoManager_ = owner_ ? owner_->undoManager() : nullptr;
  // A second undoer on the document's history: the entries that restore
  // the tool's own gradient can then all be taken out when it ends.
  localUndoer_ =
      undoManager_
          ? std::make_unique<PVUndoer>(owner_->currentDesign(),
                                       std::shared_ptr<platform::UndoManager>(std::shared_ptr<void>(), undoManager_))
          : nullptr;
  notificationQueue_ = std::make_unique<platform::NotificationQueue>(
      platform::NotificationCenter::defaultCenter(), undoManager_ ? undoManager_->runLoop() : platform::RunLoop::main());
  observeNotifications();

  // The order matters: chooseGradient searches the working list, recordStartStep commits the
  // gradient chosen, and cacheEnds reads that gradient's points before the handles are drawn.
  buildWorkingList();
  const PVGraphic* chosen = chooseGradient();
  recordStartStep(chosen);
  cacheEnds();
  postChangeNotification();
  toolState_ = Idle;
  setUpTmpGraphics();
}

void PVGradientTool::observeNotifications()
{
  observers_.clear();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const auto on = [&](const char* name, const void* object, std::function<void(const platform::Notification&)> f) {
    observers_.push_back(center.addObserver(name, object, std::move(f)));
  };
  const auto redraw = [this](const platform::Notification&) { redrawTmpGraphics(); };
  on(PVGradientColorFinishedChanging, this, [this](const platform::Notification&) { gradientColorFinishedChanging(); });
  on(PVGradientAngleFinishedChanging, this, [this](const platform::Notification&) { gradientAngleFinishedChanging(); });
  // The object is handed on as an untyped pointer, so observer and sender must name the same base
  // of the canvas. The posts in this class cast to PVActiveCanvas for that reason.
  const auto* activeCanvas = dynamic_cast<const PVActiveCanvas*>(owner_);
  if (activeCanvas) {
    on(PVGraphicViewBoundsChanged, activeCanvas, redraw);
    on(PVGradientColorChanged, activeCanvas, [this](const platform::Notification& n) { gradientColorChanged(n); });
    on(PVGradientTypeChanged, activeCanvas, [this](const platform::Notification& n) { gradientTypeChanged(n); });
    on(PVGradientAngleChanged, activeCanvas, [this](const platform::Notification& n) { gradientAngleChanged(n); });
  }
  if (const PVDesign* design = owner_ ? owner_->currentDesign() : nullptr)
    on(PVDesignChanged, design, [this](const platform::Notification&) { designChanged(); });
  if (selectionList_) {
    on(PVSelectionListBboxChanged, selectionList_, redraw);
    on(PVSelectionChanged, selectionList_, [this](const platform::Notification&) { selectionChanged(); });
  }
  if (undoManager_) {
    // These two names are watched at the undo manager's own centre, not at the default centre that
    // `on` uses.
    platform::NotificationCenter& undoCenter = undoManager_->notificationCenter();
    observers_.push_back(undoCenter.addObserver(platform::UndoManagerDidUndoChange, undoManager_, redraw));
    observers_.push_back(undoCenter.addObserver(platform::UndoManagerDidRedoChange, undoManager_, redraw));
  }
  on(PVWindowCompletedLayout, nullptr, redraw);
}

bool PVGradientTool::isEligible(const PVGraphic& graphic) const
{
  return graphic.isPath() && graphic.isClosed() && !graphic.lockedOrLayerIsLocked();
}

void PVGradientTool::buildWorkingList()
{
  // Rebuilt from nothing, in the order of the selection's flat list. selectionChanged applies the
  // same eligibility rule but keeps the entries already here.
  workingList_.clear();
  if (!selectionList_)
    return;
  // Glyph outlines keep their paint per character as colours only: a
  // gradient given to one would be lost at the next edit of the text.
  PVGraphicEnumerator graphics = selectionList_->flatListEnumerator();
  while (std::shared_ptr<PVGraphic> graphic = graphics.nextNonTextGraphic())
    if (isEligible(*graphic))
      workingList_.push_back(std::move(graphic));
}

const PVGraphic* PVGradientTool::chooseGradient()
{
  const PVGraphic* chosen = nullptr;
  // The gradient with the earliest selection date wins. The comparison is strict, so on equal
  // dates the first in the list stays, and an undated graphic is chosen only when no dated one
  // holds a gradient.
  for (const auto& graphic : workingList_)
    if (holdsGradient(*graphic) && (!chosen || selectionStamp(*graphic) < selectionStamp(*chosen)))
      chosen = graphic.get();
  if (chosen) {
    setGradientFill(gradientCopyOf(*chosen));
    return chosen;
  }
  const std::shared_ptr<PVGradientFill>& base = toolContext_ ? toolContext_->gradientFill() : nullptr;
  // The context's gradient is copied because its ends are moved to the selection's box just below.
  auto fill = base ? std::make_shared<PVGradientFill>(*base)
                   : PVGradientFill::blackAndWhiteGradientWithColorSpace(documentColorSpace_);
  if (selectionList_)
    fill->setStartAndEndPointsFromRect(selectionList_->bbox(),
                                       toolContext_ ? toolContext_->requestedGradientAngle() : 0.0);
  setGradientFill(fill);
  return nullptr;
}

void PVGradientTool::recordStartStep(const PVGraphic* chosen)
{
  // A step that changed nothing would only switch tools when undone, and
  // the document would count a change it does not have.
  const bool anyTaker =
      std::any_of(workingList_.begin(), workingList_.end(), [&](const auto& g) { return g.get() != chosen; });
  if (!anyTaker || !undoManager_ || !localUndoer_)
    return;
  undoManager_->beginUndoGrouping();
  PVToolDriver* engine = toolEngine_;
  // Undo runs the operations of a group in reverse order, so this one, recorded first, switches
  // the tool last, after the fills are back. The lambda holds the engine and not the tool.
  localUndoer_->recordUndo(
      [engine] {
        if (engine)
          engine->setTool(kMovePickTool);
      },
      {});
  commitChangeToSelectedGraphicsSkipping(chosen);
  // Recorded last, so on undo the flag goes up before the fills change back. Nothing in this group
  // lowers it again on undo; the next beginning of the tool does.
  recordOnTool([](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(true); },
               [](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(false); });
  undoManager_->endUndoGrouping();
}

void PVGradientTool::endTool()
{
  cleanUpTmpGraphics();
  // The steps keep what they did to the fills; nothing of them reaches the
  // tool any more. This may run while the start step is being undone.
  if (undoManager_ && localUndoer_)
    undoManager_->removeAllActionsWithTarget(localUndoer_.get());
  localUndoer_.reset();
  // Replacing the token expires the weak pointers in operations that are still held somewhere, so
  // they no longer call into this tool.
  alive_ = std::make_shared<int>(0);
  observers_.clear();
  workingList_.clear();
  draggingColor_.reset();
  gradientFillSavedForDD_.reset();
  toolState_ = Idle;
  // With null, setGradientFill returns before it reaches the tool context, which therefore isn't
  // told that the gradient has gone.
  setGradientFill(nullptr);
  notificationQueue_.reset();
}

void PVGradientTool::suspendTool()
{
  // Only the flag is set here. While it is up redrawTmpGraphics does nothing, and resumeTool draws
  // the handles again.
  isSuspended_ = true;
}

void PVGradientTool::resumeTool()
{
  PVTool::resumeTool();
  isSuspended_ = false;
  setUpTmpGraphics();
}

// --- The gradient ----------------------------------------------------------------------------

void PVGradientTool::setGradientFill(std::shared_ptr<PVGradientFill> fill)
{
  if (fill == gradientFill_)
    return;
  gradientFill_ = std::move(fill);
  if (!gradientFill_)
    return;
  // The conversion changes the fill itself, so a fill that belongs to a graphic or to the context
  // must be copied before it is passed in.
  gradientFill_->convertToNonColorway();
  if (toolContext_)
    toolContext_->setGradientToolGradientFill(gradientFill_);
}

void PVGradientTool::postChangeNotification()
{
  platform::NotificationCenter::defaultCenter().post(PVGradientFillChanged,
                                                     static_cast<const PVActiveCanvas*>(canvas()));
}

gh::GradientLine PVGradientTool::line() const
{
  // These are the cached ends, not the fill's own. Whoever moves the ends of the fill must run
  // cacheEnds before the next hit test or projection, or it works with the old line.
  return {startPoint_, startEndDelta_};
}

std::vector<gh::StopHandle> PVGradientTool::stopHandles() const
{
  std::vector<gh::StopHandle> stops;
  if (!gradientFill_)
    return stops;
  // Entry i stands for gradientColors()[i]. pressHandle relies on this when it turns a hit index
  // back into a stop.
  stops.reserve(gradientFill_->gradientColors().size());
  for (const auto& stop : gradientFill_->gradientColors())
    stops.push_back({stop->tValue(), stop->equalMixFraction()});
  return stops;
}

void PVGradientTool::cacheEnds()
{
  if (!gradientFill_)
    return;
  startPoint_ = gradientFill_->startPoint();
  endPoint_ = gradientFill_->endPoint();
  startEndDelta_ = Point{endPoint_.x - startPoint_.x, endPoint_.y - startPoint_.y};
}

double PVGradientTool::pixel() const
{
  return owner_ ? owner_->oneScreenPixel() : 1.0;
}

double PVGradientTool::recipMagnification() const
{
  return owner_ ? owner_->recipMagnification() : 1.0;
}

PVGraphicView* PVGradientTool::canvas() const
{
  // Null when there is no owner or when it is not a graphic view. A null result stays null when
  // the callers cast it on to PVActiveCanvas.
  return dynamic_cast<PVGraphicView*>(owner_);
}

std::optional<double> PVGradientTool::closeToGradientLineForPoint(Point p) const
{
  return gh::lineHitT(line(), p, pixel());
}

std::int64_t PVGradientTool::isPointInColorHandle(Point p) const
{
  const std::vector<gh::StopHandle> stops = stopHandles();
  return gh::stopHandleAt(line(), stops, p, pixel());
}

// --- Gestures --------------------------------------------------------------------------------

void PVGradientTool::mouseDown(_ToolEngineEvent& event)
{
  // Reset first, so that a press which hits nothing leaves no earlier drag running.
  toolState_ = Idle;
  draggingColor_.reset();
  if (!gradientFill_)
    return;
  // Undo and redo set the points of the fill without touching the cached ends, so they are read
  // again before the hit test.
  cacheEnds();
  const std::vector<gh::StopHandle> stops = stopHandles();
  const gh::HandleHit hit = gh::handleAt(line(), stops, event.point, pixel());
  if (hit.kind != gh::HandleHit::None) {
    pressHandle(hit);
    return;
  }
  // Tried only after the handles. They lie on the line themselves, so a press on one would
  // otherwise add another stop there.
  if (const std::optional<double> t = closeToGradientLineForPoint(event.point))
    pressLine(*t);
}

void PVGradientTool::pressHandle(const gh::HandleHit& hit)
{
  const auto& colors = gradientFill_->gradientColors();
  // For the start handle the index is 0, so the first stop becomes the dragged one.
  draggingColor_ = colors[hit.index];
  switch (hit.kind) {
  case gh::HandleHit::Start:
    toolState_ = DraggingStart;
    mouseDownStartPoint_ = gradientFill_->startPoint();
    mouseDownEndPoint_ = gradientFill_->endPoint();
    // The handle's exact position is passed, not the press point, which may lie up to six pixels
    // away from it on each axis.
    if (toolEngine_)
      toolEngine_->resetDragConstrainStartPoint(mouseDownStartPoint_);
    break;
  case gh::HandleHit::Stop:
    mouseDownTValue_ = draggingColor_->tValue();
    // The last stop stands for the end of the line. With three stops, index 1 slides along the
    // line while index 2 moves the end point.
    if (hit.index + 1 == colors.size()) {
      toolState_ = DraggingEnd;
      mouseDownEndPoint_ = gradientFill_->endPoint();
      if (toolEngine_)
        toolEngine_->resetDragConstrainStartPoint(mouseDownEndPoint_);
    } else {
      toolState_ = DraggingStop;
    }
    break;
  case gh::HandleHit::MixPoint:
    toolState_ = DraggingMixPoint;
    // The band is taken once at the press. A mix point drag changes only the fraction, so the
    // stops on both sides stay where they are until mouse-up.
    bandUpperT_ = colors[hit.index]->tValue();
    bandLowerT_ = colors[hit.index - 1]->tValue();
    mouseDownEqualMixFraction_ = draggingColor_->equalMixFraction();
    break;
  case gh::HandleHit::None:
    break;
  }
}

void PVGradientTool::pressLine(double t)
{
  // The new stop is recorded as an undo step of its own at once. The drag then goes on as for an
  // existing stop, so moving it records a second step at mouse-up. If no stop could be added, the
  // state stays Idle and the drag changes nothing.
  draggingColor_ = addNewColorAtT(t);
  if (!draggingColor_)
    return;
  mouseDownTValue_ = draggingColor_->tValue();
  toolCursor_ = PVCursors::grabbedCornerCursor();
  showCursor(toolCursor_);
  drawTmpGraphics();
  toolState_ = DraggingStop;
}

void PVGradientTool::mouseDragged(_ToolEngineEvent& event)
{
  // Cleared for each event, so the marker shows only while dragStop finds the pointer too far from
  // the line.
  drawWarningMarker_ = false;
  switch (toolState_) {
  case DraggingStart:
    dragStart(event);
    break;
  case DraggingEnd:
    dragEnd(event);
    break;
  case DraggingStop:
    dragStop(event);
    break;
  case DraggingMixPoint:
    dragMixPoint(event);
    break;
  case Idle:
    break;
  }
  drawTmpGraphics();
}

void PVGradientTool::showSnapFeedback(const _ToolEngineEvent& event)
{
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, toolCursor_));
}

void PVGradientTool::dragStart(const _ToolEngineEvent& event)
{
  showSnapFeedback(event);
  const Point start = event.dragConstrainedPoint;
  // The whole line moves and keeps its length and direction. With a delta of (30, 0), a start
  // dragged to (20, 15) puts the end at (50, 15).
  gradientFill_->setStartPoint(start);
  gradientFill_->setEndPoint(Point{start.x + startEndDelta_.x, start.y + startEndDelta_.y});
  cacheEnds();
}

void PVGradientTool::dragEnd(const _ToolEngineEvent& event)
{
  showSnapFeedback(event);
  gradientFill_->setEndPoint(event.dragConstrainedPoint);
  cacheEnds();
  // Only this drag turns the line, so only here is the angle announced; dragStart keeps the
  // direction.
  platform::NotificationCenter::defaultCenter().post(PVMeasuredAngleeChanged,
                                                     static_cast<const PVActiveCanvas*>(canvas()));
}

void PVGradientTool::dragStop(const _ToolEngineEvent& event)
{
  if (!draggingColor_)
    return;
  // The raw point is used, not a snapped one, since projecting it onto the line already fixes
  // where the stop can go.
  const std::optional<gh::Projection> foot = gh::project(line(), event.point);
  // Start and end together: there is no line to slide along.
  if (!foot)
    return;
  const double removal = gh::kRemovalPixels * pixel();
  // Squares are compared to save a root. At one unit per pixel a distance of 20 shows the warning
  // marker, since 400 is above 324, and one of 60 removes the stop, since 3600 is above 2916.
  if (foot->distanceSquared > removal * removal) {
    // The removal records its own step. With the stop let go and the state Idle, the rest of the
    // drag changes nothing and mouse-up records nothing more.
    const std::shared_ptr<PVGradientColor> stop = std::exchange(draggingColor_, nullptr);
    removeGradientColor(stop);
    toolState_ = Idle;
    toolCursor_ = platform::gui::Cursor::arrowCursor();
    showCursor(toolCursor_);
    return;
  }
  const double reach = gh::kLineReachPixels * pixel();
  if (foot->distanceSquared > reach * reach) {
    drawWarningMarker_ = true;
    warningMarkerPoint_ = event.point;
  }
  // Kept sorted by t, with its colour record rebuilt.
  gradientFill_->setTValue(std::clamp(foot->t, gh::kMinStopT, gh::kMaxStopT), *draggingColor_);
}

void PVGradientTool::dragMixPoint(const _ToolEngineEvent& event)
{
  if (!draggingColor_)
    return;
  // A band without width leaves the fraction as it is.
  if (const std::optional<double> f = gh::mixFractionAt(line(), event.point, bandLowerT_, bandUpperT_))
    gradientFill_->setEqualMixFraction(*f, *draggingColor_);
}

void PVGradientTool::mouseUp(_ToolEngineEvent& event)
{
  switch (toolState_) {
  case DraggingStart:
    setFinalStartPoint(event);
    break;
  case DraggingEnd:
    setFinalEndPoint(event);
    break;
  case DraggingStop:
    // A stop added by the click and not moved records nothing more.
    if (draggingColor_ && draggingColor_->tValue() != mouseDownTValue_)
      setFinalTValue();
    break;
  case DraggingMixPoint:
    setFinalEqualMixFraction();
    break;
  case Idle:
    break;
  }
  drawWarningMarker_ = false;
  cacheEnds();
  toolState_ = Idle;
}

void PVGradientTool::mouseMoved(_ToolEngineEvent& event)
{
  if (!gradientFill_)
    return;
  // Hit testing here is the same as at a press, so the cursor tells which handle would be taken.
  // Over the bare line it stays an arrow, although a press there may add a stop.
  cacheEnds();
  const std::vector<gh::StopHandle> stops = stopHandles();
  const gh::HandleHit hit = gh::handleAt(line(), stops, event.point, pixel());
  if (hit.kind == gh::HandleHit::Start)
    toolCursor_ = PVCursors::moveCursor();
  else if (hit.kind != gh::HandleHit::None)
    toolCursor_ = PVCursors::grabbedCornerCursor();
  else
    toolCursor_ = platform::gui::Cursor::arrowCursor();
  showCursor(toolCursor_);
}

// --- Final steps of the drags -----------------------------------------------------------------

std::function<void()> PVGradientTool::setEndsOn(const std::shared_ptr<PVGradientFill>& fill,
                                                std::optional<Point> start, Point end)
{
  // The end first: the panel's angle runs turn the line about its middle
  // and are replayed the same way.
  return [fill, start, end] {
    // The fill is captured and not read from gradientFill_, so the operation still acts on the
    // gradient it was recorded for after the tool has taken another one.
    fill->setEndPoint(end);
    if (start)
      fill->setStartPoint(*start);
  };
}

void PVGradientTool::setFinalStartPoint(const _ToolEngineEvent& event)
{
  const Point start = event.snappedPoint;
  const Point end{start.x + startEndDelta_.x, start.y + startEndDelta_.y};
  // The ends are set once more from the release event, so that redo restores exactly what mouse-up
  // left behind.
  gradientFill_->setStartPoint(start);
  gradientFill_->setEndPoint(end);
  cacheEnds();
  const std::string name = platform::localized("Set Start Point");
  beginLocalUndoWithActionName(name);
  // Both ends go into the step because the start drag moved both. setFinalEndPoint passes no
  // start, which leaves that one alone.
  recordInLocalStep(setEndsOn(gradientFill_, mouseDownStartPoint_, mouseDownEndPoint_),
                    setEndsOn(gradientFill_, start, end));
  endLocalUndoWithActionName(name);
}

void PVGradientTool::setFinalEndPoint(const _ToolEngineEvent& event)
{
  const Point end = event.snappedPoint;
  gradientFill_->setEndPoint(end);
  cacheEnds();
  const std::string name = platform::localized("Set End Point");
  beginLocalUndoWithActionName(name);
  recordInLocalStep(setEndsOn(gradientFill_, std::nullopt, mouseDownEndPoint_),
                    setEndsOn(gradientFill_, std::nullopt, end));
  endLocalUndoWithActionName(name);
  platform::NotificationCenter::defaultCenter().post(PVMeasuredAngleeChanged,
                                                     static_cast<const PVActiveCanvas*>(canvas()));
}

void PVGradientTool::setFinalTValue()
{
  const std::string name = platform::localized("Set Color Point");
  const std::shared_ptr<PVGradientFill> fill = gradientFill_;
  const std::shared_ptr<PVGradientColor> stop = draggingColor_;
  // Both values are copied as numbers, because the stop object itself goes on changing with later
  // drags.
  const double before = mouseDownTValue_;
  const double after = stop->tValue();
  beginLocalUndoWithActionName(name);
  recordInLocalStep([fill, stop, before] { fill->setTValue(before, *stop); },
                    [fill, stop, after] { fill->setTValue(after, *stop); });
  endLocalUndoWithActionName(name);
  postChangeNotification();
}

void PVGradientTool::setFinalEqualMixFraction()
{
  const std::string name = platform::localized("Set Mix Point");
  const std::shared_ptr<PVGradientFill> fill = gradientFill_;
  const std::shared_ptr<PVGradientColor> stop = draggingColor_;
  const double before = mouseDownEqualMixFraction_;
  // No null test is needed: pressHandle sets the stop together with the DraggingMixPoint state,
  // and dragging a mix point never clears it.
  const double after = stop->equalMixFraction();
  beginLocalUndoWithActionName(name);
  recordInLocalStep([fill, stop, before] { fill->setEqualMixFraction(before, *stop); },
                    [fill, stop, after] { fill->setEqualMixFraction(after, *stop); });
  endLocalUndoWithActionName(name);
}

// --- Adding and removing stops -----------------------------------------------------------------

std::shared_ptr<PVGradientColor> PVGradientTool::addNewColorAtT(double t)
{
  if (!gradientFill_)
    return nullptr;
  const auto& colors = gradientFill_->gradientColors();
  if (colors.size() < 2)
    return nullptr;
  // k is the upper neighbour of the new stop. With stops at 0, 0.5 and 1, t = 0.3 gives k = 1 and
  // t = 0.7 gives k = 2. If no stop reaches t, the last pair is used. The search starts at 1, so k
  // - 1 is a valid index.
  std::size_t k = colors.size() - 1;
  for (std::size_t i = 1; i < colors.size(); ++i)
    if (colors[i]->tValue() >= t) {
      k = i;
      break;
    }
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(numComponents_), kMaxComponents);
  std::array<double, kMaxComponents> lower{};
  std::array<double, kMaxComponents> upper{};
  std::array<double, kMaxComponents> mixed{};
  // Read in the document's space, which the components are made in.
  const GradientComponents lowerIn = colors[k - 1]->componentsIn(documentColorSpace_);
  const GradientComponents upperIn = colors[k]->componentsIn(documentColorSpace_);
  // The arrays start at zero, so a component that a stop does not deliver counts as 0. The limit n
  // keeps the copy within the fixed arrays.
  std::copy_n(lowerIn.begin(), std::min(n, lowerIn.size()), lower.begin());
  std::copy_n(upperIn.begin(), std::min(n, upperIn.size()), upper.begin());
  const double t0 = colors[k - 1]->tValue();
  const double t1 = colors[k]->tValue();
  // Between stops at 0.2 and 0.6, t = 0.3 lies a quarter of the way, so components 0 and 1 mix to
  // 0.25. When the upper stop is no more than 0.0001 above the lower one, the plain average is
  // taken, which avoids dividing by almost nothing.
  for (std::size_t c = 0; c < n; ++c)
    mixed[c] = t1 - t0 > 0.0001 ? lower[c] + (upper[c] - lower[c]) * (t - t0) / (t1 - t0) : (lower[c] + upper[c]) / 2;
  return undoableAddNewGradientColorAtTValue(t, std::span<const double>(mixed.data(), n));
}

std::shared_ptr<PVGradientColor> PVGradientTool::undoableAddNewGradientColorAtTValue(double t,
                                                                                     std::span<const double> components)
{
  if (!gradientFill_)
    return nullptr;
  // Checked before anything changes: a colour that cannot be made leaves both the gradient and the
  // history as they were.
  const std::optional<platform::Color> color = platform::Color::fromComponents(documentColorSpace_, components);
  if (!color)
    return nullptr;
  const std::shared_ptr<PVGradientFill> fill = gradientFill_;
  auto stop = std::make_shared<PVGradientColor>(*color, t, 0.5, true);
  fill->addGradientColor(stop);
  drawTmpGraphics();
  const std::string name = platform::localized("New Gradient Fill Color");
  beginLocalUndoWithActionName(name);
  // Undo and redo take out and put back the same stop object. Later steps that hold this stop,
  // such as a move recorded by setFinalTValue, therefore still find it in the fill after a redo.
  recordInLocalStep([fill, stop] { fill->removeGradientColor(*stop); },
                    [fill, stop] { fill->addGradientColor(stop); });
  endLocalUndoWithActionName(name);
  postChangeNotification();
  return stop;
}

void PVGradientTool::removeGradientColor(const std::shared_ptr<PVGradientColor>& stop)
{
  if (!gradientFill_ || !stop)
    return;
  const std::shared_ptr<PVGradientFill> fill = gradientFill_;
  fill->removeGradientColor(*stop);
  const std::string name = platform::localized("Remove Gradient Fill Color");
  beginLocalUndoWithActionName(name);
  // The operations share ownership of the stop, so it lives on outside the fill until undo puts it
  // back.
  recordInLocalStep([fill, stop] { fill->addGradientColor(stop); },
                    [fill, stop] { fill->removeGradientColor(*stop); });
  endLocalUndoWithActionName(name);
  postChangeNotification();
}

// --- Undo --------------------------------------------------------------------------------------

void PVGradientTool::recordOnTool(std::function<void(PVGradientTool&)> undo, std::function<void(PVGradientTool&)> redo)
{
  if (!localUndoer_)
    return;
  const auto onThisTool = [this](std::function<void(PVGradientTool&)> f) -> PVUndoer::Operation {
    // An empty function gives an empty operation, so a caller can record something for undo alone
    // or for redo alone.
    if (!f)
      return {};
    // The token is held weakly on purpose: a strong pointer would keep it alive, and the test for
    // an ended session could never fail.
    return [alive = std::weak_ptr<int>(alive_), this, f = std::move(f)] {
      if (!alive.expired())
        f(*this);
    };
  };
  localUndoer_->recordUndo(onThisTool(std::move(undo)), onThisTool(std::move(redo)));
}

void PVGradientTool::beginLocalUndoWithActionName(const std::string& name)
{
  // With no graphic to edit, no step is opened, and recordInLocalStep and
  // endLocalUndoWithActionName then do nothing either. The gradient keeps its change, but the
  // history has no entry for it.
  if (!localUndoer_ || workingList_.empty())
    return;
  localStepOpen_ = true;
  localUndoer_->beginUndoGroupingWithUndoDamageArea(nullptr);
  // Up until the matching end call. Otherwise the commit made there could reach designChanged,
  // which would replace gradientFill_ in the middle of the step.
  ignoresDesignChangedNotifications_ = true;
  localUndoer_->setActionName(name);
  // Recorded first, so it runs last on undo and first on redo. With its mirror image in
  // endLocalUndoWithActionName, the flag is up around everything between them in both directions.
  recordOnTool([](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(false); },
               [](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(true); });
  // For undo only. Being recorded before the gradient's own operation, these two run after the old
  // gradient is back: first the handles are drawn, then the change is announced.
  recordOnTool([](PVGradientTool& t) { t.postChangeNotification(); }, {});
  recordOnTool([](PVGradientTool& t) { t.drawTmpGraphics(); }, {});
}

void PVGradientTool::recordInLocalStep(std::function<void()> undo, std::function<void()> redo)
{
  if (localStepOpen_ && localUndoer_)
    localUndoer_->recordUndo(std::move(undo), std::move(redo));
}

void PVGradientTool::endLocalUndoWithActionName(const std::string& name)
{
  // The exchange closes the step whatever follows, so a second end call without a begin does
  // nothing.
  if (!std::exchange(localStepOpen_, false) || !localUndoer_)
    return;
  // Nothing is skipped here, and the commit comes before the group is closed, so one undo takes
  // back the tool's gradient and the graphics' fills together.
  commitChangeToSelectedGraphicsSkipping(nullptr);
  ignoresDesignChangedNotifications_ = false;
  // For redo only, the counterpart of the undo entries made at the beginning. Redo runs forwards,
  // so these come after the gradient and the fills are set again.
  recordOnTool({}, [](PVGradientTool& t) { t.drawTmpGraphics(); });
  recordOnTool({}, [](PVGradientTool& t) { t.postChangeNotification(); });
  // Recorded last, so undo raises the flag before it touches any fill, and redo lowers it once all
  // is done.
  recordOnTool([](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(true); },
               [](PVGradientTool& t) { t.setIgnoresDesignChangedNotifications(false); });
  localUndoer_->setActionName(name);
  localUndoer_->endUndoGroupingWithRedoDamageArea(nullptr);
}

void PVGradientTool::commitChangeToSelectedGraphicsSkipping(const PVGraphic* skipped)
{
  if (!undoer_ || !gradientFill_)
    return;
  PVSettingsHub& hub = PVSettingsHub::shared();
  hub.freezeColorUIUpdates();
  // The same area object is handed over at both ends of the group and is filled in between, as
  // commitChangeToGraphic adds the box of each graphic.
  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  for (const auto& graphic : workingList_)
    if (graphic.get() != skipped)
      commitChangeToGraphic(graphic, *area);
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  // Must match the freeze above. The early return comes before both, so no path leaves the updates
  // frozen.
  hub.thawColorUIUpdates();
}

void PVGradientTool::commitChangeToGraphic(const std::shared_ptr<PVGraphic>& graphic, PVDamageArea& area)
{
  // Callers have already made sure that undoer_ and gradientFill_ are set; neither is tested here.
  area.addDamageRect(graphic->totalBbox());
  std::function<void()> restore;
  // The undo operation is built before the new fill goes in, while the old one can still be read.
  // A special fill is copied, so later changes to that object cannot alter what undo restores.
  if (graphic->fillType() == 2) {
    std::shared_ptr<PVSpecialFill> previous = graphic->specialFill()->copyMe();
    previous->convertToNonColorway();
    restore = [graphic, previous] { graphic->setFill(previous); };
  } else if (graphic->fillType() == 1) {
    restore = [graphic, previous = graphic->fillColor()] { graphic->setFill(previous); };
  } else {
    // The empty optional is spelt out with its colour type, so the call picks the colour form of
    // setFill and leaves the graphic without a fill.
    restore = [graphic] { graphic->setFill(std::optional<platform::Color>()); };
  }
  graphic->setFill(std::static_pointer_cast<PVSpecialFill>(gradientFill_));
  // Redo gets a snapshot. Later drags go on changing gradientFill_, and a redo that used it
  // directly would give the graphic a later state than the one recorded.
  std::shared_ptr<PVSpecialFill> given = gradientFill_->copyMe();
  undoer_->setActionName(platform::localized("Set Gradient Fill"));
  undoer_->recordUndo(std::move(restore), [graphic, given] { graphic->setFill(given); });
}

// --- Observers -----------------------------------------------------------------------------------

void PVGradientTool::redrawTmpGraphics()
{
  if (!isSuspended_)
    setUpTmpGraphics();
}

void PVGradientTool::selectionChanged()
{
  std::vector<std::shared_ptr<PVGraphic>> eligible;
  if (selectionList_) {
    PVGraphicEnumerator graphics = selectionList_->flatListEnumerator();
    while (std::shared_ptr<PVGraphic> graphic = graphics.nextNonTextGraphic())
      if (isEligible(*graphic))
        eligible.push_back(std::move(graphic));
  }
  const auto contains = [](const auto& list, const std::shared_ptr<PVGraphic>& g) {
    return std::find(list.begin(), list.end(), g) != list.end();
  };
  auto area = PVDamageArea::damageArea();
  // The list is adjusted, not rebuilt, so that newcomers can be told apart. From A, B to a
  // selection of B, C, A leaves, B keeps its place, and only C is added and given the gradient.
  std::erase_if(workingList_, [&](const std::shared_ptr<PVGraphic>& g) {
    if (contains(eligible, g))
      return false;
    area->addDamageRect(g->totalBbox());
    return true;
  });
  std::vector<std::shared_ptr<PVGraphic>> added;
  for (auto& g : eligible)
    if (!contains(workingList_, g))
      added.push_back(g);
  workingList_.insert(workingList_.end(), added.begin(), added.end());
  // A selection change during undo is part of going back. Committing the gradient then would
  // overwrite fills that are being restored and record new steps in the middle of it.
  const bool undoing = undoManager_ && undoManager_->isUndoing();
  if (!added.empty() && !undoing && undoer_ && gradientFill_) {
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
    for (const auto& g : added)
      commitChangeToGraphic(g, *area);
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  // Without a graphic to edit the handles go away, but the gradient is kept for graphics selected
  // later.
  if (workingList_.empty())
    cleanUpTmpGraphics();
  else
    setUpTmpGraphics();
}

void PVGradientTool::designChanged()
{
  // Set while the tool commits its own changes or has them undone or redone. Only changes from
  // elsewhere may replace the tool's gradient.
  if (ignoresDesignChangedNotifications_)
    return;
  // A graphic that left the design is no longer edited.
  std::erase_if(workingList_, [](const std::shared_ptr<PVGraphic>& g) { return g->owner() == nullptr; });
  PVSettingsHub& hub = PVSettingsHub::shared();
  hub.freezeColorUIUpdates();
  // The first gradient in list order is taken; selection dates, which decide in chooseGradient,
  // play no part here.
  const auto withGradient =
      std::find_if(workingList_.begin(), workingList_.end(), [](const auto& g) { return holdsGradient(*g); });
  // Without a gradient among them the tool keeps its own and leaves every
  // fill as the change left it.
  if (withGradient != workingList_.end()) {
    const std::shared_ptr<PVGradientFill> previous = gradientFill_;
    // A new object takes the place of the old one. Steps recorded earlier still hold the old fill,
    // which is why undo must also give the tool its previous object back.
    setGradientFill(gradientCopyOf(**withGradient));
    const std::shared_ptr<PVGradientFill> reloaded = gradientFill_;
    // Undone and redone with the change that caused it.
    if (localUndoer_) {
      // Builds an operation that hands the given fill to the tool. It owns the fill, so the
      // replaced gradient stays alive for undo, and it does nothing once the session's token has
      // expired.
      const auto setOnTool = [alive = std::weak_ptr<int>(alive_), this](std::shared_ptr<PVGradientFill> fill) {
        return [alive, this, fill] {
          if (!alive.expired())
            setGradientFill(fill);
        };
      };
      localUndoer_->recordUndoWithLastStep(setOnTool(previous), setOnTool(reloaded));
    }
    // A graphic the change gave a fill of another kind keeps it: that
    // change is in the history, and overwriting it would leave the
    // history describing a fill the graphic no longer has.
    for (const auto& graphic : workingList_)
      if (holdsGradient(*graphic))
        graphic->setFill(std::static_pointer_cast<PVSpecialFill>(gradientFill_));
  }
  // Run even when no gradient was reloaded, so the handles follow a fill whose ends were changed
  // in place.
  cacheEnds();
  setUpTmpGraphics();
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsValidation,
                                                     static_cast<const PVActiveCanvas*>(canvas()));
  hub.thawColorUIUpdates();
}
