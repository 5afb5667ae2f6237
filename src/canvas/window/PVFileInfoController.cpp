/*
 * Builds the file-information sheet from an interface file, carries text in and out of its fields
 * and reports how it ended. Loading connects the outlets, then awakeFromInterface wraps the
 * content in a dialog. A caller checks for the panel, fills the fields and calls beginSheet; the
 * OK and Cancel actions end the dialog, and its finished signal runs the completion while the
 * fields can still be read.
 */
#include "canvas/window/PVFileInfoController.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/DebugLog.h"
#include "platform/runtime/Localization.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString qt(const std::string& text)
{
  return QString::fromStdString(text);
}

}  // namespace

PVFileInfoController::PVFileInfoController()
{
  // A load that succeeds but leaves an outlet unconnected is reported here too, since
  // awakeFromInterface then makes no panel.
  if (!platform::gui::InterfaceLoader::loadInterface("PVFileInfoController", *this) || !panel_)
    platform::debugLog("We have a fileInfoControllerPanel problem, Houston!!!\n");
}

PVFileInfoController::~PVFileInfoController()
{
  // It may be ending right now, inside its own signal.
  if (panel_) {
    // Hidden at once, because deleteLater destroys the dialog only when control is back in the
    // event loop.
    panel_->hide();
    panel_->deleteLater();
  }
}

const platform::gui::InterfaceOwner::OutletTable& PVFileInfoController::outletTable() const
{
  using Self = PVFileInfoController;
  static const OutletTable table(&InterfaceOwner::outletTable(),
                                 {{"fileInfoPanel", OutletTable::member(&Self::panelContent_)},
                                  {"titleTextField", OutletTable::member(&Self::title_)},
                                  {"artistTextField", OutletTable::member(&Self::artist_)},
                                  {"copyrightTextField", OutletTable::member(&Self::copyright_)},
                                  {"commentsTextView", OutletTable::member(&Self::comments_)},
                                  {"colorProfileNameTextField", OutletTable::member(&Self::profile_)}});
  return table;
}

const platform::gui::ActionTable& PVFileInfoController::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVFileInfoController;
  static const ActionTable table(&InterfaceOwner::actionTable(),
                                 {{"okButtonAction:", ActionTable::member(&Self::okButtonAction)},
                                  {"cancelButtonAction:", ActionTable::member(&Self::cancelButtonAction)}});
  return table;
}

void PVFileInfoController::awakeFromInterface()
{
  if (!panelContent_ || !title_ || !artist_ || !copyright_ || !comments_ || !profile_)
    return;
  panel_ = new QDialog;
  panel_->setWindowTitle(panelContent_->windowTitle());
  // The dialog becomes the content's owner: a layout installed on it reparents the widgets it is
  // given.
  releaseTopLevelObject(panelContent_);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panelContent_);
  // The file places its controls without a layout: the content gives no
  // size of its own, and a window of no size never reaches the screen.
  panel_->setFixedSize(panelContent_->size());
  // The profile is the document's own: shown, never edited here.
  profile_->setReadOnly(true);
}

void PVFileInfoController::setTitle(const std::string& text)
{
  // With the outlet unconnected this does nothing and title() reads back empty; the other fields
  // work the same way.
  if (title_)
    title_->setText(qt(text));
}
void PVFileInfoController::setArtist(const std::string& text)
{
  if (artist_)
    artist_->setText(qt(text));
}
void PVFileInfoController::setCopyright(const std::string& text)
{
  if (copyright_)
    copyright_->setText(qt(text));
}
void PVFileInfoController::setComments(const std::string& text)
{
  if (comments_)
    comments_->setPlainText(qt(text));
}
void PVFileInfoController::setColorProfileName(const std::string& name)
{
  if (profile_)
    profile_->setText(qt(name));
}
std::string PVFileInfoController::title() const
{
  return title_ ? title_->text().toStdString() : std::string();
}
std::string PVFileInfoController::artist() const
{
  return artist_ ? artist_->text().toStdString() : std::string();
}
std::string PVFileInfoController::copyright() const
{
  return copyright_ ? copyright_->text().toStdString() : std::string();
}
std::string PVFileInfoController::comments() const
{
  return comments_ ? comments_->toPlainText().toStdString() : std::string();
}

void PVFileInfoController::beginSheet(platform::gui::Window& window, Completion done)
{
  if (!panel_)
    return;
  // The flags go in with the parent: setParent with a parent alone would turn the dialog into a
  // plain child widget.
  panel_->setParent(window.surface(), Qt::Sheet | Qt::Dialog);
  panel_->setWindowModality(Qt::WindowModal);
  QObject::connect(panel_, &QDialog::finished, panel_, [this, done = std::move(done)](int result) {
    // One showing, one completion: without this, opening the panel again would run the earlier
    // `done` as well.
    QObject::disconnect(panel_, &QDialog::finished, nullptr, nullptr);
    // Any result but Accepted counts as 0. `done` may destroy this controller, so nothing may
    // follow the call.
    if (done)
      done(result == QDialog::Accepted ? 1 : 0, *this);
  });
  // Returns at once; the result arrives later through the finished signal.
  panel_->open();
  platform::gui::DialogAnswerer::dialogWillWait(*panel_, {platform::localized("File Info"), ""});
}

void PVFileInfoController::okButtonAction(platform::gui::ActionSender*)
{
  if (!panel_)
    return;
  // The panel takes the keyboard, so that a field being edited commits.
  if (QWidget* focus = QApplication::focusWidget(); focus && panel_->isAncestorOf(focus))
    focus->clearFocus();
  panel_->setFocus();
  panel_->accept();
}

void PVFileInfoController::cancelButtonAction(platform::gui::ActionSender*)
{
  // Rejecting emits finished as accepting does, so the completion runs here too, with 0.
  if (panel_)
    panel_->reject();
}
