#pragma once
// The option panels by class name, which is how the tool control palette's
// table names them. Each set class registers itself at start-up; tests
// register doubles. A name nobody registered has no panel.


#include <functional>
#include <string>

class PVToolControlSet;

namespace PVToolControlSetRegistry {

using SharedSet = std::function<PVToolControlSet&()>;

// Registers (or replaces) the shared set of `className`; an empty function
// takes the name out again.
void registerControlSet(const std::string& className, SharedSet sharedSet);
// The shared set of the class, made on first use; nothing for a name not
// registered.
PVToolControlSet* sharedControlSetNamed(const std::string& className);

}  // namespace PVToolControlSetRegistry
