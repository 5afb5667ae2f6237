/*
 * Starts the mailer program named in the user defaults and reports how it ended. runMailerScript
 * resolves the name to an executable in the resources folder, spawns it, and returns at once; a
 * repeating timer on the main run loop then polls the process and calls `ended`.
 */
#include "io/export/MailerFunctions.h"

#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Keeps the name inside the mailers folder: "a/b", ".." and hidden files are refused. A NUL would
// cut the path short once it is passed as a C string.
bool isPlainFileName(std::string_view name)
{
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// How often the run loop looks whether a mailer has ended.
constexpr double kMailerPollSeconds = 0.2;

// Reaps the mailer once it ends, so that no dead process is left behind,
// and tells `ended` how it went. A mailer that outlives the program is left
// running: the user may still be writing the message.
void watchMailer(pid_t pid, MailerEnded ended)
{
  // The timer's id exists only after scheduling returns, so the callback shares this slot to
  // cancel itself later.
  auto timer = std::make_shared<platform::PerformId>();
  *timer = platform::RunLoop::main().scheduleRepeatingTimer(kMailerPollSeconds, [pid, timer, ended] {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    // Zero means still running; an interrupted call is tried again at the next tick. Any other
    // error ends the watch and reports failure.
    if (reaped == 0 || (reaped < 0 && errno == EINTR))
      return;
    platform::RunLoop::main().cancel(*timer);
    if (ended)
      ended(reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
}

}  // namespace

platform::Result<std::string> mailerProgramPath(std::string_view name)
{
  if (!isPlainFileName(name))
    return platform::Failure{"not the name of a mailer"};
  const std::optional<std::string> folder = platform::resourceFolder();
  if (!folder)
    return platform::Failure{"no resources folder"};
  const std::string path = *folder + "/mailers/" + std::string(name);
  struct stat info {};
  // A folder can carry the execute bit too, hence the test for a regular file.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return platform::Failure{"no such mailer"};
  return path;
}

platform::Result<void> runMailerScript(std::string_view /*subroutine*/, const std::string& pdfPath,
                                       const std::string& attachmentName, const std::string& cancelTitle,
                                       MailerEnded ended)
{
  // With no mailer set the name is empty, which mailerProgramPath refuses.
  const std::string name =
      platform::UserDefaults::standardUserDefaults().stringForKey("Mailer Program").value_or(std::string());
  const platform::Result<std::string> program = mailerProgramPath(name);
  if (!program)
    return platform::Failure{program.error()};
  std::vector<std::string> arguments{*program, pdfPath, attachmentName, cancelTitle};
  std::vector<char*> argv;
  // argv points into these strings, so `arguments` must not change or go away before the spawn.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number directly. On failure `ended` is not called; the result
  // tells the caller.
  if (const int error = ::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv.data(), environ); error != 0)
    return platform::Failure{std::string("the mailer could not be started: ") + std::strerror(error)};
  watchMailer(pid, std::move(ended));
  return {};
}
