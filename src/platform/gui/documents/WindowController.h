#pragma once
// Owns one window of a document: makes it on first request, keeps its title
// and edited mark in step with the document, and asks the document before
// the window closes. The window's content comes from the interface file the
// controller names, loaded with the document as owner; subclasses may make
// their window otherwise by overriding makeWindow().

#include "platform/gui/events/Responder.h"
#include "platform/gui/windows/Window.h"

#include <memory>
#include <string>

namespace platform::gui {

class Document;

class WindowController : public Responder, public WindowDelegate {
public:
  WindowController();
  ~WindowController() override;

  Document* document() const { return document_; }
  void setDocument(Document* document);

  // Made on first request.
  Window* window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  void showWindow();
  void closeWindow();

  // The title shown for the document's name; subclasses add to it.
  virtual std::string windowTitleForDocumentDisplayName(const std::string& displayName) const { return displayName; }
  // Title and edited mark from the document.
  void synchronizeWithDocument();

  Responder* nextResponder() const override;
  bool windowShouldClose(Window& window) override;

protected:
  // The interface file of the window's content ("" for a plain window):
  // its first top-level view becomes the content view, at its size. A
  // missing file gives no window.
  virtual std::string windowInterfaceName() const { return {}; }
  virtual std::unique_ptr<Window> makeWindow();
  virtual void windowDidLoad() {}
  // A new document window lies a step right of and below the document
  // window in front, as the platform cascades its windows.
  void cascade(Window& window) const;

private:
  Document* document_ = nullptr;
  std::unique_ptr<Window> window_;
};

}  // namespace platform::gui
