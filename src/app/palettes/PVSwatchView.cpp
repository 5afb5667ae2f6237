/*
 * Shows a document's swatches as a grid with a trash can in cell 0, and lets the user drag them
 * out, reorder them, drop new ones in and delete them. The list belongs to the document reached
 * through the owning canvas and is fetched anew for drawing, presses and drops, so a missing
 * canvas just means an empty grid. Swatch n, counted from 0, sits in cell n + 1. mouseDown() notes
 * the dragged index in selfDragIndex_, by which a drop finds the swatch being moved; the drop then
 * changes the list inside one undo group.
 */
#include "app/palettes/PVSwatchView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVGradientPboardType.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVUndoer.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/gui/controls/InterfaceLoader.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/Localization.h"
#include "platform/system/ResourceLocator.h"
#include "platform/values/BezierPath.h"

#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const bool registeredSwatchView = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVSwatchView", [](QWidget* parent) -> QWidget* {
    auto* view = new PVSwatchView(platform::Rect(), parent);
    view->awakeFromNib();
    return view;
  });
  return true;
}();

std::optional<platform::Bitmap> loadTrashcanImage()
{
  // The dense version is preferred, and the plain one is used if it is missing or unreadable.
  // Either is later drawn into the same 19-point cell, so its pixel size doesn't matter.
  for (const char* name : {"menu/trashcan19@2x.png", "menu/trashcan19.png"}) {
    const auto path = platform::resourcePath(name);
    if (!path)
      continue;
    const QImage image = QImage(QString::fromStdString(*path)).convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
      continue;
    return platform::Bitmap::fromRGBARows(image.constBits(), image.width(), image.height(),
                                          static_cast<std::size_t>(image.bytesPerLine()),
                                          platform::ColorSpace::genericRGB(), platform::RenderingIntent::Default, true);
  }
  return std::nullopt;
}

// What a drop offers: the generic operation, and a copy for sources (other
// programs among them) that allow only that.
constexpr platform::gui::DragOperation kDropOperations =
    platform::gui::kDragOperationGeneric | platform::gui::kDragOperationCopy;

const platform::Color& gridGrey()
{
  static const platform::Color grey = platform::Color::calibratedWhite(0.5);
  return grey;
}

void drawSwatch(platform::GraphicsContext& context, const PVSwatchView::Swatch& swatch, const platform::Rect& r)
{
  // A swatch holds either a shared gradient or a colour. An empty gradient pointer draws nothing,
  // so the cell stays as it was.
  if (const auto* fill = std::get_if<std::shared_ptr<PVGradientFill>>(&swatch)) {
    if (*fill)
      (*fill)->drawSwatchInRect(context, r);
    return;
  }
  const platform::Color& color = std::get<platform::Color>(swatch);
  // The split pattern goes underneath first, so that it shows through a translucent colour; an
  // opaque one would cover it and skips it.
  if (color.alphaComponent() < 1)
    PVGradientFill::drawDiagonalSplitSwatch(context, r);
  context.setFillColor(color);
  context.fillRect(r);
}

void strokeFrame(platform::GraphicsContext& context, const platform::Rect& r, double width,
                 const platform::Color& color)
{
  // The stroke is centred on the rectangle, so callers inset it: an inset of 1 with a width of 2
  // puts the outer edge exactly on the original edge.
  platform::BezierPath frame = platform::BezierPath::withRect(r);
  frame.setLineWidth(width);
  frame.setLineJoinStyle(platform::LineJoin::Miter);
  context.setStrokeColor(color);
  context.strokePath(frame);
}

// The 2-point frame inside `bounds`, as far as `within` reaches: the same
// pixels as stroking the whole frame, without the length the clip hides.
void fillFrameWithin(platform::GraphicsContext& context, const platform::Rect& bounds, const platform::Rect& within,
                     const platform::Color& color)
{
  const double w = bounds.width();
  const double h = bounds.height();
  // The strips assume bounds that start at 0, 0. They overlap in the corners, so the colour must
  // be opaque to look even there.
  const platform::Rect edges[] = {platform::Rect(0, 0, 2, h), platform::Rect(w - 2, 0, 2, h),
                                  platform::Rect(0, 0, w, 2), platform::Rect(0, h - 2, w, 2)};
  context.setFillColor(color);
  for (const platform::Rect& edge : edges) {
    const platform::Rect shown = platform::intersectionRect(edge, within);
    if (!platform::isEmptyRect(shown))
      context.fillRect(shown);
  }
}

}  // namespace

PVSwatchView::PVSwatchView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVSwatchView::awakeFromNib()
{
  (void)registeredSwatchView;
  numRows_ = kMinimumRows;
  // Later resizing in this class changes only the height, so the width for kColumns cells is
  // settled here. The 3 extra points make up for the offset of the first cell.
  setFrameSize({kCellSpacing * kColumns + 3, kCellSpacing * kMinimumRows + 3});
  registerForDraggedTypes(*this, {PVGradientPboardType, platform::gui::kColorPboardType});
  trashcanImage_ = loadTrashcanImage();
  drawTrashWarning_ = false;
}

void PVSwatchView::setOwningView(const PVActiveCanvas* canvas)
{
  owningView_ = PVCanvasReference(canvas);
  resizeToSwatchCount();
  setNeedsDisplay(true);
}

std::vector<PVSwatchView::Swatch>* PVSwatchView::swatches() const
{
  // The result points into the document, so edits through it are edits of the document; it is null
  // when there is no canvas or document.
  PVActiveCanvas* canvas = owningView_.get();
  PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  return document ? &document->swatches() : nullptr;
}

// --- Cells -------------------------------------------------------------------------------

platform::Rect PVSwatchView::insetRectForCellIndex(int cell, int columns)
{
  const int column = cell % columns;
  const int row = cell / columns;
  return platform::Rect(kCellSpacing * column + 3, kCellSpacing * row + 3, 19, 19);
}

int PVSwatchView::indexForLocation(platform::Point p) const
{
  return static_cast<int>(p.x / kCellSpacing) + static_cast<int>(p.y / kCellSpacing) * kColumns;
}

int PVSwatchView::snappedIndexForLocation(platform::Point p) const
{
  // A drop just outside the grid counts for the nearest cell, so the result lies between 0 and the
  // last cell.
  const int column = std::clamp(static_cast<int>(p.x / kCellSpacing), 0, kColumns - 1);
  const int row = std::clamp(static_cast<int>(p.y / kCellSpacing), 0, numRows_ - 1);
  return column + row * kColumns;
}

void PVSwatchView::addNewRow()
{
  ++numRows_;
  setGridHeight(frame().height() + kCellSpacing);
}

void PVSwatchView::resizeToSwatchCount()
{
  if (!owningView_)
    return;
  const std::vector<Swatch>* list = swatches();
  const std::size_t count = list ? list->size() : 0;
  // Rounds up after adding one cell for the trash can; the next line adds a spare row. Were there
  // 10 columns, 9 swatches would fill 10 cells and one row, giving 2, and 10 swatches would reach
  // a second row, giving 3, unless the minimum is larger.
  const int rowsFilled = static_cast<int>((count + 1 + kColumns - 1) / kColumns);
  numRows_ = std::max(kMinimumRows, rowsFilled + 1);
  setGridHeight(kCellSpacing * numRows_ + 3);
}

void PVSwatchView::setGridHeight(double height)
{
  // An unchanged height returns here, so the callback runs only for real changes.
  if (frame().height() == height)
    return;
  setFrameSize({frame().width(), height});
  if (gridHeightChanged_)
    gridHeightChanged_();
}

void PVSwatchView::growToSwatchCount()
{
  // resizeToSwatchCount() may shrink the grid, so the former row count is put back: with 5 rows
  // shown and 4 needed, 5 stay. Undoing a drop thus takes no rows away.
  const int rows = numRows_;
  resizeToSwatchCount();
  if (numRows_ < rows) {
    numRows_ = rows;
    setGridHeight(kCellSpacing * numRows_ + 3);
  }
}

// --- Drawing -----------------------------------------------------------------------------------

void PVSwatchView::drawRect(const platform::Rect& dirty)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // Only what the clip shows: a long list draws in the time of its shown
  // rows, whatever was marked.
  const platform::Rect dirtyRect = platform::intersectionRect(dirty, visibleRect());
  if (!context || platform::isEmptyRect(dirtyRect))
    return;
  const platform::Rect b = bounds();
  context->setFillColor(platform::Color::white());
  context->fillRect(dirtyRect);
  // The frame and the column lines run the grid's whole height; drawn
  // whole, each redraw of a long list would rasterise them all.
  const double lowY = std::max(1.5, std::floor(dirtyRect.minY()) - 1);
  const double highY = std::min(b.height() - 1.5, std::ceil(dirtyRect.maxY()) + 1);
  fillFrameWithin(*context, b, dirtyRect, gridGrey());

  platform::BezierPath lines;
  lines.setLineWidth(1);
  // Line i runs below row i, so the last is numRows_ - 2: the bottom row is closed by the frame.
  // Starting one line early catches a line that lies on the upper or lower edge of the dirty area.
  const int firstLine = std::max(0, static_cast<int>(std::floor(dirtyRect.minY() / kCellSpacing)) - 1);
  const int lastLine = std::min(numRows_ - 2, static_cast<int>(std::ceil(dirtyRect.maxY() / kCellSpacing)));
  for (int i = firstLine; i <= lastLine; ++i) {
    lines.moveTo({1.5, 23.5 + kCellSpacing * i});
    lines.lineTo({b.width() - 1.5, 23.5 + kCellSpacing * i});
  }
  for (int j = 0; j <= kColumns - 2; ++j) {
    lines.moveTo({23.5 + kCellSpacing * j, lowY});
    lines.lineTo({23.5 + kCellSpacing * j, highY});
  }
  context->setStrokeColor(gridGrey());
  context->strokePath(lines);

  const std::vector<Swatch>* list = swatches();
  const int firstRow = std::max(0, static_cast<int>(std::floor(dirtyRect.minY() / kCellSpacing)));
  const int lastRow = std::min(numRows_ - 1, static_cast<int>(std::floor(dirtyRect.maxY() / kCellSpacing)));
  const int firstColumn = std::max(0, static_cast<int>(std::floor(dirtyRect.minX() / kCellSpacing)));
  const int lastColumn = std::min(kColumns - 1, static_cast<int>(std::floor(dirtyRect.maxX() / kCellSpacing)));
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = firstColumn; column <= lastColumn; ++column)
      drawCell(*context, row * kColumns + column, list);
}

void PVSwatchView::drawCell(platform::GraphicsContext& context, int cell, const std::vector<Swatch>* list) const
{
  const platform::Rect r = insetRectForCellIndex(cell);
  if (cell == 0) {
    if (trashcanImage_)
      context.drawBitmap(*trashcanImage_, r, 1);
    if (drawTrashWarning_)
      strokeFrame(context, platform::insetRect(r, 1, 1), 2, platform::Color::calibratedRGB(1, 0, 0));
    else
      strokeFrame(context, platform::insetRect(r, 1, 1), 1, platform::Color::black());
    return;
  }
  // Cell n shows swatch n - 1; cells past the list keep the white background.
  if (list && static_cast<std::size_t>(cell - 1) < list->size())
    drawSwatch(context, (*list)[static_cast<std::size_t>(cell - 1)], r);
}

QImage PVSwatchView::dragImageForSwatch(const Swatch& swatch, int size)
{
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The context draws straight into the image's own pixels, so drawing has to be flushed before
  // the image is returned.
  auto context = platform::PixelBufferContext::create(image.bits(), image.width(), image.height(),
                                                      static_cast<std::size_t>(image.bytesPerLine()), 1.0);
  if (!context)
    return image;
  const platform::Rect all(0, 0, size, size);
  drawSwatch(*context, swatch, all);
  strokeFrame(*context, platform::insetRect(all, 0.5, 0.5), 1, platform::Color::black());
  context->flushDrawing();
  return image;
}

// --- Dragging out ----------------------------------------------------------------------------------

void PVSwatchView::mouseDown(platform::gui::Event& e)
{
  const std::vector<Swatch>* list = swatches();
  const platform::Point p = convertPointFromView(e.location, nullptr);
  const int cell = indexForLocation(p);
  // Cell 0 is the trash can and can't be dragged; a press past the last swatch does nothing
  // either.
  if (!list || cell <= 0 || static_cast<std::size_t>(cell - 1) >= list->size())
    return;
  selfDragIndex_ = cell - 1;
  // The drag keeps the swatch alive on its own: it may leave the list.
  const Swatch swatch = (*list)[static_cast<std::size_t>(selfDragIndex_)];
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  int size = kColorDragImageSize;
  if (const auto* fill = std::get_if<std::shared_ptr<PVGradientFill>>(&swatch)) {
    if (!*fill || !PVGradientPboard::writeGradient(*pasteboard, *fill))
      return;
    size = kGradientDragImageSize;
  } else {
    pasteboard->declareTypes({platform::gui::kColorPboardType});
    if (!pasteboard->setColor(std::get<platform::Color>(swatch)))
      return;
  }
  const double half = size / 2.0;
  platform::gui::DragSession::dragImage(*this, dragImageForSwatch(swatch, size), {p.x - half, p.y - half}, e,
                                        pasteboard, this, true);
}

void PVSwatchView::draggedImageEndedAt(const QImage&, platform::Point, platform::gui::DragOperation)
{
  selfDragIndex_ = -1;
}

platform::gui::DragOperation PVSwatchView::draggingSourceOperationMaskForLocal(bool isLocal)
{
  return isLocal ? platform::gui::kDragOperationGeneric | platform::gui::kDragOperationCopy
                 : platform::gui::kDragOperationCopy;
}

// --- Drops -----------------------------------------------------------------------------------------

platform::Point PVSwatchView::viewPoint(const platform::gui::DraggingInfo& info) const
{
  return convertPointFromView(info.draggingLocation, nullptr);
}

platform::gui::DragOperation PVSwatchView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

platform::gui::DragOperation PVSwatchView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  const platform::gui::Pasteboard* pasteboard = info.draggingPasteboard.get();
  if (!pasteboard ||
      (!pasteboard->hasType(PVGradientPboardType) && !pasteboard->hasType(platform::gui::kColorPboardType)))
    return platform::gui::kDragOperationNone;
  const bool overTrash = snappedIndexForLocation(viewPoint(info)) == 0;
  if (isOwnDrag(info)) {
    setTrashWarning(overTrash);
    return kDropOperations;
  }
  // Something from outside has nothing to delete there.
  return overTrash ? platform::gui::kDragOperationNone : kDropOperations;
}

void PVSwatchView::draggingExited(platform::gui::DraggingInfo&)
{
  setTrashWarning(false);
}

void PVSwatchView::setTrashWarning(bool on)
{
  // draggingUpdated() calls this for repeated pointer moves, so an unchanged state must not cause
  // a redraw; a change redraws just cell 0.
  if (drawTrashWarning_ == on)
    return;
  drawTrashWarning_ = on;
  setNeedsDisplayInRect(insetRectForCellIndex(0));
}

std::optional<PVSwatchView::Swatch> PVSwatchView::droppedItem(const platform::gui::DraggingInfo& info) const
{
  const platform::gui::Pasteboard& pasteboard = *info.draggingPasteboard;
  const std::vector<Swatch>* list = swatches();
  if (pasteboard.hasType(PVGradientPboardType)) {
    const std::shared_ptr<PVGradientFill> dragged = PVGradientPboard::readGradient(pasteboard);
    if (!dragged)
      return std::nullopt;
    // A move returns the list's own entry, sharing the same gradient object; a gradient from
    // elsewhere becomes a new object.
    if (isOwnDrag(info) && list && selfDragIndex_ >= 0 && static_cast<std::size_t>(selfDragIndex_) < list->size())
      return (*list)[static_cast<std::size_t>(selfDragIndex_)];
    return Swatch(std::make_shared<PVGradientFill>(*dragged));
  }
  if (pasteboard.hasType(platform::gui::kColorPboardType)) {
    const std::optional<platform::Color> color = pasteboard.color();
    PVActiveCanvas* canvas = owningView_.get();
    const PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
    if (!color || !document)
      return std::nullopt;
    // Colours are stored in the document's colour space; one that can't be converted is refused.
    const std::optional<platform::Color> converted = color->colorUsingColorSpace(document->documentColorSpace());
    if (!converted)
      return std::nullopt;
    return Swatch(*converted);
  }
  return std::nullopt;
}

bool PVSwatchView::performDragOperation(platform::gui::DraggingInfo& info)
{
  PVActiveCanvas* canvas = owningView_.get();
  PVUndoer* undoer = canvas ? canvas->undoer() : nullptr;
  std::vector<Swatch>* list = swatches();
  const bool ownDrag = isOwnDrag(info);
  const int cell = snappedIndexForLocation(viewPoint(info));
  setTrashWarning(false);
  if (!undoer || !list || !info.draggingPasteboard || (cell == 0 && !ownDrag))
    return false;
  // The list can have changed since the drag began, so the index is checked again before it is
  // used.
  if (ownDrag && (selfDragIndex_ < 0 || static_cast<std::size_t>(selfDragIndex_) >= list->size()))
    return false;
  // Must come before the erase below, as an own gradient is read from the list by its index.
  const std::optional<Swatch> item = droppedItem(info);
  if (!item)
    return false;

  const std::string name = platform::localized("Edit Swatches");
  // The undo steps can outlive the view; QPointer turns null when the view is destroyed, and the
  // redisplay then does nothing.
  const QPointer<PVSwatchView> self(this);
  const auto redisplay = [self] {
    if (self) {
      self->growToSwatchCount();
      self->setNeedsDisplay(true);
    }
  };
  // One step however the drop is delivered; swatches need no canvas redraw.
  undoer->beginUndoGroupingWithUndoDamageArea(nullptr);
  undoer->setActionName(name);
  // Undo runs the steps backwards, so this one, recorded first, redraws after the list has been
  // restored. The matching redo step is recorded last, at the end.
  undoer->recordUndo(redisplay, {});
  if (ownDrag) {
    // Undo puts back the swatch that was there, not what the drop made of it.
    const auto from = static_cast<std::size_t>(selfDragIndex_);
    const Swatch taken = (*list)[from];
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    // The closures hold the list's address and fixed positions, so they work only if the list
    // stays where it is and the steps run in strict order.
    undoer->recordUndo([list, taken, from] { list->insert(list->begin() + static_cast<std::ptrdiff_t>(from), taken); },
                       [list, from] { list->erase(list->begin() + static_cast<std::ptrdiff_t>(from)); });
  }
  undoer->setActionName(name);
  if (cell != 0) {
    // With the trash can counted, the list now fills all rows but the last. Were there 10 columns
    // and 3 rows, that would be 19 swatches: the next takes the first cell of the last row, so a
    // new spare row is added.
    if (list->size() == static_cast<std::size_t>(numCells() - kColumns - 1))
      addNewRow();
    // The position is taken after the erase: moving A from A B C D onto cell 3 leaves B C D and
    // inserts at 2, giving B C A D. A drop on an empty cell goes to the end.
    const std::size_t at = std::min(static_cast<std::size_t>(cell - 1), list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), *item);
    undoer->recordUndo([list, at] { list->erase(list->begin() + static_cast<std::ptrdiff_t>(at)); },
                       [list, at, added = *item] { list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), added); });
  }
  undoer->recordUndo({}, redisplay);
  undoer->endUndoGroupingWithRedoDamageArea(nullptr);
  selfDragIndex_ = -1;
  setNeedsDisplay(true);
  return true;
}
