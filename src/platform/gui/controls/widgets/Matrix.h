#pragma once
// A group of button cells found by tag: radio cells (exactly one selected
// once any is) or check cells (each on or off by itself). A click sends the
// matrix's action; the clicked cell is then the selected cell. Buttons the
// interface file places inside the matrix become its cells, with the tags
// their "tag" properties give.

#include "platform/gui/controls/common/Control.h"

#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;

namespace platform::gui {

class Matrix : public QWidget, public Control {
public:
  enum class Mode { Radio, Check };

  explicit Matrix(QWidget* parent = nullptr, Mode mode = Mode::Radio);
  ~Matrix() override;

  QWidget* widget() const override { return const_cast<Matrix*>(this); }

  void setMode(Mode mode);
  Mode mode() const { return mode_; }

  // Adds a new cell below the others.
  QAbstractButton* addCell(const std::string& title, int tag);
  // Makes an existing child button a cell.
  void adoptCell(QAbstractButton& button, int tag);
  // Every child button not yet a cell, tagged by its "tag" property.
  void adoptChildButtons();

  int numberOfCells() const { return int(cells_.size()); }
  QAbstractButton* cellWithTag(int tag) const;
  int tagOfCell(const QAbstractButton* cell) const;
  QAbstractButton* selectedCell() const;

  // Radio: the cell with the tag becomes the one on. Check: turns it on.
  bool selectCellWithTag(int tag);
  void setStateOfCellWithTag(int tag, int state);
  int stateOfCellWithTag(int tag) const;

  int selectedTag() const override;
  bool selectItemWithTag(int tag) override { return selectCellWithTag(tag); }
  int state() const override;
  double doubleValue() const override { return selectedTag(); }

  using QWidget::isEnabled;
  using QWidget::setEnabled;

private:
  struct Cell {
    QAbstractButton* button;
    int tag;
  };

  void clicked(QAbstractButton* button);
  void applyMode();

  Mode mode_;
  std::vector<Cell> cells_;
  QAbstractButton* selected_ = nullptr;
};

}  // namespace platform::gui
