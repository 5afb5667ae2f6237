#pragma once
// A button of our own drawing: a view that draws its cell into the window's
// retained image and tracks its own presses. The cell decides the look;
// the button highlights the cell while pressed and sends its action when
// the press ends inside. Flipped, as buttons' coordinates are.

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/cells/PVButtonCell.h"
#include "platform/gui/windows/View.h"

#include <memory>

namespace platform::gui {

class PVCellButton : public View, public Control {
public:
  explicit PVCellButton(std::unique_ptr<PVButtonCell> cell = nullptr, QWidget* parent = nullptr);
  ~PVCellButton() override;

  QWidget* widget() const override { return const_cast<PVCellButton*>(this); }
  bool isFlipped() const override { return true; }

  PVButtonCell& cell() const { return *cell_; }
  // The button takes the new cell, which takes over the old one's look.
  void setCell(std::unique_ptr<PVButtonCell> cell);

  // A push-on push-off button changes its state with each click.
  void setTogglesState(bool toggles) { togglesState_ = toggles; }
  int state() const override { return cell_->state(); }
  void setState(int state) override;
  double doubleValue() const override { return state(); }
  void setDoubleValue(double value) override { setState(value > 0 ? 1 : 0); }
  void setImage(const QImage& image);
  void setHighlighted(bool highlighted);

  void drawRect(const Rect& dirtyRect) override;
  void mouseDown(Event& e) override;
  void mouseUp(Event& e) override;

  using QWidget::isEnabled;
  using QWidget::setEnabled;

protected:
  // Ends a press: the action goes out when it ended over the button.
  void finishClick(const Event& e);

private:
  std::unique_ptr<PVButtonCell> cell_;
  bool togglesState_ = false;
};

}  // namespace platform::gui
