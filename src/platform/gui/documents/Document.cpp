/*
 * Keeps a document's file name, type, change count and windows in step while it is opened, edited,
 * saved and closed. Reading and writing go through byte buffers that readFromData() and
 * dataOfType() interpret or supply; the versions here only return failures. Saves from either
 * command meet in saveToFile(), which alone records the new name and clears the count, and report
 * their outcome through a completion taking a bool. Notifications from the current undo manager
 * drive the count, so observeUndoManager() has to run again whenever that manager changes. Changes
 * to the name, the count or the manager are passed on to the window controllers.
 */
#include "platform/gui/documents/Document.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/panels/SavePanel.h"
#include "platform/gui/windows/Window.h"
#include "platform/gui/documents/WindowController.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/FileBytes.h"

#include <filesystem>

namespace platform::gui {

namespace {

// Larger files are not documents this program wrote.
constexpr std::size_t kMaxDocumentBytes = std::size_t(1) << 30;

std::string stemOf(const std::string& path)
{
  // Only the last extension goes: "/a/Report.final.txt" gives "Report.final".
  return std::filesystem::path(path).stem().string();
}

}  // namespace

Document::Document() : undoManager_(std::make_unique<UndoManager>())
{
  observeUndoManager();
}

Document::~Document()
{
  // Windows go before the undo manager and the interface objects their
  // views may still name.
  controllers_.clear();
}

// --- File ---------------------------------------------------------------------------

void Document::setFileName(const std::string& path)
{
  path_ = path;
  synchronizeWindows();
}

std::string Document::displayName() const
{
  // An empty path means the document has never been saved or opened from a file, and the same test
  // sends saveDocument() to the save panel.
  if (path_.empty())
    return untitledName_.empty() ? localized("Untitled") : untitledName_;
  return stemOf(path_);
}

Result<void> Document::readFromFile(const std::string& path, const std::string& type)
{
  Result<std::vector<std::uint8_t>> bytes = readFileBytes(path, kMaxDocumentBytes);
  if (!bytes)
    return bytes.failure();
  // An empty file fails here, so readFromData() is never called from here with zero bytes.
  if (bytes->empty())
    return Failure{localized("The file is empty.")};
  return readFromData(*bytes, type);
}

Result<void> Document::readFromData(const std::vector<std::uint8_t>&, const std::string&)
{
  return Failure{localized("This kind of document cannot be read.")};
}

Result<void> Document::writeToFile(const std::string& path, const std::string& type)
{
  // The bytes are made before the file is touched, so a failure to produce them leaves what is on
  // disk as it was.
  Result<std::vector<std::uint8_t>> data = dataOfType(type);
  if (!data)
    return data.failure();
  return writeFileAtomically(path, *data);
}

Result<std::vector<std::uint8_t>> Document::dataOfType(const std::string&)
{
  return Failure{localized("This kind of document cannot be written.")};
}

// --- Saving -----------------------------------------------------------------------------

void Document::saveDocument(Completion done)
{
  if (path_.empty()) {
    saveDocumentAs(std::move(done));
    return;
  }
  saveToFile(path_, type_, std::move(done));
}

// savePanel_ doubles as the mark that a save panel is open. It is set here and emptied when the
// panel is answered or prepareSavePanel() refuses; each of those early ends reports false to a
// completion that was given.
void Document::saveDocumentAs(Completion done)
{
  if (savePanel_) {
    // One save panel at a time.
    if (done)
      done(false);
    return;
  }
  savePanel_ = std::make_unique<SavePanel>();
  const std::string type = controller_ ? controller_->writableTypeFor(type_) : type_;
  if (controller_) {
    savePanel_->setRequiredFileType(controller_->extensionForType(type));
    savePanel_->setFileTypeFilters({controller_->fileTypeFilterForType(type)});
  }
  savePanel_->setNameFieldValue(displayName());
  if (!prepareSavePanel(*savePanel_)) {
    savePanel_.reset();
    if (done)
      done(false);
    return;
  }
  auto answered = [this, type, done = std::move(done)](int code) {
    // Taking the panel out of the member first lets a later save open a new one, while the local
    // keeps this one alive until its file name has been read.
    std::unique_ptr<SavePanel> panel = std::move(savePanel_);
    if (code != kPanelOKButton || panel->filename().empty()) {
      if (done)
        done(false);
      return;
    }
    std::filesystem::path chosen(panel->filename());
    // Only the last path component is replaced by the confirmed name; the chosen directory stays.
    const std::string confirmed = savePanelConfirmedName(chosen.filename().string());
    chosen.replace_filename(confirmed);
    saveToFile(chosen.string(), type, done);
  };
  if (Window* w = window(); w && w->isVisible())
    savePanel_->beginSheetForWindow(*w, std::move(answered));
  else
    answered(savePanel_->runModal());
}

bool Document::prepareSavePanel(SavePanel&)
{
  return true;
}

void Document::saveToFile(const std::string& path, const std::string& type, Completion done)
{
  // Nothing about the document changes until the write succeeds: after a failure the old name,
  // type and change count still hold, and the alert shows the old name. On success the completion
  // runs last, when the count is already 0.
  Result<void> written = writeToFile(path, type);
  if (!written) {
    reportSaveFailure(written.error(), std::move(done));
    return;
  }
  type_ = type;
  setFileName(path);
  SavePanel::setLastDirectory(std::filesystem::path(path).parent_path().string());
  updateChangeCount(ChangeKind::Cleared);
  if (done)
    done(true);
}

void Document::reportSaveFailure(const std::string& reason, Completion done)
{
  Alert alert;
  alert.setMessageText(withName(localized("The document “%@” could not be saved."), displayName()));
  alert.setInformativeText(reason);
  auto finished = [done = std::move(done)](int) {
    if (done)
      done(false);
  };
  // A window that already has a sheet gets no second one; the alert then runs modally. Either way
  // the completion hears false only once the alert is answered.
  if (Window* w = window(); w && w->isVisible() && !w->attachedSheet())
    alert.beginSheetModalForWindow(*w, std::move(finished));
  else
    finished(alert.runModal());
}

// --- Changes ---------------------------------------------------------------------------------

void Document::updateChangeCount(ChangeKind kind)
{
  // The count measures the distance from the last save. Saved after two changes it is 0; one undo
  // takes it down by 1 and the redo brings it back to 0.
  switch (kind) {
  case ChangeKind::Done:
  case ChangeKind::Redone:
    ++changeCount_;
    break;
  case ChangeKind::Undone:
    --changeCount_;
    break;
  case ChangeKind::Cleared:
    changeCount_ = 0;
    break;
  }
  synchronizeWindows();
}

void Document::setUndoManager(std::unique_ptr<UndoManager> manager)
{
  // Null is ignored, so the document keeps the manager it has.
  if (!manager)
    return;
  undoManager_ = std::move(manager);
  observeUndoManager();
  synchronizeWindows();
}

void Document::setStandInUndoManager(UndoManager* standIn)
{
  if (standIn == standIn_ || standIn == undoManager_.get())
    return;
  standIn_ = standIn;
  // A step already made in this event still counts when it ends.
  const bool pending = changePending_;
  observeUndoManager();
  changePending_ = pending;
  synchronizeWindows();
}

void Document::observeUndoManager()
{
  // Subscribes afresh to whatever undoManager() gives now. The old subscriptions are dropped
  // first, so that steps in a manager no longer in use don't move the count, and a pending change
  // is forgotten unless the caller puts it back.
  changePending_ = false;
  undoObservers_.clear();
  UndoManager* manager = &undoManager();
  NotificationCenter& center = manager->notificationCenter();
  undoObservers_.push_back(center.addObserver(UndoManagerDidCloseUndoGroup, manager, [this](const Notification& n) {
    if (n.userInfoValue<bool>(UndoManagerStepAddedKey))
      stepAdded();
  }));
  undoObservers_.push_back(center.addObserver(UndoManagerDidUndoChange, manager,
                                              [this](const Notification&) { updateChangeCount(ChangeKind::Undone); }));
  undoObservers_.push_back(center.addObserver(UndoManagerDidRedoChange, manager,
                                              [this](const Notification&) { updateChangeCount(ChangeKind::Redone); }));
  eventEnd_ = manager->runLoop().observeEventEnd([this] { changeMade(); });
}

void Document::stepAdded()
{
  // Steps added while an event is handled are only marked, and changeMade() counts them when the
  // event ends: three steps in one event raise the count by 1. Outside an event there is no end to
  // wait for, so each counts at once.
  if (undoManager().runLoop().isHandlingEvent())
    changePending_ = true;
  else
    updateChangeCount(ChangeKind::Done);
}

void Document::changeMade()
{
  // Runs at the end of events whether or not they added a step, hence the test.
  if (!changePending_)
    return;
  changePending_ = false;
  updateChangeCount(ChangeKind::Done);
}

// --- Windows -----------------------------------------------------------------------------------

void Document::makeWindowControllers()
{
  addWindowController(std::make_unique<WindowController>());
}

void Document::addWindowController(std::unique_ptr<WindowController> controller)
{
  controller->setDocument(this);
  controllers_.push_back(std::move(controller));
}

Window* Document::window() const
{
  // The first controller added supplies the window that sheets attach to.
  return controllers_.empty() ? nullptr : controllers_.front()->window();
}

void Document::showWindows()
{
  for (auto& controller : controllers_)
    controller->showWindow();
}

void Document::synchronizeWindows()
{
  for (auto& controller : controllers_)
    controller->synchronizeWithDocument();
}

// Answers through `done`, which must not be empty, as it is called unchecked. Save passes it on to
// saveDocument(), so a cancelled save panel or a failed write answers false. The second button,
// code kAlertFirstButtonReturn + 1, answers true without saving, and any other code answers false.
void Document::canClose(Completion done)
{
  if (!isDocumentEdited()) {
    done(true);
    return;
  }
  Alert alert;
  alert.setMessageText(withName(localized("Do you want to save the changes you made in “%@”?"), displayName()));
  alert.setInformativeText(localized("Your changes will be lost if you don’t save them."));
  alert.addButtonWithTitle(localized("Save"));
  alert.addButtonWithTitle(localized("Don't Save"));
  alert.addButtonWithTitle(localized("Cancel"));
  auto answered = [this, done = std::move(done)](int code) {
    if (code == kAlertFirstButtonReturn)
      saveDocument(done);
    else
      done(code == kAlertFirstButtonReturn + 1);
  };
  if (Window* w = window()) {
    w->makeKeyAndOrderFront();
    alert.beginSheetModalForWindow(*w, std::move(answered));
  } else {
    answered(alert.runModal());
  }
}

void Document::close()
{
  for (auto& controller : controllers_)
    controller->closeWindow();
  // This has to stay the last step, since no member may be used after it. Without a controller the
  // windows close but the document lives on with its owner.
  if (controller_)
    controller_->removeDocument(*this);  // deletes this
}

// --- Actions ----------------------------------------------------------------------------------

void Document::saveDocumentAction(ActionSender*)
{
  saveDocument();
}

void Document::saveDocumentAsAction(ActionSender*)
{
  saveDocumentAs();
}

const ActionTable& Document::actionTable() const
{
  // Built once, on first use, and linked to the InterfaceOwner table as its parent.
  static const ActionTable table(&InterfaceOwner::actionTable(),
                                 {
                                     {"saveDocument:", ActionTable::member(&Document::saveDocumentAction)},
                                     {"saveDocumentAs:", ActionTable::member(&Document::saveDocumentAsAction)},
                                 });
  return table;
}

}  // namespace platform::gui
