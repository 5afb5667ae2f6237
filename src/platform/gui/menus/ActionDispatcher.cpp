/*
 * Holds the one dispatcher that menus reach through shared().
 */
#include "platform/gui/menus/ActionDispatcher.h"

namespace platform::gui {

namespace {

ActionDispatcher* installedDispatcher = nullptr;

}  // namespace

ActionDispatcher::~ActionDispatcher()
{
  // If another dispatcher has been installed since, it must stay.
  if (installedDispatcher == this)
    installedDispatcher = nullptr;
}

ActionDispatcher* ActionDispatcher::shared()
{
  return installedDispatcher;
}

void ActionDispatcher::install(ActionDispatcher* dispatcher)
{
  installedDispatcher = dispatcher;
}

}  // namespace platform::gui
