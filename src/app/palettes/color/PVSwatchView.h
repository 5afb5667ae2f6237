#pragma once
// The grid of the swatches palette: the active document's swatches (plain
// colours and gradient fills, saved with the document) in cells 22 points
// apart, 6 columns, row 0 at the bottom. Cell 0 is the trash can; swatch i
// lies in cell i + 1; at least 4 rows, and always an empty row after the
// last swatch.
//
// Colours and gradients dropped on the grid become swatches (gradients as
// copies, colours in the document's colour space); a swatch dragged inside
// the grid moves, one dropped on the trash can is deleted. Each change is
// one "Edit Swatches" undo step of the document. Drags out carry a
// gradient's in-process token or the colour's values.

#include "model/PVGraphicsDocument.h"
#include "canvas/interfaces/PVCanvasReference.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/images/Bitmap.h"

#include <QImage>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class PVSwatchView : public platform::gui::View,
                     public platform::gui::DraggingDestination,
                     public platform::gui::DraggingSource {
public:
  using Swatch = PVGraphicsDocument::Swatch;
  using SwatchList = PVGraphicsDocument::SwatchList;

  static constexpr double kCellSpacing = 22;
  static constexpr int kColumns = 6;
  static constexpr int kMinimumRows = 4;
  static constexpr int kGradientDragImageSize = 22;
  static constexpr int kColorDragImageSize = 12;

  explicit PVSwatchView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

  // Four rows of six, the drop types, the trash-can image.
  void awakeFromNib();

  // Shows the swatches of the canvas's document; none without a canvas.
  void setOwningView(const PVActiveCanvas* canvas);
  // The document's list, or nothing (no canvas, or its document is gone).
  SwatchList* swatches() const;

  int numRows() const { return numRows_; }
  int numCols() const { return kColumns; }
  int numCells() const { return numRows_ * kColumns; }
  bool drawsTrashWarning() const { return drawTrashWarning_; }

  // --- Cells ----------------------------------------------------------------------------
  static platform::Rect insetRectForCellIndex(int cell, int columns = kColumns);
  int indexForLocation(platform::Point p) const;
  // The cell under `p` with its column and row kept inside the grid.
  int snappedIndexForLocation(platform::Point p) const;

  // Told whenever the grid gains or loses rows (its scroller follows).
  void setGridHeightChanged(std::function<void()> changed) { gridHeightChanged_ = std::move(changed); }
  void addNewRow();
  // Rows for the list's length; nothing without a canvas.
  void resizeToSwatchCount();
  // The same, never shrinking: deleting swatches keeps the rows.
  void growToSwatchCount();

  // The image a drag shows: the swatch with a black outline.
  static QImage dragImageForSwatch(const Swatch& swatch, int size);

  // --- View -------------------------------------------------------------------------------
  void drawRect(const platform::Rect& dirtyRect) override;
  bool acceptsFirstMouse(const platform::gui::Event*) override { return true; }
  void mouseDown(platform::gui::Event& e) override;

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  void draggingExited(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
  void draggedImageEndedAt(const QImage& image, platform::Point screenPoint,
                           platform::gui::DragOperation operation) override;

private:
  bool isOwnDrag(const platform::gui::DraggingInfo& info) const { return info.draggingSource == this; }
  platform::Point viewPoint(const platform::gui::DraggingInfo& info) const;
  // What a drop adds: a copy of another's gradient, the dragged swatch
  // itself, or a colour in the document's space; nothing to refuse it.
  std::optional<Swatch> droppedItem(const platform::gui::DraggingInfo& info) const;
  void setTrashWarning(bool on);
  void drawCell(platform::GraphicsContext& context, int cell, const SwatchList* list) const;
  // The background, frame, lines and cells of `area`, all drawn.
  void drawGrid(platform::GraphicsContext& context, const platform::Rect& area, const SwatchList* list) const;

  // --- Redrawing from kept pixels -------------------------------------------------------
  // The grid draws the same pixels for the same cells, so a redisplay puts
  // back what it drew last and draws only the cells whose swatch changed.
  // A cell of a plain colour or an empty cell takes the pixels that colour
  // showed in another cell; gradients are always drawn.
  struct KeptCell {
    enum class Kind : unsigned char { Unknown, Trash, Empty, Plain } kind = Kind::Unknown;
    std::optional<platform::Color> color;
  };
  // Where the grid lies in its window's pixels and what draws the same in
  // every cell; kept pixels serve only the placement they were drawn for.
  struct Placement {
    const platform::gui::Window* window = nullptr;
    platform::AffineTransform toWindow;
    platform::Size size;
    double scale = 0;
    int rows = 0;
    bool trashWarning = false;
    friend bool operator==(const Placement&, const Placement&) = default;
  };
  KeptCell cellContent(int cell, const SwatchList* list) const;
  // Whether the cell shows what the kept pixels hold for it (never when
  // they hold nothing known).
  bool stillShows(const KeptCell& kept, int cell, const SwatchList* list) const;
  std::optional<Placement> pixelPlacement() const;
  // Draws `area` from the kept pixels where they still hold; false when
  // nothing could be put back and all of it must be drawn.
  bool redrawFromKeptPixels(platform::GraphicsContext& context, const platform::Rect& area,
                            const SwatchList* list, const std::optional<Placement>& placement);
  // Keeps what was just drawn in `area` and learns which cells it holds.
  void keepDrawnCells(const platform::Rect& area, const SwatchList* list,
                      const std::optional<Placement>& placement);
  // After a drawing of all the grid shows, into the window's image: from
  // now on the window gathers what others draw over it.
  void watchForOthersDrawing(const platform::Rect& area, const platform::Rect& visible,
                             const std::optional<Placement>& placement);
  // The device pixels of a cell's inset rectangle in the window's image.
  QRect deviceRectOfCell(int cell) const;
  bool copyBlockIntoKept(int cell, const KeptCell& content);
  void keepBlockOf(int cell, const KeptCell& content);
  // Keeps a cell just drawn into `area`: whole, its pixels and content.
  void keepCell(int cell, const platform::Rect& area, const SwatchList* list);

  void setGridHeight(double height);

  PVCanvasReference owningView_;
  std::function<void()> gridHeightChanged_;
  std::optional<platform::Bitmap> trashcanImage_;
  int numRows_ = kMinimumRows;
  int selfDragIndex_ = -1;
  bool drawTrashWarning_ = false;

  platform::gui::DrawingSnapshot kept_;
  Placement keptPlacement_;
  // What was drawn into the window over the grid since it last drew all it
  // shows there: where nothing was, the image holds the kept pixels still.
  std::shared_ptr<platform::gui::DrawnArea> drawnByOthers_;
  const platform::gui::Window* watchedWindow_ = nullptr;
  std::vector<KeptCell> keptCells_;
  // The pixels of a cell's inset rectangle for each plain colour drawn
  // lately (no colour stands for an empty cell), at the placement's scale.
  std::unordered_map<platform::Color, QImage> colorBlocks_;
  std::optional<QImage> emptyBlock_;
};
