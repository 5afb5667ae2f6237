/*
 * Leads a command from sheet to file, for the export panel and for e-mailing a PDF. Both paths
 * announce the export, set an option view up from the document, open a sheet and return; the rest
 * happens in the completion that the sheet calls later. Exports gather the record into a
 * PVExportJob and hand it to the format's writer, while e-mail passes writer arguments to the
 * emailer. The open sheet's objects are members, and their presence bars a second sheet of the
 * same kind.
 */
#include "io/export/PVExportActions.h"

#include "io/export/ExportAreaFunctions.h"
#include "io/export/PVBMPWriteAccessoryView.h"
#include "io/export/PVEmailPDFAreaController.h"
#include "io/export/PVGIFWriteAccessoryView.h"
#include "io/export/PVJPEGWriteAccessoryView.h"
#include "io/export/PVPDFEmailer.h"
#include "io/export/PVPDFWriteAccessoryView.h"
#include "io/export/PVPNGWriteAccessoryView.h"
#include "io/export/PVPSWriteAccessoryView.h"
#include "io/export/PVTIFFWriteAccessoryView.h"
#include "io/export/PVValidityCheckingSavePanel.h"

#include "canvas/window/PVDocumentWindow.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/panels/Alert.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Titles and file descriptions are keys for localized(); in proposedName the document's name takes
// the place of %@.
struct ExportPanelTexts {
  const char* title;
  const char* fileType;
  const char* proposedName;
  // The panel's one file-type choice, so that it lists the format's files.
  const char* filesOfType;
};

// PDF leaves the switch and is the final return, so a value outside the list is treated as PDF as
// well.
ExportPanelTexts exportPanelTexts(PVExportFormat format)
{
  switch (format) {
  case PVExportFormat::TIFF:
    return {"Export TIFF", "tif", "%@.tif", "TIFF images"};
  case PVExportFormat::JPEG:
    return {"Export JPEG", "jpg", "%@.jpg", "JPEG images"};
  case PVExportFormat::GIF:
    return {"Export GIF", "gif", "%@.gif", "GIF images"};
  case PVExportFormat::BMP:
    return {"Export BMP", "bmp", "%@.bmp", "BMP images"};
  case PVExportFormat::PNG:
    return {"Export PNG", "png", "%@.png", "PNG images"};
  case PVExportFormat::PostScript:
    return {"Export PostScript", "ps", "%@.ps", "PostScript files"};
  case PVExportFormat::PDF:
    break;
  }
  return {"Export PDF", "pdf", "%@.pdf", "PDF documents"};
}

std::string withoutExtension(const std::string& name)
{
  // Drops the last extension only: "plan.v2.old" becomes "plan.v2".
  return std::filesystem::path(name).replace_extension().string();
}

// Whole dots per inch, kept inside what an int holds.
int wholeDotsPerInch(double resolution)
{
  constexpr double kMostDots = 1e6;
  // The fraction is cut off, not rounded: 299.9 gives 299. Negative values become 0, and the cap
  // keeps the cast within int.
  return static_cast<int>(std::clamp(std::trunc(resolution), 0.0, kMostDots));
}

// The document's space when the output has the document's model; the
// working space of the model asked for otherwise.
platform::ColorSpacePtr exportColorSpace(const PVGraphicsDocument& document, std::uint64_t model)
{
  if (model == static_cast<std::uint64_t>(document.documentColorModel()))
    return document.documentColorSpace();
  return PVSettingsHub::defaultWorkingSpaceForColorModel(static_cast<std::int64_t>(model));
}

}  // namespace

// Keeps the sheet's controller and its emailer together, so that one move retires both.
struct PVExportActions::EmailSheet {
  std::unique_ptr<PVEmailPDFAreaController> panelController;
  std::unique_ptr<PVPDFEmailer> emailer;
};

PVExportActions::PVExportActions(PVGraphicsDocumentController& controller) : controller_(controller) {}

PVExportActions::~PVExportActions()
{
  // reset() empties the pointer before deleting, so a completion arriving during the deletion
  // finds no sheet and returns.
  emailSheet_.reset();
  retiredEmailSheet_.reset();
  // The view owns the accessory: the panel must not delete it too.
  if (savePanel_)
    savePanel_->setAccessoryView(nullptr);
}

PVValidityCheckingSavePanel& PVExportActions::savePanel()
{
  // Made on first use and kept, so the folder set after one export is still set for the next.
  if (!savePanel_)
    savePanel_ = std::make_unique<PVValidityCheckingSavePanel>();
  return *savePanel_;
}

std::unique_ptr<PVWriteAccessoryView> PVExportActions::makeOptionView(PVExportFormat format) const
{
  switch (format) {
  case PVExportFormat::TIFF:
    return std::make_unique<PVTIFFWriteAccessoryView>();
  case PVExportFormat::JPEG:
    return std::make_unique<PVJPEGWriteAccessoryView>();
  case PVExportFormat::GIF:
    return std::make_unique<PVGIFWriteAccessoryView>();
  case PVExportFormat::BMP:
    return std::make_unique<PVBMPWriteAccessoryView>();
  case PVExportFormat::PNG:
    return std::make_unique<PVPNGWriteAccessoryView>();
  case PVExportFormat::PostScript:
    return std::make_unique<PVPSWriteAccessoryView>();
  case PVExportFormat::PDF:
    break;
  }
  return std::make_unique<PVPDFWriteAccessoryView>();
}

// Returns once the sheet is begun. The option view lives in optionView_ until
// exportSavePanelDidEnd() takes it, and the panel is given plain pointers to it meanwhile.
void PVExportActions::beginExport(PVExportFormat format)
{
  platform::gui::Window* window = controller_.principalWindow();
  // One export panel at a time.
  if (!window || optionView_)
    return;
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint, &document);

  PVValidityCheckingSavePanel& panel = savePanel();
  optionView_ = makeOptionView(format);
  optionView_->setDocument(document, controller_.selectionList().get());
  if (format == PVExportFormat::PDF || format == PVExportFormat::PostScript)
    optionView_->validate();
  panel.setValidityCheckObject(optionView_.get());

  const ExportPanelTexts texts = exportPanelTexts(format);
  panel.setPrompt(platform::localized(texts.title));
  panel.setTitle(platform::localized(texts.title));
  panel.setRequiredFileType(texts.fileType);
  panel.setFileTypeFilters({{platform::localized(texts.filesOfType), {texts.fileType}}});
  panel.setAccessoryView(optionView_->getView());
  // A document shown as "Plan.old" is offered as "Plan.tif" for TIFF.
  panel.setNameFieldValue(platform::gui::withName(texts.proposedName, withoutExtension(controller_.displayName())));
  panel.beginSheetForWindow(*window, [this, format](int returnCode) { exportSavePanelDidEnd(format, returnCode); });
}

void PVExportActions::exportSavePanelDidEnd(PVExportFormat format, int returnCode)
{
  // The sheet has closed by now; the view is ours until this ends.
  std::unique_ptr<PVWriteAccessoryView> view = std::move(optionView_);
  PVValidityCheckingSavePanel& panel = savePanel();
  // 0 is Cancel: nothing is written, but the panel is still cleared below.
  if (returnCode != 0 && view) {
    const std::string path = panel.filename();
    // Set before writing, so the folder is remembered even when the write fails.
    panel.setDirectory(std::filesystem::path(path).parent_path().string());
    write(format, *view, path);
  }
  // view is destroyed on return, so the kept panel must first let go of both its pointers.
  panel.setAccessoryView(nullptr);
  panel.setValidityCheckObject(nullptr);
}

// Copies the record's settings first, then lets the format override those it doesn't follow. The
// view must have an export context, since it is dereferenced here unchecked; write() makes sure of
// that.
PVExportJob PVExportActions::jobFor(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path) const
{
  const PVGraphicsDocument& document = controller_.graphicsDocument();
  const PVFileExportContext& record = *view.exportContext();
  PVExportJob job;
  job.canvas = controller_.mainView();
  job.path = path;
  job.exportRect = record.exportRect;
  job.selectionOnly = record.exportWhat == PVFileExportContext::kSelection;
  job.antialias = record.shouldAntiAlias;
  job.drawBackground = record.shouldDrawBackground;
  job.resolution = wholeDotsPerInch(record.resolutionDPI);
  job.colorSpace = exportColorSpace(document, record.colorModel);
  switch (format) {
  case PVExportFormat::TIFF:
    job.compress = record.shouldCompress;
    break;
  case PVExportFormat::JPEG:
    // The bitmap numbers are those of PVBitmapWriter's BitmapType: BMP 1, GIF 2, JPEG 3, PNG 4.
    job.bitmapType = 3;
    // Brings the record's scale of 12 to the writer's 0 to 1, so that 12 is full quality.
    job.quality = record.jpegQuality / 12;
    job.drawBackground = true;
    break;
  case PVExportFormat::GIF:
    job.bitmapType = 2;
    // Replaces the record's resolution, which GIF doesn't use.
    job.resolution = 72;
    job.ditherTransparency = record.shouldDitherTransparency;
    // PVBitmapWriter takes only RGB for GIF, so the record's model is passed over.
    job.colorSpace = exportColorSpace(document, PVFileExportContext::kRGBModel);
    break;
  case PVExportFormat::BMP:
    job.bitmapType = 1;
    job.resolution = 72;
    job.drawBackground = true;
    job.colorSpace = exportColorSpace(document, PVFileExportContext::kRGBModel);
    break;
  case PVExportFormat::PNG:
    job.bitmapType = 4;
    job.interlace = record.shouldInterlace;
    break;
  case PVExportFormat::PostScript:
    if (auto* postScript = dynamic_cast<PVPSWriteAccessoryView*>(&view))
      job.writerArgs = postScript->getPSWriterArgs();
    break;
  case PVExportFormat::PDF:
    if (auto* pdf = dynamic_cast<PVPDFWriteAccessoryView*>(&view)) {
      job.writerArgs = pdf->getPDFWriterArgs();
      // The e-mail path sets the same key to false.
      job.writerArgs[kPVExportUsesProgressPanelKey] = true;
    }
    break;
  }
  return job;
}

void PVExportActions::write(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path)
{
  const PVExportWriters::Writer& writer = PVExportWriters::writerFor(format);
  // jobFor() dereferences the export context, so this test has to come first.
  if (!writer || !view.exportContext())
    return;
  const PVExportJob job = jobFor(format, view, path);
  const bool pdf = format == PVExportFormat::PDF;
  if (pdf) {
    // An absent key means the background is drawn and, on the next line, that output isn't limited
    // to the selection.
    PVDrawingContext::setSuppressBackground(!job.writerArgs.boolean(kPVExportIncludeBackgroundKey).value_or(true));
    PVDrawingContext::setSelectedOnly(job.writerArgs.boolean(kPVExportSelectionOnlyKey).value_or(false));
    PVDrawingContext::setSuppressHilite(true);
    PVDrawingContext::setSuppressPageBounds(true);
    // Not the window's magnification, which the canvas left behind.
    PVDrawingContext::setShadowScaleForPoints();
  }
  const platform::Result<void> written = writer(job);
  // Done before the error alert, whose event loop may repaint the canvas and would otherwise use
  // the export's switches.
  if (pdf)
    PVDrawingContext::resetContext();
  if (!written)
    showWriteFailed(written.error());
}

void PVExportActions::emailPDF()
{
  platform::gui::Window* window = controller_.principalWindow();
  // One e-mail sheet at a time.
  if (!window || emailSheet_)
    return;
  // The last sheet's button event is over by now, so its objects can finally go.
  retiredEmailSheet_.reset();
  PVGraphicsDocument& document = controller_.graphicsDocument();
  platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint, &document);

  // Built in a local, so that an early return leaves emailSheet_ empty and the command can be
  // tried again.
  auto sheet = std::make_unique<EmailSheet>();
  sheet->emailer = std::make_unique<PVPDFEmailer>();
  sheet->panelController = std::make_unique<PVEmailPDFAreaController>();
  sheet->panelController->setDocument(document, controller_.selectionList().get());
  sheet->panelController->validate();
  // A missing interface file leaves nothing to show.
  if (!sheet->panelController->panel())
    return;
  // Stored before the sheet opens, since the completion gives up when emailSheet_ is empty.
  emailSheet_ = std::move(sheet);
  emailSheet_->panelController->beginSheet(*window, [this](int returnCode) { emailPDFAreaPanelDidEnd(returnCode); });
}

void PVExportActions::emailPDFAreaPanelDidEnd(int returnCode)
{
  if (!emailSheet_)
    return;
  // Without a canvas nothing is sent, but the sheet is still retired.
  PVGraphicView* canvas = controller_.mainView();
  if (returnCode != 0 && canvas) {
    platform::PlistDictionary args = emailSheet_->panelController->getPDFWriterArgs();
    args[kPVExportUsesProgressPanelKey] = false;
    const platform::Result<std::string> sent = emailSheet_->emailer->emailPDFAreaFromView(
        *canvas, withoutExtension(controller_.displayName()), args);
    if (!sent)
      showWriteFailed(sent.error());
  }
  // Called from inside the sheet's own button: it must outlive this event.
  retiredEmailSheet_ = std::move(emailSheet_);
}

PVEmailPDFAreaController* PVExportActions::emailController() const
{
  // Null once the sheet has ended, since a retired sheet doesn't count.
  return emailSheet_ ? emailSheet_->panelController.get() : nullptr;
}

// Shared by export and e-mail. Blocks until dismissed; the reason is shown as it was given,
// without a lookup in the translations.
void PVExportActions::showWriteFailed(const std::string& reason)
{
  platform::gui::Alert alert;
  alert.setAlertStyle(platform::gui::AlertStyle::Critical);
  alert.setMessageText(platform::localized("The file could not be written."));
  alert.setInformativeText(reason);
  alert.runModal();
}
