#pragma once
// On Linux a menu bar belongs to a window: the main menu's titles shown in
// a bar along the top of the window's content, over it, as wide as the
// window. Every window that shows the main menu gets a bar of its own over
// the same menus.

class QMenuBar;

namespace platform::gui {

class Menu;
class Window;

class WindowMenuBar {
public:
  // The bar now at the top of `window`; nothing for a window without a
  // surface. The window owns it.
  static QMenuBar* attach(Window& window, Menu& menu);
  // The height of the bar `attach` made for the window, 0 without one.
  static int height(const Window& window);
};

}  // namespace platform::gui
