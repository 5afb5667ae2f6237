#pragma once
// A document's file actions, one responder per document, next after the
// document in the responder chain: page setup and print.

#include "platform/gui/events/Responder.h"

#include <memory>
#include <string>

class PVGraphicsDocumentController;
class PVPrintSetupController;

namespace platform::gui {
class PageLayoutPanel;
struct PrintChoice;
}  // namespace platform::gui

class PVDocumentIOActions : public platform::gui::Responder {
public:
  explicit PVDocumentIOActions(PVGraphicsDocumentController& document);
  ~PVDocumentIOActions() override;

  // The platform's page setup for the print information, as a sheet.
  void runPageLayout(platform::gui::ActionSender* sender);
  // An accepted page layout redraws the page's outline.
  void documentDidRunModalPageLayout(bool accepted);

  // The print setup sheet, then the print. The menu calls it "printDocument:".
  void printShowingPrintPanel(platform::gui::ActionSender* sender);
  // 0 cancels the print and puts the scale back; 1 sets the drawing up for
  // printing and shows the print dialog.
  void printSetupPanelDidEnd(int returnCode);
  // Puts back the switches, the rendering quality and the scale, and
  // rebuilds the page outline when the print changed the scale.
  void printOperationDidRun();

  // While a sheet of ours is up; none otherwise.
  PVPrintSetupController* printSetupController() const { return printSetup_.get(); }

  const platform::gui::ActionTable& actionTable() const override;
  bool validateMenuItem(const platform::gui::MenuItem& item) override;

private:
  struct PrintRun;

  // The sheet's controller goes once the event that ended it is over.
  void retirePrintSetup();
  void startPrintRun();
  // Makes the pages for the printer or the file the dialog chose.
  void print(const platform::gui::PrintChoice& choice);
  void showPrintFailed(const std::string& reason);

  PVGraphicsDocumentController& document_;
  std::unique_ptr<platform::gui::PageLayoutPanel> pageLayoutPanel_;
  std::unique_ptr<PVPrintSetupController> printSetup_;
  std::unique_ptr<PVPrintSetupController> retiredPrintSetup_;
  std::unique_ptr<PrintRun> printRun_;
  std::unique_ptr<PrintRun> retiredPrintRun_;
};
