#pragma once
// The main menu: one menu model loaded from "MainMenu.ui" (titles, key
// equivalents, actions, tags), shown as the menu bar of every document
// window and of the application window. Its items send their actions along
// the responder chain, which ends at the application delegate and the
// document controller.

#include "platform/gui/controls/interface/InterfaceOwner.h"

class PVMainMenu : public platform::gui::InterfaceOwner {
public:
  // Loads the file; without it the menu is empty (no bar shows).
  PVMainMenu();
  ~PVMainMenu() override;

  platform::gui::Menu& menu() { return interfaceMenu() ? *interfaceMenu() : empty_; }

private:
  platform::gui::Menu empty_;
};
