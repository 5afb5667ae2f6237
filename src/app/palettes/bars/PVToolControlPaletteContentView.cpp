/*
 * Lets a brush be dragged onto the tool option panel and makes it the current brush. Hovering and
 * dropping share the offeredBrush check, and the drop reads the pasteboard again instead of
 * relying on the hover. The dropped brush is fitted to the document and the tool context before
 * the tool switches and observers are told.
 */
#include "app/palettes/bars/PVToolControlPaletteContentView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVDocumentColorInfo.h"
#include "model/PVToolContext.h"
#include "platform/gui/transfer/DraggingInfo.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/NotificationCenter.h"

using platform::gui::DragOperation;

namespace {

// The brush a drag offers the palette: not one of its own.
std::optional<PVBrushPboard::Contents> offeredBrush(const platform::gui::DraggingInfo& info)
{
  if (!info.draggingPasteboard)
    return std::nullopt;
  std::optional<PVBrushPboard::Contents> contents = PVBrushPboard::contents(*info.draggingPasteboard);
  if (!contents || contents->senderClass == PVToolControlPaletteContentView::kSenderClass)
    return std::nullopt;
  return contents;
}

}  // namespace

PVToolControlPaletteContentView::PVToolControlPaletteContentView(const platform::Rect& frame)
    : PVPaletteBackgroundView(frame)
{
  registerForDraggedTypes(*this, {PVBrushPboardType});
  // The panel grows and shrinks at its top with every option row shown or
  // hidden. Kept at its tallest, the widget only moves with the window's
  // new height, and the rows' container inside it stays where it is.
  setKeepsTallestWidget(true);
}

DragOperation PVToolControlPaletteContentView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

DragOperation PVToolControlPaletteContentView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  return offeredBrush(info) ? platform::gui::kDragOperationCopy : platform::gui::kDragOperationNone;
}

bool PVToolControlPaletteContentView::performDragOperation(platform::gui::DraggingInfo& info)
{
  PVToolContext* context = toolContext_;
  const std::optional<PVBrushPboard::Contents> contents = offeredBrush(info);
  // Contents are present only when the pasteboard pointer was not null, which is why it can be
  // dereferenced below.
  if (!context || !contents)
    return false;
  const std::shared_ptr<PVBrush> dropped = PVBrushPboard::brush(*info.draggingPasteboard, *contents);
  if (!dropped)
    return false;
  // The adjustments below are made on a copy, not on the brush the pasteboard returned.
  std::shared_ptr<PVBrush> brush = dropped->copyMe();
  brush->matchToColorSpace(context->document().documentColorSpace());
  brush->setBrushColor(context->fillColor());
  // The context's widths replace the brush's own: with 2 and 10 in the context, a brush dropped
  // with 1 and 50 becomes 2 and 10.
  brush->setMinBrushWidth(context->minBrushWidth());
  brush->setMaxBrushWidth(context->maxBrushWidth());
  // Set before the tool switch, so that code running during the switch already finds the new brush
  // in the context.
  context->setCurrentBrush(brush);
  const PVActiveCanvas* canvas = dynamic_cast<const PVActiveCanvas*>(context->owningView());
  // A brush type that maps to tool 0 leaves the tool alone, yet the brush stays current and the
  // drop succeeds.
  if (PVActiveToolEngine* engine = canvas ? canvas->activeToolEngine() : nullptr)
    if (const std::int64_t tool = PVActiveToolEngine::toolForBrushType(brush->brushType()))
      engine->setTool(tool);
  auto& center = platform::NotificationCenter::defaultCenter();
  // Posted last, once brush and tool are in place; the sender is null when the context's owning
  // view is no PVActiveCanvas.
  center.post(PVCurrentBrushDidChange, canvas);
  center.post(PVBrushUISettingsChanged, canvas);
  return true;
}
