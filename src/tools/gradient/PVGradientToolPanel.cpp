// The gradient tool's answers to its option panel (angle, type, stop
// colours) and to colours dropped on the canvas.

#include "tools/gradient/PVGradientTool.h"

#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVUndoer.h"

#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/gui/transfer/DraggingInfo.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/Localization.h"

#include <cmath>

using platform::Point;

namespace {

// A number of the panel's user information; none when it is missing, not
// a number or not finite.
std::optional<double> panelNumber(const platform::Notification& notification, const std::string& key)
{
  // Whichever numeric type was posted, the result is a double, so the callers can test range and
  // wholeness in one way.
  if (const double* d = notification.userInfoValue<double>(key))
    return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  if (const std::int64_t* i = notification.userInfoValue<std::int64_t>(key))
    return static_cast<double>(*i);
  if (const std::uint64_t* u = notification.userInfoValue<std::uint64_t>(key))
    return static_cast<double>(*u);
  if (const int* i = notification.userInfoValue<int>(key))
    return static_cast<double>(*i);
  return std::nullopt;
}

}  // namespace

// --- Angle runs ----------------------------------------------------------------------------------

void PVGradientTool::gradientAngleChanged(const platform::Notification& notification)
{
  const std::optional<double> angle = panelNumber(notification, PVGradientAngleNumberKey);
  if (!gradientFill_ || !angle)
    return;
  // Comes first because the middle and the length are worked out from the cached ends.
  cacheEnds();
  const Point centre{(startPoint_.x + endPoint_.x) / 2, (startPoint_.y + endPoint_.y) / 2};
  const double half = std::hypot(startEndDelta_.x, startEndDelta_.y) / 2;
  // Only the first change of a run saves the old ends, so undo returns to the gradient as it was
  // before the whole run. A set savedOldEndPoint_ marks a run as open.
  if (!savedOldEndPoint_) {
    savedOldEndPoint_ = endPoint_;
    savedOldStartPoint_ = startPoint_;
  }
  // A turn about the middle that keeps the length.
  const Point reach{half * std::cos(*angle), half * std::sin(*angle)};
  // Ends (0, 0) and (100, 0) have the middle (50, 0) and half length 50. An angle of π/2 gives a
  // reach of (0, 50), so the end moves to (50, 50) and the start to (50, -50).
  savedNewEndPoint_ = Point{centre.x + reach.x, centre.y + reach.y};
  savedNewStartPoint_ = Point{centre.x - reach.x, centre.y - reach.y};
  gradientFill_->setEndPoint(*savedNewEndPoint_);
  gradientFill_->setStartPoint(*savedNewStartPoint_);
  cacheEnds();
  drawTmpGraphics();
  if (notificationQueue_)
    notificationQueue_->enqueueWhenIdle({PVGradientAngleFinishedChanging, this, {}});
}

// Closes an angle run as one undo step, from the ends before its first change to those after its
// last. The gradient already has the new ends, so this only records how to go back and forth.
void PVGradientTool::gradientAngleFinishedChanging()
{
  // A second call for the same run finds the saved ends cleared and records nothing.
  if (!gradientFill_ || !savedOldEndPoint_ || !savedNewEndPoint_) {
    savedOldEndPoint_.reset();
    return;
  }
  const std::string name = platform::localized("Change Gradient Angle");
  beginLocalUndoWithActionName(name);
  recordInLocalStep(setEndsOn(gradientFill_, savedOldStartPoint_, *savedOldEndPoint_),
                    setEndsOn(gradientFill_, savedNewStartPoint_, *savedNewEndPoint_));
  endLocalUndoWithActionName(name);
  savedOldEndPoint_.reset();
  savedNewEndPoint_.reset();
  savedOldStartPoint_.reset();
  savedNewStartPoint_.reset();
}

// --- Type -----------------------------------------------------------------------------------------

void PVGradientTool::gradientTypeChanged(const platform::Notification& notification)
{
  const std::optional<double> number = panelNumber(notification, PVGradientTypeNumberKey);
  if (!gradientFill_ || !number)
    return;
  // The step holds this very gradient, so undo and redo reach it even after gradientFill_ points
  // to another one.
  const std::shared_ptr<PVGradientFill> fill = gradientFill_;
  const std::uint64_t before = fill->gradientType();
  // Zero is axial and any other number counts as radial.
  const std::uint64_t after = *number == 0 ? PVGradientFill::kAxial : PVGradientFill::kRadial;
  fill->setGradientType(after);
  const std::string name = platform::localized("Change Gradient Type");
  beginLocalUndoWithActionName(name);
  recordInLocalStep([fill, before] { fill->setGradientType(before); },
                    [fill, after] { fill->setGradientType(after); });
  endLocalUndoWithActionName(name);
  drawTmpGraphics();
}

// --- Stop colour runs -------------------------------------------------------------------------------

void PVGradientTool::gradientColorChanged(const platform::Notification& notification)
{
  const std::optional<double> number = panelNumber(notification, PVGradientColorNumberKey);
  const auto* color = notification.userInfoValue<platform::Color>(PVGradientColorNewColorKey);
  if (!gradientFill_ || !number || !color)
    return;
  // Tested as a double before the cast: with three stops, 0, 1 and 2 pass, while -1, 3 and 1.5 are
  // refused.
  const auto stops = static_cast<double>(gradientFill_->gradientColors().size());
  // A panel showing stops that are gone.
  if (*number < 0 || *number >= stops || *number != std::floor(*number))
    return;
  const auto index = static_cast<std::int64_t>(*number);
  // A colour that has no equivalent in the document's colour space leaves the gradient unchanged.
  const std::optional<platform::Color> converted = inDocumentSpace(*color);
  if (!converted)
    return;
  // A run belongs to one stop: another stop's change finishes it, so each
  // step gives back its own stop's colour.
  if (savedOldColor_ && index != savedColorIndex_)
    gradientColorFinishedChanging();
  // Set only after an earlier run is closed, since closing it still reads the index and the new
  // colour of the old stop.
  savedColorIndex_ = index;
  savedNewColor_ = converted;
  // Read before setColor and only once in a run: a change from red through green to blue records
  // red and blue.
  if (!savedOldColor_)
    savedOldColor_ = gradientFill_->colorForIndex(index);
  gradientFill_->setColor(*converted, index);
  drawTmpGraphics();
  if (notificationQueue_)
    notificationQueue_->enqueueWhenIdle({PVGradientColorFinishedChanging, this, {}});
}

// Closes a colour run as one undo step. It can be called early, when another stop's change begins,
// so a notification that arrives with no run open must do nothing.
void PVGradientTool::gradientColorFinishedChanging()
{
  if (gradientFill_ && savedOldColor_ && savedNewColor_) {
    // Copies for the recorded functions, which outlive the run and must not depend on the saved
    // members reset below.
    const std::shared_ptr<PVGradientFill> fill = gradientFill_;
    const std::int64_t index = savedColorIndex_;
    const platform::Color before = *savedOldColor_;
    const platform::Color after = *savedNewColor_;
    const std::string name = platform::localized("Change Gradient Color");
    beginLocalUndoWithActionName(name);
    recordInLocalStep([fill, before, index] { fill->setColor(before, index); },
                      [fill, after, index] { fill->setColor(after, index); });
    endLocalUndoWithActionName(name);
  }
  // Cleared even when nothing was recorded, so that an unfinished run can't pass its old colour on
  // to the next one.
  savedOldColor_.reset();
  savedNewColor_.reset();
}

std::optional<platform::Color> PVGradientTool::inDocumentSpace(const platform::Color& color) const
{
  return color.colorUsingColorSpace(documentColorSpace_);
}

// --- Colour drops ------------------------------------------------------------------------------------

std::vector<std::string> PVGradientTool::pboardTypesForTool() const
{
  return {platform::gui::kColorPboardType};
}

// Gives none when there is no pasteboard, no colour on it, or no conversion to the document's
// space. The drag methods treat all three as nothing to drop.
std::optional<platform::Color> PVGradientTool::draggedColor(const platform::gui::DraggingInfo& info) const
{
  const std::optional<platform::Color> color =
      info.draggingPasteboard ? info.draggingPasteboard->color() : std::nullopt;
  return color ? inDocumentSpace(*color) : std::nullopt;
}

// Without an owner the location is used unconverted.
Point PVGradientTool::dragPoint(const platform::gui::DraggingInfo& info) const
{
  return owner_ ? owner_->convertPointFromView(info.draggingLocation, nullptr) : info.draggingLocation;
}

// Takes back the last preview and its markers. The saved gradient is kept, because the drag may go
// on; the methods that end the drag reset it after this call.
void PVGradientTool::restoreGradientSavedForDrag()
{
  expandIndex_ = -1;
  drawDDNewColorMarker_ = false;
  if (gradientFillSavedForDD_)
    setGradientFill(gradientFillSavedForDD_);
  cacheEnds();
}

// Saves the gradient object itself. Previews are separate objects put in its place, so going back
// means setting this pointer again.
platform::gui::DragOperation PVGradientTool::toolDraggingEntered(platform::gui::DraggingInfo& info)
{
  (void)info;
  gradientFillSavedForDD_ = gradientFill_;
  // The drop handler answers the drag itself.
  return platform::gui::kDragOperationNone;
}

// Shows what a drop at the pointer would do. Each move starts again from the saved gradient, so
// previews don't add up: passing over stop 0 and then stop 1 leaves only stop 1 recoloured.
platform::gui::DragOperation PVGradientTool::toolDraggingUpdated(platform::gui::DraggingInfo& info)
{
  if (!gradientFillSavedForDD_)
    gradientFillSavedForDD_ = gradientFill_;
  // Must precede the hit tests: the last preview may hold an extra stop, while the index found is
  // used on a copy of the saved gradient.
  restoreGradientSavedForDrag();
  const std::optional<platform::Color> color = draggedColor(info);
  if (!color || !gradientFillSavedForDD_)
    return platform::gui::kDragOperationNone;
  const Point p = dragPoint(info);
  // The handles are tested before the line, because they lie on it: a point on a stop recolours
  // that stop instead of adding another.
  const std::int64_t index = isPointInColorHandle(p);
  if (index >= 0) {
    expandIndex_ = index;
    auto preview = std::make_shared<PVGradientFill>(*gradientFillSavedForDD_);
    preview->setColor(*color, index);
    setGradientFill(preview);
    drawTmpGraphics();
    return platform::gui::kDragOperationCopy;
  }
  if (const std::optional<double> t = closeToGradientLineForPoint(p)) {
    auto preview = std::make_shared<PVGradientFill>(*gradientFillSavedForDD_);
    preview->addGradientColor(std::make_shared<PVGradientColor>(*color, *t, 0.5, true));
    setGradientFill(preview);
    drawDDNewColorMarker_ = true;
    ddNewColorMarkerTValue_ = *t;
    drawTmpGraphics();
    return platform::gui::kDragOperationCopy;
  }
  // Away from the stops and the line, the redraw removes what the previous move previewed.
  drawTmpGraphics();
  return platform::gui::kDragOperationNone;
}

void PVGradientTool::toolDraggingExited(platform::gui::DraggingInfo& info)
{
  (void)info;
  // Has to be worked out before the restore, which makes the two pointers equal again.
  const bool previewed = gradientFillSavedForDD_ && gradientFillSavedForDD_ != gradientFill_;
  restoreGradientSavedForDrag();
  gradientFillSavedForDD_.reset();
  // The graphics showed the preview: they show the gradient again.
  if (previewed)
    drawTmpGraphics();
}

// Applies the drop to the real gradient as an undoable change, testing handles and line in the
// same order as the preview did. Returns false when nothing was changed.
bool PVGradientTool::toolPerformDragOperation(platform::gui::DraggingInfo& info)
{
  // Without this the colour would be applied to the preview, which already has it. The saved
  // gradient can be let go only once it is back in place.
  restoreGradientSavedForDrag();
  gradientFillSavedForDD_.reset();
  const std::optional<platform::Color> color = draggedColor(info);
  if (!color || !gradientFill_)
    return false;
  const Point p = dragPoint(info);
  const std::int64_t index = isPointInColorHandle(p);
  if (index >= 0) {
    const std::shared_ptr<PVGradientFill> fill = gradientFill_;
    // Must be read before setColor overwrites it, since undo needs it.
    const std::optional<platform::Color> before = fill->colorForIndex(index);
    const platform::Color after = *color;
    fill->setColor(after, index);
    drawTmpGraphics();
    const std::string name = platform::localized("Change Gradient Color");
    beginLocalUndoWithActionName(name);
    if (before)
      recordInLocalStep([fill, before, index] { fill->setColor(*before, index); },
                        [fill, after, index] { fill->setColor(after, index); });
    endLocalUndoWithActionName(name);
    postChangeNotification();
    return true;
  }
  if (const std::optional<double> t = closeToGradientLineForPoint(p)) {
    // The span does not own its numbers, so the colour has to stay alive until the call returns.
    const std::span<const double> components = color->components();
    return undoableAddNewGradientColorAtTValue(*t, components) != nullptr;
  }
  drawTmpGraphics();
  return false;
}
