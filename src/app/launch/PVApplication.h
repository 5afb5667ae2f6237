#pragma once
// The application object: the platform application with the program's
// document controller, main menu, application window and the quit signals.
// launch() runs the start-up in its order; every quit (File > Quit, closing
// the application window, SIGTERM or SIGINT) goes through the document
// controller, which reviews unsaved documents before the delegate's quit
// work runs.

#include "platform/gui/windows/Application.h"
#include "platform/gui/documents/DocumentController.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;
class PVApplicationDelegate;
class PVApplicationWindow;
class PVMainMenu;

namespace platform::gui {
class TerminationSignals;
}

class PVApplication : public platform::gui::Application {
public:
  explicit PVApplication(QApplication& app);
  ~PVApplication() override;

  // The delegate takes the document controller and the main menu; then the
  // first wake-up, the end of launching, and the documents named on the
  // command line, each opened on its own (one that cannot be read is
  // reported and the others still open).
  void launch(PVApplicationDelegate& delegate, const std::vector<std::string>& documents);

  platform::gui::DocumentController& documents() { return documentController_; }
  PVApplicationWindow* applicationWindow() const { return applicationWindow_.get(); }
  // Asks about unsaved documents, then quits; Cancel keeps running.
  void requestQuit();

private:
  bool hasVisibleDocumentWindow() const;

  platform::gui::DocumentController documentController_;
  std::unique_ptr<PVMainMenu> mainMenu_;
  std::unique_ptr<PVApplicationWindow> applicationWindow_;
  std::unique_ptr<platform::gui::TerminationSignals> signals_;
};
