#pragma once
// The program's read-only resources (the arrowhead list, interface files,
// cursor images, brush images, mailer scripts) are looked up by name in one
// resources folder: beside the executable ("resources", also a link to the
// source tree's folder in a build tree) or in the installed share folder
// ("../share/pellmark/resources" from the executable). Tests point the
// look-up at a folder of their own.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The resources folder in use (no trailing slash); nothing when none exists.
std::optional<std::string> resourceFolder();

// The full path of the resource `name` ("PVArrowheads", "ui/PVGraphicView.ui")
// when that file exists in the resources folder. Names come from settings too
// (the mailer script), so an absolute name, an empty one or one with a ".."
// part is refused: a resource never lies outside the folder.
std::optional<std::string> resourcePath(std::string_view name);

// Makes `folder` the resources folder for every later look-up; an empty
// folder restores the search beside the executable.
void setResourceFolderOverride(std::string folder);

}  // namespace platform
