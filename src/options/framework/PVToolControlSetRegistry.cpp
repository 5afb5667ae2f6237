/*
 * Keeps one process-wide table from class name to a function that yields the panel.
 */
#include "options/framework/PVToolControlSetRegistry.h"

#include <map>

namespace PVToolControlSetRegistry {

namespace {

std::map<std::string, SharedSet>& registeredSets()
{
  // Built on the first call, so registrations made while other files initialize their statics find
  // the map ready.
  static std::map<std::string, SharedSet> sets;
  return sets;
}

}  // namespace

void registerControlSet(const std::string& className, SharedSet sharedSet)
{
  if (sharedSet)
    registeredSets()[className] = std::move(sharedSet);
  else
    registeredSets().erase(className);
}

PVToolControlSet* sharedControlSetNamed(const std::string& className)
{
  const auto it = registeredSets().find(className);
  return it == registeredSets().end() ? nullptr : &it->second();
}

}  // namespace PVToolControlSetRegistry
