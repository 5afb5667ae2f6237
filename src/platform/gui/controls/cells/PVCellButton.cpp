/*
 * Tracks presses and draws through a cell that is never null: the constructor supplies a plain one
 * and setCell() ignores null. The cell's highlight is the record of a press, set by mouseDown()
 * and read and cleared by finishClick().
 */
#include "platform/gui/controls/cells/PVCellButton.h"

#include <QEvent>

namespace platform::gui {

PVCellButton::PVCellButton(std::unique_ptr<PVButtonCell> cell, QWidget* parent)
    : View(Rect(), parent), cell_(cell ? std::move(cell) : std::make_unique<PVButtonCell>())
{
}

PVCellButton::~PVCellButton() = default;

void PVCellButton::setCell(std::unique_ptr<PVButtonCell> cell)
{
  if (!cell)
    return;
  cell->takeOverFrom(*cell_);
  cell_ = std::move(cell);
  setNeedsDisplay(true);
}

void PVCellButton::setState(int state)
{
  cell_->setState(state);
  setNeedsDisplay(true);
}

void PVCellButton::setImage(const QImage& image)
{
  cell_->setImage(image);
  setNeedsDisplay(true);
}

void PVCellButton::setHighlighted(bool highlighted)
{
  if (cell_->isHighlighted() == highlighted)
    return;
  cell_->setHighlighted(highlighted);
  display();
}

void PVCellButton::drawRect(const Rect&)
{
  // The widget owns the enabled state; the cell gets a copy just before each drawing.
  cell_->setEnabled(QWidget::isEnabled());
  cell_->drawWithFrame(bounds(), *this);
}

void PVCellButton::mouseDown(Event&)
{
  if (QWidget::isEnabled())
    setHighlighted(true);
}

void PVCellButton::mouseUp(Event& e)
{
  finishClick(e);
}

void PVCellButton::finishClick(const Event& e)
{
  // Read before the next line clears it: without a press begun here, a release sends nothing.
  const bool wasPressed = cell_->isHighlighted();
  setHighlighted(false);
  if (!wasPressed || !QWidget::isEnabled())
    return;
  const Point p = convertPointFromView(e.location, nullptr);
  if (!pointInRect(p, bounds()))
    return;
  // The state changes before the action goes out, so a receiver reads the new one. Mixed (-1)
  // turns to on, like off.
  if (togglesState_)
    setState(state() == 1 ? 0 : 1);
  sendAction();
}

}  // namespace platform::gui
