/*
 * Turns the save panel's dialog into one for existing files; the base calls configure while making
 * the dialog and takeAnswer only after it was accepted, so a cancel keeps the earlier names.
 */
#include "platform/gui/panels/OpenPanel.h"

#include <QFileDialog>
#include <QStringList>

namespace platform::gui {

void OpenPanel::configure(QFileDialog& dialog) const
{
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (hasFileTypeFilters()) {
    applyFileTypeFilters(dialog);
    return;
  }
  if (allowed_.empty())
    return;
  QStringList patterns;
  for (const std::string& extension : allowed_)
    patterns << "*." + QString::fromStdString(extension);
  dialog.setNameFilter(patterns.join(' '));
}

void OpenPanel::takeAnswer(QFileDialog& dialog)
{
  filenames_.clear();
  for (const QString& file : dialog.selectedFiles())
    filenames_.push_back(file.toStdString());
  // Also fills the base's single filename, from the first selected file.
  SavePanel::takeAnswer(dialog);
}

}  // namespace platform::gui
