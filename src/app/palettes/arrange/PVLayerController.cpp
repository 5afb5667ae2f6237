/*
 * Lists the layers of the owning canvas's design as table rows and edits them with undo. setView()
 * takes the design and the undoer from the canvas, dropCanvas() clears them, and the handlers
 * return early without a design. Row 0 holds the highest layer index, so indexOfRow() and
 * rowOfIndex() translate between table and design. Edits to the layer list record the model step
 * together with one-way palette steps, ordered so that the table reloads after the design has
 * changed. Opacity is applied during a drag and recorded when the drag has ended.
 */
#include "app/palettes/arrange/PVLayerController.h"

#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVGraphicsContextAdditions.h"
#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationQueue.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

#include <cmath>

namespace {

PVLayerController* sharedLayers = nullptr;

// The slider runs over whole steps; the opacity is its fraction.
constexpr int kSliderSteps = 1000;

platform::gui::ComboBoxControl* popUpControl(QComboBox* box)
{
  // The cast also gives null when the attached control is of another type, so callers have a
  // single pointer to test.
  return box ? dynamic_cast<platform::gui::ComboBoxControl*>(platform::gui::Control::attach(box)) : nullptr;
}

}  // namespace

PVLayerController& PVLayerController::sharedPalette()
{
  if (!sharedLayers)
    sharedLayers = new PVLayerController;  // lives as long as the process
  return *sharedLayers;
}

bool PVLayerController::exists()
{
  return sharedLayers != nullptr;
}

PVLayerController::PVLayerController()
{
  loadPalette("PVLayerController");
}

PVLayerController::~PVLayerController()
{
  // The table has had this object as its data source since awakeFromPalette(); clearing it keeps
  // the table from calling into a destroyed palette.
  if (layersTableView_)
    layersTableView_->setDataSource(nullptr);
}

const platform::gui::InterfaceOwner::OutletTable& PVLayerController::outletTable() const
{
  static const OutletTable table(&PVPaletteController::outletTable(),
                                 {{"layersTableView", OutletTable::member(&PVLayerController::layersTableView_)},
                                  {"opacitySlider", OutletTable::member(&PVLayerController::opacitySlider_)},
                                  {"blendModePopUp", OutletTable::member(&PVLayerController::blendModePopUp_)},
                                  {"addLayerButton", OutletTable::member(&PVLayerController::addLayerButton_)},
                                  {"deleteLayerButton", OutletTable::member(&PVLayerController::deleteLayerButton_)}});
  return table;
}

const platform::gui::ActionTable& PVLayerController::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleOpacitySlider:", ActionTable::member(&PVLayerController::handleOpacitySlider)},
       {"handleBlendModePopUp:", ActionTable::member(&PVLayerController::handleBlendModePopUp)},
       {"handleAddLayerButton:", ActionTable::member(&PVLayerController::handleAddLayerButton)},
       {"handleRemoveLayerButton:", ActionTable::member(&PVLayerController::handleRemoveLayerButton)}});
  return table;
}

void PVLayerController::awakeFromPalette()
{
  palettePanel()->setFrameAutosaveName("PVLayerController");
  if (layersTableView_)
    layersTableView_->setDataSource(this);
  // Set before any opacity is shown: a QSlider clamps values to its range, which ends at 99 by
  // default.
  if (opacitySlider_)
    opacitySlider_->setRange(0, kSliderSteps);
  // The pop-up's items are the blend modes in their numbered order.
  if (auto* popUp = popUpControl(blendModePopUp_)) {
    popUp->removeAllItems();
    // Each item carries its mode number as tag, which selectItemWithTag() and selectedTag() rely
    // on later. The + 1 skips the first character of the name.
    for (int mode = 0; mode < 16; ++mode)
      popUp->addItem(std::string(PVGraphicsContextAdditions::nameStringForBlendMode(mode) + 1), mode);
  }
  // Listens for this palette as the sender, which is what handleOpacitySlider() puts into the
  // notification it queues.
  opacityFinished_ = notificationCenter().addObserver(PVLayerOpacityFinishedChanging, this,
                                                      [this](const auto&) { opacityFinishedChanging(); });
  updateControls();
}

// --- The canvas served ------------------------------------------------------------

void PVLayerController::setView(const PVActiveCanvas* canvas)
{
  // The base class goes first, because owningView() below must already return the new canvas.
  PVPaletteController::setView(canvas);
  PVActiveCanvas* view = owningView();
  design_ = view ? view->currentDesign() : nullptr;
  undoer_ = view ? view->undoer() : nullptr;
  // Forgets a drag begun on the canvas left behind. opacityFinishedChanging() returns when the
  // flag is clear, so the old starting alpha is not recorded against the new design.
  startingLayerAlphaSet_ = false;
  if (!design_ || !undoer_) {
    dropCanvas();
    return;
  }
  if (layersTableView_) {
    // Reloaded before selecting, so that the table knows the new design's rows when one of them is
    // picked.
    layersTableView_->reloadData();
    layersTableView_->selectRow(rowOfIndex(creationLayerIndex()));
  }
  updateCanDeleteLayer();
  canAddLayer_ = true;
  showCreationLayerSettings();
}

void PVLayerController::newOwningView(const PVActiveCanvas* canvas)
{
  // Being given the same canvas again only validates; the table is not reloaded and its selection
  // stays.
  if (owningView() != canvas)
    setView(canvas);
  validate();
}

void PVLayerController::owningViewResigned(const PVActiveCanvas* canvas)
{
  if (!canvas || owningView() != canvas)
    return;
  // Calls the base version directly, since dropCanvas() does the rest of the clearing.
  PVPaletteController::setView(nullptr);
  dropCanvas();
  validate();
}

void PVLayerController::dropCanvas()
{
  design_ = nullptr;
  undoer_ = nullptr;
  canAddLayer_ = false;
  canDeleteLayer_ = false;
  // design_ is null by now, so numberOfRows() returns 0 and the reload empties the table.
  if (layersTableView_)
    layersTableView_->reloadData();
  updateControls();
}

// --- Rows and layers ------------------------------------------------------------------

int PVLayerController::numberOfRows() const
{
  // Zero without a design or a canvas, which makes layerAtRow() return null for every row.
  return design_ && owningView() ? static_cast<int>(design_->numGraphicsLayers()) : 0;
}

std::int64_t PVLayerController::indexOfRow(int row) const
{
  // Rows run against the indexes: with 3 layers, rows 0, 1 and 2 stand for indexes 2, 1 and 0.
  return numberOfRows() - 1 - row;
}

int PVLayerController::rowOfIndex(std::int64_t index) const
{
  // The same mirroring the other way. An index of -1, for no creation layer, gives the row count,
  // one past the last row, which layerAtRow() rejects.
  return numberOfRows() - 1 - static_cast<int>(index);
}

std::shared_ptr<PVDesignLayer> PVLayerController::layerAtRow(int row) const
{
  if (row < 0 || row >= numberOfRows())
    return nullptr;
  return design_->graphicsLayer(indexOfRow(row));
}

std::int64_t PVLayerController::creationLayerIndex() const
{
  if (!design_ || !design_->creationLayer())
    return -1;
  return design_->indexOfLayer(*design_->creationLayer());
}

QVariant PVLayerController::objectValue(int column, int row) const
{
  const auto layer = layerAtRow(row);
  if (!layer)
    return {};
  // The column numbers are shared with setObjectValue(): 0 is visibility, 1 the lock, 3 the name.
  // Column 2 yields an empty string and takes no edits.
  switch (column) {
  case 0:
    return layer->visible();
  case 1:
    return layer->locked();
  case 3:
    return QString::fromStdString(layer->layerName());
  default:
    return QString();
  }
}

void PVLayerController::setObjectValue(const QVariant& value, int column, int row)
{
  if (row < 0 || row >= numberOfRows())
    return;
  const std::int64_t index = indexOfRow(row);
  if (column == 3)
    changeNameOfLayerAtIndex(index, value.toString().toStdString());
  else if (column == 0 || column == 1)
    setAttributeForLayerAtIndex(index, column, value.toBool());
}

void PVLayerController::updateCreationLayer()
{
  if (!design_ || !owningView() || !layersTableView_)
    return;
  // The selected row decides which layer the slider and the pop-up act on, as both work on the
  // creation layer. With no row selected the design keeps the one it has.
  if (const auto layer = layerAtRow(layersTableView_->selectedRow()))
    design_->setCreationLayer(layer);
  showCreationLayerSettings();
}

void PVLayerController::updateCanDeleteLayer()
{
  // Deleting needs a second layer to remain, the same rule handleRemoveLayerButton() checks again
  // by row count.
  canDeleteLayer_ = design_ && owningView() && design_->numGraphicsLayers() > 1;
  updateControls();
}

double PVLayerController::sliderOpacity() const
{
  return opacitySlider_ ? static_cast<double>(opacitySlider_->value()) / kSliderSteps : 0;
}

void PVLayerController::showCreationLayerSettings()
{
  // The conditional yields a temporary; binding it to a const reference keeps it alive to the end
  // of the function.
  const auto& layer = design_ && owningView() ? design_->creationLayer() : nullptr;
  if (layer) {
    // The reverse of sliderOpacity(): an alpha of 0.25 puts the slider at 250, which reads back as
    // 0.25.
    if (auto* slider = platform::gui::Control::attach(opacitySlider_))
      slider->setDoubleValue(layer->layerAlpha() * kSliderSteps);
    if (auto* popUp = popUpControl(blendModePopUp_))
      popUp->selectItemWithTag(layer->layerBlendMode());
  }
  updateControls();
}

void PVLayerController::updateControls()
{
  // Without a selected row there is no layer for the slider, the pop-up or
  // the delete button to act on.
  const bool rowSelected = layersTableView_ && layersTableView_->selectedRow() >= 0 && numberOfRows() > 0;
  if (addLayerButton_)
    addLayerButton_->setEnabled(canAddLayer_);
  if (deleteLayerButton_)
    deleteLayerButton_->setEnabled(canDeleteLayer_ && rowSelected);
  if (opacitySlider_)
    opacitySlider_->setEnabled(rowSelected);
  if (blendModePopUp_)
    blendModePopUp_->setEnabled(rowSelected);
}

// --- Palette steps in the undo history -------------------------------------------------

void PVLayerController::recordPaletteStep(Side side, std::function<void()> step)
{
  // The other half is empty, so the step acts in one direction only. Undo plays a group from last
  // to first and redo from first to last. A palette step that must follow the model change is
  // therefore recorded before it for undo and after it for redo.
  if (side == Side::Undo)
    undoer_->recordUndo(std::move(step), {});
  else
    undoer_->recordUndo({}, std::move(step));
}

void PVLayerController::recordReload(Side side)
{
  recordPaletteStep(side, [this] {
    if (layersTableView_)
      layersTableView_->reloadData();
  });
}

void PVLayerController::recordSelectRow(int row, Side side)
{
  recordPaletteStep(side, [this, row] {
    if (layersTableView_)
      layersTableView_->setSelectedRow(row);
  });
}

void PVLayerController::recordUpdateCanDelete(Side side)
{
  recordPaletteStep(side, [this] { updateCanDeleteLayer(); });
}

// --- Opacity and blend mode ----------------------------------------------------------------

void PVLayerController::handleOpacitySlider(platform::gui::ActionSender*)
{
  if (!design_ || !owningView() || !design_->creationLayer())
    return;
  const auto& layer = design_->creationLayer();
  // Only the first step of a drag stores the starting alpha. A drag from 1.0 over 0.8 to 0.5 thus
  // undoes to 1.0, not to 0.8.
  if (!startingLayerAlphaSet_) {
    startingLayerAlpha_ = layer->layerAlpha();
    startingLayerAlphaSet_ = true;
  }
  // Applied at once so the canvas follows the drag; nothing is recorded for undo at this point.
  layer->setLayerAlpha(static_cast<float>(sliderOpacity()));
  // One undo step for the whole drag, once the steps stop coming.
  platform::NotificationQueue::defaultQueue().enqueueWhenIdle({PVLayerOpacityFinishedChanging, this, {}});
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(layer->totalBbox());
  postDesignChanged(design_, PVDesignChangeGraphicsChanged, area);
}

void PVLayerController::opacityFinishedChanging()
{
  // The flag is set only while a drag awaits its undo step, so a further notification finds
  // nothing to record.
  if (!startingLayerAlphaSet_)
    return;
  startingLayerAlphaSet_ = false;
  if (!design_ || !undoer_ || !owningView() || !design_->creationLayer())
    return;
  // The steps name the layer by its index, which setLayerAlphaWithUIUpdate() looks up in the
  // design when they run.
  const std::int64_t index = creationLayerIndex();
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(design_->creationLayer()->totalBbox());
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Set Layer Alpha"));
  const double before = startingLayerAlpha_;
  // Rounded through float as in handleOpacitySlider(), so redo sets the same value the drag did.
  const double after = static_cast<float>(sliderOpacity());
  undoer_->recordUndo([this, index, before] { setLayerAlphaWithUIUpdate(index, before); },
                      [this, index, after] { setLayerAlphaWithUIUpdate(index, after); });
  undoer_->endUndoGroupingWithRedoDamageArea(area);
}

void PVLayerController::setLayerAlphaWithUIUpdate(std::int64_t index, double alpha)
{
  if (!design_)
    return;
  design_->setLayerAtIndexLayerAlpha(index, alpha);
  // Only the creation layer's settings are on show; a change to another layer must leave the
  // slider and the pop-up alone.
  if (index == creationLayerIndex())
    showCreationLayerSettings();
}

void PVLayerController::setLayerBlendModeWithUIUpdate(std::int64_t index, std::int32_t mode)
{
  if (!design_)
    return;
  design_->setLayerAtIndexLayerBlendMode(index, mode);
  if (index == creationLayerIndex())
    showCreationLayerSettings();
}

void PVLayerController::handleBlendModePopUp(platform::gui::ActionSender*)
{
  auto* popUp = popUpControl(blendModePopUp_);
  if (!design_ || !undoer_ || !owningView() || !design_->creationLayer() || !popUp || popUp->selectedTag() < 0)
    return;
  const auto& layer = design_->creationLayer();
  const std::int64_t index = creationLayerIndex();
  // Read before the layer changes at the end of the method, because the undo step needs the old
  // mode.
  const std::int32_t before = layer->layerBlendMode();
  const std::int32_t after = popUp->selectedTag();
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(layer->totalBbox());
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Set Layer Blend Mode"));
  undoer_->recordUndo([this, index, before] { setLayerBlendModeWithUIUpdate(index, before); },
                      [this, index, after] { setLayerBlendModeWithUIUpdate(index, after); });
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  layer->setLayerBlendMode(after);
  postDesignChanged(design_, PVDesignChangeGraphicsChanged, area);
}

// --- Adding and deleting ------------------------------------------------------------------------

void PVLayerController::handleAddLayerButton(platform::gui::ActionSender*)
{
  if (!design_ || !undoer_ || !owningView() || !layersTableView_)
    return;
  PVDesign* design = design_;
  // The count before the addition is the index of the new layer: with 2 layers it becomes index 2,
  // shown in row 0 of 3.
  const std::int64_t newIndex = design->numGraphicsLayers();
  // Taken before the reload, so that undo can go back to the row selected before the addition.
  const int row = layersTableView_->selectedRow();
  design->addLayer();
  layersTableView_->reloadData();
  updateCanDeleteLayer();

  platform::UndoManager& manager = undoer_->undoManager();
  manager.beginUndoGrouping();
  undoer_->setActionName(platform::localized("Add New Layer"));
  // On undo these run from the bottom up: the layer is removed, the counter steps back, the delete
  // button is updated, the table reloads and the old row is selected. Recorded after the removal
  // step instead, the reload would run first and still find the new layer.
  recordSelectRow(row, Side::Undo);
  recordReload(Side::Undo);
  recordUpdateCanDelete(Side::Undo);
  recordPaletteStep(Side::Undo, [design] { design->decrementNewLayerCounter(); });
  // Captures the local design pointer, not the member, so the step works on the design it was
  // recorded for whichever canvas the palette serves by then.
  undoer_->recordUndo([design, newIndex] { design->removeLayerAtIndex(newIndex); }, [design] { design->addLayer(); });
  recordSelectRow(0, Side::Redo);
  recordUpdateCanDelete(Side::Redo);
  recordReload(Side::Redo);
  manager.endUndoGrouping();
  layersTableView_->setSelectedRow(0);
}

void PVLayerController::handleRemoveLayerButton(platform::gui::ActionSender*)
{
  if (!design_ || !undoer_ || !owningView() || !layersTableView_ || !canDeleteLayer_)
    return;
  const int count = numberOfRows();
  const int row = layersTableView_->selectedRow();
  const auto layer = layerAtRow(row);
  // The last layer stays: a design always has one to draw on.
  if (!layer || count < 2)
    return;
  PVDesign* design = design_;
  PVSelectionList* selection = owningView()->selectionList();
  const std::int64_t index = indexOfRow(row);
  const std::vector<std::shared_ptr<PVGraphic>> selected = layer->allSelectedGraphicsOnLayer();
  // The row to select afterwards. With 3 layers, deleting row 2 selects row 1, while deleting row
  // 0 keeps row 0, where the next layer has moved up. It cannot become negative, as at least two
  // rows exist here.
  const int newRow = row == count - 1 ? row - 1 : row;
  // A pen path or a text being typed on the layer ends before it goes.
  if (layer == design->creationLayer())
    design->postCreationLayerWillBecomeUnwriteableNotification();

  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Delete Layer"));
  // Measured while the layer still has its graphics, before the loop below deletes them.
  area->addDamageRect(layer->totalBbox());
  // Undo reads this group backwards: the layer is inserted, its graphics are undeleted, the
  // selected ones return to the selection, and only then do the button, the table and the selected
  // row follow. Redo goes forwards, from the selection to the new row.
  recordSelectRow(row, Side::Undo);
  recordReload(Side::Undo);
  recordUpdateCanDelete(Side::Undo);
  if (selection)
    undoer_->recordUndo([selection, selected] { selection->addAllGraphicsInArray(selected); },
                        [selection, selected] { selection->removeAllGraphicsInArray(selected); });
  for (const auto& graphic : layer->graphics()) {
    undoer_->recordUndo(PVUndoer::operation(graphic, &PVGraphic::undeleteMe),
                        PVUndoer::operation(graphic, &PVGraphic::deleteMe));
    graphic->deleteMe();
  }
  // The closure shares ownership of the layer, which keeps it alive for undo while it is out of
  // the design.
  undoer_->recordUndo([design, layer, index] { design->insertLayer(layer, index); },
                      [design, index] { design->removeLayerAtIndex(index); });
  recordUpdateCanDelete(Side::Redo);
  recordReload(Side::Redo);
  recordSelectRow(newRow, Side::Redo);
  undoer_->endUndoGroupingWithRedoDamageArea(area);

  if (selection)
    selection->removeAllGraphicsInArray(selected);
  design->removeLayer(*layer);
  // The row count must reflect the removal before newRow is selected, since newRow is counted
  // without the deleted layer.
  layersTableView_->reloadData();
  layersTableView_->setSelectedRow(newRow);
  updateCanDeleteLayer();
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
}

// --- Switches, names and order ---------------------------------------------------------------------

void PVLayerController::setAttributeForLayerAtIndex(std::int64_t index, int which, bool value)
{
  if (!design_ || !undoer_ || !owningView())
    return;
  const auto layer = design_->graphicsLayer(index);
  if (!layer)
    return;
  PVDesign* design = design_;
  PVSelectionList* selection = owningView()->selectionList();
  // which is the column number passed on by setObjectValue(): 0 switches visibility, any other
  // value the lock.
  const bool visibility = which == 0;
  platform::Rect damage;
  bool before = false;
  std::string name;
  bool leaveSelection = false;
  // A pointer to the setter lets one call and one pair of undo closures serve both switches.
  void (PVDesign::*apply)(std::int64_t, bool) = nullptr;
  if (visibility) {
    damage = layer->totalBbox();
    before = layer->visible();
    name = value ? "Unhide Layer" : "Hide Layer";
    apply = &PVDesign::setLayerAtIndexVisible;
    // Graphics on a layer being hidden leave the selection; showing the layer again does not
    // select them.
    leaveSelection = !value;
  } else {
    // Locking redraws only the bounds of the selection, taken here before any graphics leave it.
    // Without a selection list the rectangle is empty.
    damage = selection ? selection->totalBbox() : platform::Rect();
    before = layer->locked();
    name = value ? "Lock Layer" : "Unlock Layer";
    apply = &PVDesign::setLayerAtIndexLocked;
    leaveSelection = value;
  }
  std::vector<std::shared_ptr<PVGraphic>> leaving;
  if (leaveSelection && selection) {
    // Kept for the undo step, which puts exactly these graphics back into the selection.
    leaving = layer->allSelectedGraphicsOnLayer();
    selection->removeAllGraphicsInArray(leaving);
  }
  (design->*apply)(index, value);
  if (layersTableView_)
    layersTableView_->reloadData();

  // This change is a step of its own, not part of the event's automatic group.
  platform::UndoManager& manager = undoer_->undoManager();
  // At level 0 there is no open group to close. Otherwise a new one is opened straight away, so
  // that whoever opened the first still has a group to end.
  if (manager.groupingLevel() > 0) {
    manager.endUndoGrouping();
    manager.beginUndoGrouping();
  }
  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized(name));
  // On undo the old attribute returns first, then the graphics rejoin the selection, and the table
  // reloads last. On redo the graphics leave the selection before the attribute is set again.
  recordReload(Side::Undo);
  area->addDamageRect(damage);
  if (!leaving.empty())
    undoer_->recordUndo([selection, leaving] { selection->addAllGraphicsInArray(leaving); },
                        [selection, leaving] { selection->removeAllGraphicsInArray(leaving); });
  undoer_->recordUndo([design, apply, index, before] { (design->*apply)(index, before); },
                      [design, apply, index, value] { (design->*apply)(index, value); });
  recordReload(Side::Redo);
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
}

void PVLayerController::changeNameOfLayerAtIndex(std::int64_t index, const std::string& name)
{
  if (!design_ || !undoer_ || !owningView())
    return;
  const auto layer = design_->graphicsLayer(index);
  if (!layer)
    return;
  PVDesign* design = design_;
  // Copied before the rename on the last line, so that undo has the former name.
  const std::string old = layer->layerName();
  platform::UndoManager& manager = undoer_->undoManager();
  manager.beginUndoGrouping();
  undoer_->setActionName(platform::localized("Change Layer Name"));
  // The rename step sits between two one-way reloads, so the table is refreshed after it in either
  // direction. No damage area is needed for the group, and no design change is posted.
  recordReload(Side::Undo);
  undoer_->recordUndo([design, index, old] { design->setLayerAtIndexLayerName(index, old); },
                      [design, index, name] { design->setLayerAtIndexLayerName(index, name); });
  recordReload(Side::Redo);
  manager.endUndoGrouping();
  design->setLayerAtIndexLayerName(index, name);
}

void PVLayerController::reorderLayer(int draggedRow, int row)
{
  const int count = numberOfRows();
  if (!design_ || !undoer_ || !owningView() || !layersTableView_ || draggedRow < 0 || draggedRow >= count || row < 0 ||
      row > count)
    return;
  PVDesign* design = design_;
  // row is the gap the layer is dropped into, from 0 above the first row to count below the last.
  // With 4 layers, row 0 dropped at gap 2 gives from 3, above 1 and to 2, as taking the layer out
  // leaves one fewer beneath the gap's upper neighbour. Row 3 dropped at gap 1 gives from 0, above
  // 2 and to 2. A drop at gap 4 gives above -1 and, since that is less than from, to 0.
  const std::int64_t from = count - 1 - draggedRow;
  const std::int64_t above = count - 1 - row;
  const std::int64_t to = above < from ? above + 1 : above;
  const auto layer = design->graphicsLayer(from);
  // The selection follows the creation layer, which need not be the one dragged; its row is noted
  // before the move for undo.
  const int previousRow = rowOfIndex(creationLayerIndex());

  const auto move = [design](const std::shared_ptr<PVDesignLayer>& moved, std::int64_t target) {
    // Taken out first, so target counts positions in the list without the moved layer. Both from
    // and to are such positions, which is why the same closure serves undo and redo.
    design->removeLayer(*moved);
    design->insertLayer(moved, target);
  };
  move(layer, to);
  layersTableView_->reloadData();
  // Asked again after the move, as the creation layer's index may have shifted even if another
  // layer was dragged.
  const int newRow = rowOfIndex(creationLayerIndex());
  layersTableView_->setSelectedRow(newRow);

  auto area = PVDamageArea::damageArea();
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(platform::localized("Reorder Layers"));
  area->addDamageRect(layer->totalBbox());
  // Recorded ahead of the move so that on undo the table reloads and the previous row is selected
  // after the layer is back at from.
  recordSelectRow(previousRow, Side::Undo);
  recordReload(Side::Undo);
  undoer_->recordUndo([move, layer, from] { move(layer, from); }, [move, layer, to] { move(layer, to); });
  recordReload(Side::Redo);
  recordSelectRow(newRow, Side::Redo);
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(design, PVDesignChangeGraphicsChanged, area);
}
