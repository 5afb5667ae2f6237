/*
 * Links two tables: the row chosen in the library list names a folder, whose brushes are read into
 * one PVBrushLibrary that the brush table draws from. awakeFromPalette sets up both tables and
 * then makes the first choice; later choices, deletions and outside selections go through
 * handleChooseLibrary again. Table rows serve directly as indexes into the two models, so a change
 * to a model has to be followed by a reload of its table. The table pointers are tested for null
 * before use.
 */
#include "app/palettes/brushes/PVBrushLibrariesController.h"

#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "app/palettes/brushes/PVSaveNewBrushController.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVToolContext.h"
#include "platform/gui/controls/cells/ScaledImageCell.h"
#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/system/WorkspaceServices.h"

#include <QAbstractButton>
#include <QHeaderView>

using platform::localized;

namespace {

PVBrushLibrariesController* sharedLibraries = nullptr;

// Derived from the thumbnail's side, so a change there resizes the rows and the first column
// together.
constexpr int kBrushRowHeight = PVBrushLibrary::kThumbnailSide + 6;
constexpr int kThumbnailColumnWidth = kBrushRowHeight;
// Half the sample stroke's width: it shows at half size.
constexpr int kStrokeColumnWidth = 132;

}  // namespace

PVBrushLibrariesController& PVBrushLibrariesController::sharedPalette()
{
  if (!sharedLibraries)
    sharedLibraries = new PVBrushLibrariesController;  // lives as long as the process
  return *sharedLibraries;
}

// Lets a caller ask whether the shared palette was made without making it, as sharedPalette()
// would.
bool PVBrushLibrariesController::exists()
{
  return sharedLibraries != nullptr;
}

PVBrushLibrariesController::PVBrushLibrariesController()
{
  // The member initialisers have already built both models here, so the table set-up can use them
  // without null checks.
  loadPalette("PVBrushLibrariesController");
}

const platform::gui::InterfaceOwner::OutletTable& PVBrushLibrariesController::outletTable() const
{
  using Self = PVBrushLibrariesController;
  // Built once and shared by all instances, which works because the entries are member pointers,
  // not addresses inside one object. The base class's table is passed in first to chain its
  // outlets to these.
  static const OutletTable table(
      &PVPaletteController::outletTable(),
      {{"brushLibraryTableView", OutletTable::member(&Self::brushLibraryTableView_)},
       {"listOfBrushLibrariesTableView", OutletTable::member(&Self::listOfBrushLibrariesTableView_)},
       {"deleteBrushButton", OutletTable::member(&Self::deleteBrushButton_)},
       {"deleteLibraryButton", OutletTable::member(&Self::deleteLibraryButton_)}});
  return table;
}

const platform::gui::ActionTable& PVBrushLibrariesController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVBrushLibrariesController;
  static const ActionTable table(&PVPaletteController::actionTable(),
                                 {{"handleDeleteLibraryButton:", ActionTable::member(&Self::handleDeleteLibraryButton)},
                                  {"handleDeleteBrushButton:", ActionTable::member(&Self::handleDeleteBrushButton)}});
  return table;
}

// The order matters: the first step fills the library list and selects row 0, the second gives the
// brush table its data source, and handleChooseLibrary then loads row 0's brushes into it.
void PVBrushLibrariesController::awakeFromPalette()
{
  setUpLibraryTable();
  setUpBrushTable();
  handleChooseLibrary();
  palettePanel()->setFrameAutosaveName("PVBrushLibrariesController");
}

void PVBrushLibrariesController::setUpLibraryTable()
{
  if (!listOfBrushLibrariesTableView_)
    return;
  PVAcceptsBrushDragTableView& table = *listOfBrushLibrariesTableView_;
  table.awakeFromNib();
  // The callbacks read the model afresh at each call, so reloading the list needs no new data
  // source. They capture this, so the controller must outlive the table's use of them.
  table.setDataSource({[this] { return static_cast<int>(listOfBrushLibraries_->count()); },
                       [this](int column, int row) -> QVariant {
                         return QString::fromStdString(
                             listOfBrushLibraries_->objectValue(column, static_cast<std::size_t>(row)));
                       }},
                      2);
  table.setColumnHidden(0, true);
  table.horizontalHeader()->setStretchLastSection(true);
  table.setAction([this] { handleChooseLibrary(); });
  // The handler receives the brush but not the row it landed on, so a drop does not itself choose
  // a library.
  table.setBrushDropHandler([](std::shared_ptr<PVBrush> brush) {
    PVSaveNewBrushController::sharedPalette().writeBrushToFile(std::move(brush));
  });
  // The model is filled first because reloadData takes the row count from it to set the delete
  // button and the selection.
  listOfBrushLibraries_->loadListOfBrushLibraries();
  reloadData();
}

void PVBrushLibrariesController::setUpBrushTable()
{
  if (!brushLibraryTableView_)
    return;
  PVBrushLibraryTableView& table = *brushLibraryTableView_;
  table.awakeFromNib();
  // The table is given a plain pointer while the controller keeps ownership. Loading refills this
  // same object; putting a new one in currentBrushLibrary_ would leave the table pointing at a
  // destroyed library.
  table.setLibrary(currentBrushLibrary_.get());
  table.setDataSource({[this] { return static_cast<int>(currentBrushLibrary_->count()); },
                       [this](int column, int row) {
                         return currentBrushLibrary_->objectValue(column, static_cast<std::size_t>(row));
                       }},
                      3);
  table.setGridStyle(Qt::SolidLine);
  table.setVerticalIntercellSpacing(6);
  table.verticalHeader()->setDefaultSectionSize(kBrushRowHeight);
  // The thumbnail and the sample stroke are drawn whole, scaled down to their
  // columns; the name takes what is left, so nothing scrolls sideways.
  auto* imageCell = new platform::gui::ScaledImageCell(&table);
  // Qt views do not take ownership of a delegate. The table is the cell's parent and deletes it,
  // so one cell can serve both columns.
  table.setItemDelegateForColumn(0, imageCell);
  table.setItemDelegateForColumn(1, imageCell);
  table.setColumnWidth(0, kThumbnailColumnWidth);
  table.setColumnWidth(1, kStrokeColumnWidth);
  table.horizontalHeader()->setStretchLastSection(true);
  table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table.setDoubleAction([this] { handleChooseBrush(); });
  table.setBrushDropHandler([](std::shared_ptr<PVBrush> brush) {
    PVSaveNewBrushController::sharedPalette().writeBrushToFile(std::move(brush));
  });
}

void PVBrushLibrariesController::reloadData()
{
  if (!listOfBrushLibrariesTableView_)
    return;
  listOfBrushLibrariesTableView_->reloadData();
  const bool hasRows = listOfBrushLibrariesTableView_->numberOfRows() > 0;
  if (deleteLibraryButton_)
    deleteLibraryButton_->setEnabled(hasRows);
  // The earlier selection is not restored, and this method loads no brushes. A caller that wants
  // the brush table to match row 0 calls handleChooseLibrary next, as awakeFromPalette does.
  if (hasRows)
    listOfBrushLibrariesTableView_->setSelectedRow(0);
}

void PVBrushLibrariesController::handleChooseLibrary()
{
  const int row = indexOfSelectedLibrary();
  if (row < 0 || !brushLibraryTableView_)
    return;
  const std::string name = listOfBrushLibraries_->libraryNameForIndex(static_cast<std::size_t>(row));
  // A library of many brushes takes a moment to read: show the watch meanwhile.
  PVCursors::watchCursor().push();
  // The old rows are replaced here, so the table is reloaded straight afterwards; until then its
  // row numbers refer to brushes that are gone.
  currentBrushLibrary_->loadBrushLibraryFromDirectory(PVBrushLibraryFolders::folderOfLibrary(name));
  platform::gui::Cursor::pop();
  brushLibraryTableView_->reloadData();
  brushLibraryTableView_->scrollRowToVisible(brushLibraryTableView_->selectedRow());
}

void PVBrushLibrariesController::handleChooseBrush()
{
  PVActiveCanvas* canvas = owningView();
  PVToolContext* context = canvas ? canvas->toolContext() : nullptr;
  const int row = brushLibraryTableView_ ? brushLibraryTableView_->selectedRow() : -1;
  if (!context || row < 0)
    return;
  // A copy is taken because the colour space, colour and width changes below would otherwise alter
  // the brush held in the library's row.
  const std::shared_ptr<PVBrush> chosen = currentBrushLibrary_->brushAtIndex(static_cast<std::size_t>(row));
  std::shared_ptr<PVBrush> brush = chosen ? chosen->copyMe() : nullptr;
  if (!brush)
    return;
  // Matched before the user's colour goes in, so the conversion works on the brush as it was read
  // from its file.
  if (PVGraphicsDocument* document = canvas->document())
    brush->matchToColorSpace(document->documentColorSpace());
  // Brush files keep their brush in black at their own widths: the chosen
  // brush paints in the user's colour and widths, as a brush dropped on the
  // tool panel or taken from the brush box does, and the fill colour of the
  // shapes drawn next stays the user's.
  brush->setBrushColor(context->fillColor());
  brush->setMinBrushWidth(context->minBrushWidth());
  brush->setMaxBrushWidth(context->maxBrushWidth());
  context->setCurrentBrush(brush);
  // A brush of a type no tool paints keeps the tool the user had.
  if (PVActiveToolEngine* engine = canvas->activeToolEngine())
    if (const std::int64_t tool = PVActiveToolEngine::toolForBrushType(brush->brushType()))
      engine->setTool(tool);
  // Posted last, so observers that look at the context or the engine find the new brush and tool
  // already set.
  const PVActiveCanvas* object = canvas;
  notificationCenter().post(PVCurrentBrushDidChange, object);
  notificationCenter().post(PVBrushUISettingsChanged, object);
}

void PVBrushLibrariesController::handleDeleteBrushButton(platform::gui::ActionSender*)
{
  const int row = brushLibraryTableView_ ? brushLibraryTableView_->selectedRow() : -1;
  if (row < 0)
    return;
  // A refused or cancelled deletion leaves the rows alone, and the reload after it merely shows
  // them again.
  currentBrushLibrary_->deleteBrushAtIndex(static_cast<std::size_t>(row));
  brushLibraryTableView_->reloadData();
}

void PVBrushLibrariesController::handleDeleteLibraryButton(platform::gui::ActionSender*)
{
  const int row = indexOfSelectedLibrary();
  if (row < 0)
    return;
  const std::string name = listOfBrushLibraries_->libraryNameForIndex(static_cast<std::size_t>(row));
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  // System libraries end here with a message, before the question that could lead to a deletion.
  if (PVBrushLibraryFolders::isSystemLibrary(name)) {
    alert.setMessageText(localized("System Brush Library"));
    alert.setInformativeText(localized("Cannot Delete System Brush Library"));
    alert.runModal();
    return;
  }
  alert.setMessageText(localized("Deleting Brush Library"));
  alert.setInformativeText(name + " " + localized("and all the brushes in it will be moved to the trash."));
  // OK must be added first: only the first button's result goes on to the deletion, so swapping
  // these two lines would make Cancel delete the library.
  alert.addButtonWithTitle(localized("OK"));
  alert.addButtonWithTitle(localized("Cancel"));
  if (alert.runModal() != platform::gui::kAlertFirstButtonReturn)
    return;
  std::string reason;
  // On failure the reason is shown and both models stay as they were, still matching the folder
  // that was not moved.
  if (!platform::Workspace::moveToTrash(PVBrushLibraryFolders::folderOfLibrary(name), &reason)) {
    platform::gui::Alert failure;
    failure.setMessageText(localized("Deleting Brush Library"));
    failure.setInformativeText(reason);
    failure.setAlertStyle(platform::gui::AlertStyle::Critical);
    failure.runModal();
    return;
  }
  reloadListOfLibraries();
  // The reload selects row 0 if any library is left, so a negative index means the list is empty.
  // handleChooseLibrary returns early in that case, so the old brushes have to be cleared here.
  // With two libraries, deleting one leaves row 0 selected and its brushes are loaded; deleting
  // the last gives -1 and the clearing load runs.
  if (indexOfSelectedLibrary() < 0)
    currentBrushLibrary_->loadBrushLibraryFromDirectory({});  // its brushes went with it
  handleChooseLibrary();
  if (brushLibraryTableView_)
    brushLibraryTableView_->reloadData();
}

// A missing table gives -1 too, so callers need just one test for a negative row.
int PVBrushLibrariesController::indexOfSelectedLibrary() const
{
  return listOfBrushLibrariesTableView_ ? listOfBrushLibrariesTableView_->selectedRow() : -1;
}

void PVBrushLibrariesController::selectLibraryAtIndex(std::int64_t index)
{
  if (!listOfBrushLibrariesTableView_ || index < 0 || index >= listOfBrushLibrariesTableView_->numberOfRows())
    return;
  // The range check comes before the narrowing to int, so no large index can wrap into a valid
  // row. With 3 rows, 0 to 2 pass, while -1 and 3 are ignored.
  const int row = static_cast<int>(index);
  listOfBrushLibrariesTableView_->setSelectedRow(row);
  handleChooseLibrary();
  listOfBrushLibrariesTableView_->scrollRowToVisible(row);
}

void PVBrushLibrariesController::selectLibraryNamed(const std::string& name)
{
  // The index found is not tested here; selectLibraryAtIndex ignores one outside the table.
  selectLibraryAtIndex(listOfBrushLibraries_->indexForLibraryName(name));
}

void PVBrushLibrariesController::reloadListOfLibraries()
{
  // The folders are read before the table asks for its rows. Row 0 ends up selected, whichever
  // library was selected before.
  listOfBrushLibraries_->loadListOfBrushLibraries();
  reloadData();
}
