/*
 * Turns an Alert's texts and titles into a QMessageBox, shows it and translates the clicked button
 * into a number. makeBox builds the box for both ways of showing it and stores each button's
 * answer on the button itself, where codeOf reads it back. runModal waits in exec and returns the
 * answer; beginSheetModalForWindow returns at once and hands the answer to the completion when the
 * box finishes. Both also give the box and its texts to DialogAnswerer.
 */
#include "platform/gui/panels/Alert.h"

#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace platform::gui {

namespace {

QMessageBox::Icon iconFor(AlertStyle style)
{
  switch (style) {
  case AlertStyle::Informational:
    return QMessageBox::Information;
  case AlertStyle::Critical:
    return QMessageBox::Critical;
  case AlertStyle::Warning:
    break;
  }
  return QMessageBox::Warning;
}

// A message box whose buttons keep their order and whose answer is the
// index of the button clicked.
QMessageBox* makeBox(const Alert& alert, QWidget* parent, std::vector<std::string>& texts)
{
  // The caller owns the box: runModal puts it in a unique_ptr, the sheet frees it with
  // deleteLater.
  auto* box = new QMessageBox(parent);
  box->setIcon(iconFor(alert.alertStyle()));
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromStdString(alert.messageText()));
  box->setInformativeText(QString::fromStdString(alert.informativeText()));
  texts = {alert.messageText(), alert.informativeText()};
  const std::string cancel = localized("Cancel");
  QPushButton* escape = nullptr;
  int index = 0;
  for (const std::string& title : alert.buttonTitles()) {
    // One role for all keeps Qt from reordering them by platform habit.
    QPushButton* button = box->addButton(QString::fromStdString(title), QMessageBox::ActionRole);
    // Three buttons get 1000, 1001 and 1002. The index has already moved on when it is tested
    // below, so 1 means the first button.
    button->setProperty("alertCode", kAlertFirstButtonReturn + index++);
    if (index == 1)
      box->setDefaultButton(button);
    if (title == cancel && !escape)
      escape = button;
    texts.push_back(title);
  }
  // Without a "Cancel" button Escape answers only a lone button.
  if (escape)
    box->setEscapeButton(escape);
  return box;
}

int codeOf(const QMessageBox& box)
{
  const QAbstractButton* clicked = box.clickedButton();
  // A box that finished without a click answers 1000, as its first button would.
  if (!clicked)
    return kAlertFirstButtonReturn;
  return clicked->property("alertCode").toInt();
}

}  // namespace

std::vector<std::string> Alert::buttonTitles() const
{
  if (buttons_.empty())
    return {localized("OK")};
  return buttons_;
}

void Alert::cannotImportFileWarning(const std::string& path)
{
  Alert alert;
  alert.setAlertStyle(AlertStyle::Critical);
  alert.setMessageText(std::filesystem::path(path).filename().string());
  alert.setInformativeText(
      localized("Couldn't open the file. It may be corrupt or a file\nformat that the program doesn't recognize."));
  alert.runModal();
}

void Alert::damagedImportFileWarning(const std::string& path, const std::vector<std::string>& notes)
{
  Alert alert;
  alert.setAlertStyle(AlertStyle::Warning);
  alert.setMessageText(std::filesystem::path(path).filename().string());
  std::string text;
  for (const std::string& note : notes)
    text += (text.empty() ? "" : "\n") + note;
  alert.setInformativeText(text);
  alert.runModal();
}

int Alert::runModal()
{
  RunLoopHold hold;
  std::vector<std::string> texts;
  std::unique_ptr<QMessageBox> box(makeBox(*this, nullptr, texts));
  box->setWindowModality(Qt::ApplicationModal);
  // This has to come before exec, which returns only when the box is done.
  DialogAnswerer::dialogWillWait(*box, std::move(texts));
  box->exec();
  return codeOf(*box);
}

void Alert::beginSheetModalForWindow(Window& window, Completion completion)
{
  std::vector<std::string> texts;
  QMessageBox* box = makeBox(*this, window.surface(), texts);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  // The handler holds the box and the completion but nothing of the Alert, which may be gone by
  // the time the sheet is answered.
  QObject::connect(box, &QDialog::finished, box, [box, completion = std::move(completion)](int) {
    const int code = codeOf(*box);
    // The answer may close the window: the box must not go with it while
    // it is still returning from its own signal.
    box->setParent(nullptr);
    box->deleteLater();
    if (completion)
      completion(code);
  });
  box->open();
  DialogAnswerer::dialogWillWait(*box, std::move(texts));
}

std::string withName(const std::string& format, const std::string& name)
{
  // The search is over before the name goes in, and only the first marker is replaced: "Open %@?"
  // with "a%@" gives "Open a%@?".
  const std::size_t at = format.find("%@");
  if (at == std::string::npos)
    return format;
  std::string text = format;
  text.replace(at, 2, name);
  return text;
}

}  // namespace platform::gui
