#pragma once
// A menu of items, shown as a QMenu (or, for the main menu, as the titles
// of a QMenuBar). When it opens, its delegate's menuNeedsUpdate runs and
// then every item is validated against its action's target (no target:
// disabled). Key equivalents are matched here, validated first; Qt's
// shortcuts only show them.

#include "platform/gui/menus/MenuItem.h"
#include "platform/runtime/RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform::gui {

class Menu;

class MenuDelegate {
public:
  virtual ~MenuDelegate();
  virtual void menuNeedsUpdate(Menu& menu);
};

class Menu {
public:
  explicit Menu(std::string title = {});
  // Virtual: items own their submenus as menus, whatever their class.
  virtual ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // --- Items ------------------------------------------------------------------------
  MenuItem& addItem(std::unique_ptr<MenuItem> item);
  MenuItem& addItem(std::string title, std::string action, std::string keyEquivalent = {});
  MenuItem& insertItem(std::unique_ptr<MenuItem> item, std::size_t index);
  void removeItemAt(std::size_t index);
  // Takes the item out without destroying it, so that it can be put into
  // another menu as it is; nothing for an index past the end.
  std::unique_ptr<MenuItem> takeItemAt(std::size_t index);
  std::unique_ptr<MenuItem> takeItem(const MenuItem& item);
  // -1 when the item is not in this menu.
  int indexOfItem(const MenuItem& item) const;
  void removeAllItems();
  std::size_t numberOfItems() const { return items_.size(); }
  MenuItem* itemAt(std::size_t index) const;
  MenuItem* itemWithTag(int tag) const;
  MenuItem* itemWithTitle(const std::string& title) const;
  // The first item sending `action`, here or in any submenu.
  MenuItem* findItemWithAction(const std::string& action) const;
  Menu* supermenu() const { return supermenu_; }

  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }
  MenuDelegate* delegate() const { return delegate_; }
  // On by default: opening a menu sets each item's enabled state.
  void setAutoenablesItems(bool flag) { autoenables_ = flag; }

  // The delegate's update, then the validation of every item.
  void update();
  // Whether the item's action has a target that accepts it now.
  static bool validateItem(MenuItem& item);
  // What choosing an item that shows its image at its own size does.
  static void activateImageItem(MenuItem& item);

  // Finds the item with the key equivalent (submenus too); when enabled
  // after validation its action is sent. True when an item matched.
  bool performKeyEquivalent(Event& e);

  // --- Qt ------------------------------------------------------------------------------
  // The QMenu that shows this menu; rebuilt each time it opens.
  QMenu* qtMenu();
  // A menu bar of this menu's submenus.
  QMenuBar* makeMenuBar(QWidget* parent);
  bool isOpen() const { return hold_.has_value(); }

private:
  friend class MenuItem;

  void rebuildQtMenu();
  void opened();
  void closed();
  static void sendItemAction(MenuItem& item);

  std::string title_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  MenuDelegate* delegate_ = nullptr;
  Menu* supermenu_ = nullptr;
  bool autoenables_ = true;
  std::unique_ptr<QMenu> qtMenu_;
  // While open, idle notifications wait.
  std::optional<RunLoopHold> hold_;
};

}  // namespace platform::gui
