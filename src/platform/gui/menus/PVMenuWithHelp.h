#pragma once
// A menu that interface files name (class "PVMenuWithHelp") for menus whose
// items ask for help or only open a submenu. It answers those two actions
// itself and does nothing with them, so such an item is enabled and its
// choice goes nowhere else. Its items take submenus as any menu's do.

#include "platform/gui/events/Responder.h"
#include "platform/gui/menus/Menu.h"

namespace platform::gui {

class PVMenuWithHelp : public Menu, public Responder {
public:
  using Menu::Menu;

  const ActionTable& actionTable() const override;
  void helpRequested(ActionSender* sender);
  void submenuAction(ActionSender* sender);
};

}  // namespace platform::gui
