#pragma once
// The document's Export commands: each opens the document's export save
// panel as a sheet with the format's option view in it, and when the user
// confirms, writes the file with the format's writer from the document's
// export record. A file that could not be written is reported; a cancelled
// panel writes nothing. E-mail as PDF runs its own sheet the same way and
// hands the PDF to the mailer.

#include "io/export/PVExportWriters.h"

#include <memory>
#include <string>

class PVEmailPDFAreaController;
class PVGraphicsDocumentController;
class PVPDFEmailer;
class PVValidityCheckingSavePanel;
class PVWriteAccessoryView;

class PVExportActions {
public:
  explicit PVExportActions(PVGraphicsDocumentController& controller);
  ~PVExportActions();
  PVExportActions(const PVExportActions&) = delete;
  PVExportActions& operator=(const PVExportActions&) = delete;

  void exportTIFF() { beginExport(PVExportFormat::TIFF); }
  void exportJPEG() { beginExport(PVExportFormat::JPEG); }
  void exportGIF() { beginExport(PVExportFormat::GIF); }
  void exportBMP() { beginExport(PVExportFormat::BMP); }
  void exportPNG() { beginExport(PVExportFormat::PNG); }
  void exportPS() { beginExport(PVExportFormat::PostScript); }
  void exportPDF() { beginExport(PVExportFormat::PDF); }
  void beginExport(PVExportFormat format);

  // The sheet's end: 1 writes the file the panel names. Either way the
  // panel loses its accessory and the option view goes.
  void exportSavePanelDidEnd(PVExportFormat format, int returnCode);

  // The e-mail sheet over the document window, then the e-mail.
  void emailPDF();
  // The e-mail sheet's end: 1 e-mails the area. Either way the sheet and
  // the e-mailer go (once the event that ended the sheet is over).
  void emailPDFAreaPanelDidEnd(int returnCode);
  // While the e-mail sheet is up; none otherwise.
  PVEmailPDFAreaController* emailController() const;

  // Made on first use; it keeps its folder from one export to the next.
  PVValidityCheckingSavePanel& savePanel();
  // While an export panel is up; none otherwise.
  PVWriteAccessoryView* optionView() const { return optionView_.get(); }

private:
  std::unique_ptr<PVWriteAccessoryView> makeOptionView(PVExportFormat format) const;
  PVExportJob jobFor(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path) const;
  void write(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path);
  static void showWriteFailed(const std::string& reason);

  // What an e-mail keeps from its start to the end of its sheet.
  struct EmailSheet;

  PVGraphicsDocumentController& controller_;
  std::unique_ptr<PVWriteAccessoryView> optionView_;
  std::unique_ptr<EmailSheet> emailSheet_;
  std::unique_ptr<EmailSheet> retiredEmailSheet_;
  std::unique_ptr<PVValidityCheckingSavePanel> savePanel_;
};
