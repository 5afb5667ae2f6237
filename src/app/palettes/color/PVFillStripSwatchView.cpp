/*
 * Draws a small grid of gradient fills and lets them be dragged out of it, into it and between its
 * places. A drag out puts the fill and its place index on the drag pasteboard. A drop reads the
 * fill back, picks a target from the image's position and stores a copy, first emptying the source
 * place if the drag began in this view. Drawing, hit testing and drops share one cell spacing, so
 * a change to it or to the inset must be followed through all of them.
 */
#include "app/palettes/color/PVFillStripSwatchView.h"

#include "canvas/interfaces/PVGradientPboardType.h"
#include "graphics/paint/PVGradientFill.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/values/BezierPath.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStripDragImageSize = 22;
// The generic operation, and a copy for sources that allow only that.
constexpr platform::gui::DragOperation kStripDropOperations =
    platform::gui::kDragOperationGeneric | platform::gui::kDragOperationCopy;

void drawStripFill(platform::GraphicsContext& context, PVGradientFill& fill, const platform::Rect& r)
{
  // The swatch pattern has to go down first so that it shows through the transparent parts of the
  // fill.
  if (fill.hasTransparency())
    PVGradientFill::drawDiagonalSplitSwatch(context, r);
  fill.drawInRect(context, r);
}

QImage stripDragImage(PVGradientFill& fill)
{
  QImage image(kStripDragImageSize, kStripDragImageSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so they are set before anything is drawn. If no context can
  // be made, this plain white square is the drag image.
  image.fill(Qt::white);
  // The context draws straight into the image's own memory, so the image must stay alive and keep
  // its buffer while the context is in use.
  auto context = platform::PixelBufferContext::create(image.bits(), image.width(), image.height(),
                                                      static_cast<std::size_t>(image.bytesPerLine()), 1.0);
  if (!context)
    return image;
  const platform::Rect all(0, 0, kStripDragImageSize, kStripDragImageSize);
  drawStripFill(*context, fill, all);
  // Half a unit of inset puts the 1-wide stroke exactly on the outermost pixel row and column
  // instead of straddling the image edge.
  platform::BezierPath frame = platform::BezierPath::withRect(platform::insetRect(all, 0.5, 0.5));
  frame.setLineWidth(1);
  context->setStrokeColor(platform::Color::black());
  context->strokePath(frame);
  context->flushDrawing();
  return image;
}

}  // namespace

PVSpecialFillSwatchView::PVSpecialFillSwatchView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVSpecialFillSwatchView::awakeFromNib()
{
  // The extra 3 points match the 3-point inset of the first cell: the last column spans 69 to 88
  // in a width of 91, leaving the same margin on both sides.
  setFrameSize({kCellSpacing * kColumns + 3, kCellSpacing * kRows + 3});
  registerForDraggedTypes(*this, {PVGradientPboardType});
  specialFills_.fill(nullptr);
}

std::shared_ptr<PVGradientFill> PVSpecialFillSwatchView::fillAt(int cell) const
{
  return cell >= 0 && cell < kCells ? specialFills_[static_cast<std::size_t>(cell)] : nullptr;
}

void PVSpecialFillSwatchView::setFill(int cell, std::shared_ptr<PVGradientFill> fill)
{
  if (cell < 0 || cell >= kCells)
    return;
  specialFills_[static_cast<std::size_t>(cell)] = std::move(fill);
  // Only the changed cell is invalidated; drawRect skips fills outside the dirty area.
  setNeedsDisplayInRect(insetRectForCellIndex(cell));
}

platform::Rect PVSpecialFillSwatchView::insetRectForCellIndex(int cell)
{
  // Cells count along a row first, so cell 5 is column 1, row 1, with its origin at (25, 25).
  return platform::Rect(kCellSpacing * (cell % kColumns) + 3, kCellSpacing * (cell / kColumns) + 3, 19, 19);
}

int PVSpecialFillSwatchView::indexForLocation(platform::Point p) const
{
  // There is no range check here: x = 90 gives column 4, which reads as column 0 of the next row,
  // and x = -5 truncates to column 0. Callers must reject such points first, as mouseDragged does.
  return static_cast<int>(p.x / kCellSpacing) + static_cast<int>(p.y / kCellSpacing) * kColumns;
}

int PVSpecialFillSwatchView::snappedIndexForLocation(platform::Point p) const
{
  // Points beyond the grid go to the nearest edge cell, so x = 90 gives column 3 rather than
  // spilling into the next row.
  const int column = std::clamp(static_cast<int>(p.x / kCellSpacing), 0, kColumns - 1);
  const int row = std::clamp(static_cast<int>(p.y / kCellSpacing), 0, kRows - 1);
  return column + row * kColumns;
}

int PVSpecialFillSwatchView::nearestCellForImageLocation(platform::Point p)
{
  // Adding 0.5 before truncating rounds to the nearest column: an image corner at x = 30 gives
  // 1.86 and column 1, at x = 40 it gives 2.32 and column 2.
  const int column = std::clamp(static_cast<int>(p.x / kCellSpacing + 0.5), 0, kColumns - 1);
  const int row = std::clamp(static_cast<int>(p.y / kCellSpacing + 0.5), 0, kRows - 1);
  return column + row * kColumns;
}

// --- Drawing ---------------------------------------------------------------------------------

void PVSpecialFillSwatchView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  const platform::Rect b = bounds();
  const platform::Color grey = platform::Color::calibratedWhite(0.5);
  context->setFillColor(platform::Color::white());
  context->fillRect(dirtyRect);
  platform::BezierPath frame = platform::BezierPath::withRect(platform::insetRect(b, 1, 1));
  frame.setLineWidth(2);
  context->setStrokeColor(grey);
  context->strokePath(frame);
  platform::BezierPath lines;
  lines.setLineWidth(1);
  // One line fewer than there are rows, as the lines only separate neighbours. The first, at 23.5,
  // is centred in the gap between a cell ending at 22 and the next starting at 25.
  for (int i = 0; i <= kRows - 2; ++i) {
    lines.moveTo({1.5, 23.5 + kCellSpacing * i});
    lines.lineTo({b.width() - 1.5, 23.5 + kCellSpacing * i});
  }
  for (int j = 0; j <= kColumns - 2; ++j) {
    lines.moveTo({23.5 + kCellSpacing * j, 1.5});
    lines.lineTo({23.5 + kCellSpacing * j, b.height() - 1.5});
  }
  context->strokePath(lines);
  for (int cell = 0; cell < kCells; ++cell) {
    const platform::Rect r = insetRectForCellIndex(cell);
    const std::shared_ptr<PVGradientFill>& fill = specialFills_[static_cast<std::size_t>(cell)];
    if (fill && platform::intersectsRect(r, dirtyRect))
      drawStripFill(*context, *fill, r);
  }
}

// --- Dragging out ------------------------------------------------------------------------------

void PVSpecialFillSwatchView::mouseDown(platform::gui::Event&)
{
  // Each press may start one drag, so the flag is cleared here and not when the drag ends.
  dragStarted_ = false;
}

void PVSpecialFillSwatchView::mouseDragged(platform::gui::Event& e)
{
  if (dragStarted_)
    return;
  const platform::Point p = convertPointFromView(e.location, nullptr);
  // Outside the 24 places (the frame's last 3 points) or an empty place:
  // there is nothing to drag.
  if (p.x < 0 || p.y < 0 || p.x >= kCellSpacing * kColumns || p.y >= kCellSpacing * kRows)
    return;
  const int cell = indexForLocation(p);
  const std::shared_ptr<PVGradientFill> fill = fillAt(cell);
  if (!fill)
    return;
  // Set before the pasteboard is written, so a failed write is not tried again on every further
  // mouse move of the same press.
  dragStarted_ = true;
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  if (!PVGradientPboard::writeGradient(*pasteboard, fill, cell))
    return;
  // The image starts at the cell's own inset corner. That corner rounds back to the same cell in
  // nearestCellForImageLocation: 25 / 22 + 0.5 truncates to 1.
  platform::gui::DragSession::dragImage(*this, stripDragImage(*fill), insetRectForCellIndex(cell).origin, e,
                                        pasteboard, this, true);
}

platform::gui::DragOperation PVSpecialFillSwatchView::draggingSourceOperationMaskForLocal(bool isLocal)
{
  // Destinations outside the program are offered a copy only.
  return isLocal ? platform::gui::kDragOperationGeneric | platform::gui::kDragOperationCopy
                 : platform::gui::kDragOperationCopy;
}

// --- Drops ------------------------------------------------------------------------------------------

platform::gui::DragOperation PVSpecialFillSwatchView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

platform::gui::DragOperation PVSpecialFillSwatchView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  return info.draggingPasteboard && info.draggingPasteboard->hasType(PVGradientPboardType)
             ? kStripDropOperations
             : platform::gui::kDragOperationNone;
}

bool PVSpecialFillSwatchView::performDragOperation(platform::gui::DraggingInfo& info)
{
  if (!info.draggingPasteboard || !info.draggingPasteboard->hasType(PVGradientPboardType))
    return false;
  // Another program's data, a freed fill, or anything but a fill: refused.
  const std::shared_ptr<PVGradientFill> dropped = PVGradientPboard::readGradient(*info.draggingPasteboard);
  if (!dropped)
    return false;
  const int target = nearestCellForImageLocation(convertPointFromView(info.draggedImageLocation, nullptr));
  // A place index means the fill comes from this strip and moves; from
  // anywhere else it names no place of ours.
  std::optional<std::int64_t> previous;
  if (info.draggingSource == this)
    previous = PVGradientPboard::previousSwatchIndex(*info.draggingPasteboard);
  if (previous && *previous >= 0 && *previous < kCells) {
    // Dropped back on its own place, the fill stays as it is and the drop still counts as
    // accepted.
    if (*previous == target)
      return true;
    // The source place can be emptied first because the local pointer still holds the fill for the
    // copy below.
    setFill(static_cast<int>(*previous), nullptr);
  }
  // The place gets a fill object of its own, and whatever it held before is replaced.
  setFill(target, std::make_shared<PVGradientFill>(*dropped));
  setNeedsDisplay(true);
  return true;
}
