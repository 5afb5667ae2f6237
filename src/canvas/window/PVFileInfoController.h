#pragma once
// The file-information sheet: the document's title, artist, copyright and
// comments, editable, and the name of its colour profile. It ends with a
// return code: 0 when cancelled, 1 when the entries are to be kept.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace platform::gui {
class Window;
}

class PVFileInfoController {
public:
  using Completion = std::function<void(int returnCode, const PVFileInfoController& controller)>;

  PVFileInfoController();
  ~PVFileInfoController();
  PVFileInfoController(const PVFileInfoController&) = delete;
  PVFileInfoController& operator=(const PVFileInfoController&) = delete;

  void setTitle(const std::string& text);
  void setArtist(const std::string& text);
  void setCopyright(const std::string& text);
  void setComments(const std::string& text);
  void setColorProfileName(const std::string& name);
  std::string title() const;
  std::string artist() const;
  std::string copyright() const;
  std::string comments() const;

  // A sheet on `window`; `done` runs once it ends. The controller must live
  // until then.
  void beginSheet(platform::gui::Window& window, Completion done);

private:
  // Parented to the window while shown, so the window may delete it first.
  QPointer<QDialog> panel_;
  QLineEdit* title_;
  QLineEdit* artist_;
  QLineEdit* copyright_;
  QPlainTextEdit* comments_;
  QLabel* profile_;
};
