#pragma once
// A document's file actions, one responder per document, next after the
// document in the responder chain: page setup and print, and the colour
// profile commands. Assign Profile keeps the numbers of every colour and
// reinterprets them in the new profile; Match Document to Profile converts
// every colour and image into it. Each is one undo step that restores the
// document exactly.
//
// The profile menu items carry the chosen profile's path as their
// represented object. A profile that can no longer be opened is reported
// and changes nothing, so a document never gets a colour space that is not
// there.
//
// The Export commands and E-mail as PDF are answered here too, by the
// document's PVExportActions; a format without a writer has its item
// disabled. Import Image and Import Bitmap as Stencil are answered by its
// PVImportActions.

#include "platform/color/ColorSpace.h"
#include "platform/color/RenderingIntent.h"
#include "platform/gui/events/Responder.h"

#include <functional>
#include <memory>
#include <string>

class PVExportActions;
class PVImportActions;
class PVGraphicsDocument;
class PVGraphicsDocumentController;
class PVPrintSetupController;
class PVUndoRecorder;

namespace platform::gui {
class PageLayoutPanel;
struct PrintChoice;
}  // namespace platform::gui

class PVDocumentIOActions : public platform::gui::Responder {
public:
  // What the application plugs in: the palettes that show the document's
  // colours, and the gradient colour panel, which keeps colours of its own.
  // Left empty, each does nothing.
  struct Services {
    // Validates the tool control palette, the design colours palette and
    // the gradient colour panel.
    std::function<void()> updatePanels;
    std::function<void(const platform::ColorSpacePtr&)> assignGradientPanelColorSpace;
    std::function<void(const platform::ColorSpacePtr&, platform::RenderingIntent, PVUndoRecorder&)>
        matchGradientPanelToColorSpace;
  };
  static Services& services();

  explicit PVDocumentIOActions(PVGraphicsDocumentController& document);
  ~PVDocumentIOActions() override;

  // The menu actions; the sender is the menu item holding the profile's path.
  void assignProfile(platform::gui::ActionSender* sender);
  void matchDocumentToProfile(platform::gui::ActionSender* sender);
  // The same with the path given; false when nothing changed.
  bool assignProfileAtPath(const std::string& path);
  bool matchDocumentToProfileAtPath(const std::string& path);

  // The name the profile menus compare descriptions with: the generic
  // profiles' descriptions for the generic spaces, else the space's name.
  static std::string fixedUpDocumentColorSpaceName(const PVGraphicsDocument& document);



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

  // The Export commands ("exportPDF:" and the others), made on first use.
  PVExportActions& exportActions();
  // The import commands ("importImageFromFile:", "importBitmapFromFileAsStencil:"),
  // made on first use.
  PVImportActions& importActions();

  // While a sheet of ours is up; none otherwise.
  PVPrintSetupController* printSetupController() const { return printSetup_.get(); }

  const platform::gui::ActionTable& actionTable() const override;
  bool validateMenuItem(const platform::gui::MenuItem& item) override;

private:
  // The colour space of the profile at `path`; none, after telling the
  // user, when it cannot be opened or is of another model than `model`
  // (none: any model the document can have).
  platform::ColorSpacePtr openProfile(const std::string& path, int requiredModel) const;
  // Whether the user agrees to match images of another model first; asked
  // only when there is such an image.
  bool mismatchedImagesAccepted() const;
  static void updatePanels();
  static void synchronizeWindowTitle(PVGraphicsDocumentController& controller);


  struct PrintRun;

  // The sheet's controller goes once the event that ended it is over.
  void retirePrintSetup();
  void startPrintRun();
  // Makes the pages for the printer or the file the dialog chose.
  void print(const platform::gui::PrintChoice& choice);
  void showPrintFailed(const std::string& reason);


  PVGraphicsDocumentController& controller_;
  std::unique_ptr<platform::gui::PageLayoutPanel> pageLayoutPanel_;
  std::unique_ptr<PVPrintSetupController> printSetup_;
  std::unique_ptr<PVPrintSetupController> retiredPrintSetup_;
  std::unique_ptr<PrintRun> printRun_;
  std::unique_ptr<PrintRun> retiredPrintRun_;
  std::unique_ptr<PVExportActions> exportActions_;
  std::unique_ptr<PVImportActions> importActions_;
};
