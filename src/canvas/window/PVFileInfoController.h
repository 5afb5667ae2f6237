#pragma once
// The file-information sheet: the document's title, artist, copyright and
// comments, editable, and the name of its colour profile, shown only. It
// ends with a return code: 0 when cancelled, 1 when the entries are to be
// kept. OK first takes the keyboard from the field being typed into, so
// that its text counts.
//
// The sheet comes from the interface file "PVFileInfoController". Without
// it the controller has no panel and the sheet does not open.

#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::gui {
class Window;
}

class PVFileInfoController : public platform::gui::InterfaceOwner {
public:
  using Completion = std::function<void(int returnCode, const PVFileInfoController& controller)>;

  PVFileInfoController();
  ~PVFileInfoController() override;

  bool hasPanel() const { return !panel_.isNull(); }
  QDialog* panel() const { return panel_.data(); }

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
  // until then. Without a panel nothing opens and `done` never runs.
  void beginSheet(platform::gui::Window& window, Completion done);

  void okButtonAction(platform::gui::ActionSender* sender);
  void cancelButtonAction(platform::gui::ActionSender* sender);

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  void awakeFromInterface() override;

  // Parented to the window while shown, so the window may delete it first.
  QPointer<QDialog> panel_;
  QWidget* panelContent_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* artist_ = nullptr;
  QLineEdit* copyright_ = nullptr;
  QPlainTextEdit* comments_ = nullptr;
  QLineEdit* profile_ = nullptr;
};
