#pragma once
// A private scratch folder: made with mode 0700 and a unique name under the
// system's temporary folder ($TMPDIR or /tmp), so that no other user can read
// it or plant a link in it; removed with its contents when the owner goes.
// The process keeps one such folder for its scratch files (JPEG probe,
// PostScript conversion, e-mail attachments). A process that is killed
// cannot remove its folder: the process folder is held (see createHeld)
// while its process lives, and the next run removes those no longer held.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

class TemporaryFolder {
public:
  // A new folder named "<namePrefix>.XXXXXX" in `parent` (the system's
  // temporary folder when empty); nothing when it cannot be made.
  static std::optional<TemporaryFolder> create(std::string_view namePrefix, const std::string& parent = {});
  // The same, named "<namePrefix>.held.XXXXXX" and held by a lock on the
  // folder while this process, or a child it forked, lives. The system
  // lets the lock go however the process ends.
  static std::optional<TemporaryFolder> createHeld(std::string_view namePrefix, const std::string& parent = {});
  // Removes the folders createHeld() made with `namePrefix` in `parent` (the
  // system's temporary folder when empty) that belong to this user and that
  // no living process holds; answers how many went. Another running
  // instance's folder is held, and stays.
  static int removeAbandonedFolders(std::string_view namePrefix, const std::string& parent = {});

  // The process's folder (name starting with the application identifier),
  // held, made on first use and removed when the process exits normally;
  // making it first removes the abandoned folders of runs that were killed.
  // Nothing when it cannot be made.
  static std::optional<std::string> processFolderPath();
  // Removes everything inside the process's folder (done at launch).
  static bool emptyProcessFolder();
  // Removes the process's folder now (done at quit); a later
  // processFolderPath() makes a new one.
  static void removeProcessFolder();

  ~TemporaryFolder();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Absolute path without a trailing slash; empty once removed.
  const std::string& path() const { return path_; }

  // Removes every entry inside the folder. Symbolic links are removed as
  // links; what they point to is never touched. False when something stayed.
  bool empty();
  // Removes the folder and its contents. False when something stayed.
  bool remove();

private:
  explicit TemporaryFolder(std::string path);

  void releaseHold();

  std::string path_;
  // A child made by fork() must not remove its parent's folder on exit.
  pid_t owner_ = 0;
  // The open folder whose lock holds it; -1 for a folder not held.
  int holdDescriptor_ = -1;
};

}  // namespace platform
