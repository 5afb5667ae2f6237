#pragma once
// The names under which Pellmark keeps its files. The identifier names both
// the program's own application-support folder and its private temporary
// folder, so the two always agree.

#include <string_view>

namespace platform {

inline constexpr std::string_view kApplicationIdentifier = "org.pellmark.Pellmark";

// Organisation and application name of the settings file
// (<XDG config>/Pellmark/Pellmark.ini).
inline constexpr std::string_view kSettingsOrganisation = "Pellmark";
inline constexpr std::string_view kSettingsApplication = "Pellmark";

}  // namespace platform
