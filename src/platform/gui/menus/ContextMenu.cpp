#include "platform/gui/menus/ContextMenu.h"

#include "platform/gui/menus/Menu.h"

#include <QMenu>

namespace platform::gui {

void popUpContextMenu(Menu& menu, const QPoint& globalPosition)
{
  // Opening updates and validates the items, as for the menu bar's menus.
  menu.qtMenu()->popup(globalPosition);
}

}  // namespace platform::gui
