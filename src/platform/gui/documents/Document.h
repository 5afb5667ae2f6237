#pragma once
// A document: a file of one type, its windows and its undo history. It knows
// nothing of what it holds: subclasses read and write their contents, and
// the document controller opens, saves and closes documents.
//
// The change count says whether there are unsaved changes (edited while not
// 0). A step that reaches the undo history outside undo and redo counts as
// one change once the event it was made in ends, so adjustments made earlier
// in that event (a tool taking back its own earlier step) net out first;
// undo counts one change back, redo one forward, a save clears.
//
// A document owns the interface files of its windows: their outlets and
// actions are the document's.

#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class UndoManager;
}

namespace platform::gui {

class DocumentController;
class SavePanel;
class Window;
class WindowController;

enum class ChangeKind {
  Done = 0,
  Undone = 1,
  Cleared = 2,
  Redone = 5,
};

class Document : public InterfaceOwner {
public:
  using Completion = std::function<void(bool succeeded)>;

  Document();
  ~Document() override;

  // --- File ------------------------------------------------------------------------
  const std::string& fileType() const { return type_; }
  void setFileType(const std::string& type) { type_ = type; }
  // Empty while the document was never saved.
  const std::string& fileName() const { return path_; }
  void setFileName(const std::string& path);
  // The file name without folder and extension, or the untitled name.
  std::string displayName() const;
  void setUntitledName(const std::string& name) { untitledName_ = name; }

  // Fills the document from the file, or says why it cannot (a sentence
  // for the user). The default reads the bytes, refuses an empty file and
  // hands them to readFromData().
  virtual Result<void> readFromFile(const std::string& path, const std::string& type);
  virtual Result<void> readFromData(const std::vector<std::uint8_t>& bytes, const std::string& type);
  // Writes the document; the file at `path` is the old one or the new one,
  // never a part. The default writes dataOfType() atomically.
  virtual Result<void> writeToFile(const std::string& path, const std::string& type);
  virtual Result<std::vector<std::uint8_t>> dataOfType(const std::string& type);

  // --- Saving as the user asks -------------------------------------------------------
  // Save: an untitled document goes to Save As; a failed write is reported
  // with its reason. `done` learns whether the document was written.
  virtual void saveDocument(Completion done = {});
  void saveDocumentAs(Completion done = {});
  // Before the save panel shows; false cancels the save.
  virtual bool prepareSavePanel(SavePanel& panel);
  // The name the user confirmed in the save panel (without folder); the
  // answer is the name used.
  virtual std::string savePanelConfirmedName(const std::string& name) { return name; }
  // Writes to `path` as `type` and, when it worked, makes it the document's
  // file; a failure is shown and changes nothing.
  void saveToFile(const std::string& path, const std::string& type, Completion done);

  // --- Changes ---------------------------------------------------------------------------
  bool isDocumentEdited() const { return changeCount_ != 0; }
  int changeCount() const { return changeCount_; }
  virtual void updateChangeCount(ChangeKind kind);
  // The manager the document and its windows use: its own, or the stand-in
  // while one is set.
  UndoManager& undoManager() const { return standIn_ ? *standIn_ : *undoManager_; }
  UndoManager& ownUndoManager() const { return *undoManager_; }
  // The new manager drives the change count from now on.
  void setUndoManager(std::unique_ptr<UndoManager> manager);
  // Makes `standIn` (not owned; none gives the document's own back) the
  // document's undo manager, driving the change count and the Undo and Redo
  // items, while the document keeps its own history untouched. An in-place
  // editor with a history of its own lends it for the length of an edit.
  void setStandInUndoManager(UndoManager* standIn);
  UndoManager* standInUndoManager() const { return standIn_; }

  // --- Windows ---------------------------------------------------------------------------
  virtual void makeWindowControllers();
  void addWindowController(std::unique_ptr<WindowController> controller);
  const std::vector<std::unique_ptr<WindowController>>& windowControllers() const { return controllers_; }
  // The first controller's window.
  Window* window() const;
  void showWindows();
  // Asks, when there are unsaved changes, whether to save them; `done`
  // learns whether the document may close.
  void canClose(Completion done);
  // Closes the windows and leaves the controller (which deletes it).
  // Subclasses that hold on to more than the windows (an undo history
  // whose steps name their objects) let go of it first, then call this.
  virtual void close();

  DocumentController* documentController() const { return controller_; }
  void setDocumentController(DocumentController* controller) { controller_ = controller; }

  const ActionTable& actionTable() const override;

private:
  void observeUndoManager();
  void changeMade();
  void stepAdded();
  void synchronizeWindows();
  void reportSaveFailure(const std::string& reason, Completion done);
  void saveDocumentAction(ActionSender* sender);
  void saveDocumentAsAction(ActionSender* sender);

  std::string type_;
  std::string path_;
  std::string untitledName_;
  int changeCount_ = 0;
  std::unique_ptr<UndoManager> undoManager_;
  UndoManager* standIn_ = nullptr;
  std::vector<ObserverToken> undoObservers_;
  ObserverToken eventEnd_;
  bool changePending_ = false;
  std::vector<std::unique_ptr<WindowController>> controllers_;
  std::unique_ptr<SavePanel> savePanel_;
  DocumentController* controller_ = nullptr;
};

}  // namespace platform::gui
