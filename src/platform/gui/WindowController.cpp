/*
 * Makes its window on the first call to window(), keeps the window's title and edited mark in step
 * with an optional document, and leaves the decision to close to that document. A document set
 * before the window exists is only remembered; window() passes it on once the window is made.
 * Later changes go through synchronizeWithDocument().
 */
#include "platform/gui/WindowController.h"

#include "platform/gui/Document.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::gui {

WindowController::WindowController() = default;

WindowController::~WindowController()
{
  // The window's links to this controller and the document are cut while the window still exists;
  // the member itself is destroyed after this body.
  if (window_) {
    window_->setDelegate(nullptr);
    window_->setWindowController(nullptr);
    window_->setDocument(nullptr, nullptr);
  }
}

void WindowController::setDocument(Document* document)
{
  document_ = document;
  if (window_)
    synchronizeWithDocument();
}

Window* WindowController::window()
{
  if (!window_) {
    window_ = makeWindow();
    if (!window_)
      return nullptr;
    window_->setDelegate(this);
    window_->setWindowController(this);
    // window_ is already set here, so a windowDidLoad() that calls window() gets this window back
    // instead of making another. A title it sets is replaced next if there is a document.
    windowDidLoad();
    synchronizeWithDocument();
  }
  return window_.get();
}

std::unique_ptr<Window> WindowController::makeWindow()
{
  auto w = std::make_unique<Window>(Rect(0, 0, 600, 450), WindowKind::Document);
  w->center();
  return w;
}

void WindowController::showWindow()
{
  if (Window* w = window())
    w->makeKeyAndOrderFront();
}

void WindowController::closeWindow()
{
  if (window_ && window_->isVisible())
    window_->close();
}

void WindowController::synchronizeWithDocument()
{
  if (!window_)
    return;
  if (!document_) {
    window_->setDocument(nullptr, nullptr);
    return;
  }
  window_->setDocument(document_, &document_->undoManager());
  window_->setTitle(windowTitleForDocumentDisplayName(document_->displayName()));
  window_->setDocumentEdited(document_->isDocumentEdited());
}

Responder* WindowController::nextResponder() const
{
  if (document_)
    return document_;
  return Responder::nextResponder();
}

bool WindowController::windowShouldClose(Window& closing)
{
  if (!document_)
    return true;
  // The document may ask first (a sheet); it closes its windows itself
  // when the answer allows, and never from inside the window's own close,
  // which the window would return to after it was gone.
  Document* document = document_;
  // A QPointer turns null when its widget is destroyed, so an answer that comes after the window
  // has gone closes nothing. The surface is also the timer's context object, which cancels the
  // call if the widget dies before the event loop runs it.
  QPointer<QWidget> surface = closing.surface();
  document->canClose([document, surface](bool mayClose) {
    if (mayClose && surface)
      QTimer::singleShot(0, surface.data(), [document] { document->close(); });
  });
  return false;
}

}  // namespace platform::gui
