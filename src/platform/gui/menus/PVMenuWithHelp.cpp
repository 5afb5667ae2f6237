/*
 * Answers two menu actions with empty handlers, found through a table that is built on first use
 * on top of Responder's own.
 */
#include "platform/gui/menus/PVMenuWithHelp.h"

namespace platform::gui {

const ActionTable& PVMenuWithHelp::actionTable() const
{
  static const ActionTable table(&Responder::actionTable(),
                                 {{"helpRequested:", ActionTable::member(&PVMenuWithHelp::helpRequested)},
                                  {"submenuAction:", ActionTable::member(&PVMenuWithHelp::submenuAction)}});
  return table;
}

void PVMenuWithHelp::helpRequested(ActionSender*) {}

void PVMenuWithHelp::submenuAction(ActionSender*) {}

}  // namespace platform::gui
