/*
 * Fills the menu by loading the "MainMenu" interface with this object as its owner.
 */
#include "app/menus/PVMainMenu.h"

#include "platform/gui/controls/interface/InterfaceLoader.h"

PVMainMenu::PVMainMenu()
{
  platform::gui::InterfaceLoader::loadInterface("MainMenu", *this);
}

PVMainMenu::~PVMainMenu() = default;
