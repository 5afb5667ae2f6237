#pragma once
// The tables of the brush libraries palette. Both show rows asked of a data
// source at every paint (columns "0", "1", ...: images or text) and take
// brushes dragged from the brush box or the option palette, never a
// library's own rows; the dropped brush itself (no copy) goes to the drop
// handler, which saves it into a library. The row under the drop plays no
// part. Drops whose data came from another program, or whose brush is gone,
// are refused.
//
// The brush table is also a drag source: a row dragged out carries a copy
// of its brush, which the library keeps until the drag ends.

#include "platform/gui/controls/widgets/PVStripedRowTableView.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/DraggingSource.h"

#include <QPoint>
#include <QVariant>

#include <functional>
#include <memory>

class PVBrush;
class PVBrushLibrary;

class PVAcceptsBrushDragTableView : public platform::gui::PVStripedRowTableView,
                                    public platform::gui::DraggingDestination {
public:
  struct DataSource {
    std::function<int()> numberOfRows;
    // A QImage shows as a picture, anything else as text.
    std::function<QVariant(int column, int row)> objectValue;
  };

  explicit PVAcceptsBrushDragTableView(QWidget* parent = nullptr);
  ~PVAcceptsBrushDragTableView() override;

  // Takes brush drags only, and does not scroll while one passes.
  void awakeFromNib();
  void setDataSource(DataSource source, int columnCount);
  void reloadData();
  int numberOfRows() const;
  // -1 without a selection.
  int selectedRow() const;
  // That row alone, or none for a row outside the table.
  void setSelectedRow(int row);
  void scrollRowToVisible(int row);

  // A click choosing a row (action) and a double click (double action).
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }
  void setBrushDropHandler(std::function<void(std::shared_ptr<PVBrush>)> handler) { dropHandler_ = std::move(handler); }

  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo& info) override;
  platform::gui::DragOperation draggingUpdated(platform::gui::DraggingInfo& info) override;
  bool performDragOperation(platform::gui::DraggingInfo& info) override;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  class Model;
  std::shared_ptr<PVBrush> droppableBrush(const platform::gui::DraggingInfo& info) const;

  Model* model_;  // a child of the table
  std::function<void()> action_;
  std::function<void()> doubleAction_;
  std::function<void(std::shared_ptr<PVBrush>)> dropHandler_;
};

class PVBrushLibraryTableView : public PVAcceptsBrushDragTableView, public platform::gui::DraggingSource {
public:
  // A press becomes a drag once the pointer moved this far on either axis.
  static constexpr int kDragThreshold = 5;

  explicit PVBrushLibraryTableView(QWidget* parent = nullptr);

  void setLibrary(PVBrushLibrary* library) { library_ = library; }

  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
  void draggedImageEndedAt(const QImage& image, platform::Point screenPoint,
                           platform::gui::DragOperation operation) override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void dragRow(int row);

  PVBrushLibrary* library_ = nullptr;
  QPoint pressedAt_;
  int pressedRow_ = -1;
};
