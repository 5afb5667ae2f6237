/*
 * Remembers which item of its menu is chosen and shows that item's title as the button's text. The
 * choice is kept as the item rather than its index, so the index is looked up in the menu at each
 * query. The selecting methods all end in selectItemAtIndex(), which also refreshes the text.
 */
#include "platform/gui/controls/PopUpButton.h"

#include <QMenu>

namespace platform::gui {

PopUpButton::PopUpButton(QWidget* parent) : QPushButton(parent)
{
  setMenu(menu_.qtMenu());
}

PopUpButton::~PopUpButton() = default;

int PopUpButton::indexOfSelectedItem() const
{
  return selected_ ? menu_.indexOfItem(*selected_) : -1;
}

MenuItem* PopUpButton::selectedItem() const
{
  const int index = indexOfSelectedItem();
  return index < 0 ? nullptr : menu_.itemAt(std::size_t(index));
}

void PopUpButton::selectItemAtIndex(int index)
{
  MenuItem* item = index < 0 ? nullptr : menu_.itemAt(std::size_t(index));
  // A separator or a negative index clears the selection, and the button's text becomes empty.
  selected_ = item && !item->isSeparatorItem() ? item : nullptr;
  showSelection();
}

void PopUpButton::selectItem(const MenuItem* item)
{
  selectItemAtIndex(item ? menu_.indexOfItem(*item) : -1);
}

bool PopUpButton::selectItemWithTitle(const std::string& title)
{
  // A null item clears the earlier selection rather than leaving it in place.
  selectItem(menu_.itemWithTitle(title));
  return selected_ != nullptr;
}

std::string PopUpButton::titleOfSelectedItem() const
{
  const MenuItem* item = selectedItem();
  return item ? item->title() : std::string();
}

int PopUpButton::selectedTag() const
{
  const MenuItem* item = selectedItem();
  return item ? item->tag() : -1;
}

bool PopUpButton::selectItemWithTag(int tag)
{
  selectItem(menu_.itemWithTag(tag));
  return selected_ != nullptr;
}

void PopUpButton::showSelection()
{
  setText(QString::fromStdString(titleOfSelectedItem()));
}

}  // namespace platform::gui
