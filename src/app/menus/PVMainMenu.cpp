#include "app/PVMainMenu.h"

#include "platform/gui/InterfaceLoader.h"

PVMainMenu::PVMainMenu()
{
  platform::gui::InterfaceLoader::loadInterface("MainMenu", *this);
}

PVMainMenu::~PVMainMenu() = default;
