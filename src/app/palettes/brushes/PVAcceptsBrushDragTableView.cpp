/*
 * Shows table rows supplied by callbacks, takes brushes dropped on them, and in the library
 * variant lets a row be dragged out. The model keeps no rows, it passes Qt's questions on to the
 * data source, so whoever changes the rows must call reloadData(). Hovering and dropping both go
 * through droppableBrush(), which decides what is accepted. For dragging out, a press notes the
 * row, movement past the threshold starts the session, and the library hears when it has ended.
 */
#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"

#include "app/palettes/brushes/PVBrushLibrary.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>

#include <cstdlib>

using platform::gui::DragOperation;

// The rows as Qt's views read them, all asked of the data source.
class PVAcceptsBrushDragTableView::Model : public QAbstractTableModel {
public:
  explicit Model(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent) const override
  {
    // A valid parent asks for the children of a cell, and a flat table has none. Without a
    // callback the table is simply empty.
    return parent.isValid() || !source.numberOfRows ? 0 : source.numberOfRows();
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns; }
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (!index.isValid() || !source.objectValue)
      return {};
    // The source is asked before the role is looked at, so the callback runs for each role Qt
    // queries on a cell and should be cheap.
    const QVariant value = source.objectValue(index.column(), index.row());
    // A value answers to one role only: an image as decoration, anything else as display text, so
    // a cell never shows both.
    const bool isImage = value.typeId() == QMetaType::QImage;
    if (role == Qt::DecorationRole)
      return isImage ? value : QVariant();
    if (role == Qt::DisplayRole)
      return isImage ? QVariant() : value;
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return QString::number(section);  // the column's identifier
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override
  {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }
  // A reset makes the attached view read everything again and also drops its selection, which is
  // why reloadData() puts that back.
  void reset()
  {
    beginResetModel();
    endResetModel();
  }

  DataSource source;
  int columns = 0;
};

PVAcceptsBrushDragTableView::PVAcceptsBrushDragTableView(QWidget* parent)
    : PVStripedRowTableView(parent), model_(new Model(this))
{
  // The model is a child of the table, so Qt deletes it along with the table.
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Turns off Qt's own item dragging; the library table starts its drags from its mouse handlers
  // instead.
  setDragEnabled(false);
  horizontalHeader()->hide();
  verticalHeader()->hide();
}

PVAcceptsBrushDragTableView::~PVAcceptsBrushDragTableView() = default;

void PVAcceptsBrushDragTableView::awakeFromNib()
{
  // Earlier registrations are dropped first, leaving the brush type as the one accepted.
  unregisterDraggedTypes();
  registerForDraggedTypes(*this, {PVBrushPboardType});
  setAutoScroll(false);
}

void PVAcceptsBrushDragTableView::setDataSource(DataSource source, int columnCount)
{
  model_->source = std::move(source);
  model_->columns = columnCount;
  // Comes last, so that the view rereads with the new callbacks and column count already in place.
  model_->reset();
}

void PVAcceptsBrushDragTableView::reloadData()
{
  const int row = selectedRow();
  model_->reset();
  // The selection is restored by row number, not by content. If row 4 was selected and only 4 rows
  // remain, 4 is out of range and nothing is selected.
  if (row >= 0 && row < numberOfRows())
    setSelectedRow(row);
}

int PVAcceptsBrushDragTableView::numberOfRows() const
{
  return model_->rowCount({});
}

int PVAcceptsBrushDragTableView::selectedRow() const
{
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void PVAcceptsBrushDragTableView::setSelectedRow(int row)
{
  if (row < 0 || row >= numberOfRows()) {
    clearSelection();
    return;
  }
  selectRow(row);
}

void PVAcceptsBrushDragTableView::scrollRowToVisible(int row)
{
  if (row >= 0 && row < numberOfRows())
    scrollTo(model_->index(row, 0));
}

void PVAcceptsBrushDragTableView::mouseReleaseEvent(QMouseEvent* event)
{
  // The base class goes first so that the selection is settled when the action reads it. The
  // action also runs for a click below the last row, so it must cope with selectedRow() being -1.
  PVStripedRowTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && action_)
    action_();
}

void PVAcceptsBrushDragTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
  PVStripedRowTableView::mouseDoubleClickEvent(event);
  // Qt delivers a release before and after the double click event, so the single action normally
  // runs on both sides of this one.
  if (event->button() == Qt::LeftButton && doubleAction_)
    doubleAction_();
}

// --- Drops ------------------------------------------------------------------------------------

std::shared_ptr<PVBrush> PVAcceptsBrushDragTableView::droppableBrush(const platform::gui::DraggingInfo& info) const
{
  // Null stands for each kind of refusal: no pasteboard, no brush data, a library's own row, or a
  // brush that can no longer be found.
  if (!info.draggingPasteboard)
    return nullptr;
  const std::optional<PVBrushPboard::Contents> contents = PVBrushPboard::contents(*info.draggingPasteboard);
  // A library's own rows are already in a library.
  if (!contents || contents->senderClass == PVBrushLibrary::kSenderClass)
    return nullptr;
  return PVBrushPboard::brush(*info.draggingPasteboard, *contents);
}

DragOperation PVAcceptsBrushDragTableView::draggingEntered(platform::gui::DraggingInfo& info)
{
  return draggingUpdated(info);
}

DragOperation PVAcceptsBrushDragTableView::draggingUpdated(platform::gui::DraggingInfo& info)
{
  // Looked up again at each move, so a brush that goes away during the drag turns the answer into
  // a refusal.
  return droppableBrush(info) ? platform::gui::kDragOperationCopy : platform::gui::kDragOperationNone;
}

bool PVAcceptsBrushDragTableView::performDragOperation(platform::gui::DraggingInfo& info)
{
  std::shared_ptr<PVBrush> brush = droppableBrush(info);
  if (!brush)
    return false;
  if (dropHandler_)
    dropHandler_(std::move(brush));
  return true;
}

// --- The brush table as a drag source -------------------------------------------------

PVBrushLibraryTableView::PVBrushLibraryTableView(QWidget* parent) : PVAcceptsBrushDragTableView(parent) {}

void PVBrushLibraryTableView::mousePressEvent(QMouseEvent* event)
{
  PVAcceptsBrushDragTableView::mousePressEvent(event);
  pressedAt_ = event->position().toPoint();
  const QModelIndex index = indexAt(pressedAt_);
  // -1 means that no drag can come from this press, because another button was used or no row lay
  // under the pointer.
  pressedRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
}

void PVBrushLibraryTableView::mouseMoveEvent(QMouseEvent* event)
{
  // The base class is not called, so moving with the button down does not sweep the selection over
  // other rows.
  if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton))
    return;
  const QPoint moved = event->position().toPoint() - pressedAt_;
  // One axis is enough: a move of (5, 0) starts a drag, one of (4, 4) does not.
  if (std::abs(moved.x()) < kDragThreshold && std::abs(moved.y()) < kDragThreshold)
    return;
  const int row = pressedRow_;
  // Cleared before the drag starts, so that further moves of the same press can't start a second
  // one.
  pressedRow_ = -1;
  dragRow(row);
}

void PVBrushLibraryTableView::dragRow(int row)
{
  if (!library_)
    return;
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  // Nothing is dragged when the row could not be written to the pasteboard.
  if (!library_->writeRowToPasteboard(static_cast<std::size_t>(row), *pasteboard))
    return;
  const QImage image = library_->dragImageForRow(static_cast<std::size_t>(row));
  const double side = PVBrushLibrary::kDragImageSide;
  platform::gui::DragSession::dragImageFromWidget(*this, image, {side / 2, side / 2}, pasteboard, this);
}

DragOperation PVBrushLibraryTableView::draggingSourceOperationMaskForLocal(bool)
{
  return platform::gui::kDragOperationCopy;
}

void PVBrushLibraryTableView::draggedImageEndedAt(const QImage&, platform::Point, DragOperation)
{
  // The operation is not looked at: the library's copy of the brush is needed no longer, whether
  // the drop was taken or refused.
  if (library_)
    library_->dragEnded();
}
