#pragma once
// The sheet that asks for the colour of stencil images before they are
// imported: a colour well, Cancel and OK. OK gives the well's colour to the
// tool context as its stencil colour and ends the sheet with 1; Cancel ends
// it with 0 and changes nothing.

#include "platform/color/Color.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class PVToolContext;
class QPushButton;

namespace platform::gui {
class ColorWell;
class Window;
}  // namespace platform::gui

class PVMaskBitmapObjectColorController : public platform::gui::InterfaceOwner {
public:
  using Completion = std::function<void(int returnCode)>;

  // OK sets the stencil colour of `toolContext`.
  explicit PVMaskBitmapObjectColorController(std::weak_ptr<PVToolContext> toolContext);
  ~PVMaskBitmapObjectColorController() override;

  // None without the interface file.
  QDialog* panel() const { return maskBitmapObjectColorPanel_.data(); }
  platform::gui::ColorWell* colorWell() const { return maskBitmapObjectColorWell_; }
  void setColor(const platform::Color& color);

  // Shows the sheet over `window`; `done` gets 1 for OK and 0 for Cancel.
  void beginSheet(platform::gui::Window& window, Completion done);
  void cancelButtonAction();
  void okButtonAction();

  const OutletTable& outletTable() const override;

protected:
  void awakeFromInterface() override;

private:
  void endSheet(int returnCode);

  std::weak_ptr<PVToolContext> toolContext_;
  // Ours, unless the window it sheets over goes first and takes it along.
  QPointer<QDialog> maskBitmapObjectColorPanel_;
  QWidget* contentView_ = nullptr;
  platform::gui::ColorWell* maskBitmapObjectColorWell_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  Completion done_;
};
