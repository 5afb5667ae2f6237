#pragma once
// A pop-up button over a menu of ours, whose items may carry submenus (the
// font families, each with a submenu of its faces): the button shows the
// selected item's title, and a press opens the menu. Items send their own
// actions; which item is selected is the program's to say. A title too long
// for the button is shown from its start and cut at its end.

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/menus/Menu.h"

#include <QPushButton>

#include <string>

namespace platform::gui {

class PopUpButton : public QPushButton, public Control {
public:
  explicit PopUpButton(QWidget* parent = nullptr);
  ~PopUpButton() override;

  QWidget* widget() const override { return const_cast<PopUpButton*>(this); }

  Menu& menu() { return menu_; }
  const Menu& menu() const { return menu_; }

  // -1 when none is selected (or the selected item left the menu).
  int indexOfSelectedItem() const;
  MenuItem* selectedItem() const;
  // Any index outside the menu (or a separator) selects nothing.
  void selectItemAtIndex(int index);
  void selectItem(const MenuItem* item);
  // False, and nothing selected, when no item has the title.
  bool selectItemWithTitle(const std::string& title);
  std::string titleOfSelectedItem() const;

  int selectedTag() const override;
  bool selectItemWithTag(int tag) override;
  std::string stringValue() const override { return titleOfSelectedItem(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void showSelection();

  Menu menu_;
  const MenuItem* selected_ = nullptr;
};

}  // namespace platform::gui
