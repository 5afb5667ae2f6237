/*
 * Holds the objects a running program needs and fixes the order in which they come and go.
 * launch() connects the delegate, makes the application window and the signal handling, then opens
 * documents; the destructor detaches the delegate first and the menu last. Quit requests from the
 * window and from signals meet in requestQuit().
 */
#include "app/launch/PVApplication.h"

#include "app/launch/LaunchStages.h"
#include "app/launch/PVApplicationDelegate.h"
#include "app/launch/PVApplicationWindow.h"
#include "app/menus/PVMainMenu.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "platform/gui/documents/Document.h"
#include "platform/gui/windows/TerminationSignals.h"
#include "platform/gui/windows/Window.h"

PVApplication::PVApplication(QApplication& app)
    : Application(app), mainMenu_(std::make_unique<PVMainMenu>())
{
  setDocumentController(&documentController_);
  setMainMenu(&mainMenu_->menu());
  PVGraphicsDocumentController::registerDocumentTypes(documentController_);
}

PVApplication::~PVApplication()
{
  // The delegate may be gone already: nothing is routed to it any more.
  setDelegate(nullptr);
  // The callbacks given to both objects capture this application, so they go while its members
  // still stand.
  signals_.reset();
  applicationWindow_.reset();
  // Documents close their windows before the menu their bars show goes.
  while (!documentController_.documents().empty())
    documentController_.removeDocument(*documentController_.documents().back());
  // The menu lives in mainMenu_, which is destroyed after this body, so the base class must let go
  // of it now.
  setMainMenu(nullptr);
}

void PVApplication::launch(PVApplicationDelegate& delegate, const std::vector<std::string>& documents)
{
  setDelegate(&delegate);
  delegate.setDocumentController(&documentController_);
  delegate.awakeFromNib();
  reportLaunchStage("woke up");
  applicationWindow_ = std::make_unique<PVApplicationWindow>(
      mainMenu_->menu(), [this] { return hasVisibleDocumentWindow(); }, [this] { requestQuit(); });
  signals_ = std::make_unique<platform::gui::TerminationSignals>([this] { requestQuit(); });
  delegate.applicationDidFinishLaunching();
  for (const std::string& path : documents)
    documentController_.openDocument(path);
  reportLaunchStage("documents opened");
  // Depends on the paths given, not on their success: a path that fails to open brings no untitled
  // document.
  if (documents.empty() && delegate.applicationShouldOpenUntitledFile())
    documentController_.newDocument();
  applicationWindow_->update();
}

void PVApplication::requestQuit()
{
  documentController_.reviewUnsavedDocumentsAndTerminate();
}

bool PVApplication::hasVisibleDocumentWindow() const
{
  // A document may have no window, hence the null test before isVisible().
  for (const auto& document : documentController_.documents())
    if (platform::gui::Window* window = document->window(); window && window->isVisible())
      return true;
  return false;
}
