/*
 * Holds the table of document types and the list of open documents, and runs the paths that
 * create, open, find and drop them. Opening reduces a path to one spelling, looks for it among the
 * open documents, and otherwise picks a type by extension, whose factory makes the document. A
 * document joins the list before its windows are made, and the list owns it until it is removed.
 * Quitting walks the edited documents through callbacks and ends in the terminator.
 */
#include "platform/gui/documents/DocumentController.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/windows/Application.h"
#include "platform/gui/documents/Document.h"
#include "platform/gui/panels/OpenPanel.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::gui {

namespace {

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 letters beyond ASCII pass
// through unharmed.
std::string lowercase(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

// One spelling per file, so that a file opened by two routes is one document.
std::string canonicalPath(const std::string& path)
{
  std::error_code error;
  // Resolves links and dots in the part of the path that exists, so a file not yet on disk still
  // gets a spelling: "/a/b/../c.x" becomes "/a/c.x" where b is a plain folder. On an error the
  // path is only made absolute and tidied as text, with links left in.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error).lexically_normal().string() : canonical.string();
}

}  // namespace

// exit(), not quit(): Qt's quit first asks every window to close, and a
// window that asks the user (or refuses) would stop a quit the review of
// the documents already allowed.
DocumentController::DocumentController() : terminator_([] { QCoreApplication::exit(0); }) {}

// Defined here, where Document is complete: the list's unique_ptrs need its destructor, and the
// header only declares the class.
DocumentController::~DocumentController() = default;

// --- Types ------------------------------------------------------------------------------

void DocumentController::addDocumentType(DocumentType type)
{
  // May move the whole table, so pointers that typeNamed() and typeForPath() gave out earlier must
  // not be used after a type is added.
  types_.push_back(std::move(type));
}

const DocumentType* DocumentController::typeNamed(const std::string& name) const
{
  for (const DocumentType& type : types_) {
    if (type.name == name)
      return &type;
  }
  return nullptr;
}

const DocumentType* DocumentController::typeForPath(const std::string& path) const
{
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty())
    return nullptr;
  // Drops the dot that extension() keeps: "Plan.TXT" gives ".TXT", then "txt". If two types list
  // the same extension, the one added first wins.
  extension = lowercase(extension.substr(1));
  for (const DocumentType& type : types_) {
    for (const std::string& known : type.extensions) {
      if (lowercase(known) == extension)
        return &type;
    }
  }
  return nullptr;
}

std::string DocumentController::writableTypeFor(const std::string& name) const
{
  if (const DocumentType* type = typeNamed(name); type && type->writable)
    return name;
  for (const DocumentType& type : types_) {
    if (type.writable)
      return type.name;
  }
  // With no writable type at all the name comes back unchanged, so callers cannot take the answer
  // as proof that the type can be written.
  return name;
}

std::string DocumentController::extensionForType(const std::string& name) const
{
  const DocumentType* type = typeNamed(name);
  return type && !type->extensions.empty() ? type->extensions.front() : std::string();
}

FileTypeFilter DocumentController::fileTypeFilterForType(const std::string& name) const
{
  const DocumentType* type = typeNamed(name);
  if (!type)
    return {};
  return {type->description.empty() ? type->name : localized(type->description), type->extensions};
}

// --- Documents -------------------------------------------------------------------------------

std::string DocumentController::nextUntitledName()
{
  // Counts up for the controller's whole life: the names run "Untitled", "Untitled 2", "Untitled
  // 3", and closing a document frees no number.
  ++untitledCount_;
  const std::string untitled = localized("Untitled");
  return untitledCount_ == 1 ? untitled : untitled + " " + std::to_string(untitledCount_);
}

Document* DocumentController::newDocument()
{
  // With no types registered the lookup finds nothing and no document is made.
  const DocumentType* type = typeNamed(writableTypeFor(types_.empty() ? std::string() : types_.front().name));
  if (!type || !type->make)
    return nullptr;
  std::unique_ptr<Document> document = type->make();
  if (!document)
    return nullptr;
  document->setFileType(type->name);
  // The name is taken only once the factory has delivered, so a failed attempt uses up no number.
  document->setUntitledName(nextUntitledName());
  Document* made = document.get();
  addDocument(std::move(document));
  made->makeWindowControllers();
  made->showWindows();
  return made;
}

Document* DocumentController::openDocument(const std::string& path)
{
  const std::string file = canonicalPath(path);
  if (Document* open = documentForFileName(file)) {
    // The document in memory is shown as it is, unsaved changes included; the file is not read
    // again.
    open->showWindows();
    return open;
  }
  const DocumentType* type = typeForPath(file);
  if (!type || !type->make) {
    reportOpenFailure(file, localized("Its kind of file is not one this program opens."));
    return nullptr;
  }
  std::unique_ptr<Document> document = type->make();
  if (!document)
    return nullptr;
  // Read before the document joins the list or gets a file name, so a failed read just destroys it
  // and leaves the open documents as they were.
  Result<void> read = document->readFromFile(file, type->name);
  if (!read) {
    if (!read.error().empty())
      reportOpenFailure(file, read.error());
    return nullptr;
  }
  document->setFileType(type->name);
  document->setFileName(file);
  SavePanel::setLastDirectory(std::filesystem::path(file).parent_path().string());
  Document* opened = document.get();
  addDocument(std::move(document));
  opened->makeWindowControllers();
  opened->showWindows();
  return opened;
}

void DocumentController::reportOpenFailure(const std::string& path, const std::string& reason)
{
  Alert alert;
  const std::string name = std::filesystem::path(path).filename().string();
  alert.setMessageText(withName(localized("The document “%@” could not be opened."), name));
  alert.setInformativeText(reason);
  alert.runModal();
}

Document* DocumentController::documentForFileName(const std::string& path) const
{
  const std::string file = canonicalPath(path);
  for (const auto& document : documents_) {
    // Untitled documents have no file and are passed over. The stored name is reduced too, since
    // it may have been set in another spelling.
    if (!document->fileName().empty() && canonicalPath(document->fileName()) == file)
      return document.get();
  }
  return nullptr;
}

Document* DocumentController::currentDocument() const
{
  Application* app = Application::shared();
  Window* main = app ? app->mainWindow() : nullptr;
  if (!main)
    return nullptr;
  for (const auto& document : documents_) {
    if (main->document() == document.get())
      return document.get();
  }
  return nullptr;
}

void DocumentController::addDocument(std::unique_ptr<Document> document)
{
  document->setDocumentController(this);
  documents_.push_back(std::move(document));
}

void DocumentController::removeDocument(Document& document)
{
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [&](const std::unique_ptr<Document>& d) { return d.get() == &document; });
  if (it == documents_.end())
    return;
  // Taken out of the list first and destroyed when this function returns, so code run by its
  // destructor no longer finds it among the open documents. The caller's reference is dead
  // afterwards.
  std::unique_ptr<Document> going = std::move(*it);
  documents_.erase(it);
}

// --- Quitting ------------------------------------------------------------------------------

void DocumentController::reviewUnsavedDocumentsAndTerminate()
{
  if (reviewing_ || terminated_)
    return;
  // Stays set while a question is open, as the answer may come after this call has returned; a
  // second quit request meanwhile does nothing.
  reviewing_ = true;
  reviewNext();
}

void DocumentController::reviewNext()
{
  // Searches from the start each round, because closing a document removes it from the list and
  // would invalidate a kept iterator. Documents without changes are not closed here.
  auto edited = std::find_if(documents_.begin(), documents_.end(),
                             [](const std::unique_ptr<Document>& d) { return d->isDocumentEdited(); });
  if (edited == documents_.end()) {
    reviewing_ = false;
    terminate();
    return;
  }
  Document* document = edited->get();
  document->canClose([this, document](bool mayClose) {
    if (!mayClose) {
      reviewing_ = false;  // Cancel, or the save failed: the quit stops
      return;
    }
    // The document is deleted by this, so its pointer must not be used past this line.
    document->close();
    reviewNext();
  });
}

void DocumentController::terminate()
{
  if (terminated_)
    return;
  // Set before the handler runs, so a handler that asks to terminate again returns at once instead
  // of recursing.
  terminated_ = true;
  if (willTerminate_)
    willTerminate_();
  if (terminator_)
    terminator_();
}

// --- Actions -------------------------------------------------------------------------------

void DocumentController::newDocumentAction(ActionSender*)
{
  newDocument();
}

std::vector<FileTypeFilter> DocumentController::openPanelFilters() const
{
  std::vector<FileTypeFilter> filters;
  // A single type needs no combined entry. Two types with extensions {a} and {b, c} give three
  // filters: one with a, b and c, then one for each type.
  if (types_.size() > 1) {
    FileTypeFilter all{allTypesDescription_.empty() ? localized("All documents") : allTypesDescription_, {}};
    for (const DocumentType& type : types_)
      all.extensions.insert(all.extensions.end(), type.extensions.begin(), type.extensions.end());
    filters.push_back(std::move(all));
  }
  for (const DocumentType& type : types_)
    filters.push_back(fileTypeFilterForType(type.name));
  return filters;
}

void DocumentController::openDocumentAction(ActionSender*)
{
  OpenPanel panel;
  panel.setFileTypeFilters(openPanelFilters());
  panel.setAllowsMultipleSelection(true);
  if (panel.runModal() != kPanelOKButton)
    return;
  // Each file stands alone: one that fails to open does not stop those after it.
  for (const std::string& file : panel.filenames())
    openDocument(file);
}

void DocumentController::terminateAction(ActionSender*)
{
  reviewUnsavedDocumentsAndTerminate();
}

const ActionTable& DocumentController::actionTable() const
{
  // Built on the first call and shared by all controllers; the entries name member functions, not
  // an instance.
  static const ActionTable table(&Responder::actionTable(),
                                 {
                                     {"newDocument:", ActionTable::member(&DocumentController::newDocumentAction)},
                                     {"openDocument:", ActionTable::member(&DocumentController::openDocumentAction)},
                                     {"terminate:", ActionTable::member(&DocumentController::terminateAction)},
                                 });
  return table;
}

}  // namespace platform::gui
