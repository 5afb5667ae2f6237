/*
 * Draws the palette's swatch grid and edits the document's swatch list through drags and drops.
 * Placing a swatch in its cell, finding the cell under a point and sizing the grid all follow one
 * cell geometry, so they must change together. A drawing first tries to put back pixels kept from
 * an earlier one; failing that, it draws the grid and keeps the result for the next time. A drop
 * reads its item, then changes the list inside one undo group whose steps also resize and
 * redisplay the grid. A drag that starts here leaves its list index in selfDragIndex_, which the
 * drop uses to move or delete that swatch.
 */
#include "app/palettes/color/PVSwatchView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVGradientPboardType.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVUndoer.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/Localization.h"
#include "platform/system/ResourceLocator.h"
#include "platform/values/BezierPath.h"

#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Tries the double-size image first and falls back to the plain one; a file that is absent or
// can't be decoded moves on to the next name. With neither, the result is empty and drawCell shows
// the trash can's frame alone.
std::optional<platform::Bitmap> loadTrashcanImage()
{
  for (const char* name : {"menu/trashcan19@2x.png", "menu/trashcan19.png"}) {
    const auto path = platform::resourcePath(name);
    if (!path)
      continue;
    // The conversion fixes the byte order to red, green, blue, alpha, as the bitmap is built from
    // raw rows. Converting a null image gives a null image, so one check afterwards covers a
    // failed load too.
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

// Draws one swatch to fill `r`. An empty gradient pointer draws nothing. A colour with alpha below
// 1 is laid over a diagonally split ground, which shows through and so makes the transparency
// visible.
void drawSwatch(platform::GraphicsContext& context, const PVSwatchView::Swatch& swatch, const platform::Rect& r)
{
  if (const auto* fill = std::get_if<std::shared_ptr<PVGradientFill>>(&swatch)) {
    if (*fill)
      (*fill)->drawSwatchInRect(context, r);
    return;
  }
  const platform::Color& color = std::get<platform::Color>(swatch);
  if (color.alphaComponent() < 1)
    PVGradientFill::drawDiagonalSplitSwatch(context, r);
  context.setFillColor(color);
  context.fillRect(r);
}

// The line is centred on the edge of `r`, half of its width falling outside. Callers inset the
// rectangle first to keep the stroke within their area: a 2-point line on a rectangle inset by 1
// ends exactly at the original edge.
void strokeFrame(platform::GraphicsContext& context, const platform::Rect& r, double width,
                 const platform::Color& color)
{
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
  const platform::Rect edges[] = {platform::Rect(0, 0, 2, h), platform::Rect(w - 2, 0, 2, h),
                                  platform::Rect(0, 0, w, 2), platform::Rect(0, h - 2, w, 2)};
  context.setFillColor(color);
  for (const platform::Rect& edge : edges) {
    const platform::Rect shown = platform::intersectionRect(edge, within);
    if (!platform::isEmptyRect(shown))
      context.fillRect(shown);
  }
}

// The rows and columns of cells that meet `area`.
struct CellRange {
  int firstRow, lastRow, firstColumn, lastColumn;
};

// Divides the area's edges by the cell spacing and clamps to the grid. With 4 rows, an area from y
// 30 to 70 meets rows 1 to 3, and a right edge of 135 gives column 6, clamped to 5. Both ends are
// inclusive, so an upper edge at exactly 44 also counts row 2, which it merely touches.
CellRange cellsMeeting(const platform::Rect& area, int rows)
{
  constexpr double spacing = PVSwatchView::kCellSpacing;
  return {std::max(0, static_cast<int>(std::floor(area.minY() / spacing))),
          std::min(rows - 1, static_cast<int>(std::floor(area.maxY() / spacing))),
          std::max(0, static_cast<int>(std::floor(area.minX() / spacing))),
          std::min(PVSwatchView::kColumns - 1, static_cast<int>(std::floor(area.maxX() / spacing)))};
}

}  // namespace

PVSwatchView::PVSwatchView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

// Sets the empty grid's size, 22 * 6 + 3 = 135 by 22 * 4 + 3 = 91 points. The extra 3 gives the
// far sides the same margin before the frame as the near ones. The frame is set directly, so the
// height callback is not told.
void PVSwatchView::awakeFromNib()
{
  numRows_ = kMinimumRows;
  setFrameSize({kCellSpacing * kColumns + 3, kCellSpacing * kMinimumRows + 3});
  registerForDraggedTypes(*this, {PVGradientPboardType, platform::gui::kColorPboardType});
  trashcanImage_ = loadTrashcanImage();
  drawTrashWarning_ = false;
}

// Without a canvas the grid keeps the rows it had, as resizeToSwatchCount does nothing then; the
// redisplay shows those cells empty.
void PVSwatchView::setOwningView(const PVActiveCanvas* canvas)
{
  owningView_ = PVCanvasReference(canvas);
  resizeToSwatchCount();
  setNeedsDisplay(true);
}

PVSwatchView::SwatchList* PVSwatchView::swatches() const
{
  PVActiveCanvas* canvas = owningView_.get();
  PVGraphicsDocument* document = canvas ? canvas->document() : nullptr;
  return document ? &document->swatches() : nullptr;
}

// --- Cells -------------------------------------------------------------------------------

platform::Rect PVSwatchView::insetRectForCellIndex(int cell, int columns)
{
  // Cell 8 is column 2 of row 1, so its rectangle starts at (47, 25) and measures 19 by 19. The 3
  // points left over in each spacing hold the 1-point grid line with a point of white on either
  // side.
  const int column = cell % columns;
  const int row = cell / columns;
  return platform::Rect(kCellSpacing * column + 3, kCellSpacing * row + 3, 19, 19);
}

int PVSwatchView::indexForLocation(platform::Point p) const
{
  return static_cast<int>(p.x / kCellSpacing) + static_cast<int>(p.y / kCellSpacing) * kColumns;
}

// For drops, where a point past an edge still has to name a cell. With 4 rows, (140, 95) gives
// column 6 and row 4, clamped to 5 and 3: cell 23. A point beyond the lower left corner counts as
// the trash can.
int PVSwatchView::snappedIndexForLocation(platform::Point p) const
{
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
  const SwatchList* list = swatches();
  const std::size_t count = list ? list->size() : 0;
  // Counts the trash can as one more cell and rounds up to whole rows, then adds the empty row. 17
  // swatches fill 18 cells, 3 rows, and give 4; an 18th starts a fourth row and gives 5, a height
  // of 113.
  const int rowsFilled = static_cast<int>((count + 1 + kColumns - 1) / kColumns);
  numRows_ = std::max(kMinimumRows, rowsFilled + 1);
  setGridHeight(kCellSpacing * numRows_ + 3);
}

// The callback runs after the new frame size is in place, so a listener that reads the frame sees
// the new height. An unchanged height returns early and tells no one.
void PVSwatchView::setGridHeight(double height)
{
  if (frame().height() == height)
    return;
  setFrameSize({frame().width(), height});
  if (gridHeightChanged_)
    gridHeightChanged_();
}

void PVSwatchView::growToSwatchCount()
{
  const int rows = numRows_;
  resizeToSwatchCount();
  // The resize may have shrunk the grid already, so the former count is put back through
  // setGridHeight. The height callback then runs twice, for the smaller height and for the
  // restored one.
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
  const platform::Rect visible = visibleRect();
  const platform::Rect dirtyRect = platform::intersectionRect(dirty, visible);
  if (!context || platform::isEmptyRect(dirtyRect))
    return;
  // The order matters: the kept pixels are tried first, since that call also adopts a new
  // placement, and keepDrawnCells stores pixels only for the placement adopted there.
  const SwatchList* list = swatches();
  const std::optional<Placement> placement = pixelPlacement();
  if (!redrawFromKeptPixels(*context, dirtyRect, list, placement)) {
    drawGrid(*context, dirtyRect, list);
    keepDrawnCells(dirtyRect, list, placement);
  }
  watchForOthersDrawing(dirtyRect, visible, placement);
}

void PVSwatchView::watchForOthersDrawing(const platform::Rect& area, const platform::Rect& visible,
                                         const std::optional<Placement>& placement)
{
  // Only a drawing of all that shows leaves the image holding what was
  // kept everywhere; after a part, what others drew elsewhere still counts.
  if (!placement || !(*placement == keptPlacement_) || !platform::containsRect(area, visible))
    return;
  platform::gui::Window* w = window();
  // The gathered area belongs to one window, so a closed or different window needs a new watch.
  // windowGone is checked as well as the pointer, because a new window can lie at the address of
  // one that is gone.
  if (!drawnByOthers_ || drawnByOthers_->windowGone || watchedWindow_ != w) {
    drawnByOthers_ = w->watchDrawnArea();
    watchedWindow_ = w;
    return;
  }
  // This drawing covered everything that shows, so what others drew before it no longer matters
  // and the gathering starts again from nothing.
  drawnByOthers_->clear();
}

void PVSwatchView::drawGrid(platform::GraphicsContext& context, const platform::Rect& dirtyRect,
                            const SwatchList* list) const
{
  const platform::Rect b = bounds();
  context.setFillColor(platform::Color::white());
  context.fillRect(dirtyRect);
  // The frame and the column lines run the grid's whole height; drawn
  // whole, each redraw of a long list would rasterise them all.
  const double lowY = std::max(1.5, std::floor(dirtyRect.minY()) - 1);
  const double highY = std::min(b.height() - 1.5, std::ceil(dirtyRect.maxY()) + 1);
  fillFrameWithin(context, b, dirtyRect, gridGrey());

  platform::BezierPath lines;
  lines.setLineWidth(1);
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
  context.setStrokeColor(gridGrey());
  context.strokePath(lines);

  const CellRange cells = cellsMeeting(dirtyRect, numRows_);
  for (int row = cells.firstRow; row <= cells.lastRow; ++row)
    for (int column = cells.firstColumn; column <= cells.lastColumn; ++column)
      drawCell(context, row * kColumns + column, list);
}

// --- Redrawing from kept pixels ---------------------------------------------------------------

PVSwatchView::KeptCell PVSwatchView::cellContent(int cell, const SwatchList* list) const
{
  if (cell == 0)
    return {KeptCell::Kind::Trash, std::nullopt};
  if (!list || static_cast<std::size_t>(cell - 1) >= list->size())
    return {KeptCell::Kind::Empty, std::nullopt};
  if (const auto* color = std::get_if<platform::Color>(&(*list)[static_cast<std::size_t>(cell - 1)]))
    return {KeptCell::Kind::Plain, *color};
  // A gradient may change in place: it is drawn each time.
  return {};
}

// Compares what was kept with the list as it is now, by value for a colour. Unknown matches
// nothing, so gradients and cells not yet kept are drawn again.
bool PVSwatchView::stillShows(const KeptCell& kept, int cell, const SwatchList* list) const
{
  const bool hasSwatch = list && cell > 0 && static_cast<std::size_t>(cell - 1) < list->size();
  switch (kept.kind) {
  case KeptCell::Kind::Trash:
    return cell == 0;
  case KeptCell::Kind::Empty:
    return cell != 0 && !hasSwatch;
  case KeptCell::Kind::Plain: {
    if (!hasSwatch)
      return false;
    const auto* color = std::get_if<platform::Color>(&(*list)[static_cast<std::size_t>(cell - 1)]);
    return color && *color == *kept.color;
  }
  case KeptCell::Kind::Unknown:
    break;
  }
  return false;
}

std::optional<PVSwatchView::Placement> PVSwatchView::pixelPlacement() const
{
  platform::gui::Window* w = window();
  // Drawn elsewhere (a drag image, a print), nothing is kept or put back.
  if (!w || !w->isDrawingIntoImage())
    return std::nullopt;
  const double scale = w->backingScaleFactor();
  const platform::AffineTransform toWindow = boundsToWindowTransform();
  const platform::TransformStruct& m = toWindow.transformStruct();
  // Kept pixels move with whole device pixels only: a cell drawn elsewhere
  // on the pixel grid would come out differently.
  const auto whole = [](double v) { return v == std::round(v); };
  // An offset need be whole only in device pixels: at scale 2 an offset of 10.5 points is 21
  // pixels and passes, while 10.25 is 20.5 and does not. The content height is tested too, because
  // deviceRectOfCell measures rows down from the window's top.
  if (scale != std::round(scale) || m.m11 != 1 || m.m22 != 1 || m.m12 != 0 || m.m21 != 0 ||
      !whole(m.tX * scale) || !whole(m.tY * scale) || !whole(w->contentHeight() * scale))
    return std::nullopt;
  // The trash warning belongs to the placement because the content kept for cell 0 says Trash with
  // or without it. Left out, stillShows would accept the old frame after the warning changed.
  return Placement{w, toWindow, frame().size, scale, numRows_, drawTrashWarning_};
}

// Turns a rectangle measured upwards into image rows counted from the top. With a content height
// of 200, an offset of (10, 20) and scale 2, cell 0 reaches y 22 in the grid, so its top is 200 -
// 42 = 158 points and its pixels start at (26, 316), 38 by 38. keptPlacement_ must hold a window.
QRect PVSwatchView::deviceRectOfCell(int cell) const
{
  const platform::Rect r = insetRectForCellIndex(cell);
  const platform::TransformStruct& m = keptPlacement_.toWindow.transformStruct();
  const double s = keptPlacement_.scale;
  const double top = keptPlacement_.window->contentHeight() - (r.maxY() + m.tY);
  return QRect(static_cast<int>(std::lround((r.minX() + m.tX) * s)), static_cast<int>(std::lround(top * s)),
               static_cast<int>(std::lround(r.width() * s)), static_cast<int>(std::lround(r.height() * s)));
}

// Makes the kept pixels of a cell show new content without drawing it, from a block saved off
// another cell. Returns false, with nothing changed, when there is no such block, its size
// differs, or the target is not wholly within the kept pixels; the caller then draws the cell. The
// trash can has no block.
bool PVSwatchView::copyBlockIntoKept(int cell, const KeptCell& content)
{
  const QImage* block = nullptr;
  if (content.kind == KeptCell::Kind::Empty) {
    block = emptyBlock_ ? &*emptyBlock_ : nullptr;
  } else if (content.kind == KeptCell::Kind::Plain) {
    const auto found = colorBlocks_.find(*content.color);
    block = found != colorBlocks_.end() ? &found->second : nullptr;
  }
  const QRect target = deviceRectOfCell(cell);
  if (!block || block->size() != target.size() || !kept_.kept.contains(target) ||
      !kept_.pixels.rect().contains(target))
    return false;
  // Both images have 4 bytes a pixel, the block having been copied out of the kept pixels. Rows
  // are copied one at a time because a cell's row is shorter than the kept image's.
  const std::size_t bytes = static_cast<std::size_t>(target.width()) * 4;
  for (int row = 0; row < target.height(); ++row)
    std::memcpy(kept_.pixels.scanLine(target.top() + row) + static_cast<std::size_t>(target.left()) * 4,
                block->constScanLine(row), bytes);
  return true;
}

void PVSwatchView::keepBlockOf(int cell, const KeptCell& content)
{
  // A bound on the colours remembered: a long list scrolled through would
  // otherwise keep a block for each of its colours.
  constexpr std::size_t kMostColorBlocks = 256;
  const QRect source = deviceRectOfCell(cell);
  if (!kept_.kept.contains(source) || !kept_.pixels.rect().contains(source))
    return;
  if (content.kind == KeptCell::Kind::Empty) {
    if (!emptyBlock_)
      emptyBlock_ = kept_.pixels.copy(source);
  } else if (content.kind == KeptCell::Kind::Plain && !colorBlocks_.contains(*content.color)) {
    // At the limit all the blocks go at once, and later drawings fill the map again. Losing a
    // block costs a redraw of the cell that would have used it, not a wrong picture.
    if (colorBlocks_.size() >= kMostColorBlocks)
      colorBlocks_.clear();
    colorBlocks_.emplace(*content.color, kept_.pixels.copy(source));
  }
}

bool PVSwatchView::redrawFromKeptPixels(platform::GraphicsContext& context, const platform::Rect& area,
                                        const SwatchList* list, const std::optional<Placement>& placement)
{
  // Forgetting the placement makes the next valid one count as new, so nothing kept before this
  // drawing is put back after it.
  if (!placement) {
    kept_.clear();
    keptPlacement_ = {};
    return false;
  }
  if (!(*placement == keptPlacement_)) {
    // Blocks hold pixels of one scale; everything else kept is of another
    // placement.
    if (placement->scale != keptPlacement_.scale) {
      colorBlocks_.clear();
      emptyBlock_.reset();
    }
    // The new placement is adopted although nothing can be put back yet: the caller now draws the
    // grid, and keepDrawnCells accepts the result because the placements match.
    kept_.clear();
    keptCells_.clear();
    keptPlacement_ = *placement;
    return false;
  }
  // Entries added here start as Unknown, so their cells are drawn rather than taken as valid.
  keptCells_.resize(static_cast<std::size_t>(numCells()));
  // Cells whose swatch changed take the pixels their colour showed before;
  // the others are drawn over what is put back.
  std::vector<int> toDraw;
  bool keptPixelsChanged = false;
  const CellRange cells = cellsMeeting(area, numRows_);
  for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
    for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
      const int cell = row * kColumns + column;
      // A row the area only touches at its edge shows nothing of its cells.
      if (!platform::intersectsRect(insetRectForCellIndex(cell), area))
        continue;
      KeptCell& kept = keptCells_[static_cast<std::size_t>(cell)];
      if (stillShows(kept, cell, list))
        continue;
      const KeptCell now = cellContent(cell, list);
      if (now.kind != KeptCell::Kind::Unknown && copyBlockIntoKept(cell, now)) {
        kept = now;
        keptPixelsChanged = true;
        continue;
      }
      toDraw.push_back(cell);
    }
  }
  // The image holds the kept pixels unless others drew over them, or a
  // block just changed what was kept.
  const bool imageHoldsKept = !keptPixelsChanged && watchedWindow_ == keptPlacement_.window;
  // Entries of keptCells_ may have changed above by the time this fails. That does no harm: the
  // caller then draws the area and keepDrawnCells resets every entry.
  if (!window()->putBackDrawnPixels(kept_, convertRectToView(area, nullptr),
                                    imageHoldsKept ? drawnByOthers_.get() : nullptr))
    return false;
  for (int cell : toDraw) {
    // The pixels put back still show the cell's former swatch. White goes first, as an empty cell
    // draws nothing and a translucent swatch would mix with what lies beneath.
    const platform::Rect r = insetRectForCellIndex(cell);
    context.setFillColor(platform::Color::white());
    context.fillRect(r);
    drawCell(context, cell, list);
  }
  for (int cell : toDraw)
    keepCell(cell, area, list);
  return true;
}

// A cell the area merely touches keeps its entry as it was. An area up to y 22 brings row 1 into
// the range, but that row's rectangles start at 25, so nothing of them was drawn.
void PVSwatchView::keepCell(int cell, const platform::Rect& area, const SwatchList* list)
{
  const platform::Rect r = insetRectForCellIndex(cell);
  const platform::Rect drawn = platform::intersectionRect(r, area);
  if (platform::isEmptyRect(drawn))
    return;
  // Only what the clip let through was drawn; only a whole cell gives its
  // colour's pixels to others.
  window()->keepDrawnPixels(kept_, convertRectToView(drawn, nullptr));
  KeptCell& kept = keptCells_[static_cast<std::size_t>(cell)];
  kept = cellContent(cell, list);
  if (platform::containsRect(area, r))
    keepBlockOf(cell, kept);
}

void PVSwatchView::keepDrawnCells(const platform::Rect& area, const SwatchList* list,
                                  const std::optional<Placement>& placement)
{
  if (!placement || !(*placement == keptPlacement_))
    return;
  window()->keepDrawnPixels(kept_, convertRectToView(area, nullptr));
  // Resets the whole grid to Unknown, then learns the cells within the area. Cells outside it are
  // drawn afresh when they next show, even if they were known before.
  keptCells_.assign(static_cast<std::size_t>(numCells()), KeptCell{});
  const CellRange cells = cellsMeeting(area, numRows_);
  for (int row = cells.firstRow; row <= cells.lastRow; ++row)
    for (int column = cells.firstColumn; column <= cells.lastColumn; ++column)
      keepCell(row * kColumns + column, area, list);
}

// Cell 0 is the trash can, and any other cell shows the swatch at index cell - 1. A cell past the
// end of the list draws nothing, so callers must have laid the white ground. Both trash frames
// stay inside the cell's rectangle, which is all that setTrashWarning marks for redisplay.
void PVSwatchView::drawCell(platform::GraphicsContext& context, int cell, const SwatchList* list) const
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
  if (list && static_cast<std::size_t>(cell - 1) < list->size())
    drawSwatch(context, (*list)[static_cast<std::size_t>(cell - 1)], r);
}

QImage PVSwatchView::dragImageForSwatch(const Swatch& swatch, int size)
{
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The context draws straight into the image's own memory, so the drawing must be flushed before
  // the image is returned. If no context can be made, the drag shows a transparent image.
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
  const SwatchList* list = swatches();
  const platform::Point p = convertPointFromView(e.location, nullptr);
  const int cell = indexForLocation(p);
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
  // Centres the drag image on the pointer: a 12-point colour image starts 6 points left of and
  // below it.
  const double half = size / 2.0;
  platform::gui::DragSession::dragImage(*this, dragImageForSwatch(swatch, size), {p.x - half, p.y - half}, e,
                                        pasteboard, this, true);
}

// Drops handled here have cleared the index already; this also covers a drag that ended elsewhere
// or was cancelled, whose index must not serve a later one.
void PVSwatchView::draggedImageEndedAt(const QImage&, platform::Point, platform::gui::DragOperation)
{
  selfDragIndex_ = -1;
}

// Other programs are offered a copy alone, so a drag out of this one leaves the swatch in the
// list.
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
  // The snapped cell is used here as in performDragOperation, so the warning and the drop agree on
  // what counts as the trash can.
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
  if (drawTrashWarning_ == on)
    return;
  drawTrashWarning_ = on;
  setNeedsDisplayInRect(insetRectForCellIndex(0));
}

std::optional<PVSwatchView::Swatch> PVSwatchView::droppedItem(const platform::gui::DraggingInfo& info) const
{
  const platform::gui::Pasteboard& pasteboard = *info.draggingPasteboard;
  const SwatchList* list = swatches();
  // The gradient type is preferred when both are offered; if it is there but can't be read, the
  // drop is refused without trying the colour.
  if (pasteboard.hasType(PVGradientPboardType)) {
    const std::shared_ptr<PVGradientFill> dragged = PVGradientPboard::readGradient(pasteboard);
    if (!dragged)
      return std::nullopt;
    // Moving a gradient inside the grid returns the list's own entry, so the moved swatch is the
    // same object and not a copy. A gradient from elsewhere is copied below, so that later changes
    // to its source don't reach the swatch.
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
  SwatchList* list = swatches();
  const bool ownDrag = isOwnDrag(info);
  const int cell = snappedIndexForLocation(viewPoint(info));
  setTrashWarning(false);
  if (!undoer || !list || !info.draggingPasteboard || (cell == 0 && !ownDrag))
    return false;
  // The list may have changed since the drag began, so the index is checked again. Each refusal
  // comes before the undo group opens, so a refused drop leaves no empty step.
  if (ownDrag && (selfDragIndex_ < 0 || static_cast<std::size_t>(selfDragIndex_) >= list->size()))
    return false;
  // Read before the erase below: for a gradient of the grid's own, droppedItem looks it up in the
  // list by selfDragIndex_.
  const std::optional<Swatch> item = droppedItem(info);
  if (!item)
    return false;

  const std::string name = platform::localized("Edit Swatches");
  // Undo steps can outlive the palette's view, so they hold a guarded pointer and skip the
  // redisplay once the view is gone.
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
  // Recorded first for undo, and last for redo at the end of the group. Undo runs the steps
  // backwards, so either way the grid is resized and redrawn after the list has changed.
  undoer->recordUndo(redisplay, {});
  if (ownDrag) {
    // Undo puts back the swatch that was there, not what the drop made of it.
    const auto from = static_cast<std::size_t>(selfDragIndex_);
    const Swatch taken = (*list)[from];
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    undoer->recordUndo([list, taken, from] { list->insert(list->begin() + static_cast<std::ptrdiff_t>(from), taken); },
                       [list, from] { list->erase(list->begin() + static_cast<std::ptrdiff_t>(from)); });
  }
  undoer->setActionName(name);
  // On cell 0 the erase above was the whole job and the swatch is deleted. For other cells, this
  // inserts the item.
  if (cell != 0) {
    // True when the insertion will put the first swatch into the last row. With 4 rows that is at
    // 24 - 6 - 1 = 17 swatches: the 18th goes to cell 18, the start of the top row, so a new empty
    // row is added. For a move, the size is already one less.
    if (list->size() == static_cast<std::size_t>(numCells() - kColumns - 1))
      addNewRow();
    // A drop past the last swatch appends. Moving B in A, B, C, D to cell 4 first leaves A, C, D;
    // the index is min(3, 3) = 3, giving A, C, D, B. Undo erases index 3 and then inserts B at 1,
    // so the two steps must be undone in reverse order.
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
