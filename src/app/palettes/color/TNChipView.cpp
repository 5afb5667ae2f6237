/*
 * Turns pointer and drag events over a grid of colour chips into clicks, colour drags and colour
 * drops. awakeFromNib makes the grid, so it has to run before activeGrid is used. The chips then
 * report the pointer through setChipUnderMouse, and the press, drag, release and tooltip code all
 * work on that one remembered chip. A release selects the chip and tells the owning picker, unless
 * the press had already become a drag.
 */
#include "app/palettes/color/TNChipView.h"

#include "app/palettes/color/PVColorPicker.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/transfer/Pasteboard.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cmath>

namespace {

const platform::Color kChipViewBackground = platform::Color::calibratedWhite(0.93);

}  // namespace

TNChipView::TNChipView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

TNChipView::~TNChipView() = default;

void TNChipView::awakeFromNib()
{
  registerForDraggedTypes(*this, {platform::gui::kColorPboardType});
  activeGrid_ = 0;
  // This points at a chip owned by grids_, so it is cleared before the old grid is destroyed.
  chipUnderMouse_ = nullptr;
  grids_.clear();
  grids_.push_back(std::make_unique<TNColorChipGrid>(kRows, kColumns, platform::Point{0, 0}, *this));
  // The grid's margins lie left of and below its first chip.
  setBoundsOrigin(activeGrid().rect().origin);
  // Copied once: chips keep their rectangles when the grid is re-centred, since that changes
  // colours and selection alone.
  dropRect_ = activeGrid().centerChip().chipRect();
  setTrackingRects();
}

void TNChipView::setTrackingRects()
{
  // A show event can come before awakeFromNib, when activeGrid() would throw for want of a grid.
  if (!grids_.empty())
    activeGrid().setTrackingRects();
}

std::optional<std::string> TNChipView::stringForToolTip() const
{
  if (!chipUnderMouse_)
    return std::nullopt;
  const platform::Color& c = chipUnderMouse_->color();
  return PVColorPicker::hsbLines(c.hueComponent(), c.saturationComponent(), c.brightnessComponent());
}

bool TNChipView::event(QEvent* event)
{
  // Tracking rectangles belong to a window: the chips track again once
  // the view is shown in one.
  if (event->type() == QEvent::Show)
    setTrackingRects();
  // A show event still goes on to View after the tracking is set; a tooltip request ends here,
  // with or without a text.
  if (event->type() != QEvent::ToolTip)
    return View::event(event);
  const std::optional<std::string> text = stringForToolTip();
  if (text)
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(*text), this);
  else
    QToolTip::hideText();
  return true;
}

void TNChipView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(kChipViewBackground);
  context->fillRect(dirtyRect);
  if (!grids_.empty())
    activeGrid().drawMe();
}

void TNChipView::mouseDown(platform::gui::Event& e)
{
  // The drag's loop may take the release, which leaves dragged_ set, so each press clears it.
  dragged_ = false;
  if (chipUnderMouse_)
    mouseDownPoint_ = e.location;
}

void TNChipView::mouseDragged(platform::gui::Event& e)
{
  if (!chipUnderMouse_ || dragged_)
    return;
  // Each axis is tested by itself: from a press at (10, 10), moving to (13, 13) is still a click,
  // while (13.5, 10) starts the drag.
  if (std::abs(e.location.x - mouseDownPoint_.x) <= kDragThreshold &&
      std::abs(e.location.y - mouseDownPoint_.y) <= kDragThreshold)
    return;
  dragged_ = true;
  platform::gui::ColorPanel::shared().dragColor(chipUnderMouse_->color(), e, *this);
}

void TNChipView::mouseUp(platform::gui::Event&)
{
  // The drag's loop took the release that ended it.
  if (dragged_) {
    dragged_ = false;
    return;
  }
  if (!chipUnderMouse_)
    return;
  activeGrid().setSelectedChip(chipUnderMouse_);
  if (owningPicker_)
    owningPicker_->chipClicked(*chipUnderMouse_);
  setNeedsDisplay(true);
}

bool TNChipView::insideDropRect(const platform::gui::DraggingInfo& info) const
{
  // The location is converted to the view's own coordinates first, because dropRect_ lies in the
  // shifted bounds set by awakeFromNib.
  return platform::pointInRect(convertPointFromView(info.draggingLocation, nullptr), dropRect_);
}

platform::gui::DragOperation TNChipView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

platform::gui::DragOperation TNChipView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  return insideDropRect(info) ? platform::gui::kDragOperationCopy : platform::gui::kDragOperationNone;
}

bool TNChipView::performDragOperation(platform::gui::DraggingInfo& info)
{
  if (!insideDropRect(info) || !info.draggingPasteboard)
    return false;
  // A pasteboard without a colour refuses the drop before the grid or the colour panel changes.
  const std::optional<platform::Color> dropped = info.draggingPasteboard->color();
  if (!dropped)
    return false;
  activeGrid().setCenterColor(*dropped);
  platform::gui::ColorPanel::shared().setColor(*dropped);
  return true;
}
