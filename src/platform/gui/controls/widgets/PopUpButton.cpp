/*
 * Keeps a pointer to the selected menu item and shows its title on the button. All selection calls
 * end in selectItemAtIndex(), which updates the pointer and then the text; the getters find the
 * item's index anew each time, so they follow changes in the menu.
 */
#include "platform/gui/controls/widgets/PopUpButton.h"

#include <QMenu>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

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
  // The sign is tested before the cast, which would turn -1 into a huge index.
  MenuItem* item = index < 0 ? nullptr : menu_.itemAt(std::size_t(index));
  selected_ = item && !item->isSeparatorItem() ? item : nullptr;
  showSelection();
}

void PopUpButton::selectItem(const MenuItem* item)
{
  selectItemAtIndex(item ? menu_.indexOfItem(*item) : -1);
}

bool PopUpButton::selectItemWithTitle(const std::string& title)
{
  // A failed search also clears the earlier selection and its title.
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

void PopUpButton::paintEvent(QPaintEvent*)
{
  QStyleOptionButton option;
  initStyleOption(&option);
  // A push button centres its text, so one wider than the button would be
  // cut on both sides: the title is cut short at its end instead, clear of
  // the menu's indicator.
  int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
  // Contents 90 wide with an indicator of 12 leave 78 for the title. On a very narrow button the
  // difference can be negative, hence the clamp to 0 below.
  if (option.features & QStyleOptionButton::HasMenu)
    room -= style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
  option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(room, 0));
  QStylePainter painter(this);
  painter.drawControl(QStyle::CE_PushButton, option);
}

void PopUpButton::showSelection()
{
  setText(QString::fromStdString(titleOfSelectedItem()));
}

}  // namespace platform::gui
