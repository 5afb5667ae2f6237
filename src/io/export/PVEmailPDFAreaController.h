#pragma once
// The e-mail sheet: what is sent (the selection, an area typed in, the page
// or the drawing, with a margin) and whether its background is drawn. It
// edits the document's export record as the export option views do, with
// no tiles (an e-mail is one page); OK takes an area of some size only.

#include "io/export/PVWriteAccessoryView.h"

#include "platform/plist/PlistValue.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;

namespace platform::gui {
class Window;
}

class PVEmailPDFAreaController : public PVWriteAccessoryView {
public:
  enum FieldTag : int { kMarginTag = 4 };
  using Completion = std::function<void(int returnCode)>;

  PVEmailPDFAreaController();
  ~PVEmailPDFAreaController() override;

  // None without the interface file.
  QDialog* panel() const { return panel_.data(); }
  // Shows the sheet over `window`; `done` gets 1 for OK and 0 for Cancel.
  void beginSheet(platform::gui::Window& window, Completion done);

  // The writer arguments of the record: one page ("TilePrint" NO, no tiles),
  // no repeat switched off; added into the controller's own dictionary,
  // which the caller may add to.
  platform::PlistDictionary& getPDFWriterArgs();

  void cancelButtonAction();
  // Ends the sheet only for an area of some width and height.
  void okButtonAction();
  // The area has a width and a height; otherwise tells the user.
  bool isValid() const override;

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;
  int marginTag() const override { return kMarginTag; }

private:
  void endSheet(int returnCode);

  // Ours, unless the window it sheets over goes first and takes it along.
  QPointer<QDialog> panel_;
  platform::PlistDictionary pdfWriterArgs_;
  Completion done_;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
};
