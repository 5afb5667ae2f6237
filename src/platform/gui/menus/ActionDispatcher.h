#pragma once
// Where menus send their items' actions and find the targets they validate
// against: the application, which walks the responder chain. The
// application installs itself for its lifetime; without one, an item with
// no target of its own is disabled and sends nothing.

#include "platform/gui/events/Responder.h"

#include <string>

namespace platform::gui {

class ActionDispatcher {
public:
  virtual ~ActionDispatcher();

  // To `target` when given, else to the first responder that answers the
  // action; false when nothing answers it.
  virtual bool sendAction(const std::string& action, Responder* target, ActionSender* sender) = 0;
  virtual Responder* targetForAction(const std::string& action) const = 0;

  // The installed dispatcher, if any.
  static ActionDispatcher* shared();

protected:
  // Installs `dispatcher` (none: uninstalls); the destructor uninstalls.
  static void install(ActionDispatcher* dispatcher);
};

}  // namespace platform::gui
