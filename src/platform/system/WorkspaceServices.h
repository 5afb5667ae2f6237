#pragma once
// Handing things to the desktop: opening a web page or a file in the user's
// chosen program, and moving files to the trash. Addresses may come from
// settings and documents, so only http, https and file addresses are
// opened; anything else (a script address, a program's own scheme) is
// refused without reaching the desktop.
//
// Tests replace what reaches the desktop with services of their own.

#include <functional>
#include <string>

namespace platform::Workspace {

// False for an address of another kind, and when the desktop could not
// open it.
bool openURL(const std::string& url);
// The file at an absolute path, in the program the desktop chooses for it.
bool openFile(const std::string& path);
// False, with `error` saying why, when the file could not be moved.
bool moveToTrash(const std::string& path, std::string* error = nullptr);

// What reaches the desktop. An empty function restores the desktop's own.
struct DesktopServices {
  std::function<bool(const std::string& url)> openURL;
  std::function<bool(const std::string& path, std::string* error)> moveToTrash;
};
void setDesktopServices(DesktopServices services);

}  // namespace platform::Workspace
