/*
 * Shears the selected graphics live while the mouse drags and gives the canvas's command object
 * the finished shear on release. A press on the marker moves the centre; a press elsewhere shears.
 * Each drag applies just the difference between the wanted factor and lastTangent_, the factor the
 * graphics already carry, and the release passes on the remainder together with the whole shear
 * and its inverse. pressed_, state_ and lastTangent_ tie the gesture methods to endTool, which
 * uses them to take back an unfinished shear. Marker, axis and preview share one overlay, which is
 * cleared before each repaint.
 */
#include "tools/PVShearTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/engine/PVHotPoint.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "canvas/view/OverlayDrawing.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVReadoutFormatter.h"

#include "geometry/AngleRounding.h"
#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// A value the formatter can't format becomes an empty string, so the readout keeps its label with
// nothing after it.
std::string shearReadoutLength(double value)
{
  return PVReadoutFormatter::sharedReadoutFormatter().formattedDimensionFor(value).value_or("");
}

// Puts the process-wide default line width of new paths back when it ends:
// the marker and the hairline axis change it while they draw.
class DefaultLineWidthKeeper {
public:
  DefaultLineWidthKeeper() : saved_(BezierPath::defaultLineWidth()) {}
  ~DefaultLineWidthKeeper() { BezierPath::setDefaultLineWidth(saved_); }
  // A copy would write the saved width back a second time, perhaps over a width set in between.
  DefaultLineWidthKeeper(const DefaultLineWidthKeeper&) = delete;
  DefaultLineWidthKeeper& operator=(const DefaultLineWidthKeeper&) = delete;

private:
  double saved_;
};

}  // namespace

PVShearTool::PVShearTool()
{
  toolType_ = 22;
  toolName_ = "Shear Tool";
  toolCursor_ = platform::gui::Cursor::arrowCursor();
}

PVShearTool::~PVShearTool() = default;

// --- The shear ---------------------------------------------------------------------------------

double PVShearTool::clampTangent(double tangent)
{
  // Comparisons with NaN are false, so std::clamp would hand it through and it would end up in the
  // matrix.
  if (std::isnan(tangent))
    return 0;
  // The tangent of 80° is about 5.67 and passes; that of 89.5° is about 114.6 and is held at 57.
  // Just past the right angle the sign turns: 91° gives about −57.3, held at −57.
  return std::clamp(tangent, -kMaximumTangent, kMaximumTangent);
}

AffineTransform PVShearTool::shearAbout(Point center, double k, bool horizontalShear)
{
  // The centre goes to the origin, the shear acts there, and the centre goes back. About (10, 20)
  // with a horizontal k of 0.5, the point (10, 30) becomes (0, 10), then (5, 10), then (15, 30).
  AffineTransform t = AffineTransform::translation(-center.x, -center.y);
  const platform::TransformStruct shear = horizontalShear ? platform::TransformStruct{1, 0, k, 1, 0, 0}
                                                          : platform::TransformStruct{1, k, 0, 1, 0, 0};
  t.appendTransform(AffineTransform(shear));
  t.appendTransform(AffineTransform::translation(center.x, center.y));
  return t;
}

double PVShearTool::displayedAngle(double alpha)
{
  // An angle of 2.5 shows as about 0.64, and so does −2.5: beyond a right angle the sign is
  // dropped.
  return std::fabs(alpha) < std::numbers::pi / 2 ? alpha : std::numbers::pi - std::fabs(alpha);
}

double PVShearTool::shearAngle(Point p) const
{
  // The tangent of this angle is the mouse's travel divided by the press point's distance from the
  // axis, which is the factor that keeps the pressed spot under the mouse. Pressed 100 above the
  // centre and dragged 50 right, it is 0.5; pressed 100 below, it is −0.5, which again moves that
  // spot 50 right. A press on the axis itself gives ±π/2 once the mouse moves, and clampTangent
  // bounds the factor.
  const Point i = initialMousePoint_;
  const Point c = shearCenter_;
  return horizontal() ? std::atan2(p.x - i.x, i.y - c.y) : std::atan2(p.y - i.y, i.x - c.x);
}

// --- Beginning and ending ------------------------------------------------------------------------

void PVShearTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                           PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // Tokens of an earlier run go first, so that beginning again doesn't register the same handlers
  // twice.
  observers_.clear();
  pressed_ = false;
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  if (toolEngine_)
    toolEngine_->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
  // The marker must exist before setShearCenter, whose repaint draws nothing without it.
  shearCenterGlyph_ = std::make_unique<PVHotPoint>(owner_, tmpGraphicsColor_, kGlyphSizePixels);
  setShearCenter();
  postMeasuredAngle(owner_, 0);
  showCursor(toolCursor_);
  observeChanges();
}

void PVShearTool::observeChanges()
{
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The handlers hold a bare pointer to the tool, so their tokens must not outlive it; endTool
  // drops them.
  const auto reset = [this](const platform::Notification&) { resetTmpGraphics(); };
  if (toolContext_)
    observers_.push_back(center.addObserver(PVToolContextChanged, toolContext_, reset));
  if (const auto* canvas = dynamic_cast<const PVActiveCanvas*>(owner_))
    observers_.push_back(center.addObserver(PVGraphicViewBoundsChanged, canvas, reset));
  observers_.push_back(center.addObserver(PVRedrawTmpGraphics, nullptr, reset));
  if (platform::UndoManager* history = owner_ ? owner_->undoManager() : nullptr) {
    observers_.push_back(center.addObserver(platform::UndoManagerDidRedoChange, history, reset));
    observers_.push_back(center.addObserver(platform::UndoManagerDidUndoChange, history, reset));
  }
  if (selectionList_)
    observers_.push_back(center.addObserver(PVSelectionChanged, selectionList_, reset));
  if (platform::gui::Window* window = owner_ ? owner_->window() : nullptr)
    observers_.push_back(center.addObserver(PVWindowCompletedLayout, window, reset));
}

void PVShearTool::endTool()
{
  // A shear cut short before its release (the window closing, another tool
  // chosen) has changed the graphics with nothing in the history: they go
  // back to where the press found them, and the canvas shows them there.
  if (pressed_ && state_ == kShearing) {
    if (toolEngine_)
      toolEngine_->hideReadoutSprite();
    // A press that never led to a shear leaves the factor at 0 and nothing to take back. Otherwise
    // a shear by the negative factor about the same centre cancels the one applied.
    if (selectionList_ && lastTangent_ != 0) {
      selectionList_->xformMe(shearAbout(shearCenter_, -lastTangent_, horizontal()), kXformShear);
      selectionList_->setBboxDirty();
      if (auto* canvas = dynamic_cast<PVGraphicView*>(owner_))
        canvas->setNeedsDisplayInRect(initialTotalBbox_);
    }
    lastTangent_ = 0;
  }
  // Drags and releases that still arrive after this find pressed_ false and return.
  pressed_ = false;
  shearCenterGlyph_.reset();
  observers_.clear();
  clearOverlayView(overlayView_);
}

// --- The marker and its axis ---------------------------------------------------------------------

void PVShearTool::setShearCenter()
{
  // The middle of what the selection covers, stroke and arrowheads
  // included, as the other transforms about the selection's centre take it.
  shearCenter_ = selectionList_ && selectionList_->count() > 0 ? selectionList_->centerOfSelectedObjects() : Point{};
  refreshOverlay();
}

void PVShearTool::resetTmpGraphics()
{
  // The marker is repainted where it stands: the centre is not taken from the selection again, so
  // one the user moved stays.
  refreshOverlay();
  postMeasuredAngle(owner_, 0);
}

void PVShearTool::refreshOverlay()
{
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  if (focus.ok())
    drawTmpGraphics();
}

void PVShearTool::drawTmpGraphics()
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!shearCenterGlyph_ || !context || !owner_)
    return;
  const DefaultLineWidthKeeper keeper;
  shearCenterGlyph_->drawHotPoint(shearCenter_, false);
  // The axis follows the option panel's orientation as it is now, so that
  // switching it shows at once.
  const bool horizontalAxis = !toolContext_ || toolContext_->orientation() == 1;
  // The axis spans the owner's bounds, which is why a change of those bounds is observed and
  // repaints it.
  const Rect shown = owner_->bounds();
  BezierPath::setDefaultLineWidth(0);
  BezierPath axis;
  if (horizontalAxis) {
    axis.moveTo({shown.minX(), shearCenter_.y});
    axis.lineTo({shown.maxX(), shearCenter_.y});
  } else {
    axis.moveTo({shearCenter_.x, shown.minY()});
    axis.lineTo({shearCenter_.x, shown.maxY()});
  }
  axis.setLineWidth(0);
  context->setStrokeColor(tmpGraphicsColor_);
  context->strokePath(axis);
}

// --- Cursors and readout -----------------------------------------------------------------------

void PVShearTool::chooseCursor(const platform::gui::Cursor& cursor)
{
  // The cursor is kept as well as shown, because setSnappingCursorForEvent passes it along as the
  // tool's own cursor.
  toolCursor_ = cursor;
  showCursor(cursor);
}

void PVShearTool::setSnappingCursorForEvent(const _ToolEngineEvent& event)
{
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, toolCursor_));
}

void PVShearTool::showReadout(Point at, const std::string& text) const
{
  if (!toolEngine_)
    return;
  toolEngine_->readoutSpriteSetLocation(at);
  toolEngine_->readoutSpriteSetText(text);
  toolEngine_->showReadoutSprite();
}

// --- Gestures ----------------------------------------------------------------------------------

void PVShearTool::mouseDown(_ToolEngineEvent& event)
{
  initialMousePoint_ = event.point;
  lastMousePoint_ = event.point;
  pressed_ = true;
  if (shearCenterGlyph_ && shearCenterGlyph_->isPointInside(event.point)) {
    state_ = kMovingCenter;
    chooseCursor(PVCursors::moveCursor());
  } else {
    state_ = kShearing;
    // The direction is fixed for the whole gesture here. Switching the panel's orientation during
    // a drag turns the axis drawn but not the shear.
    shearDirection_ = toolContext_ ? toolContext_->orientation() : 1;
    chooseCursor(horizontal() ? PVCursors::horizontalArrowCursor() : PVCursors::verticalArrowCursor());
    lastTangent_ = 0;
    // The box is taken before anything is sheared: endTool redraws this area and the command
    // receives it.
    initialTotalBbox_ = selectionList_ ? selectionList_->totalBbox() : Rect();
  }
  postMeasuredAngle(owner_, 0);
}

void PVShearTool::mouseDragged(_ToolEngineEvent& event)
{
  if (!pressed_)
    return;
  if (state_ == kMovingCenter)
    dragCenter(event);
  else
    dragShear(event);
}

void PVShearTool::dragCenter(const _ToolEngineEvent& event)
{
  setSnappingCursorForEvent(event);
  // The centre moves by the mouse's travel, not to the mouse, so the marker doesn't jump. With the
  // centre at (100, 100), a press at (102, 101) and a drag to (112, 101) put it at (110, 100).
  shearCenter_.x += event.point.x - lastMousePoint_.x;
  shearCenter_.y += event.point.y - lastMousePoint_.y;
  lastMousePoint_ = event.point;
  refreshOverlay();
  showReadout(shearCenter_, platform::localized("Shear Center") + "\nX: " + shearReadoutLength(shearCenter_.x) +
                                "\nY: " + shearReadoutLength(shearCenter_.y));
}

void PVShearTool::dragShear(const _ToolEngineEvent& event)
{
  currentMousePoint_ = event.point;
  const double alpha = shearAngle(currentMousePoint_);
  const double k = clampTangent(std::tan(alpha));
  const double shown = displayedAngle(alpha);
  postMeasuredAngle(owner_, shown);
  showReadout(event.point, platform::localized("Angle") + ": " +
                               PVReadoutFormatter::sharedReadoutFormatter().formattedAbsoluteValueAngleFor(shown));
  // Shears in one direction add up: the step from the last factor to this
  // one leaves the selection sheared by exactly k from the press.
  if (selectionList_)
    selectionList_->xformMe(shearAbout(shearCenter_, k - lastTangent_, horizontal()), kXformShear);
  drawShearPreview();
  lastMousePoint_ = currentMousePoint_;
  // The factor is stored after the step that used the old one. Factors of 0.2, 0.5 and 0.1 in turn
  // apply steps of 0.2, 0.3 and −0.4.
  lastTangent_ = k;
}

void PVShearTool::drawShearPreview()
{
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!focus.ok() || !context)
    return;
  if (selectionList_ && owner_)
    drawSelectionTranslucent(*context, *selectionList_, owner_->bounds());
  drawTmpGraphics();
}

void PVShearTool::mouseUp(_ToolEngineEvent& event)
{
  if (!pressed_)
    return;
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  chooseCursor(platform::gui::Cursor::arrowCursor());
  if (state_ == kMovingCenter) {
    pressed_ = false;
    // The release puts the centre on the snapped point itself, which may differ from where the
    // drag left the marker.
    shearCenter_ = event.snappedPoint;
    refreshOverlay();
    return;
  }
  finishShear(event);
}

void PVShearTool::finishShear(const _ToolEngineEvent& event)
{
  currentMousePoint_ = event.point;
  double alpha = shearAngle(currentMousePoint_);
  // The drag follows the mouse without rounding; the constraint comes in here, and the remainder
  // below carries the graphics from the free angle to the rounded one.
  if (toolContext_ && toolContext_->constrainAngle())
    alpha = roundAngleToStep(alpha, toolContext_->constrainAngleIncrement());
  const double k = clampTangent(std::tan(alpha));
  const bool across = horizontal();
  // If the drag left the graphics at 0.48 and k comes out as 0.5, this shears by the missing 0.02,
  // while the command also gets the whole 0.5 and its inverse −0.5.
  const AffineTransform immediate = shearAbout(shearCenter_, k - lastTangent_, across);
  // From here the command holds the graphics' shape: the tool no longer
  // owes them anything should it end.
  const double shearedSoFar = lastTangent_;
  // Cleared before the command runs, so holdsSelectionEdits() no longer claims the selection while
  // the command changes it.
  pressed_ = false;
  lastTangent_ = 0;
  if (PVCanvasActions* actions = owner_ ? owner_->actions() : nullptr)
    actions->xformSelectedObjects(immediate, shearAbout(shearCenter_, k, across), shearAbout(shearCenter_, -k, across),
                                  platform::localized("Shear Objects"), kXformShear, initialTotalBbox_);
  else if (selectionList_ && shearedSoFar != 0)
    // Nothing could record the shear: the graphics go back unsheared.
    selectionList_->xformMe(shearAbout(shearCenter_, -shearedSoFar, across), kXformShear);
  refreshOverlay();
  if (selectionList_)
    selectionList_->setBboxDirty();
  postMeasuredAngle(owner_, displayedAngle(alpha));
}
