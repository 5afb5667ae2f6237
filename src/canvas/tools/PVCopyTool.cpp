/*
 * Starts a drag of the selection on mouse-down and finishes it through the drag source callbacks.
 * mouseDown fills the drag pasteboard, then gives the session a translucent picture with this tool
 * as its source. transparentDragImage_ links the two ends: it is set before the session starts,
 * and draggedImageEndedAt compares against it before it releases the engine.
 */
#include "canvas/tools/PVCopyTool.h"

#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicObjectsPboardType.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/engine/PVToolRegistry.h"

#include "model/PVSelectionList.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/images/TIFFEncoder.h"

#include <QPainter>

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::Point;
using platform::Rect;
namespace gui = platform::gui;

PVCopyTool::PVCopyTool()
{
  toolType_ = PVToolRegistry::kCopyTool;
  toolName_ = "Copy Tool";
  toolCursor_ = PVCursors::moveCursor();
}

// The list carries registry tokens instead of geometry, so it has meaning only inside this
// process. The position keys come from the total box and the Bbox keys from the path box, so the
// two sets must not be mixed: a total box from x 10 and 40 wide gives position 30, wherever the
// path box begins.
PlistDictionary PVCopyTool::dragDictionary(const PVSelectionList& selection)
{
  PlistArray tokens;
  for (const std::shared_ptr<PVGraphic>& graphic : selection.graphics())
    tokens.emplace_back(gui::InProcessObjects::shared().tokenFor(graphic));
  const Rect total = selection.totalBbox();
  const Rect paths = selection.pathBbox();
  return PlistDictionary{{PVPboardGraphicObjectsArrayKey, std::move(tokens)},
                         {PVPboardXPositionKey, total.midX()},
                         {PVPboardYPositionKey, total.midY()},
                         {PVPboardBboxXKey, paths.minX()},
                         {PVPboardBboxYKey, paths.minY()},
                         {PVPboardBboxWidthKey, paths.width()},
                         {PVPboardBboxHeightKey, paths.height()}};
}

void PVCopyTool::mouseDown(_ToolEngineEvent& event)
{
  // Without a selection the ordinary mouse-up unlocks the engine.
  auto* canvas = dynamic_cast<PVGraphicView*>(owner_);
  if (!selectionList_ || selectionList_->count() == 0 || !canvas || !event.systemEvent)
    return;
  const std::shared_ptr<gui::Pasteboard> pasteboard = gui::Pasteboard::forDrag();
  // The types are declared before the data is made; TIFF and PDF data follow only where the
  // bitmap, the encoder and the canvas actions deliver them.
  pasteboard->declareTypes({PVGraphicObjectsPboardType, gui::kPDFPboardType, gui::kTIFFPboardType});
  pasteboard->setPropertyList(PlistValue(dragDictionary(*selectionList_)), PVGraphicObjectsPboardType);

  const std::optional<PVListDragImage> screenImage =
      selectionList_->screenResImageForSelectionInView(canvas->displayListView(), PVDrawingContext::currentOptions());
  const platform::Bitmap* bitmap = screenImage ? screenImage->image.firstBitmap() : nullptr;
  // Without a bitmap the picture is a null image and the drag still goes ahead.
  transparentDragImage_ = bitmap ? dragImageOf(*bitmap) : QImage();
  if (bitmap)
    if (platform::Result<std::vector<std::uint8_t>> tiff = platform::encodeTIFF(*bitmap))
      pasteboard->setData(*tiff, gui::kTIFFPboardType);
  if (PVCanvasActions* actions = owner_->actions())
    if (std::optional<std::vector<std::uint8_t>> pdf = actions->selectionPDFData())
      pasteboard->setData(*pdf, gui::kPDFPboardType);

  // The image is centred on the pointer: its margin lies outside the box.
  const Rect total = selectionList_->totalBbox();
  const Point margin = screenImage ? screenImage->marginOffset : Point{};
  // With the pointer at (100, 80), a 40 by 20 box and a margin of 5 each way, the corner is (75,
  // 65).
  const Point corner{event.point.x - (total.width() / 2 + margin.x), event.point.y - (total.height() / 2 + margin.y)};
  gui::DragSession::dragImage(*canvas, transparentDragImage_, corner, *event.systemEvent, pasteboard, this, true);
}

QImage PVCopyTool::dragImageOf(const platform::Bitmap& bitmap)
{
  std::vector<std::uint8_t> pixels = bitmap.premultipliedARGB32(platform::RenderingIntent::Default);
  // This QImage only wraps the pixel buffer, so the buffer must outlive it; painting into a second
  // image gives the result storage of its own.
  const QImage screen(pixels.data(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.pixelsWide() * 4,
                      QImage::Format_ARGB32_Premultiplied);
  QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(PVSettingsHub::shared().draggedObjectsOpacity());
  painter.drawImage(0, 0, screen);
  return image;
}

// Offers a copy for local and foreign drops alike, so a drop is never negotiated as a move.
gui::DragOperation PVCopyTool::draggingSourceOperationMaskForLocal(bool)
{
  return gui::kDragOperationCopy;
}

// Unmodified copies of a QImage share its cache key, which tells this tool's drag from another.
// Null images have key 0 and so match each other.
void PVCopyTool::draggedImageEndedAt(const QImage& image, Point, gui::DragOperation)
{
  // The drag's loop took the mouse-up the engine waits for.
  if (image.cacheKey() != transparentDragImage_.cacheKey())
    return;
  showCursor(toolCursor_);
  if (toolEngine_)
    toolEngine_->unlockTool();
}
