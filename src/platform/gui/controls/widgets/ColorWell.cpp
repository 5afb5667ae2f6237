/*
 * Shows a colour in a bordered well and turns clicks, drags and drops into activation or colour
 * changes. Every new colour ends in storeColor(), which redraws only on a real change; the panel
 * and drop paths then compare the colour before and after to decide whether to send the action. A
 * press becomes a colour drag once the pointer passes the threshold, and otherwise the release
 * toggles activation. All wells share one panel function, which has to be installed before a well
 * can become active.
 */
#include "platform/gui/controls/widgets/ColorWell.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/transfer/ColorDrag.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/values/BezierPath.h"

#include <cmath>

namespace platform::gui {
namespace {

// Shared by all wells and null until setPanelSource() is called, so it is tested before each use
// of the panel.
ColorWellPanel& (*panelSource)() = nullptr;

const Color kWellBorderGrey = Color::calibratedWhite(0.5);

bool offersColor(const DraggingInfo& info)
{
  return info.draggingPasteboard && info.draggingPasteboard->hasType(kColorPboardType);
}

}  // namespace

ColorWellPanel::~ColorWellPanel() = default;

ColorWell::ColorWell(const Rect& frame, QWidget* parent) : View(frame, parent)
{
  registerForDraggedTypes(*this, {kColorPboardType});
}

ColorWell::~ColorWell()
{
  // The panel hears of an active well's end here, while the reference passed to it still names a
  // live object.
  if (active_ && panelSource)
    panelSource().colorWellDeactivated(*this);
}

void ColorWell::setPanelSource(ColorWellPanel& (*source)())
{
  panelSource = source;
}

// Requires an installed source: the pointer is called without a test.
ColorWellPanel& ColorWell::panel()
{
  return panelSource();
}

// --- Colour -----------------------------------------------------------------------

void ColorWell::storeColor(const Color& color)
{
  // Panels give their wells the colour they show at every validation.
  if (color == color_)
    return;
  color_ = color;
  setNeedsDisplay(true);
}

void ColorWell::setColor(const Color& color)
{
  storeColor(color);
}

void ColorWell::takeColorFrom(const Color& color)
{
  setColor(color);
}

void ColorWell::takeColorFromPanel(const Color& color)
{
  // Comparing color() before and after, not the argument with the old colour, respects subclasses:
  // an override that refuses or alters the colour sends the action only if the shown colour really
  // changed.
  const std::optional<Color> before = this->color();
  takeColorFrom(color);
  if (this->color() != before)
    sendAction();
}

void ColorWell::acceptColor(const Color& color, Point)
{
  const std::optional<Color> before = this->color();
  setColor(color);
  if (this->color() != before)
    sendAction();
}

// --- Activation -------------------------------------------------------------------------

void ColorWell::setActiveFlag(bool active)
{
  if (active_ == active)
    return;
  active_ = active;
  setNeedsDisplay(true);
}

// Without a panel the well stays inactive. An already active well still calls the panel, so a
// later exclusive activation gets through.
void ColorWell::activate(bool exclusive)
{
  if (!panelSource)
    return;
  setActiveFlag(true);
  panel().colorWellActivated(*this, exclusive);
}

void ColorWell::deactivate()
{
  if (!active_)
    return;
  // The flag falls before the panel is told, so a nested deactivate() returns at once.
  setActiveFlag(false);
  if (panelSource)
    panel().colorWellDeactivated(*this);
}

// --- Drawing ----------------------------------------------------------------------------------

void ColorWell::fillShowingTransparency(const Color& color, const Rect& r)
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context)
    return;
  context->saveGraphicsState();
  // An opaque colour would hide the split, so it is drawn only for alpha below 1. At alpha 0.5 the
  // colour appears once lightened by white and once darkened by black.
  if (color.alphaComponent() < 1) {
    context->setFillColor(Color::white());
    context->fillRect(r);
    BezierPath upperLeft;
    upperLeft.moveTo({r.minX(), r.minY()});
    upperLeft.lineTo({r.minX(), r.maxY()});
    upperLeft.lineTo({r.maxX(), r.maxY()});
    upperLeft.closePath();
    context->setFillColor(Color::black());
    context->fillPath(upperLeft);
  }
  context->setFillColor(color);
  context->fillRect(r);
  context->restoreGraphicsState();
}

void ColorWell::drawRect(const Rect&)
{
  GraphicsContext* context = GraphicsContext::current();
  if (!context)
    return;
  const Rect r = bounds();
  context->saveGraphicsState();
  context->setFillColor(active_ ? Color::white() : Color::calibratedWhite(0.85));
  context->fillRect(r);
  context->setFillColor(active_ ? Color::black() : kWellBorderGrey);
  context->frameRect(r, 1);
  context->restoreGraphicsState();
  // The inset leaves the frame line and a ring of background around the colour: bounds of 40 by 24
  // give an inner area of 32 by 16.
  drawWellInside(insetRect(r, 4, 4));
}

void ColorWell::drawWellInside(const Rect& inside)
{
  if (const std::optional<Color> c = color())
    fillShowingTransparency(*c, inside);
}

// --- Events -------------------------------------------------------------------------------------

void ColorWell::mouseDown(Event& e)
{
  if (!isEnabled())
    return;
  mouseDownPoint_ = e.location;
  // Cleared on each press because a drag whose own loop took the release leaves the flag set.
  dragged_ = false;
}

void ColorWell::mouseDragged(Event& e)
{
  if (!isEnabled() || dragged_)
    return;
  // Each axis is tested by itself: a move of (2, 2) is still a click, while (3, 0) starts a drag.
  if (std::abs(e.location.x - mouseDownPoint_.x) < kDragThreshold &&
      std::abs(e.location.y - mouseDownPoint_.y) < kDragThreshold)
    return;
  dragged_ = true;
  dragColor(e);
}

void ColorWell::dragColor(const Event& e)
{
  if (const std::optional<Color> c = color())
    ColorDrag::dragColor(*c, e, *this, this);
}

void ColorWell::mouseUp(Event& e)
{
  if (!isEnabled())
    return;
  // The drag's loop took the release that ended it.
  if (dragged_) {
    dragged_ = false;
    return;
  }
  if (active_)
    deactivate();
  else
    activate(!e.hasModifier(ShiftKeyMask));
}

DragOperation ColorWell::colorDropOperation(const DraggingInfo& info) const
{
  return isEnabled() && offersColor(info) ? kDragOperationCopy : kDragOperationNone;
}

DragOperation ColorWell::draggingEntered(DraggingInfo& info)
{
  return colorDropOperation(info);
}

DragOperation ColorWell::draggingUpdated(DraggingInfo& info)
{
  return colorDropOperation(info);
}

bool ColorWell::performDragOperation(DraggingInfo& info)
{
  // Tested again at the drop, since the well may have been disabled after the drag entered it.
  if (!isEnabled() || !info.draggingPasteboard)
    return false;
  // The pasteboard's reader checks what another program put there.
  const std::optional<Color> dropped = info.draggingPasteboard->color();
  if (!dropped)
    return false;
  acceptColor(*dropped, convertPointFromView(info.draggingLocation, nullptr));
  return true;
}

DragOperation ColorWell::draggingSourceOperationMaskForLocal(bool)
{
  return kDragOperationCopy;
}

}  // namespace platform::gui
