#pragma once
// Keeps the open documents: makes new ones, opens files (a file already open
// brings its window to the front), knows the document types, and asks about
// unsaved changes before the application quits.

#include "platform/gui/events/Responder.h"
#include "platform/gui/panels/SavePanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {

class Document;

struct DocumentType {
  std::string name;
  std::vector<std::string> extensions;  // without dots, the first one written
  std::function<std::unique_ptr<Document>()> make;
  bool writable = false;
  // How file panels name the type: "Pellmark documents".
  std::string description;
};

class DocumentController : public Responder {
public:
  DocumentController();
  ~DocumentController() override;

  // --- Types -------------------------------------------------------------------------
  void addDocumentType(DocumentType type);
  const DocumentType* typeNamed(const std::string& name) const;
  // By the file's extension, in any case; nothing for an unknown one.
  const DocumentType* typeForPath(const std::string& path) const;
  // The type a document of `type` is saved as: itself when writable, else
  // the first writable type.
  std::string writableTypeFor(const std::string& type) const;
  std::string extensionForType(const std::string& type) const;
  // The file panels' choice for the type, named by its description.
  FileTypeFilter fileTypeFilterForType(const std::string& type) const;
  // The Open panel's list: every type at once under this name, first, when
  // there are several.
  void setAllTypesDescription(std::string description) { allTypesDescription_ = std::move(description); }

  // --- Documents ------------------------------------------------------------------------
  // A new untitled document of the first writable type, shown.
  Document* newDocument();
  // The document of the file, shown; a file that cannot be read is
  // reported and gives nothing. A document that already told the user why
  // it cannot be read fails without a reason, and is not reported again.
  Document* openDocument(const std::string& path);
  Document* documentForFileName(const std::string& path) const;
  // The main window's document.
  Document* currentDocument() const;
  const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }
  void addDocument(std::unique_ptr<Document> document);
  // Deletes the document.
  void removeDocument(Document& document);

  // --- Quitting --------------------------------------------------------------------------
  // Asks each edited document in turn; Cancel (or a failed save) stops the
  // quit, otherwise terminate() runs.
  void reviewUnsavedDocumentsAndTerminate();
  // Runs will-terminate once, then ends the application.
  void terminate();
  void setWillTerminate(std::function<void()> handler) { willTerminate_ = std::move(handler); }
  // How the application ends (tests replace it).
  void setTerminator(std::function<void()> terminator) { terminator_ = std::move(terminator); }
  bool isTerminating() const { return terminated_; }

  const ActionTable& actionTable() const override;

private:
  std::string nextUntitledName();
  void reportOpenFailure(const std::string& path, const std::string& reason);
  void reviewNext();
  void newDocumentAction(ActionSender* sender);
  void openDocumentAction(ActionSender* sender);
  void terminateAction(ActionSender* sender);

  std::vector<FileTypeFilter> openPanelFilters() const;

  std::vector<DocumentType> types_;
  std::string allTypesDescription_;
  std::vector<std::unique_ptr<Document>> documents_;
  int untitledCount_ = 0;
  bool reviewing_ = false;
  bool terminated_ = false;
  std::function<void()> willTerminate_;
  std::function<void()> terminator_;
};

}  // namespace platform::gui
