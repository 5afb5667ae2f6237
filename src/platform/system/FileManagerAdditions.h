#pragma once
// The user's application-support folder and the program's own folders in it
// ("Brush Libraries", "Font Images"), made on demand. Every path ends with "/".

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's generic data folder ($XDG_DATA_HOME, usually ~/.local/share/),
// not created here; nothing when it cannot be found. In test mode a private
// temporary folder stands in for it.
std::optional<std::string> userApplicationSupportFolder();

// userApplicationSupportFolder() + the application identifier + "/", made
// when missing; nothing when it cannot be made.
std::optional<std::string> pellApplicationSupportFolder();

// pellApplicationSupportFolder() + name + "/", made when missing. `name` is
// one folder name: an empty name, "." or "..", or one holding "/" gives
// nothing, as does a folder that cannot be made.
std::optional<std::string> pellApplicationSupportFolderSubfolder(std::string_view name);

}  // namespace platform
