#pragma once
// Peak memory of one piece of work, measured in a child process so that
// nothing the benchmark process already holds or freed counts, and the
// size of a file it wrote.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// A "Name:   N kB" field of /proc/self/status, in kilobytes; 0 without it.
inline double procStatusKilobytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(std::strlen(field)));
  }
  return 0;
}

// What `run` adds to the resident size at its peak, in a child process, in
// megabytes; what is made before the fork is shared, so both sides start
// alike. -1 when no child can be made.
inline double peakMegabytesOf(const std::function<void()>& run)
{
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // The high-water mark restarts from what the child holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = procStatusKilobytes("VmRSS:");
    run();
    const double added = (procStatusKilobytes("VmHWM:") - before) / 1024;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &added, sizeof added);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  double added = -1;
  [[maybe_unused]] const auto read = ::read(pipeEnds[0], &added, sizeof added);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return added;
}

inline std::uintmax_t fileSize(const std::string& path)
{
  std::error_code ignored;
  return std::filesystem::file_size(path, ignored);
}
