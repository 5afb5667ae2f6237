/*
 * Shows Qt's print dialog as a sheet and hands on its answer as plain values. The dialog works
 * directly on printer_, so the choice is read from that printer after an accept; finished reports
 * OK and cancel alike, and the handler calls done with either.
 */
#include "platform/gui/panels/PrintPanel.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform::gui {

namespace {

PrintChoice choiceOf(const QPrinter& printer)
{
  PrintChoice choice;
  // PDF format alone isn't enough: without a file name the choice still counts as a printer.
  choice.toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  choice.filePath = printer.outputFileName().toStdString();
  choice.printerName = printer.printerName().toStdString();
  choice.copies = std::max(1, printer.copyCount());
  choice.fromPage = printer.fromPage();
  choice.toPage = printer.toPage();
  return choice;
}

}  // namespace

PrintPanel::PrintPanel() : printer_(std::make_unique<QPrinter>()) {}

PrintPanel::~PrintPanel()
{
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
}

void PrintPanel::beginSheet(Window& window, int firstPage, int lastPage, Completion done)
{
  dialog_ = new QPrintDialog(printer_.get(), window.surface());
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinMax(firstPage, lastPage);
  dialog_->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize);
  QObject::connect(dialog_, &QDialog::finished, dialog_, [this, done = std::move(done)](int result) {
    // Cuts off finished, so done is called at most once per sheet.
    QObject::disconnect(dialog_, &QDialog::finished, nullptr, nullptr);
    const bool accepted = result == QDialog::Accepted;
    const PrintChoice choice = accepted ? choiceOf(*printer_) : PrintChoice{};
    // Deferred, since the dialog is still emitting the signal.
    dialog_->deleteLater();
    if (done)
      done(accepted, choice);
  });
  dialog_->open();
  DialogAnswerer::dialogWillWait(*dialog_, {localized("Print"), ""});
}

}  // namespace platform::gui
