#pragma once
// A menu shown at a point of the screen as a context menu.

class QPoint;

namespace platform::gui {

class Menu;

// Opens `menu` with its corner at `globalPosition` (Qt's global
// coordinates) and returns at once. It stays open until an item is chosen,
// whose action goes out as the menu bar's do, or it is dismissed; the menu
// must live that long.
void popUpContextMenu(Menu& menu, const QPoint& globalPosition);

}  // namespace platform::gui
