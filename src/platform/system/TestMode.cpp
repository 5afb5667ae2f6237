/*
 * Answers from the environment whether test mode is on, and supplies the folder its files go to.
 */
#include "platform/system/TestMode.h"

#include "platform/system/ApplicationIdentity.h"
#include "platform/system/TemporaryFolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform {

bool isTestMode()
{
  const char* value = std::getenv("PELLMARK_TEST_MODE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::optional<std::string> testModeStorageFolder()
{
  // A relative, missing or non-folder path is passed over, and the temporary folder below is used.
  if (const char* kept = std::getenv("PELLMARK_TEST_STORAGE"); kept && kept[0] == '/') {
    std::error_code error;
    if (std::filesystem::is_directory(kept, error))
      return std::string(kept);
  }
  // Separate from the process's scratch folder, which the program empties at
  // launch.
  static std::mutex mutex;
  // Stays empty after a failed creation, so the next call tries again; its destructor removes the
  // folder at exit.
  static std::optional<TemporaryFolder> folder;
  std::lock_guard lock(mutex);
  if (!folder)
    folder = TemporaryFolder::create(std::string(kApplicationIdentifier) + ".test");
  if (!folder)
    return std::nullopt;
  return folder->path();
}

}  // namespace platform
