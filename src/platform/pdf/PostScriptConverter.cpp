#include "platform/pdf/PostScriptConverter.h"

#include "platform/system/FileBytes.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/system/TemporaryFolder.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Of Ghostscript's messages only the start is kept for the error.
constexpr std::size_t kMaxMessageBytes = 2000;
constexpr std::size_t kMaxPDFBytes = std::size_t{1} << 30;

// A file in the private folder, removed when it goes out of scope.
class ScratchFile {
public:
  // A new empty file "<prefix>-XXXXXX<suffix>" in `folder`; path() is empty
  // when it cannot be made.
  ScratchFile(const std::string& folder, const std::string& prefix, const std::string& suffix)
  {
    std::string pattern = folder + "/" + prefix + "-XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      path_ = name.data();
    }
  }
  ~ScratchFile()
  {
    if (!path_.empty())
      ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

private:
  std::string path_;
};

PostScriptConversion failure(std::string reason)
{
  return Failure{std::move(reason)};
}

// The process's address space now, in bytes; the memory limit of the child
// is counted from here (a sanitizer build reserves terabytes up front).
std::uint64_t currentAddressSpace()
{
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Ghostscript reads '%' in an output file name as the start of a page
// number format.
std::string escapedOutputPath(const std::string& path)
{
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '%')
      out += '%';
  }
  return out;
}

int noInput(void*, char*, int) { return 0; }

int writeMessage(void* handle, const char* text, int length)
{
  const int fd = *static_cast<int*>(handle);
  for (int done = 0; done < length;) {
    const ssize_t n = ::write(fd, text + done, static_cast<std::size_t>(length - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<int>(n);
  }
  return length;
}

// The child's whole life: limits, then Ghostscript, then _exit (never the
// parent's exit handlers).
[[noreturn]] void runGhostscript(std::vector<char*>& argv, int messageFd, std::uint64_t addressLimit,
                                 const std::string& folder)
{
  std::signal(SIGPIPE, SIG_IGN);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlimit memory{static_cast<rlim_t>(addressLimit), static_cast<rlim_t>(addressLimit)};
  setrlimit(RLIMIT_AS, &memory);
  // Whatever the child prints goes to the parent, not to the user's terminal.
  ::dup2(messageFd, STDOUT_FILENO);
  ::dup2(messageFd, STDERR_FILENO);
  // The user's GS_OPTIONS could switch the safe mode off; Ghostscript's own
  // scratch files go into the private folder.
  ::unsetenv("GS_OPTIONS");
  ::setenv("TMPDIR", folder.c_str(), 1);

  void* instance = nullptr;
  if (gsapi_new_instance(&instance, nullptr) < 0)
    _exit(3);
  gsapi_set_stdio_with_handle(instance, noInput, writeMessage, writeMessage, &messageFd);
  gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  const int code = gsapi_init_with_args(instance, static_cast<int>(argv.size()) - 1, argv.data());
  const int exitCode = gsapi_exit(instance);
  gsapi_delete_instance(instance);
  _exit((code == 0 || code == gs_error_Quit) && exitCode == 0 ? 0 : 1);
}

// Reads what is there without waiting; false at the end of the stream.
bool drain(int fd, std::string& messages)
{
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t room = kMaxMessageBytes - std::min(kMaxMessageBytes, messages.size());
      messages.append(buffer, std::min(static_cast<std::size_t>(n), room));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

struct ChildEnd {
  int status = 0;
  bool timedOut = false;
  std::string messages;
};

// Waits for the child, collecting its messages, and kills it at the deadline.
ChildEnd waitForChild(pid_t pid, int messageFd, double seconds)
{
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  ChildEnd end;
  bool open = true;
  for (;;) {
    if (::waitpid(pid, &end.status, WNOHANG) == pid)
      break;
    const auto now = Clock::now();
    if (now >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
      }
      end.timedOut = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{open ? messageFd : -1, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 1, open ? 100 : 10)));
    if (open)
      open = drain(messageFd, end.messages);
  }
  if (open)
    drain(messageFd, end.messages);
  return end;
}

// Ghostscript's first line says what went wrong; the stacks it dumps after
// it mean nothing to the user.
std::string firstLine(const std::string& messages)
{
  std::size_t start = messages.find_first_not_of(" \n");
  if (start == std::string::npos)
    return {};
  const std::size_t end = messages.find('\n', start);
  return messages.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

PostScriptConversion PostScriptConverter::convertFile(const std::string& path) const
{
  const std::optional<std::string> folder = TemporaryFolder::processFolderPath();
  if (!folder)
    return failure("no temporary folder for the conversion");
  std::error_code error;
  // An absolute path cannot be taken for one of Ghostscript's switches.
  const std::filesystem::path input = std::filesystem::absolute(path, error);
  if (error || !std::filesystem::is_regular_file(input, error))
    return failure("cannot read the PostScript file " + path);
  return run(input.string(), *folder);
}

PostScriptConversion PostScriptConverter::convertData(std::span<const std::uint8_t> data) const
{
  if (data.empty())
    return failure("the PostScript data is empty");
  const std::optional<std::string> folder = TemporaryFolder::processFolderPath();
  if (!folder)
    return failure("no temporary folder for the conversion");
  ScratchFile input(*folder, "postscript", ".eps");
  if (input.path().empty())
    return failure("cannot write the PostScript data for the conversion");
  {
    std::ofstream out(input.path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
      return failure("cannot write the PostScript data for the conversion");
  }
  return run(input.path(), *folder);
}

PostScriptConversion PostScriptConverter::run(const std::string& inputPath, const std::string& folder) const
{
  ScratchFile output(folder, "converted", ".pdf");
  if (output.path().empty())
    return failure("cannot make the file for the converted PDF");

  std::vector<std::string> arguments = {
      "pellmark-postscript",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      "-dQUIET",
      "-sDEVICE=pdfwrite",
      // An EPS page is its bounding box; a page is never turned to its text.
      "-dEPSCrop",
      "-dAutoRotatePages=/None",
      "-dFirstPage=1",
      "-dLastPage=1",
      "-sOutputFile=" + escapedOutputPath(output.path()),
      "-f",
      inputPath,
  };
  std::vector<char*> argv;
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
    return failure("cannot start the conversion");
  const std::uint64_t addressLimit = currentAddressSpace() + limits_.memoryBytes;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    runGhostscript(argv, pipeEnds[1], addressLimit, folder);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return failure("cannot start the conversion");
  }
  ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  const ChildEnd end = waitForChild(pid, pipeEnds[0], limits_.seconds);
  ::close(pipeEnds[0]);

  if (end.timedOut)
    return failure("the PostScript conversion took too long and was stopped");
  if (WIFSIGNALED(end.status))
    return failure("the PostScript conversion stopped with signal " + std::to_string(WTERMSIG(end.status)) +
                   (end.messages.empty() ? "" : ": " + firstLine(end.messages)));
  if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0)
    return failure("Ghostscript could not convert the PostScript" +
                   (end.messages.empty() ? std::string() : ": " + firstLine(end.messages)));

  Result<std::vector<std::uint8_t>> pdf = readFileBytes(output.path(), kMaxPDFBytes);
  if (!pdf)
    return failure("cannot read the converted PDF: " + pdf.error());
  if (Result<PDFDocumentRef> document = PDFDocument::fromData(*pdf); !document)
    return failure("the PostScript conversion gave no usable PDF: " + document.error());
  return pdf;
}

}  // namespace platform
