#pragma once
// Localized strings. Every text the user sees goes through localized(),
// keyed by its English wording; a text without a translation is shown in
// English. Translations are held in named string tables: the default table,
// and others such as "text" (alert messages).

#include <map>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kDefaultStringTable = "Localizable";

// The translation of `english` in `table`, or `english` itself.
std::string localized(std::string_view english, std::string_view table = kDefaultStringTable);

// Adds translations (English text → translated text) to `table`, replacing
// earlier ones for the same texts.
void registerLocalizedStrings(std::string_view table, const std::map<std::string, std::string>& translations);

// Forgets every translation of every table.
void clearLocalizedStrings();

}  // namespace platform
