#include "platform/gui/panels/SavePanel.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/RunLoop.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::gui {

namespace {

std::string& sharedLastDirectory()
{
  static std::string directory;
  return directory;
}

// Qt's dialog with a say before OK goes through.
class CheckedFileDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

  void setMayAccept(std::function<bool()> mayAccept) { mayAccept_ = std::move(mayAccept); }

  void done(int result) override
  {
    if (result == QDialog::Accepted && mayAccept_ && !mayAccept_())
      return;
    QFileDialog::done(result);
  }

private:
  std::function<bool()> mayAccept_;
};

// A view laid out by hand (fixed positions, no layout of its own, as the
// option views' interface files have it) tells a layout nothing about its
// size, and the dialog's grid would squeeze it to nothing: it asks for the
// size it was drawn at, and at least what its controls cover.
void keepDrawnSize(QWidget& view)
{
  if (view.layout())
    return;
  const QRect controls = view.childrenRect();
  const QSize drawn = view.size().expandedTo(QSize(controls.right() + 1, controls.bottom() + 1));
  view.setMinimumSize(drawn.expandedTo(view.minimumSize()));
}

std::string firstSelected(const QFileDialog& dialog)
{
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace

SavePanel::SavePanel() = default;

SavePanel::~SavePanel()
{
  // An accessory never shown was never handed to a dialog.
  if (accessory_ && !accessory_->parent())
    delete accessory_;
}

std::string SavePanel::directory() const
{
  if (!directory_.empty())
    return directory_;
  if (!sharedLastDirectory().empty())
    return sharedLastDirectory();
  return QDir::homePath().toStdString();
}

std::string SavePanel::lastDirectory()
{
  return sharedLastDirectory();
}

void SavePanel::setLastDirectory(const std::string& directory)
{
  if (!directory.empty())
    sharedLastDirectory() = directory;
}

std::string SavePanel::withRequiredType(const std::string& path) const
{
  if (path.empty() || requiredType_.empty())
    return path;
  if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
    return path + "." + requiredType_;
  return path;
}

void SavePanel::applyFileTypeFilters(QFileDialog& dialog) const
{
  if (filters_.empty())
    return;
  QStringList choices;
  for (const FileTypeFilter& filter : filters_) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions)
      patterns << "*." + QString::fromStdString(extension);
    choices << QString::fromStdString(filter.description) + " (" + patterns.join(' ') + ")";
  }
  dialog.setNameFilters(choices);
}

void SavePanel::configure(QFileDialog& dialog) const
{
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  applyFileTypeFilters(dialog);
  if (!requiredType_.empty())
    dialog.setDefaultSuffix(QString::fromStdString(requiredType_));
  if (!proposedName_.empty())
    dialog.selectFile(QString::fromStdString(proposedName_));
}

void SavePanel::takeAnswer(QFileDialog& dialog)
{
  filename_ = withRequiredType(firstSelected(dialog));
}

QFileDialog* SavePanel::makeDialog(QWidget* parent)
{
  auto* dialog = new CheckedFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setMayAccept([this, dialog] { return !check_ || check_(withRequiredType(firstSelected(*dialog))); });
  if (!title_.empty())
    dialog->setWindowTitle(QString::fromStdString(title_));
  if (!prompt_.empty())
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt_));
  dialog->setDirectory(QString::fromStdString(directory()));
  configure(*dialog);
  if (accessory_) {
    keepDrawnSize(*accessory_);
    // Below the file list, across the whole width.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
      grid->addWidget(accessory_, grid->rowCount(), 0, 1, grid->columnCount());
    accessory_->setParent(dialog);
    accessory_->show();
    // Room for the options below a file list of the usual size.
    dialog->resize(dialog->size().width(), dialog->size().height() + accessory_->minimumHeight());
  }
  return dialog;
}

void SavePanel::finish(QFileDialog& dialog, int result)
{
  // The accessory belongs to the caller again: the dialog goes.
  if (accessory_) {
    accessory_->hide();
    accessory_->setParent(nullptr);
  }
  sharedLastDirectory() = dialog.directory().absolutePath().toStdString();
  if (result == QDialog::Accepted)
    takeAnswer(dialog);
}

std::vector<std::string> SavePanel::texts() const
{
  return {title_, prompt_};
}

int SavePanel::runModal()
{
  RunLoopHold hold;
  std::unique_ptr<QFileDialog> dialog(makeDialog(nullptr));
  dialog->setWindowModality(Qt::ApplicationModal);
  DialogAnswerer::dialogWillWait(*dialog, texts());
  const int result = dialog->exec();
  finish(*dialog, result);
  return result == QDialog::Accepted ? kPanelOKButton : kPanelCancelButton;
}

void SavePanel::beginSheetForWindow(Window& window, Completion completion)
{
  QFileDialog* dialog = makeDialog(window.surface());
  dialog->setWindowModality(Qt::WindowModal);
  QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, completion = std::move(completion)](int result) {
    finish(*dialog, result);
    // Not with the window, should the answer close it.
    dialog->setParent(nullptr);
    dialog->deleteLater();
    if (completion)
      completion(result == QDialog::Accepted ? kPanelOKButton : kPanelCancelButton);
  });
  dialog->open();
  DialogAnswerer::dialogWillWait(*dialog, texts());
}

}  // namespace platform::gui
