#pragma once
// Answers the alerts and panels a case brings up, in order, as a person
// would, and keeps the texts each one showed.

#include "platform/gui/panels/DialogAnswerer.h"
#include "support/gui/GuiTestApplication.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pellmark::testing {

class DialogScript {
public:
  using Answer = std::function<void(QDialog&)>;

  DialogScript()
  {
    platform::gui::DialogAnswerer::setHandler([this](QDialog& dialog, const std::vector<std::string>& texts) {
      shown.push_back(texts);
      if (answers_.empty()) {
        dialog.reject();  // unexpected: never leave a case waiting
        return;
      }
      Answer answer = std::move(answers_.front());
      answers_.pop_front();
      answer(dialog);
    });
  }
  ~DialogScript() { platform::gui::DialogAnswerer::setHandler({}); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  DialogScript& then(Answer answer)
  {
    answers_.push_back(std::move(answer));
    return *this;
  }
  // Clicks the button with this title.
  DialogScript& click(const std::string& title)
  {
    return then([title](QDialog& dialog) {
      for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->text().toStdString() == title && button->isVisible()) {
          button->click();
          return;
        }
      }
      ADD_FAILURE() << "no button \"" << title << "\"";
      dialog.reject();
    });
  }
  DialogScript& key(Qt::Key key)
  {
    return then([key](QDialog& dialog) { QTest::keyClick(&dialog, key); });
  }
  // Types a name (or a whole path) into a file panel and presses its OK.
  DialogScript& chooseFile(const std::string& name)
  {
    return then([name](QDialog& dialog) {
      auto& panel = static_cast<QFileDialog&>(dialog);
      // The panel leaves its name field alone while the field has the focus.
      if (QWidget* focused = panel.focusWidget())
        focused->clearFocus();
      panel.selectFile(QString::fromStdString(name));
      static_cast<QDialog&>(panel).accept();  // OK, as its button does
    });
  }

  bool finished() const { return answers_.empty(); }

  // Runs Qt's events until `done` holds: half a minute at most, which only
  // a run that went wrong reaches, however loaded the machine.
  static bool runUntil(const std::function<bool()>& done)
  {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Whatever the answers deleted later goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
  }

  // Runs Qt's events for a moment, for what should not happen.
  static void runFor(int milliseconds)
  {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  std::vector<std::vector<std::string>> shown;

private:
  std::deque<Answer> answers_;
};

}  // namespace pellmark::testing
