#include "io/PVDocumentIOActions.h"

#include "io/PVDispatchPrintingView.h"
#include "io/PVPrintOperation.h"
#include "io/PVPrintSetupController.h"
#include "io/PVPrintingView.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVPrintArguments.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"
#include "platform/gui/panels/PageLayoutPanel.h"
#include "platform/gui/panels/PrintPanel.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/system/PrintQueue.h"
#include "platform/system/TemporaryFolder.h"

#include <filesystem>

// What a print keeps from the setup sheet's OK to its end.
struct PVDocumentIOActions::PrintRun {
  PVDrawOptions savedSwitches;
  std::uint64_t savedRenderingQuality = 3;
  double savedScale = 1;
  std::unique_ptr<PVPrintingView> printingView;
  std::unique_ptr<PVDispatchPrintingView> dispatchView;
  std::unique_ptr<platform::gui::PrintPanel> panel;
};

PVDocumentIOActions::PVDocumentIOActions(PVGraphicsDocumentController& document) : document_(document) {}

PVDocumentIOActions::~PVDocumentIOActions() = default;

const platform::gui::ActionTable& PVDocumentIOActions::actionTable() const
{
  using T = PVDocumentIOActions;
  static const platform::gui::ActionTable table(
      &Responder::actionTable(), {{"runPageLayout:", platform::gui::ActionTable::member(&T::runPageLayout)},
                                  {"printDocument:", platform::gui::ActionTable::member(&T::printShowingPrintPanel)}});
  return table;
}

bool PVDocumentIOActions::validateMenuItem(const platform::gui::MenuItem&)
{
  return true;
}

namespace {

// Before any page layout the printable area is the default printer's; the
// print information falls back to the paper less its margin without one.
void takeDefaultPrinterArea(PVPrintInfo& info)
{
  if (info.imageableBounds)
    return;
  if (const auto page = platform::gui::defaultPrinterPageLayout(info.paperSize(), info.orientation))
    info.imageableBounds = page->imageable;
}

}  // namespace

// --- Page setup --------------------------------------------------------------------------------

void PVDocumentIOActions::runPageLayout(platform::gui::ActionSender*)
{
  platform::gui::Window* window = document_.principalWindow();
  if (!window || pageLayoutPanel_)
    return;
  PVPrintInfo& info = document_.graphicsDocument().printInfo;
  info.orientPaper();
  takeDefaultPrinterArea(info);
  const platform::gui::PageLayout start{info.orientation, info.paperSize(), info.imageablePageBounds()};
  pageLayoutPanel_ = std::make_unique<platform::gui::PageLayoutPanel>();
  pageLayoutPanel_->beginSheet(*window, start, [this](bool accepted, const platform::gui::PageLayout& chosen) {
    if (accepted) {
      PVPrintInfo& printInfo = document_.graphicsDocument().printInfo;
      printInfo.orientation = chosen.orientation;
      printInfo.paperWidth = chosen.paper.width;
      printInfo.paperHeight = chosen.paper.height;
      printInfo.imageableBounds = chosen.imageable;
    }
    documentDidRunModalPageLayout(accepted);
    // The dialog deletes itself later; the panel may go now.
    pageLayoutPanel_.reset();
  });
}

void PVDocumentIOActions::documentDidRunModalPageLayout(bool accepted)
{
  if (!accepted)
    return;
  document_.graphicsDocument().setPageBoundsPaths();
  PVGraphicView* canvas = document_.mainView();
  if (canvas && canvas->onScreen())
    canvas->display();
}

// --- Print -------------------------------------------------------------------------------------

void PVDocumentIOActions::printShowingPrintPanel(platform::gui::ActionSender*)
{
  platform::gui::Window* window = document_.principalWindow();
  if (!window || printSetup_)
    return;
  PVGraphicsDocument& document = document_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  args[kPVScaleKey] = document.printInfo.scalingFactor;
  args[kPVSavedScaleKey] = document.printInfo.scalingFactor;
  document.printInfo.orientPaper();
  takeDefaultPrinterArea(document.printInfo);
  document.printInfo.horizontallyCentered = true;
  document.printInfo.verticallyCentered = true;
  retiredPrintSetup_.reset();
  printSetup_ = PVPrintSetupController::create(document, document_.selectionList().get());
  if (!printSetup_)
    return;
  printSetup_->beginSheet(*window, [this](int returnCode) { printSetupPanelDidEnd(returnCode); });
}

void PVDocumentIOActions::printSetupPanelDidEnd(int returnCode)
{
  PVGraphicsDocument& document = document_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  retirePrintSetup();
  if (returnCode == 0) {
    const double saved = args.number(kPVSavedScaleKey).value_or(1);
    document.printInfo.scalingFactor = saved;
    args[kPVScaleKey] = saved;
    return;
  }
  startPrintRun();
}

void PVDocumentIOActions::startPrintRun()
{
  PVGraphicsDocument& document = document_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  PVSettingsHub& hub = PVSettingsHub::shared();
  retiredPrintRun_.reset();
  printRun_ = std::make_unique<PrintRun>();
  printRun_->savedSwitches = PVDrawingContext::currentOptions();
  printRun_->savedRenderingQuality = hub.renderingQuality();
  printRun_->savedScale = args.number(kPVSavedScaleKey).value_or(1);
  platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint, &document);
  hub.setRenderingQuality(3);

  // No colorway views exist to print: the dispatching view is given none.
  printRun_->printingView = std::make_unique<PVPrintingView>(document_.mainView(), args, document.printInfo);
  printRun_->dispatchView = std::make_unique<PVDispatchPrintingView>(*printRun_->printingView, nullptr, args);

  PVDrawingContext::setSelectedOnly(args.boolean(kPVPrintSelectionOnlyKey).value_or(false));
  PVDrawingContext::setSuppressHilite(true);
  PVDrawingContext::setSuppressPageBounds(true);
  PVDrawingContext::setDrawingToPDF(true);
  PVDrawingContext::setShadowScaleFactor(args.number(kPVScaleKey).value_or(1) * 72 / hub.screenDPI());

  document.printInfo.orientPaper();
  const platform::Result<PVPageRange> pages = printRun_->dispatchView->knowsPageRange();
  platform::gui::Window* window = document_.principalWindow();
  if (!pages || !window) {
    if (!pages)
      showPrintFailed(pages.error());
    printOperationDidRun();
    return;
  }
  printRun_->panel = std::make_unique<platform::gui::PrintPanel>();
  printRun_->panel->beginSheet(*window, pages->first, pages->last,
                               [this](bool accepted, const platform::gui::PrintChoice& choice) {
                                 if (accepted)
                                   print(choice);
                                 printOperationDidRun();
                               });
}

void PVDocumentIOActions::print(const platform::gui::PrintChoice& choice)
{
  PVGraphicsDocument& document = document_.graphicsDocument();
  PVPrintOperation operation(*printRun_->dispatchView, document.printInfo, document.documentColorSpace());
  const PVPrintPageSelection pages{choice.fromPage, choice.toPage};
  if (choice.toFile) {
    if (platform::Result<void> written = operation.writePDFToFile(choice.filePath, pages); !written)
      showPrintFailed(written.error());
    return;
  }
  // The spool file lives in a private folder that goes with it.
  std::optional<platform::TemporaryFolder> spool = platform::TemporaryFolder::create("print");
  if (!spool) {
    showPrintFailed("no temporary folder for the printed pages");
    return;
  }
  const std::string path = spool->path() + "/print.pdf";
  platform::Result<void> done = operation.writePDFToFile(path, pages);
  if (done)
    done = platform::PrintQueue::shared().submit({choice.printerName, document_.displayName(), path, choice.copies});
  if (!done)
    showPrintFailed(done.error());
}

void PVDocumentIOActions::showPrintFailed(const std::string& reason)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The document could not be printed."));
  alert.setInformativeText(reason);
  alert.runModal();
}

void PVDocumentIOActions::printOperationDidRun()
{
  if (!printRun_)
    return;
  PVGraphicsDocument& document = document_.graphicsDocument();
  platform::PlistDictionary& args = document.printArguments();
  // The switches go back as they were found, the shadow scale too.
  PVDrawingContext::setOptions(printRun_->savedSwitches);
  PVSettingsHub::shared().setRenderingQuality(printRun_->savedRenderingQuality);
  const std::string* type = args.string(kPVPrintTypeKey);
  if (type && *type == kPVPrintScaledToPage) {
    document.printInfo.scalingFactor = printRun_->savedScale;
    args[kPVScaleKey] = printRun_->savedScale;
  } else if (document.printInfo.scalingFactor != printRun_->savedScale) {
    document.setPageBoundsPaths();
    PVGraphicView* canvas = document_.mainView();
    if (canvas && canvas->onScreen())
      canvas->display();
  }
  // Called from inside the print dialog's answer: the run must outlive it.
  retiredPrintRun_ = std::move(printRun_);
}

void PVDocumentIOActions::retirePrintSetup()
{
  // Called from inside the sheet's own button: it must outlive this event.
  retiredPrintSetup_ = std::move(printSetup_);
}
