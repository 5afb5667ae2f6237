#pragma once
// The layers palette's table: one row per layer, top layer first, in four
// columns named "0" (the eye), "1" (the padlock), "2" (the marker of the
// layer receiving new graphics) and "3" (the name, edited in place).
//
// The table shows no selection highlight: the selected row is the creation
// layer and shows only the active-layer marker. A click on an eye or a
// padlock toggles that layer's switch without selecting the row. Rows are
// reordered by dragging them within this table; a drop lands above the row
// under the pointer.
//
// What the table shows and what its gestures change come from its data
// source, the palette's controller.

#include <QImage>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QVariant>

class QMimeData;

class PVLayerTableDataSource {
public:
  virtual ~PVLayerTableDataSource() = default;
  virtual int numberOfRows() const = 0;
  // Columns 0 and 1: the layer's visible and locked flags (bool); column 3:
  // its name; column 2: an empty string.
  virtual QVariant objectValue(int column, int row) const = 0;
  // Columns 0 and 1 take the new flag, column 3 the new name.
  virtual void setObjectValue(const QVariant& value, int column, int row) = 0;
  // The row dragged from this table was dropped above row `row`.
  virtual void acceptDrop(int draggedRow, int row) = 0;
  // The row selection changed (by the user or setSelectedRow).
  virtual void updateCreationLayer() = 0;
};

class PVLayerTableView : public QTableView {
public:
  // The pasteboard type of a dragged row: its number as text.
  static constexpr const char* kMovedRowType = "PV Moved Row Type";
  static constexpr int kColumnCount = 4;

  explicit PVLayerTableView(QWidget* parent = nullptr);
  ~PVLayerTableView() override;

  // Not owned; nothing shows without one.
  void setDataSource(PVLayerTableDataSource* source);
  PVLayerTableDataSource* dataSource() const { return source_; }

  // Shows the data source's rows again, keeping the selected row when it
  // still exists; the data source hears nothing.
  void reloadData();
  // -1 when no row is selected.
  int selectedRow() const;
  // Selects that row alone (none for a row outside the table) and asks the
  // data source to update the creation layer.
  void setSelectedRow(int row);
  // The column's identifier ("0" to "3").
  static QString columnIdentifier(int column);

  // A drop of `dropped` above `row`: passed on only when the drag started in
  // this table and names one of its rows. Answers whether it was taken.
  bool acceptRowDrop(const QMimeData& dropped, int row, const QObject* dragSource);

  // The marker images by name ("layerVisibleMarker.tif"...); a null image
  // when the resource is missing.
  static QImage markerImage(const char* name);
  // The cell whose switch follows the pressed mouse, if any.
  QModelIndex pressedCell() const { return pressed_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  class Model;
  class CellDelegate;

  static bool isSwitchColumn(int column) { return column == 0 || column == 1; }
  int dropRowAt(const QPoint& position) const;
  void selectSilently(int row);

  PVLayerTableDataSource* source_ = nullptr;
  Model* model_;  // children of the table
  CellDelegate* delegate_;
  QPersistentModelIndex pressed_;
  bool silent_ = false;
};
