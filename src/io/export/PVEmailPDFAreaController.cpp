/*
 * Runs a view of export options as a sheet that reports its outcome once. After loading, the
 * interface's view is moved into a dialog; beginSheet() stores the completion and returns while
 * the sheet is up. Both buttons, Escape and closing the window lead to endSheet(), OK only after
 * the typed values are stored and the area is checked. The caller then collects the settings with
 * getPDFWriterArgs().
 */
#include "io/export/PVEmailPDFAreaController.h"

#include "io/export/ExportAreaFunctions.h"

#include "model/PVFileExportContext.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

PVEmailPDFAreaController::PVEmailPDFAreaController()
{
  loadView("PVEmailPDFAreaController");
}

PVEmailPDFAreaController::~PVEmailPDFAreaController()
{
  // The dialog holds the view: it goes with it.
  delete panel_.data();
}

const platform::gui::InterfaceOwner::OutletTable& PVEmailPDFAreaController::outletTable() const
{
  using T = PVEmailPDFAreaController;
  static const OutletTable table(&PVWriteAccessoryView::outletTable(),
                                 {{"cancelButton", OutletTable::member(&T::cancelButton_)},
                                  {"okButton", OutletTable::member(&T::okButton_)}});
  return table;
}

void PVEmailPDFAreaController::awakeFromInterface()
{
  PVWriteAccessoryView::awakeFromInterface();
  QWidget* view = getView();
  // If a part is missing, panel_ stays null, and beginSheet() then does nothing.
  if (!view || !cancelButton_ || !okButton_ || !releaseTopLevelObject(view))
    return;
  // The sheet is a dialog of ours around the file's view.
  panel_ = new QDialog;
  panel_->setWindowTitle(view->windowTitle());
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  panel_->setFixedSize(view->size());
  QObject::connect(cancelButton_, &QPushButton::clicked, panel_.data(), [this] { cancelButtonAction(); });
  QObject::connect(okButton_, &QPushButton::clicked, panel_.data(), [this] { okButtonAction(); });
  // Escape and closing the window cancel.
  QObject::connect(panel_.data(), &QDialog::rejected, panel_.data(), [this] { endSheet(0); });
}

void PVEmailPDFAreaController::beginSheet(platform::gui::Window& window, Completion done)
{
  if (!panel_)
    return;
  done_ = std::move(done);
  // The flags are passed along because setParent() without them would turn the dialog into a plain
  // child widget inside the window.
  panel_->setParent(window.surface(), Qt::Sheet | Qt::Dialog);
  panel_->setWindowModality(Qt::WindowModal);
  panel_->open();
  platform::gui::DialogAnswerer::dialogWillWait(*panel_, {panel_->windowTitle().toStdString(), ""});
}

platform::PlistDictionary& PVEmailPDFAreaController::getPDFWriterArgs()
{
  if (!exportContext())
    return pdfWriterArgs_;
  const PVFileExportContext& settings = record();
  // The dictionary is kept between calls: other keys the caller added stay, and those set here are
  // written anew. The tile values come after the record's so that they win.
  addExportWriterArguments(settings, pdfWriterArgs_);
  pdfWriterArgs_[kPVExportTileWidthKey] = 0.0;
  pdfWriterArgs_[kPVExportTileHeightKey] = 0.0;
  pdfWriterArgs_[kPVExportOverlapKey] = 0.0;
  pdfWriterArgs_[kPVExportTilePrintKey] = false;
  pdfWriterArgs_[kPVExportIgnoreRepeatKey] = false;
  return pdfWriterArgs_;
}

bool PVEmailPDFAreaController::isValid() const
{
  if (!exportContext())
    return false;
  const platform::Rect& area = record().exportRect;
  if (area.width() > 0 && area.height() > 0)
    return true;
  refuseChoice(platform::localized("Zero Area"),
               platform::localized("You have requested an area with zero width or zero height."));
  return false;
}

void PVEmailPDFAreaController::cancelButtonAction()
{
  endSheet(0);
}

void PVEmailPDFAreaController::okButtonAction()
{
  // A value typed but not entered counts.
  commitEditing();
  if (!isValid())
    return;
  endSheet(1);
}

void PVEmailPDFAreaController::endSheet(int returnCode)
{
  if (!done_)
    return;
  // Once only: hiding the dialog rejects it as well.
  Completion done = std::move(done_);
  // A moved-from std::function may still hold something, so it is cleared by hand; a second call
  // then returns at the test above.
  done_ = nullptr;
  if (panel_)
    panel_->hide();
  // Comes last because the receiver may give up this controller; no member is touched afterwards.
  done(returnCode);
}
