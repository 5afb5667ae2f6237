#include "canvas/window/PVFileInfoController.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString qt(const std::string& text)
{
  return QString::fromStdString(text);
}

}  // namespace

PVFileInfoController::PVFileInfoController()
    : panel_(new QDialog), title_(new QLineEdit), artist_(new QLineEdit), copyright_(new QLineEdit),
      comments_(new QPlainTextEdit), profile_(new QLabel)
{
  panel_->setWindowTitle(qt(platform::localized("File Info")));
  title_->setObjectName("title");
  artist_->setObjectName("artist");
  copyright_->setObjectName("copyright");
  comments_->setObjectName("comments");
  auto* form = new QFormLayout;
  form->addRow(qt(platform::localized("Title:")), title_);
  form->addRow(qt(platform::localized("Artist:")), artist_);
  form->addRow(qt(platform::localized("Copyright:")), copyright_);
  form->addRow(qt(platform::localized("Comments:")), comments_);
  form->addRow(qt(platform::localized("Color Profile:")), profile_);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(qt(platform::localized("Cancel")), QDialogButtonBox::RejectRole);
  buttons->addButton(qt(platform::localized("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, panel_, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, panel_, &QDialog::reject);
  auto* layout = new QVBoxLayout(panel_);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

PVFileInfoController::~PVFileInfoController()
{
  // It may be ending right now, inside its own signal.
  if (panel_) {
    panel_->hide();
    panel_->deleteLater();
  }
}

void PVFileInfoController::setTitle(const std::string& text)
{
  title_->setText(qt(text));
}
void PVFileInfoController::setArtist(const std::string& text)
{
  artist_->setText(qt(text));
}
void PVFileInfoController::setCopyright(const std::string& text)
{
  copyright_->setText(qt(text));
}
void PVFileInfoController::setComments(const std::string& text)
{
  comments_->setPlainText(qt(text));
}
void PVFileInfoController::setColorProfileName(const std::string& name)
{
  profile_->setText(qt(name));
}
std::string PVFileInfoController::title() const
{
  return title_->text().toStdString();
}
std::string PVFileInfoController::artist() const
{
  return artist_->text().toStdString();
}
std::string PVFileInfoController::copyright() const
{
  return copyright_->text().toStdString();
}
std::string PVFileInfoController::comments() const
{
  return comments_->toPlainText().toStdString();
}

void PVFileInfoController::beginSheet(platform::gui::Window& window, Completion done)
{
  panel_->setParent(window.surface(), Qt::Sheet | Qt::Dialog);
  panel_->setWindowModality(Qt::WindowModal);
  QObject::connect(panel_, &QDialog::finished, panel_, [this, done = std::move(done)](int result) {
    QObject::disconnect(panel_, &QDialog::finished, nullptr, nullptr);
    if (done)
      done(result == QDialog::Accepted ? 1 : 0, *this);
  });
  panel_->open();
  platform::gui::DialogAnswerer::dialogWillWait(*panel_, {platform::localized("File Info"), ""});
}
