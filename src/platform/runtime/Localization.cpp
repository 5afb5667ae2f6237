/*
 * Looks up texts in named translation tables kept in one process-wide registry, falling back to
 * the English key. Lookup, registration and clearing each hold the registry's mutex throughout.
 */
#include "platform/runtime/Localization.h"

#include <mutex>

namespace platform {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Registry {
  std::mutex mutex;  // exporters on worker threads may ask for texts too
  std::map<std::string, Table, std::less<>> tables;
};

Registry& registry()
{
  static Registry instance;
  return instance;
}

}  // namespace

// Returns a copy, because another thread may replace or clear the entry once the lock is released.
std::string localized(std::string_view english, std::string_view table)
{
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto tableIt = r.tables.find(table);
  if (tableIt != r.tables.end()) {
    auto it = tableIt->second.find(english);
    if (it != tableIt->second.end())
      return it->second;
  }
  return std::string(english);
}

void registerLocalizedStrings(std::string_view table, const std::map<std::string, std::string>& translations)
{
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto tableIt = r.tables.find(table);
  // A std::string key is built only for a new table; the search itself takes the view.
  if (tableIt == r.tables.end())
    tableIt = r.tables.emplace(std::string(table), Table{}).first;
  for (const auto& [english, translated] : translations)
    tableIt->second.insert_or_assign(english, translated);
}

void clearLocalizedStrings()
{
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.tables.clear();
}

}  // namespace platform
