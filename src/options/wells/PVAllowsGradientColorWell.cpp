/*
 * A colour well that can hold a gradient in place of its colour, show it, drag it out and take one
 * dropped on it. gradientFill_ decides who acts: while it is set, drawing and mouse events are
 * handled here, and while it is null they go to the base class. There are two kinds of activation,
 * the base class's for colour and isActiveForGradient_ for the gradient palette; taking a gradient
 * ends the first and taking a colour ends the second. New fills pass through holdGradientFill(),
 * which redraws and notifies, and sendAction() follows where the target is to hear of the change.
 */
#include "options/wells/PVAllowsGradientColorWell.h"

#include "canvas/interfaces/PVGradientPboardType.h"
#include "graphics/paint/PVGradientFill.h"
#include "options/wells/PVGradientWellPalette.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/BezierPath.h"

#include <cmath>

namespace {

// Measured along each axis, not as a distance: with a threshold of 3, a move of 2 by 2 does not
// count and one of 3 by 0 does.
bool movedPast(platform::Point from, platform::Point to, double threshold)
{
  return std::abs(to.x - from.x) >= threshold || std::abs(to.y - from.y) >= threshold;
}

}  // namespace

PVAllowsGradientColorWell::PVAllowsGradientColorWell(const platform::Rect& frame, QWidget* parent)
    : PVSetableBorderColorWell(frame, parent)
{
}

// Tells the palette directly instead of calling deactivateForGradient(), which would also ask the
// dying well to redraw.
PVAllowsGradientColorWell::~PVAllowsGradientColorWell()
{
  // The palette must not keep editing a well that is gone.
  if (isActiveForGradient_)
    if (PVGradientWellPalette* palette = PVGradientWellPalette::installed())
      palette->deactivateColorWell(*this);
}

void PVAllowsGradientColorWell::awakeFromNib()
{
  allowsGradientDrops_ = true;
  allowsActivation_ = true;
  isActiveForGradient_ = false;
  gradientFill_.reset();
  // The colour type is registered along with the gradient type because drops without a gradient
  // are passed on to the base class.
  registerForDraggedTypes(*this, {PVGradientPboardType, platform::gui::kColorPboardType});
  PVSetableBorderColorWell::awakeFromNib();
}

// --- The gradient ------------------------------------------------------------------

void PVAllowsGradientColorWell::setGradientFill(const std::shared_ptr<PVGradientFill>& fill)
{
  // Done before the early returns, so the colour activation ends even when the gradient turns out
  // to be the same.
  if (isActive())
    deactivate();
  if (!fill && !gradientFill_)
    return;
  // Equal values leave the held object in place and post nothing, so a caller cannot count on the
  // well holding the very pointer it passed.
  if (fill && gradientFill_ && fill->hasSameValuesAs(*gradientFill_))
    return;
  holdGradientFill(fill);
}

void PVAllowsGradientColorWell::holdGradientFill(const std::shared_ptr<PVGradientFill>& fill)
{
  // The pointer is shared, not copied, so clearing the transform also changes the caller's object;
  // a caller whose fill must stay as it is passes a copy, as takeDroppedGradient() does.
  gradientFill_ = fill;
  // A swatch's fill is drawn fitted to the well, whatever it was fitted to.
  if (gradientFill_)
    gradientFill_->clearXform();
  setNeedsDisplay(true);
  platform::NotificationCenter::defaultCenter().post(PVGFColorWellGradientChanged,
                                                     static_cast<const PVAllowsGradientColorWell*>(this));
}

void PVAllowsGradientColorWell::setGradientFillAndSendAction(const std::shared_ptr<PVGradientFill>& fill)
{
  setGradientFill(fill);
  // Sent even when setGradientFill() found nothing to change.
  sendAction();
}

void PVAllowsGradientColorWell::setGradientFillCopyAndSendAction(const PVGradientFill& fill)
{
  // What setGradientFill() does, comparing before any copy is made: a
  // palette forwards its gradient at every step of a drag.
  if (isActive())
    deactivate();
  // The copy is made only for a fill that differs, and holdGradientFill() is called directly
  // because the comparison is already done.
  if (!gradientFill_ || !fill.hasSameValuesAs(*gradientFill_))
    holdGradientFill(std::make_shared<PVGradientFill>(fill));
  sendAction();
}

void PVAllowsGradientColorWell::setGradientFillAndSendActionIfActive(const std::shared_ptr<PVGradientFill>& fill)
{
  // Once the well is no longer active for gradients, a fill sent this way changes nothing and
  // sends no action.
  if (isActiveForGradient_)
    setGradientFillAndSendAction(fill);
}

void PVAllowsGradientColorWell::dropGradient()
{
  if (!gradientFill_)
    return;
  // Clears the fill without a notification, unlike setGradientFill(nullptr), which goes through
  // holdGradientFill() and posts one.
  gradientFill_.reset();
  setNeedsDisplay(true);
}

// --- Gradient palette ------------------------------------------------------------------

void PVAllowsGradientColorWell::activateForGradient()
{
  // Set before the palette is told, so that a fill it sends back during the call through
  // setGradientFillAndSendActionIfActive() is accepted.
  isActiveForGradient_ = true;
  if (PVGradientWellPalette* palette = PVGradientWellPalette::installed()) {
    palette->orderFront();
    palette->setActiveColorWell(*this);
  }
  setNeedsDisplay(true);
}

void PVAllowsGradientColorWell::deactivateForGradient()
{
  // Cleared first for the opposite reason: a fill sent back while the palette lets go is ignored.
  isActiveForGradient_ = false;
  if (PVGradientWellPalette* palette = PVGradientWellPalette::installed())
    palette->deactivateColorWell(*this);
  setNeedsDisplay(true);
}

// --- Colour ------------------------------------------------------------------------------

void PVAllowsGradientColorWell::setColor(const platform::Color& color)
{
  if (isActiveForGradient_)
    deactivateForGradient();
  // Without this, drawWellInside() would go on painting the gradient in place of the new colour.
  dropGradient();
  PVSetableBorderColorWell::setColor(color);
}

void PVAllowsGradientColorWell::acceptColor(const platform::Color& color, platform::Point point)
{
  if (isActiveForGradient_)
    deactivateForGradient();
  if (!gradientFill_) {
    PVSetableBorderColorWell::acceptColor(color, point);
    return;
  }
  // The well changes from gradient to colour even when the colour is the
  // one it showed before: the action must go out then too.
  const bool sameColor = PVSetableBorderColorWell::color() == color;
  // sameColor has to be read before this point, since acceptColor() below replaces the colour it
  // is compared with.
  setGradientFill(nullptr);
  PVSetableBorderColorWell::acceptColor(color, point);
  if (sameColor)
    sendAction();
}

void PVAllowsGradientColorWell::activate(bool exclusive)
{
  if (allowsActivation_)
    PVSetableBorderColorWell::activate(exclusive);
}

// --- Drawing ------------------------------------------------------------------------------

void PVAllowsGradientColorWell::drawWellInside(const platform::Rect& inside)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!gradientFill_ || !context) {
    PVSetableBorderColorWell::drawWellInside(inside);
    return;
  }
  // The split swatch goes underneath, so that it shows through the transparent parts of the
  // gradient.
  if (gradientFill_->hasTransparency())
    PVGradientFill::drawDiagonalSplitSwatch(*context, inside);
  gradientFill_->drawInRect(*context, inside);
}

QImage PVAllowsGradientColorWell::dragImageFor(PVGradientFill& fill)
{
  QImage image(kDragImageSize, kDragImageSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The context draws straight into the image's own memory, so the image must outlive it and the
  // row length has to be the image's bytesPerLine().
  auto context = platform::PixelBufferContext::create(image.bits(), image.width(), image.height(),
                                                      static_cast<std::size_t>(image.bytesPerLine()), 1.0);
  if (!context)
    return image;
  const platform::Rect all(0, 0, kDragImageSize, kDragImageSize);
  if (fill.hasTransparency())
    PVGradientFill::drawDiagonalSplitSwatch(*context, all);
  fill.drawInRect(*context, all);
  platform::BezierPath frame;
  // Inset by half the line width, the stroke covers exactly the outermost pixels, from 0 to 1; on
  // the edge itself, half of it would fall outside the image.
  frame.appendRect(platform::insetRect(all, 0.5, 0.5));
  frame.setLineWidth(1);
  context->setStrokeColor(platform::Color::black());
  context->strokePath(frame);
  context->flushDrawing();
  return image;
}

// --- Mouse ----------------------------------------------------------------------------------

void PVAllowsGradientColorWell::mouseDown(platform::gui::Event& e)
{
  // Noted for both kinds of content; with a gradient the press does nothing more, and
  // mouseDragged() or mouseUp() decides whether it was a drag or a click.
  mouseDownPoint_ = e.location;
  gradientDragged_ = false;
  if (!gradientFill_)
    PVSetableBorderColorWell::mouseDown(e);
}

void PVAllowsGradientColorWell::mouseDragged(platform::gui::Event& e)
{
  if (!gradientFill_) {
    PVSetableBorderColorWell::mouseDragged(e);
    return;
  }
  if (gradientDragged_ || !movedPast(mouseDownPoint_, e.location, kGradientDragThreshold))
    return;
  // Set before the drag starts, which keeps later moves of the same press from starting another
  // one. It stays set if dragGradient() gives up, so the release then does not count as a click.
  gradientDragged_ = true;
  dragGradient(e);
}

void PVAllowsGradientColorWell::dragGradient(const platform::gui::Event& e)
{
  // The drag holds its own reference: the well may let go of the gradient
  // while it runs.
  const std::shared_ptr<PVGradientFill> dragged = gradientFill_;
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  if (!PVGradientPboard::writeGradient(*pasteboard, dragged))
    return;
  // The event's location is converted to the well's coordinates, and the image is placed with its
  // centre under the pointer.
  const platform::Point p = convertPointFromView(e.location, nullptr);
  const double half = kDragImageSize / 2.0;
  platform::gui::DragSession::dragImage(*this, dragImageFor(*dragged), platform::Point{p.x - half, p.y - half}, e,
                                        pasteboard, this, true);
}

void PVAllowsGradientColorWell::mouseUp(platform::gui::Event& e)
{
  if (!gradientFill_) {
    PVSetableBorderColorWell::mouseUp(e);
    return;
  }
  // The drag's loop took the release that ended it.
  if (gradientDragged_) {
    gradientDragged_ = false;
    return;
  }
  // A plain click on a gradient toggles its activation.
  if (isActiveForGradient_)
    deactivateForGradient();
  else
    activateForGradient();
  setNeedsDisplay(true);
}

// --- Drops ------------------------------------------------------------------------------------

bool PVAllowsGradientColorWell::offersGradient(const platform::gui::DraggingInfo& info) const
{
  return info.draggingPasteboard && info.draggingPasteboard->hasType(PVGradientPboardType);
}

platform::gui::DragOperation PVAllowsGradientColorWell::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

platform::gui::DragOperation PVAllowsGradientColorWell::draggingUpdated(platform::gui::DraggingInfo& info)
{
  // Only drags that carry the gradient type are judged here; a plain colour is left to the base
  // class.
  if (!offersGradient(info))
    return PVSetableBorderColorWell::draggingUpdated(info);
  // Another program's data, or a fill freed since, is nothing to take.
  if (!allowsGradientDrops_ || !PVGradientPboard::readGradient(*info.draggingPasteboard))
    return platform::gui::kDragOperationNone;
  return platform::gui::kDragOperationGeneric;
}

bool PVAllowsGradientColorWell::performDragOperation(platform::gui::DraggingInfo& info)
{
  if (!offersGradient(info))
    return PVSetableBorderColorWell::performDragOperation(info);
  if (!allowsGradientDrops_)
    return false;
  return takeDroppedGradient(info);
}

bool PVAllowsGradientColorWell::takeDroppedGradient(platform::gui::DraggingInfo& info)
{
  // Read again at the drop, because the fill that draggingUpdated() found may be gone by now.
  const std::shared_ptr<PVGradientFill> dropped = PVGradientPboard::readGradient(*info.draggingPasteboard);
  if (!dropped)
    return false;
  if (isActive())
    deactivate();
  // The well keeps a copy of its own: editing it leaves the source alone,
  // and the dragged fill is not kept alive.
  setGradientFill(std::make_shared<PVGradientFill>(*dropped));
  // The action goes out even when the dropped gradient equals the one held, where
  // setGradientFill() does nothing.
  sendAction();
  setNeedsDisplay(true);
  return true;
}

platform::gui::DragOperation PVAllowsGradientColorWell::draggingSourceOperationMaskForLocal(bool isLocal)
{
  // Within the program the generic operation has to be offered, as it is the one draggingUpdated()
  // answers with for a gradient; other programs are offered a copy only.
  return isLocal ? platform::gui::kDragOperationGeneric | platform::gui::kDragOperationCopy
                 : platform::gui::kDragOperationCopy;
}
