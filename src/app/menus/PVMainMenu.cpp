#include "app/menus/PVMainMenu.h"

#include "platform/gui/controls/InterfaceLoader.h"

PVMainMenu::PVMainMenu()
{
  platform::gui::InterfaceLoader::loadInterface("MainMenu", *this);
}

PVMainMenu::~PVMainMenu() = default;
