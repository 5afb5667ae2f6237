/*
 * Asks for a library and a name in a modal dialog, then writes the brush to the path chosen.
 * writeBrushToFile waits inside startModal while the button and field handlers run; they hand back
 * their answer through selectedBrushFilename_, which is cleared at the start and set only once the
 * checks have passed, so an empty one means there is nothing to save. A new library is made in a
 * second modal run started from the first. Row numbers hold only until the list is reloaded, while
 * lastSelectedIndex_ carries the chosen row from one run of the dialog to the next.
 */
#include "app/palettes/brushes/PVSaveNewBrushController.h"

#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "platform/gui/controls/images/PointSizedImages.h"
#include "app/palettes/brushes/PVBrushLibrariesController.h"
#include "app/palettes/brushes/PVBrushLibraryFolders.h"
#include "app/palettes/framework/PVPaletteBackgroundView.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "model/PVToolContext.h"
#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/Application.h"
#include "platform/runtime/Localization.h"
#include "platform/system/Workspace.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <span>

namespace fs = std::filesystem;
using platform::localized;

namespace {

PVSaveNewBrushController* sharedSaveBrush = nullptr;

// Ends a modal run for both the dialog and the new library panel. The code 0 tells nothing: the
// callers of runModalForWindow ignore its result, and the outcome is read from
// selectedBrushFilename_.
void stopModal()
{
  if (platform::gui::Application* application = platform::gui::Application::shared())
    application->stopModalWithCode(0);
}

// `format` with its two "%@" filled in order; the values are never read as
// formats.
std::string withTwoNames(const std::string& format, const std::string& first, const std::string& second)
{
  // Only the text after the first "%@" goes to withName. With "%@ in %@", "a%@" and "b", the
  // result is "a%@" followed by " in b": the marker inside the first name is left alone.
  const std::size_t at = format.find("%@");
  if (at == std::string::npos)
    return format;
  return format.substr(0, at) + first + platform::gui::withName(format.substr(at + 2), second);
}

// A missing display list counts as an empty one. Brushes of other types pass whatever they hold.
bool isObjectBrushWithoutObjects(const PVBrush& brush)
{
  if (brush.brushType() != PVBrush::kObject)
    return false;
  const std::shared_ptr<PVDisplayList> motif = brush.graphicsList();
  return !motif || motif->count() == 0;
}

// The brush's 128-pixel thumbnail becomes the file's icon. Hair brushes'
// thumbnails are small fixed pictures: they are scaled to the icon's size,
// as an icon is shown. A file without an icon is still a sound brush, so a
// failure here is not reported.
void setIconOfBrushFile(const PVBrush& brush, const std::string& path)
{
  const int side = platform::Workspace::kIconSize;
  QImage thumbnail = platform::gui::qImageAtPointSize(brush.makeThumbnailSized({double(side), double(side)}));
  if (thumbnail.isNull())
    return;
  // One side of the right length is enough. With a side of 128, a 128 by 64 picture is left as it
  // is, while one of 32 by 20 becomes 128 by 80.
  if (thumbnail.width() != side && thumbnail.height() != side)
    thumbnail = thumbnail.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // At four bytes a pixel the rows have no padding between them, so the bytes are exactly width
  // times height times four. The span below borrows them, so this image must outlive the call that
  // uses it.
  const QImage rows = thumbnail.convertToFormat(QImage::Format_RGBA8888);
  const std::span<const std::uint8_t> bytes(rows.constBits(), static_cast<std::size_t>(rows.sizeInBytes()));
  (void)platform::Workspace::setIconForFile(bytes, rows.width(), rows.height(), path);
}

}  // namespace

PVSaveNewBrushController& PVSaveNewBrushController::sharedPalette()
{
  if (!sharedSaveBrush)
    sharedSaveBrush = new PVSaveNewBrushController;  // lives as long as the process
  return *sharedSaveBrush;
}

// Lets a caller ask whether the dialog has been made without making it, as sharedPalette() would.
bool PVSaveNewBrushController::exists()
{
  return sharedSaveBrush != nullptr;
}

// The list is built before the palette is loaded, since the table's data source reads it. Its
// callback runs when a load had to make the first library, and keeps the libraries palette in
// step.
PVSaveNewBrushController::PVSaveNewBrushController()
    : listOfBrushLibraries_([] { PVBrushLibrariesController::sharedPalette().reloadListOfLibraries(); })
{
  loadPalette("PVSaveNewBrushController");
}

PVSaveNewBrushController::~PVSaveNewBrushController() = default;

// Ties the control names of the interface to members, on top of the base class's own table. The
// members start out null, and the methods below test them before use.
const platform::gui::InterfaceOwner::OutletTable& PVSaveNewBrushController::outletTable() const
{
  using Self = PVSaveNewBrushController;
  static const OutletTable table(&PVPaletteController::outletTable(),
                                 {{"saveNewBrushTableView", OutletTable::member(&Self::tableView_)},
                                  {"saveNewBrushTextField", OutletTable::member(&Self::nameField_)},
                                  {"saveNewBrushSaveButton", OutletTable::member(&Self::saveButton_)},
                                  {"saveNewBrushCancelButton", OutletTable::member(&Self::cancelButton_)},
                                  {"newLibraryButton", OutletTable::member(&Self::newLibraryButton_)},
                                  {"newLibraryPanel", OutletTable::member(&Self::newLibraryContent_)},
                                  {"newLibraryTextField", OutletTable::member(&Self::newLibraryField_)},
                                  {"newLibraryOKButton", OutletTable::member(&Self::newLibraryOKButton_)},
                                  {"newLibraryCancelButton", OutletTable::member(&Self::newLibraryCancelButton_)}});
  return table;
}

// Choosing a row is not among these actions: awakeFromPalette connects the table to
// handleChooseLibrary directly.
const platform::gui::ActionTable& PVSaveNewBrushController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVSaveNewBrushController;
  static const ActionTable table(
      &PVPaletteController::actionTable(),
      {{"handleNewLibraryButton:", ActionTable::member(&Self::handleNewLibraryButton)},
       {"handleNewLibraryTextField:", ActionTable::member(&Self::handleNewLibraryTextField)},
       {"handleNewLibraryOKButton:", ActionTable::member(&Self::handleNewLibraryOKButton)},
       {"handleNewLibraryCancelButton:", ActionTable::member(&Self::handleNewLibraryCancelButton)},
       {"handleSaveNewBrushTextField:", ActionTable::member(&Self::handleSaveNewBrushTextField)},
       {"handleSaveNewBrushSaveButton:", ActionTable::member(&Self::handleSaveNewBrushSaveButton)},
       {"handleSaveNewBrushCancelButton:", ActionTable::member(&Self::handleSaveNewBrushCancelButton)}});
  return table;
}

void PVSaveNewBrushController::awakeFromPalette()
{
  if (tableView_) {
    // The table reads the list through these two functions and keeps no names of its own here, so
    // whoever reloads the list must reload the table as well, as reloadData() does.
    tableView_->setDataSource({[this] { return static_cast<int>(listOfBrushLibraries_.count()); },
                               [this](int column, int row) -> QVariant {
                                 return QString::fromStdString(
                                     listOfBrushLibraries_.objectValue(column, static_cast<std::size_t>(row)));
                               }},
                              2);
    // objectValue() has text for column 1 only; column 0 would show as an empty strip.
    tableView_->setColumnHidden(0, true);
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->setAction([this] { handleChooseLibrary(); });
  }
  // The fields act on Return only: leaving a field for Cancel saves nothing.
  if (nameField_)
    QObject::connect(nameField_, &QLineEdit::returnPressed, [this] { handleSaveNewBrushTextField(nullptr); });
  if (newLibraryField_)
    QObject::connect(newLibraryField_, &QLineEdit::returnPressed, [this] { handleNewLibraryTextField(nullptr); });
  // Empty names cannot be confirmed, nor a brush saved with no library.
  if (nameField_ && saveButton_)
    QObject::connect(nameField_, &QLineEdit::textChanged, [this](const QString&) { validateSaveButton(); });
  // textChanged also comes when setText changes the text from code, so the name that
  // handleNewLibraryButton fills in enables OK again after the field was left empty.
  if (newLibraryField_ && newLibraryOKButton_)
    QObject::connect(newLibraryField_, &QLineEdit::textChanged,
                     [this](const QString& text) { newLibraryOKButton_->setEnabled(!text.isEmpty()); });
  // Must come before the title buttons are removed below, as it makes the panel they belong to.
  makeNewLibraryPanel();
  // Both are answered by their buttons only.
  using TitleButton = platform::gui::Window::TitleButton;
  if (platform::gui::Window* dialog = palettePanel())
    dialog->removeTitleButton(TitleButton::Close);
  if (newLibraryPanel_)
    for (TitleButton button : {TitleButton::Close, TitleButton::Miniaturize, TitleButton::Zoom})
      newLibraryPanel_->removeTitleButton(button);
  lastSelectedIndex_ = 0;
}

void PVSaveNewBrushController::makeNewLibraryPanel()
{
  if (!newLibraryContent_)
    return;
  // Size and title are read while the content is still a top-level widget. Without that content no
  // panel is made, and handleNewLibraryButton then does nothing.
  const QRect size = newLibraryContent_->geometry();
  const platform::Rect content(0, 0, size.width(), size.height());
  newLibraryPanel_ = std::make_unique<platform::gui::Window>(content, platform::gui::WindowKind::UtilityPanel);
  newLibraryPanel_->setTitle(newLibraryContent_->windowTitle().toStdString());
  auto* background = new PVPaletteBackgroundView(content);
  // The background becomes the content's Qt parent and will delete it, so the interface owner
  // gives it up first.
  releaseTopLevelObject(newLibraryContent_);
  newLibraryContent_->setParent(background);
  PVPaletteBackgroundView::placeLayout(*newLibraryContent_, {0, 0});
  // Qt hides a widget when its parent is changed.
  newLibraryContent_->show();
  newLibraryPanel_->setContentView(background);
  newLibraryPanel_->setDelegate(this);
}

bool PVSaveNewBrushController::windowShouldClose(platform::gui::Window& window)
{
  // Closing either window answers as its Cancel button does.
  if (&window == newLibraryPanel_.get())
    handleNewLibraryCancelButton(nullptr);
  else
    handleSaveNewBrushCancelButton(nullptr);
  // The Cancel handler has already hidden the window. Refusing the close keeps it for the next
  // run.
  return false;
}

// --- The save -------------------------------------------------------------------------------

void PVSaveNewBrushController::writeCurrentBrushToFileForToolContext(PVToolContext* context)
{
  if (context)
    writeBrushToFile(context->currentBrush());
}

void PVSaveNewBrushController::writeBrushToFile(std::shared_ptr<PVBrush> brush)
{
  if (!brush)
    return;
  // Returns only when the modal run is over; the handlers have run by then, and the file name
  // tells how it ended.
  startModal();
  if (!selectedBrushFilename_)
    return;
  const std::string path = *selectedBrushFilename_;
  // Tested before anything is written: if the user agreed to replace an existing file, that file
  // stays as it was.
  if (isObjectBrushWithoutObjects(*brush)) {
    reportFailure(localized("New Brush"), localized("Cannot save object brush with no objects."));
    return;
  }
  if (platform::Result<void> written = brush->writeBrushToFile(path); !written) {
    reportFailure(localized("New Brush"), written.error());
    return;
  }
  // The icon needs a file to belong to, so it follows the write; a failed write has returned above
  // and leaves the palette alone.
  setIconOfBrushFile(*brush, path);
  PVBrushLibrariesController::sharedPalette().reloadCurrentBrushLibrary();
}

// Waits until the alert is dismissed. The handlers that call it return afterwards without ending
// their modal run, so the user can correct the name and try again.
void PVSaveNewBrushController::reportFailure(const std::string& message, const std::string& reason) const
{
  platform::gui::Alert alert;
  alert.setMessageText(message);
  alert.setInformativeText(reason);
  alert.addButtonWithTitle(localized("OK"));
  alert.runModal();
}

void PVSaveNewBrushController::startModal()
{
  // Cancel does not touch this value, so a path left from an earlier save would otherwise be
  // written to again.
  selectedBrushFilename_.reset();
  reloadData();
  const auto rows = static_cast<std::int64_t>(listOfBrushLibraries_.count());
  // Libraries may have gone since the last run: a remembered row 4 with three libraries becomes 2.
  // With none, the upper bound is held at 0, as std::clamp needs bounds in order and rows - 1
  // would be -1.
  lastSelectedIndex_ = std::clamp<std::int64_t>(lastSelectedIndex_, 0, std::max<std::int64_t>(rows - 1, 0));
  setSelectedRow(static_cast<int>(lastSelectedIndex_));
  PVBrushLibrariesController::sharedPalette().selectLibraryNamed(selectedLibraryName());
  // The button was validated in reloadData() with the old text. If this changes the text,
  // textChanged validates it again; if not, the first answer still holds.
  if (nameField_)
    nameField_->setText(QString::fromStdString(localized("New Brush")));
  makeSaveTheDefaultButton();
  platform::gui::Application* application = platform::gui::Application::shared();
  // Without an application or a panel nothing is run, and the empty file name makes the caller
  // treat it as a cancel.
  if (application && palettePanel())
    application->runModalForWindow(*palettePanel());
}

void PVSaveNewBrushController::reloadData()
{
  // The list is read before the table is told, since the table asks it for its rows. The Save
  // button comes last because it depends on the table's row count.
  listOfBrushLibraries_.loadListOfBrushLibraries();
  if (!tableView_)
    return;
  tableView_->reloadData();
  validateSaveButton();
}

void PVSaveNewBrushController::validateSaveButton()
{
  if (!saveButton_)
    return;
  // A missing name field does not hold Save back, but a missing table does. Rows are counted here,
  // not the selection; handleFilenameSelection deals with no row being selected.
  const bool named = !nameField_ || !nameField_->text().isEmpty();
  saveButton_->setEnabled(named && tableView_ && tableView_->numberOfRows() > 0);
}

void PVSaveNewBrushController::setSelectedRow(int row)
{
  if (tableView_)
    tableView_->setSelectedRow(row);
}

std::string PVSaveNewBrushController::selectedLibraryName() const
{
  // A row of -1 stands for no selection and gives an empty name, which handleFilenameSelection
  // takes as no library.
  const int row = tableView_ ? tableView_->selectedRow() : -1;
  return row < 0 ? std::string() : listOfBrushLibraries_.libraryNameForIndex(static_cast<std::size_t>(row));
}

// The dialog and the new library panel take turns: handleNewLibraryButton takes the default from
// Save, and endNewLibraryPanel gives it back through this method.
void PVSaveNewBrushController::makeSaveTheDefaultButton()
{
  if (saveButton_)
    saveButton_->setDefault(true);
}

// Shared by saving and cancelling. It leaves selectedBrushFilename_ alone, so a handler that has a
// path must store it before calling this.
void PVSaveNewBrushController::endDialog()
{
  stopModal();
  if (palettePanel())
    palettePanel()->orderOut();
}

// --- Choosing -------------------------------------------------------------------------------

void PVSaveNewBrushController::handleChooseLibrary()
{
  const int row = tableView_ ? tableView_->selectedRow() : -1;
  // With no row selected, the remembered row and the libraries palette stay as they were.
  if (row < 0)
    return;
  PVBrushLibrariesController::sharedPalette().selectLibraryNamed(selectedLibraryName());
  lastSelectedIndex_ = row;
}

void PVSaveNewBrushController::handleSaveNewBrushTextField(platform::gui::ActionSender*)
{
  // Return reaches this handler without passing through the Save button, so a disabled button does
  // not stop an empty name; this test does.
  if (nameField_ && !nameField_->text().isEmpty())
    handleFilenameSelection();
}

void PVSaveNewBrushController::handleSaveNewBrushSaveButton(platform::gui::ActionSender*)
{
  handleFilenameSelection();
}

void PVSaveNewBrushController::handleSaveNewBrushCancelButton(platform::gui::ActionSender*)
{
  endDialog();
}

void PVSaveNewBrushController::handleFilenameSelection()
{
  const std::string library = selectedLibraryName();
  // With nothing selected there is nowhere to save: the dialog closes with no path kept, just as
  // for Cancel.
  if (library.empty()) {
    endDialog();
    return;
  }
  // The refusal leaves the dialog open, so another library can be chosen.
  if (PVBrushLibraryFolders::isSystemLibrary(library)) {
    platform::gui::Alert alert;
    alert.setMessageText(localized("System Brush Library"));
    alert.setInformativeText(localized("Cannot Save In System Brush Library"));
    alert.setAlertStyle(platform::gui::AlertStyle::Critical);
    alert.runModal();
    return;
  }
  const std::string name = nameField_ ? nameField_->text().toStdString() : std::string();
  // The name is checked before it is joined to the folder, because the path below is plain text
  // put together from both.
  if (const auto problem = PVBrushLibraryFolders::problemWithName(name, PVBrushLibraryFolders::kBrushExtension)) {
    reportFailure(localized("New Brush"), *problem);
    return;
  }
  const std::string folder = PVBrushLibraryFolders::folderOfLibrary(library);
  const std::string path = folder + "/" + name + "." + PVBrushLibraryFolders::kBrushExtension;
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as a name in
  // use and the user is asked.
  if (fs::exists(fs::symlink_status(path, error))) {
    platform::gui::Alert alert;
    alert.setMessageText(platform::gui::withName(localized("%@ already exists."), name));
    alert.setInformativeText(
        withTwoNames(localized("A brush filed named %@ already exists inthe brush library %@. Replace it ?"), name,
                     folder));
    alert.addButtonWithTitle(localized("OK"));
    alert.addButtonWithTitle(localized("Cancel"));
    // Any answer but OK goes back to the dialog with the typed name still in place.
    if (alert.runModal() != platform::gui::kAlertFirstButtonReturn)
      return;
  }
  // Stored once nothing can refuse the save any more, and before the dialog ends, as
  // writeBrushToFile reads it when the modal run returns.
  selectedBrushFilename_ = path;
  endDialog();
}

// --- A new library --------------------------------------------------------------------------

void PVSaveNewBrushController::handleNewLibraryButton(platform::gui::ActionSender*)
{
  if (!newLibraryPanel_)
    return;
  if (newLibraryOKButton_)
    newLibraryOKButton_->setDefault(true);
  if (newLibraryField_)
    newLibraryField_->setText(QString::fromStdString(localized("New Brush Library")));
  if (saveButton_)
    saveButton_->setDefault(false);
  // This run is nested in the dialog's own. Creating or cancelling happens inside this call, and
  // the save dialog goes on once it returns.
  if (platform::gui::Application* application = platform::gui::Application::shared())
    application->runModalForWindow(*newLibraryPanel_);
}

void PVSaveNewBrushController::handleNewLibraryTextField(platform::gui::ActionSender*)
{
  if (newLibraryField_ && !newLibraryField_->text().isEmpty())
    createNewLibrary();
}

void PVSaveNewBrushController::handleNewLibraryOKButton(platform::gui::ActionSender*)
{
  createNewLibrary();
}

void PVSaveNewBrushController::handleNewLibraryCancelButton(platform::gui::ActionSender*)
{
  endNewLibraryPanel();
}

// Used by Cancel and by a library successfully made; a refused name does not come here, so the
// panel stays up.
void PVSaveNewBrushController::endNewLibraryPanel()
{
  stopModal();
  if (newLibraryPanel_)
    newLibraryPanel_->orderOut();
  makeSaveTheDefaultButton();
}

void PVSaveNewBrushController::createNewLibrary()
{
  const std::string typed = newLibraryField_ ? newLibraryField_->text().toStdString() : std::string();
  if (const auto problem = PVBrushLibraryFolders::problemWithName(typed, PVBrushLibraryFolders::kLibraryExtension)) {
    reportFailure(localized("New Brush Library"), *problem);
    return;
  }
  const auto user = PVBrushLibraryFolders::userBrushLibraryPath();
  if (!user) {
    reportFailure(localized("New Brush Library"), localized("The folder of brush libraries cannot be made."));
    return;
  }
  // Built in the form the list keeps, without the extension, so that it can be looked up after the
  // reload. Typing "Ink.v2" still matches, as the list removes only the last extension from the
  // folder's name.
  const std::string name = *user + "/" + typed;
  const fs::path folder = PVBrushLibraryFolders::folderOfLibrary(name);
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error))) {
    platform::gui::Alert alert;
    alert.setMessageText(localized("New Brush Library"));
    alert.setInformativeText(platform::gui::withName(localized("The brush library %@ already exists."), typed));
    alert.setAlertStyle(platform::gui::AlertStyle::Informational);
    alert.runModal();
    return;
  }
  // create_directories also returns false, with no error set, when the folder is already there.
  // There is no message to show then, so the folder's path is given as the reason.
  if (!fs::create_directories(folder, error) || error) {
    reportFailure(localized("New Brush Library"), error ? error.message() : folder.string());
    return;
  }
  // The panel closes only now that the folder exists. The list here and the one in the libraries
  // palette are separate, and both must be reloaded before the new library can be selected in
  // them.
  endNewLibraryPanel();
  reloadData();
  PVBrushLibrariesController::sharedPalette().reloadListOfLibraries();
  // Looked up by name because the list follows the file system's order: the new library need not
  // be the last row. If it is not found, the selection is left alone.
  const std::int64_t row = listOfBrushLibraries_.indexForLibraryName(name);
  if (row < 0)
    return;
  setSelectedRow(static_cast<int>(row));
  if (tableView_)
    tableView_->scrollRowToVisible(static_cast<int>(row));
  PVBrushLibrariesController::sharedPalette().selectLibraryNamed(name);
  // Remembered here as handleChooseLibrary does for a row the user picks, so the next run of the
  // dialog opens on the new library.
  lastSelectedIndex_ = row;
}
