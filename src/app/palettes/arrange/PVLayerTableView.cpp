/*
 * Draws the layers palette's table and turns its mouse gestures into calls on the data source,
 * which holds the rows. Qt's views read them through a thin model, and a delegate paints the cells
 * from the values it gets there. A click on a switch is tracked from press to release by pressed_,
 * outside Qt's own selection and drag handling. Selection changes reach the source through one
 * connection, which silent_ closes while the table sets a selection itself. A dropped row passes
 * acceptRowDrop before the source hears of it.
 */
#include "app/palettes/arrange/PVLayerTableView.h"

#include "platform/color/RenderingIntent.h"
#include "platform/images/ImageDecoder.h"
#include "platform/system/ResourceLocator.h"

#include <QAbstractTableModel>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSwitchColumnWidth = 22;
constexpr int kRowHeight = 20;

// The image decoder reads TIFF, which Qt's own readers may not.
QImage readImage(const std::string& resource)
{
  // A missing resource or an undecodable file gives a null image, which the painting code tests
  // for, so a lost marker only leaves its cell without a picture.
  const auto path = platform::resourcePath(resource);
  if (!path)
    return {};
  const platform::ImageDecodeResult decoded = platform::decodeImageFile(*path);
  const platform::Bitmap* bitmap = decoded ? decoded->firstBitmap() : nullptr;
  if (!bitmap)
    return {};
  std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(platform::RenderingIntent::Default);
  // QImage only borrows the pixel buffer here, and the vector dies on return; copy() gives the
  // result pixels of its own. Each pixel takes four bytes, so an image 16 wide has rows of 64
  // bytes.
  return QImage(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->pixelsWide() * 4,
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

}  // namespace

// The rows as Qt's views read them, all asked of the data source.
class PVLayerTableView::Model : public QAbstractTableModel {
public:
  explicit Model(PVLayerTableView& table) : QAbstractTableModel(&table), table_(table) {}

  int rowCount(const QModelIndex& parent) const override
  {
    return parent.isValid() || !table_.source_ ? 0 : table_.source_->numberOfRows();
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override
  {
    // Answering the edit role too lets the name editor open with the current name. Other roles,
    // such as fonts and colours, get an empty value and so Qt's defaults.
    if (!table_.source_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
      return {};
    return table_.source_->objectValue(index.column(), index.row());
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override
  {
    if (!table_.source_ || !index.isValid() || role != Qt::EditRole)
      return false;
    table_.source_->setObjectValue(value, index.column(), index.row());
    return true;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return columnIdentifier(section);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override
  {
    // The invalid index stands for the space outside the rows, where a drop means the end of the
    // table.
    if (!index.isValid())
      return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 3)
      flags |= Qt::ItemIsEditable;
    return flags;
  }
  QStringList mimeTypes() const override { return {QString::fromLatin1(kMovedRowType)}; }
  // The first dragged row, as text.
  QMimeData* mimeData(const QModelIndexList& indexes) const override
  {
    if (indexes.isEmpty())
      return nullptr;
    int row = indexes.front().row();
    for (const QModelIndex& index : indexes)
      row = std::min(row, index.row());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMovedRowType), QByteArray::number(row));
    return data;
  }
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

  void reset()
  {
    // A reset drops the selection and invalidates persistent indexes, pressed_ among them:
    // reloadData restores the selection, and a switch held down at that moment is not toggled on
    // release.
    beginResetModel();
    endResetModel();
  }

private:
  PVLayerTableView& table_;
};

// Draws the switches with their marker images and the selected row's
// active-layer marker, on white: no selection highlight.
class PVLayerTableView::CellDelegate : public QStyledItemDelegate {
public:
  explicit CellDelegate(PVLayerTableView& table) : QStyledItemDelegate(&table), table_(table) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    painter->fillRect(option.rect, Qt::white);
    switch (index.column()) {
    case 0:
    case 1:
      paintSwitch(*painter, option.rect, index);
      break;
    case 2:
      if (index.row() == table_.selectedRow())
        paintActiveMarker(*painter, option.rect);
      break;
    default: {
      QStyleOptionViewItem plain(option);
      // With these states cleared the name is drawn as in an unselected row, so only the marker
      // tells which row is selected.
      plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
      QStyledItemDelegate::paint(painter, plain, index);
    }
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kRowHeight));
    return size;
  }

private:
  void paintSwitch(QPainter& painter, const QRect& cell, const QModelIndex& index) const
  {
    const bool on = index.data().toBool();
    const char* name = index.column() == 0 ? (on ? "layerVisibleMarker.tif" : "layerInvisibleMarker.tif")
                                           : (on ? "layerLockedMarker.tif" : "layerUnlockedMarker.tif");
    const QImage image = markerImage(name);
    if (!image.isNull()) {
      QRect target(QPoint(0, 0), image.size());
      target.moveCenter(cell.center());
      painter.drawImage(target, image);
    }
    // The switch being clicked darkens until the button is released.
    if (table_.pressedCell() == index)
      painter.fillRect(cell, QColor(0, 0, 0, 60));
  }

  void paintActiveMarker(QPainter& painter, const QRect& cell) const
  {
    const QImage image = markerImage("activeLayerMarker.tif");
    if (image.isNull())
      return;
    // Half the spare height goes on each edge and the image is scaled to what is left: an image 12
    // high in a 22 by 20 cell gives an inset of 4 and a target of 14 by 12. A taller image gives
    // 0, not a negative inset that would draw outside the cell.
    const int inset = std::max(0, (cell.height() - image.height()) / 2);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.drawImage(cell.adjusted(inset, inset, -inset, -inset), image);
  }

  PVLayerTableView& table_;
};

PVLayerTableView::PVLayerTableView(QWidget* parent)
    : QTableView(parent), model_(new Model(*this)), delegate_(new CellDelegate(*this))
{
  // setModel creates the selection model that the connection below listens to, so it has to run
  // first.
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  setShowGrid(false);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  for (int column = 0; column < 3; ++column) {
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    setColumnWidth(column, kSwitchColumnWidth);
  }
  horizontalHeader()->setStretchLastSection(true);
  // Rows move within this table only.
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(true);
  // The marker is painted from selectedRow(), so a change needs a repaint even when silent_ keeps
  // it from the source.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    viewport()->update();
    if (!silent_ && source_)
      source_->updateCreationLayer();
  });
}

PVLayerTableView::~PVLayerTableView()
{
  // The selection model goes with the model; its signals must not reach a
  // half-destroyed table.
  selectionModel()->disconnect(this);
}

void PVLayerTableView::setDataSource(PVLayerTableDataSource* source)
{
  source_ = source;
  reloadData();
}

QString PVLayerTableView::columnIdentifier(int column)
{
  return QString::number(column);
}

void PVLayerTableView::reloadData()
{
  // The row is kept by number, not by layer, so after a reordering it may mean another layer. If
  // row 4 was selected and only 4 rows remain, nothing is selected.
  const int row = selectedRow();
  silent_ = true;
  model_->reset();
  selectSilently(row);
  silent_ = false;
  viewport()->update();
}

int PVLayerTableView::selectedRow() const
{
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void PVLayerTableView::selectSilently(int row)
{
  // The earlier value is put back, not false, because reloadData calls this inside its own silent
  // stretch.
  const bool wasSilent = silent_;
  silent_ = true;
  if (row >= 0 && row < model_->rowCount({}))
    selectionModel()->select(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    selectionModel()->clearSelection();
  silent_ = wasSilent;
}

void PVLayerTableView::setSelectedRow(int row)
{
  // Selecting silently and then calling the source tells it once, also when the row was already
  // selected and Qt would signal no change.
  selectSilently(row);
  if (source_)
    source_->updateCreationLayer();
}

QImage PVLayerTableView::markerImage(const char* name)
{
  // Null images are cached as well, so a missing resource is looked up once and not at each
  // repaint.
  static std::map<std::string, QImage> cache;
  const auto it = cache.find(name);
  if (it != cache.end())
    return it->second;
  return cache.emplace(name, readImage(std::string("layers/") + name)).first->second;
}

void PVLayerTableView::mousePressEvent(QMouseEvent* event)
{
  const QModelIndex index = indexAt(event->position().toPoint());
  // Only a left press on a switch is kept from Qt; other presses go on to select rows and start
  // drags.
  if (event->button() != Qt::LeftButton || !index.isValid() || !isSwitchColumn(index.column())) {
    QTableView::mousePressEvent(event);
    return;
  }
  // A switch: the row selection stays; the cell follows the mouse.
  pressed_ = index;
  viewport()->update(visualRect(index));
}

void PVLayerTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
  // The second click on a switch is one more toggle, not a name edit.
  const QModelIndex index = indexAt(event->position().toPoint());
  // Qt sends a double click in place of the second press. Handing it to mousePressEvent sets
  // pressed_ again, so the release that follows toggles once more.
  if (index.isValid() && isSwitchColumn(index.column()))
    mousePressEvent(event);
  else
    QTableView::mouseDoubleClickEvent(event);
}

void PVLayerTableView::mouseReleaseEvent(QMouseEvent* event)
{
  if (!pressed_.isValid()) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  // pressed_ is cleared before the repaint, so the cell loses its dark overlay, and before the
  // source is called, so no toggle is still pending if the source reloads the table.
  const QModelIndex cell = pressed_;
  pressed_ = QPersistentModelIndex();
  viewport()->update(visualRect(cell));
  // Releasing elsewhere cancels the click. The new flag is the opposite of the source's value now,
  // not at the press.
  if (source_ && indexAt(event->position().toPoint()) == cell) {
    const bool state = source_->objectValue(cell.column(), cell.row()).toBool();
    source_->setObjectValue(QVariant(!state), cell.column(), cell.row());
  }
}

int PVLayerTableView::dropRowAt(const QPoint& position) const
{
  const QModelIndex index = indexAt(position);
  if (!index.isValid())
    return model_->rowCount({});
  // Above the row under the pointer, or above the next one from its lower half.
  const QRect rect = visualRect(index);
  // If row 2 covers y 40 to 59, its centre is at 49: y 49 gives 2 and y 50 gives 3. The last row's
  // lower half gives the row count, the same as the space below it.
  return position.y() > rect.center().y() ? index.row() + 1 : index.row();
}

void PVLayerTableView::dragMoveEvent(QDragMoveEvent* event)
{
  // Drags from elsewhere, even from another table of this class, are refused while still moving;
  // acceptRowDrop tests again at the drop.
  if (event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(kMovedRowType))) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void PVLayerTableView::dropEvent(QDropEvent* event)
{
  const int row = dropRowAt(event->position().toPoint());
  if (acceptRowDrop(*event->mimeData(), row, event->source())) {
    // The move is done here; the drag's source must not remove rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

bool PVLayerTableView::acceptRowDrop(const QMimeData& dropped, int row, const QObject* dragSource)
{
  // The data is a bare row number: only this table's own drags mean one of
  // its rows.
  if (!source_ || dragSource != this || !dropped.hasFormat(QString::fromLatin1(kMovedRowType)))
    return false;
  bool ok = false;
  const int dragged = dropped.data(QString::fromLatin1(kMovedRowType)).toInt(&ok);
  const int count = source_->numberOfRows();
  // The target may equal the count, meaning below the last row, while the dragged row must exist:
  // with 3 rows, dragged runs from 0 to 2 and row from 0 to 3.
  if (!ok || dragged < 0 || dragged >= count || row < 0 || row > count)
    return false;
  source_->acceptDrop(dragged, row);
  return true;
}
