#pragma once
// The document's Export commands: each opens the document's export save
// panel as a sheet with the format's option view in it, and when the user
// confirms, writes the file with the format's writer from the document's
// export record. A file that could not be written is reported; a cancelled
// panel writes nothing.

#include "io/export/PVExportWriters.h"

#include <memory>
#include <string>

class PVGraphicsDocumentController;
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

  // Made on first use; it keeps its folder from one export to the next.
  PVValidityCheckingSavePanel& savePanel();
  // While an export panel is up; none otherwise.
  PVWriteAccessoryView* optionView() const { return optionView_.get(); }

private:
  std::unique_ptr<PVWriteAccessoryView> makeOptionView(PVExportFormat format) const;
  PVExportJob jobFor(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path) const;
  void write(PVExportFormat format, PVWriteAccessoryView& view, const std::string& path);
  static void showWriteFailed(const std::string& reason);

  PVGraphicsDocumentController& controller_;
  std::unique_ptr<PVWriteAccessoryView> optionView_;
  std::unique_ptr<PVValidityCheckingSavePanel> savePanel_;
};
