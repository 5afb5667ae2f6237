/*
 * Keeps a list of buttons with tags and remembers one as selected. New and existing buttons both
 * pass through adoptCell(), which connects their clicks and their destruction to the matrix.
 * Clicks and program changes set selected_ first and then call applyMode(), which in radio mode
 * switches every other cell off.
 */
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

namespace platform::gui {

Matrix::Matrix(QWidget* parent, Mode mode) : QWidget(parent), mode_(mode) {}

Matrix::~Matrix()
{
  // The cells go with the widget after our members: they must not report
  // back to a half-destroyed matrix.
  for (const Cell& cell : cells_)
    QObject::disconnect(cell.button, nullptr, this, nullptr);
}

void Matrix::setMode(Mode mode)
{
  // Cells keep the button class they were made with. Changing to Radio leaves at most the selected
  // cell on; changing to Check alters no states.
  mode_ = mode;
  applyMode();
}

QAbstractButton* Matrix::addCell(const std::string& title, int tag)
{
  QAbstractButton* button = nullptr;
  if (mode_ == Mode::Radio)
    button = new QRadioButton(QString::fromStdString(title), this);
  else
    button = new QCheckBox(QString::fromStdString(title), this);
  if (!layout())
    new QVBoxLayout(this);
  layout()->addWidget(button);
  adoptCell(*button, tag);
  return button;
}

// Adopting a button twice does nothing, so its first tag stands.
void Matrix::adoptCell(QAbstractButton& button, int tag)
{
  for (const Cell& cell : cells_)
    if (cell.button == &button)
      return;
  cells_.push_back({&button, tag});
  button.setCheckable(true);
  // Radio exclusivity is ours: Qt's auto-exclusive buttons would also
  // group with buttons that are not cells.
  button.setAutoExclusive(false);
  // Qt emits clicked for the user's clicks but not for setChecked(), so changes made by the matrix
  // itself do not come back through here.
  QObject::connect(&button, &QAbstractButton::clicked, this, [this, b = &button] { clicked(b); });
  // The button is already partly destroyed when this runs, so its pointer is only compared, never
  // followed.
  QObject::connect(&button, &QObject::destroyed, this, [this, b = &button] {
    std::erase_if(cells_, [b](const Cell& c) { return c.button == b; });
    if (selected_ == b)
      selected_ = nullptr;
  });
  // In radio mode the first checked button adopted wins and later ones are switched off; in check
  // mode the last one adopted becomes the selected cell.
  if (button.isChecked() && (!selected_ || mode_ == Mode::Check))
    selected_ = &button;
  applyMode();
}

void Matrix::adoptChildButtons()
{
  for (QAbstractButton* button : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QVariant tag = button->property("tag");
    adoptCell(*button, tag.isValid() ? tag.toInt() : 0);
  }
}

// When cells share a tag, the one adopted first is found.
QAbstractButton* Matrix::cellWithTag(int tag) const
{
  for (const Cell& cell : cells_)
    if (cell.tag == tag)
      return cell.button;
  return nullptr;
}

int Matrix::tagOfCell(const QAbstractButton* button) const
{
  for (const Cell& cell : cells_)
    if (cell.button == button)
      return cell.tag;
  return -1;
}

QAbstractButton* Matrix::selectedCell() const
{
  return selected_;
}

bool Matrix::selectCellWithTag(int tag)
{
  QAbstractButton* cell = cellWithTag(tag);
  if (!cell)
    return false;
  ProgramChange change(*this);
  selected_ = cell;
  cell->setChecked(true);
  applyMode();
  return true;
}

void Matrix::setStateOfCellWithTag(int tag, int state)
{
  QAbstractButton* cell = cellWithTag(tag);
  if (!cell)
    return;
  if (state > 0) {
    selectCellWithTag(tag);
    return;
  }
  // Only the check mark goes: the cell stays selected, so selectedTag() still gives its tag while
  // state() gives 0.
  cell->setChecked(false);
}

int Matrix::stateOfCellWithTag(int tag) const
{
  const QAbstractButton* cell = cellWithTag(tag);
  return cell && cell->isChecked() ? 1 : 0;
}

int Matrix::selectedTag() const
{
  return selected_ ? tagOfCell(selected_) : -1;
}

int Matrix::state() const
{
  return selected_ && selected_->isChecked() ? 1 : 0;
}

void Matrix::clicked(QAbstractButton* button)
{
  selected_ = button;
  // A radio cell clicked again stays on.
  if (mode_ == Mode::Radio)
    button->setChecked(true);
  applyMode();
  userChanged();
}

// With nothing selected, radio mode switches all cells off. With tags 1, 2, 3 and cell 2 selected,
// cells 1 and 3 go off.
void Matrix::applyMode()
{
  if (mode_ != Mode::Radio)
    return;
  for (const Cell& cell : cells_)
    if (cell.button != selected_)
      cell.button->setChecked(false);
}

}  // namespace platform::gui
